/*
 * Tests rotate_clockwise. A quarter turn moves source (x, y) to (h - 1 - y, x) and keeps 24-bit
 * and premultiplied formats. Other formats come back as picture_format, and a null image stays
 * null. Four turns in a row must give back the source exactly.
 */
#include "rotate.h"

#include "resample.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

QImage random_image(QSize size, QImage::Format format) {
    QImage image(size, format);
    // Seeded from the size, so each case gets its own picture that repeats from run to run. Every
    // byte of each line is written, including any padding.
    QRandomGenerator random(size.width() * 1000 + size.height());
    for (int y = 0; y < image.height(); ++y) {
        uchar* row = image.scanLine(y);
        for (qsizetype i = 0; i < image.bytesPerLine(); ++i)
            row[i] = static_cast<uchar>(random.bounded(256));
    }
    return image;
}

} // namespace

class TestRotate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void turnsClockwise_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("format");
        QTest::newRow("180x135 24-bit") << QSize(180, 135) << int(picture_format);
        QTest::newRow("3x2 24-bit") << QSize(3, 2) << int(picture_format);
        QTest::newRow("1x7 24-bit") << QSize(1, 7) << int(picture_format);
        QTest::newRow("1x1 24-bit") << QSize(1, 1) << int(picture_format);
        QTest::newRow("5x9 premultiplied")
            << QSize(5, 9) << int(QImage::Format_ARGB32_Premultiplied);
    }
    void turnsClockwise() {
        QFETCH(QSize, size);
        QFETCH(int, format);
        const QImage source = random_image(size, QImage::Format(format));
        const QImage turned = rotate_clockwise(source);
        QCOMPARE(turned.size(), size.transposed());
        QCOMPARE(turned.format(), source.format());
        const int h = size.height();
        // With a 3x2 source, (0, 0) lands on (1, 0), the top-right pixel of the 2x3 result.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(turned.pixel(h - 1 - y, x), source.pixel(x, y));
        // The top-left pixel lands top-right.
        QCOMPARE(turned.pixel(turned.width() - 1, 0), source.pixel(0, 0));

        // Four quarter turns make a full turn, so the bytes must match the source again.
        QImage back = source;
        for (int i = 0; i < 4; ++i)
            back = rotate_clockwise(back);
        QCOMPARE(back, source);
    }

    // Grey 0x40 must come out as an RGB grey with each channel at 0x40, after being turned to 2x4.
    void otherFormatsTurnAs24Bit() {
        QImage source(4, 2, QImage::Format_Grayscale8);
        source.fill(0x40);
        const QImage turned = rotate_clockwise(source);
        QCOMPARE(turned.format(), picture_format);
        QCOMPARE(turned.size(), QSize(2, 4));
        QCOMPARE(turned.pixel(1, 3), qRgb(0x40, 0x40, 0x40));
    }

    void nullStaysNull() { QVERIFY(rotate_clockwise(QImage()).isNull()); }
};

QTEST_APPLESS_MAIN(TestRotate)
#include "test_rotate.moc"
