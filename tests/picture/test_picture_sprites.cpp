/*
 * Checks the built-in sprites and the placeholder picture: their sizes and pixel format, the four
 * pin outlines packed side by side in one strip, the soft pin shadow, and the placeholder's light
 * background with its darker drawing. Coverage is never read from the colour rows. It is read
 * through alpha_at from the lower half of each sprite, so every row index given to alpha_at counts
 * from the middle of the sprite's height.
 */
#include "picture_sprites.h"

#include "resample.h"

#include <QtTest>

namespace {

// Sprites keep their alpha as grey in the lower half; the red channel counts.
int alpha_at(const QImage& sprite, int x, int y) {
    return qRed(sprite.pixel(x, sprite.height() / 2 + y));
}

// Highest alpha over width columns of row y starting at from_x. A result of 0 proves the whole run
// is clear. For example, pin 2 and width 33 read columns 66 to 98.
int max_alpha_in_row(const QImage& sprite, int y, int from_x, int width) {
    int most = 0;
    for (int x = from_x; x < from_x + width; ++x)
        most = std::max(most, alpha_at(sprite, x, y));
    return most;
}

} // namespace

class TestPictureSprites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected sizes include the lower alpha half. The pin strip holds four 33-column pins, so
    // it is 132 wide, and its 31 visible rows double to 62.
    void sizes_data() {
        QTest::addColumn<QImage>("sprite");
        QTest::addColumn<QSize>("size");
        QTest::newRow("border") << border_sprite() << QSize(60, 120);
        QTest::newRow("pin") << pin_sprite() << QSize(132, 62);
        QTest::newRow("pin shadow") << pin_shadow_sprite() << QSize(33, 62);
        QTest::newRow("placeholder") << placeholder_picture() << QSize(197, 133);
    }
    void sizes() {
        QFETCH(QImage, sprite);
        QTEST(sprite.size(), "size");
        QCOMPARE(sprite.format(), picture_format);
    }

    // The pin column indexes the strip. The hue range must hold the head's HSV hue. The white row
    // accepts any hue from -1 to 360, so for it the test checks low saturation and high value
    // instead.
    void pinOutline_data() {
        QTest::addColumn<int>("pin");
        QTest::addColumn<int>("hue_from");
        QTest::addColumn<int>("hue_to");
        QTest::newRow("green") << 0 << 100 << 150;
        QTest::newRow("yellow") << 1 << 40 << 60;
        QTest::newRow("white") << 2 << -1 << 360;
        QTest::newRow("red") << 3 << 0 << 10;
    }
    void pinOutline() {
        QFETCH(int, pin);
        QFETCH(int, hue_from);
        QFETCH(int, hue_to);
        const QImage& sprite = pin_sprite();
        // Pins sit 33 columns apart, so pin 3 starts at column 99.
        const int left = 33 * pin;
        // The head at (17, 9) and a point lower down at (17, 18) must be fully opaque, while rows
        // 0 and 19 are clear across the pin's whole width.
        QCOMPARE(alpha_at(sprite, left + 17, 9), 255);
        QCOMPARE(alpha_at(sprite, left + 17, 18), 255);
        QCOMPARE(max_alpha_in_row(sprite, 0, left, 33), 0);
        QCOMPARE(max_alpha_in_row(sprite, 19, left, 33), 0);
        // Over all 31 rows the 5 leftmost and 4 rightmost columns stay clear. Every pin's alpha
        // must equal pin 0's pixel for pixel, so the pins differ only in colour.
        for (int y = 0; y < 31; ++y) {
            QCOMPARE(max_alpha_in_row(sprite, y, left, 5), 0);
            QCOMPARE(max_alpha_in_row(sprite, y, left + 29, 4), 0);
            for (int x = 0; x < 33; ++x)
                QCOMPARE(alpha_at(sprite, left + x, y), alpha_at(sprite, x, y));
        }
        // pixelColor at row 9 reads the colour half, not the alpha half.
        const QColor head = sprite.pixelColor(left + 17, 9);
        QVERIFY2(head.hsvHue() >= hue_from && head.hsvHue() <= hue_to, qPrintable(head.name()));
        if (hue_from < 0)
            QVERIFY(head.hsvSaturation() < 30 && head.value() > 170);
    }

    // The first three rows are clear, and row 16 peaks at 245 in its middle column. Rows 3 and 30
    // carry only a faint 1 or 2. On row 16 the shadow still reaches columns 1 and 31, and the
    // colour half of that row keeps red between 62 and 88 across the width.
    void pinShadow() {
        const QImage& sprite = pin_shadow_sprite();
        for (int y = 0; y < 3; ++y)
            QCOMPARE(max_alpha_in_row(sprite, y, 0, 33), 0);
        QCOMPARE(max_alpha_in_row(sprite, 16, 0, 33), 245);
        QCOMPARE(alpha_at(sprite, 16, 16), 245);
        for (int y : {3, 30}) {
            const int most = max_alpha_in_row(sprite, y, 0, 33);
            QVERIFY2(most >= 1 && most <= 2, qPrintable(QString::number(most)));
        }
        QVERIFY(alpha_at(sprite, 1, 16) > 0 && alpha_at(sprite, 31, 16) > 0);
        for (int x = 0; x < 33; ++x) {
            const int tint = qRed(sprite.pixel(x, 16));
            QVERIFY(tint >= 62 && tint <= 88);
        }
    }

    // Light grey with a darker drawing in the middle.
    void placeholder() {
        const QImage& picture = placeholder_picture();
        const QRgb corner = picture.pixel(0, 0);
        // The corner must be bright grey, with equal red and blue.
        QVERIFY(qGray(corner) > 200 && qRed(corner) == qBlue(corner));
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 150;
        QVERIFY(dark > 200);
    }
};

QTEST_MAIN(TestPictureSprites)
#include "test_picture_sprites.moc"
