/*
 * Tests memo_rectangle and draw_memo, which lay a memo's text onto a transparent layer. Each
 * drawing test paints onto a fresh premultiplied ARGB image and measures the bounding box of
 * non-zero pixels with painted_area. That box is then compared with the rectangle memo_rectangle
 * gives for the same layer size and png flag. The rows cover how the rectangle follows the layer,
 * that wrapped text stays inside it and is centred when it fits, the glyphs' colour and alpha,
 * line-break handling, and that empty text changes nothing.
 */
#include "memo_text.h"

#include "color_ref.h"

#include <QtTest>

namespace {

// The layer of a 180 x 135 picture, as the first rectangle row shows; drawn() and the fitting
// checks both use it.
constexpr QSize layer_size(192, 157);

QImage transparent_image(QSize size) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// The smallest rectangle holding every pixel the text touched.
QRect painted_area(const QImage& image) {
    // Uniting an empty QRect with a pixel yields that pixel, so the result stays empty only when
    // every pixel is zero.
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != 0)
                area |= QRect(x, y, 1, 1);
    return area;
}

QImage drawn(const QString& text, const MemoFont& font = {}) {
    QImage image = transparent_image(layer_size);
    // The layer size passed equals the image size and png is false, so the text lands in the same
    // rectangle as the first data row.
    draw_memo(image, text, font, layer_size, false);
    return image;
}

} // namespace

class TestMemoText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rectangleFollowsTheLayer_data() {
        QTest::addColumn<QSize>("layer");
        QTest::addColumn<bool>("png");
        QTest::addColumn<QRect>("rectangle");
        // The rows show insets of 12 at each side, 33 at the top and 157 - 33 - 96 = 28 at the
        // bottom without png; with png, top and bottom are both 20 (157 - 20 - 117).
        QTest::newRow("180x135 picture") << QSize(192, 157) << false << QRect(12, 33, 168, 96);
        QTest::newRow("turned picture") << QSize(147, 202) << false << QRect(12, 33, 123, 141);
        QTest::newRow("png without pin") << QSize(192, 157) << true << QRect(12, 20, 168, 117);
    }
    void rectangleFollowsTheLayer() {
        QFETCH(QSize, layer);
        QFETCH(bool, png);
        QFETCH(QRect, rectangle);
        QCOMPARE(memo_rectangle(layer, png), rectangle);
    }

    // Long enough to wrap and to overflow the rectangle at the chosen size.
    void textStaysInItsRectangle_data() {
        QTest::addColumn<QSize>("target");
        QTest::addColumn<bool>("png");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("fits");
        QTest::newRow("layer") << layer_size << false << 14 << true;
        QTest::newRow("png") << layer_size << true << 14 << true;
        // The image is larger than layer_size, but draw_memo still receives layer_size, so the
        // text must keep to the layer's rectangle rather than spread over the whole image.
        QTest::newRow("larger target") << QSize(300, 260) << false << 14 << true;
        // A negative size is expected to wrap and fit like 14, which is why the height check takes
        // qAbs(size).
        QTest::newRow("negative size") << layer_size << false << -14 << true;
        // At 40 the text overflows, so this row checks only containment and wrapping and skips the
        // centring checks below.
        QTest::newRow("overflowing") << layer_size << false << 40 << false;
    }
    void textStaysInItsRectangle() {
        QFETCH(QSize, target);
        QFETCH(bool, png);
        QFETCH(int, size);
        QFETCH(bool, fits);
        QImage image = transparent_image(target);
        MemoFont font;
        font.size = size;
        font.color = rgb(200, 0, 0);
        const QString text = QStringLiteral("A memo long enough to wrap over several lines of "
                                            "this picture, and then some more words.");
        draw_memo(image, text, font, layer_size, png);

        const QRect rectangle = memo_rectangle(layer_size, png);
        const QRect area = painted_area(image);
        QVERIFY(!area.isEmpty());
        QVERIFY2(rectangle.contains(area), qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                                                          .arg(area.x())
                                                          .arg(area.y())
                                                          .arg(area.width())
                                                          .arg(area.height())));
        // Several lines, so the text wrapped rather than ran out sideways.
        QVERIFY(area.height() > 2 * qAbs(size));
        if (!fits)
            return;
        // Centred: about as much room is left on either side.
        QVERIFY(qAbs((area.left() - rectangle.left()) - (rectangle.right() - area.right())) <= 4);
        QVERIFY(qAbs((area.top() - rectangle.top()) - (rectangle.bottom() - area.bottom())) <= 4);
    }

    void textIsInTheFontColourAtAlpha240() {
        MemoFont font;
        font.size = 30;
        font.color = rgb(0, 0, 255);
        font.style = MemoFont::bold;
        const QImage image = drawn(QStringLiteral("IIII"), font);
        int strongest = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                // qUnpremultiply recovers the straight colour, so even faint edge pixels can be
                // checked against the font colour.
                const QRgb pixel = qUnpremultiply(image.pixel(x, y));
                if (qAlpha(pixel) > 0)
                    QVERIFY(qRed(pixel) == 0 && qGreen(pixel) == 0 && qBlue(pixel) > 240);
                strongest = qMax(strongest, qAlpha(pixel));
            }
        // The bold 30-point strokes have fully covered pixels, so the highest alpha found shows
        // the alpha the text is drawn at.
        QCOMPARE(strongest, 240);
    }

    // Memo texts keep their line breaks as CR LF, and each is one break.
    void lineBreaks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("same_as");
        QTest::newRow("CR LF") << QStringLiteral("Ab\r\nCd") << QStringLiteral("Ab\nCd");
        QTest::newRow("lone CR") << QStringLiteral("Ab\rCd") << QStringLiteral("Ab\nCd");
        QTest::newRow("two CR LF") << QStringLiteral("Ab\r\n\r\nCd") << QStringLiteral("Ab\n\nCd");
    }
    void lineBreaks() {
        QFETCH(QString, text);
        QFETCH(QString, same_as);
        const QRect area = painted_area(drawn(text));
        QCOMPARE(area, painted_area(drawn(same_as)));
        // The break must add height: on one line, AbCd would be as tall as a single line of the
        // broken text.
        QVERIFY(area.height() > painted_area(drawn(QStringLiteral("AbCd"))).height());
    }

    // Compared with a fresh transparent image, so not a single pixel may change.
    void emptyTextDrawsNothing() { QCOMPARE(drawn(QString()), transparent_image(layer_size)); }
};

QTEST_MAIN(TestMemoText)
#include "test_memo_text.moc"
