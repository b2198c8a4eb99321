/*
 * Checks how lay_out_paper places the title bar, buttons, title label, body, corner grip, text
 * area, edge lines and window shape for a width W, height H and bar height B. It also checks the
 * helpers built on that layout: the title label's text and font, and whether a press starts a
 * title drag. The rows hold rectangles worked out by hand, so a change to any layout rule shows up
 * as a mismatch in one named row.
 */
#include "paper_layout.h"

#include <QFontMetrics>
#include <QTest>

using Rects = QList<QRect>;

class TestPaperLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void buttons_data();
    void buttons();
    void title_label_data();
    void title_label();
    void areas_data();
    void areas();
    void edge_lines_data();
    void edge_lines();
    void shape_drops_two_corner_pixels_data();
    void shape_drops_two_corner_pixels();
    void title_label_text_data();
    void title_label_text();
    void title_font_fits_its_cell_data();
    void title_font_fits_its_cell();
    void title_drag_data();
    void title_drag();
};

// Expected rectangles worked out by hand: every button's top is
// (B - 11) div 2 + 1; the close button's left is W - 15 and each button
// further left sits 2 pixels left of its neighbour (script button 9 wide).
void TestPaperLayout::buttons_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bar");
    QTest::addColumn<Rects>("lock_scr_exp_up_close");
    // Worked for B 15, W 200: the top is (15 - 11) div 2 + 1 = 3. Close sits at 200 - 15 = 185, up
    // at 185 - 2 - 11 = 172, and exp at 159. The script button sits at 159 - 2 - 9 = 148, and lock
    // stays at left 4.
    QTest::newRow("B 15, W 200") << 200 << 15
                                 << Rects{{4, 3, 11, 11},
                                          {148, 3, 9, 11},
                                          {159, 3, 11, 11},
                                          {172, 3, 11, 11},
                                          {185, 3, 11, 11}};
    QTest::newRow("B 30, W 300") << 300 << 30
                                 << Rects{{4, 10, 11, 11},
                                          {248, 10, 9, 11},
                                          {259, 10, 11, 11},
                                          {272, 10, 11, 11},
                                          {285, 10, 11, 11}};
    // (16 - 11) div 2 + 1 = 2 + 1 = 3, the same top as B 15, because the division drops the half.
    QTest::newRow("B 16 rounds the top down")
        << 100 << 16
        << Rects{{4, 3, 11, 11}, {48, 3, 9, 11}, {59, 3, 11, 11}, {72, 3, 11, 11}, {85, 3, 11, 11}};
}

void TestPaperLayout::buttons() {
    QFETCH(int, width);
    QFETCH(int, bar);
    QFETCH(Rects, lock_scr_exp_up_close);
    // The height is held at 150, so each row varies only the width and the bar.
    const PaperGeometry g = lay_out_paper(width, 150, bar);
    QCOMPARE((Rects{g.btn_lock, g.btn_scr, g.btn_exp, g.btn_up, g.btn_close}),
             lock_scr_exp_up_close);
}

// Cell height round(2B/3); top (B - cell) div 2; left 18; right end 2 pixels
// before the script button.
void TestPaperLayout::title_label_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("cell");
    QTest::addColumn<QRect>("label");
    // B 15: the cell is round(10) = 10 and the top is (15 - 10) div 2 = 2. The label runs from 18
    // to 2 pixels before the script button at 148, so its width is 146 - 18 = 128.
    QTest::newRow("B 15") << 200 << 15 << 10 << QRect(18, 2, 128, 10);
    QTest::newRow("B 30") << 300 << 30 << 20 << QRect(18, 5, 228, 20);
    // 16 x 2/3 = 10.67 rounds to 11, and the top is (16 - 11) div 2 = 2. The script button is at
    // 150 - 52 = 98, so the width is 96 - 18 = 78.
    QTest::newRow("B 16, 10.67 rounds up") << 150 << 16 << 11 << QRect(18, 2, 78, 11);
    QTest::newRow("B 17, 11.33 rounds down") << 100 << 17 << 11 << QRect(18, 3, 28, 11);
    QTest::newRow("B 22") << 100 << 22 << 15 << QRect(18, 3, 28, 15);
    // At W 60 the script button starts at 8, left of the label's 18. The computed width 6 - 18 =
    // -12 is therefore held at 0.
    QTest::newRow("too narrow for a title") << 60 << 15 << 10 << QRect(18, 2, 0, 10);
}

void TestPaperLayout::title_label() {
    QFETCH(int, width);
    QFETCH(int, bar);
    QFETCH(int, cell);
    QFETCH(QRect, label);
    const PaperGeometry g = lay_out_paper(width, 150, bar);
    QCOMPARE(g.title_font_cell_height, cell);
    QCOMPARE(g.label1, label);
}

// The body runs from the bar to the bottom. The text area starts at (5, B + 4), is 10 narrower
// than the body and ends 5 above the bottom, so its height is H - B - 9. The grip is two 2-pixel
// bars meeting one pixel in from the bottom-right corner, at (W - 2, H - 2).
void TestPaperLayout::areas_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("bar");
    QTest::addColumn<QRect>("body");
    QTest::addColumn<QRect>("title_bar");
    QTest::addColumn<Rects>("grip");
    QTest::addColumn<QRect>("memo");
    QTest::newRow("200 x 150, B 15")
        << QSize(200, 150) << 15 << QRect(0, 15, 200, 135) << QRect(0, 0, 200, 15)
        << Rects{{194, 147, 5, 2}, {197, 144, 2, 5}} << QRect(5, 19, 190, 126);
    QTest::newRow("120 x 60, B 30")
        << QSize(120, 60) << 30 << QRect(0, 30, 120, 30) << QRect(0, 0, 120, 30)
        << Rects{{114, 57, 5, 2}, {117, 54, 2, 5}} << QRect(5, 34, 110, 21);
    // Rolled up, H equals B, so the body has no height. The text area's H - B - 9 = -9 is held at
    // 0, while the grip still sits at the bottom corner.
    QTest::newRow("rolled up to the bar")
        << QSize(200, 15) << 15 << QRect(0, 15, 200, 0) << QRect(0, 0, 200, 15)
        << Rects{{194, 12, 5, 2}, {197, 9, 2, 5}} << QRect(5, 19, 190, 0);
}

void TestPaperLayout::areas() {
    QFETCH(QSize, size);
    QFETCH(int, bar);
    QFETCH(QRect, body);
    QFETCH(QRect, title_bar);
    QFETCH(Rects, grip);
    QFETCH(QRect, memo);
    const PaperGeometry g = lay_out_paper(size.width(), size.height(), bar);
    QCOMPARE(g.body, body);
    QCOMPARE(g.title_bar, title_bar);
    QCOMPARE((Rects{g.corner_grip[0], g.corner_grip[1]}), grip);
    QCOMPARE(g.memo1, memo);
}

// Lines from (0, H-1) to (W-1, H-1) and on up to (W-1, 0), end points not
// drawn: the bottom row less its last pixel, the right column less its top.
void TestPaperLayout::edge_lines_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QLine>("bottom");
    QTest::addColumn<QLine>("right");
    QTest::addColumn<QRect>("bottom_pixels");
    QTest::addColumn<QRect>("right_pixels");
    QTest::newRow("200 x 150") << QSize(200, 150) << QLine(0, 149, 199, 149)
                               << QLine(199, 149, 199, 0) << QRect(0, 149, 199, 1)
                               << QRect(199, 1, 1, 149);
    QTest::newRow("120 x 60") << QSize(120, 60) << QLine(0, 59, 119, 59) << QLine(119, 59, 119, 0)
                              << QRect(0, 59, 119, 1) << QRect(119, 1, 1, 59);
}

void TestPaperLayout::edge_lines() {
    QFETCH(QSize, size);
    QFETCH(QLine, bottom);
    QFETCH(QLine, right);
    QFETCH(QRect, bottom_pixels);
    QFETCH(QRect, right_pixels);
    const PaperGeometry g = lay_out_paper(size.width(), size.height(), 15);
    QCOMPARE(g.bottom_edge, bottom);
    QCOMPARE(g.right_edge, right);
    // edge_line_pixels gives the pixels a line covers without its end point. For 200 x 150 that is
    // x 0 to 198 on the bottom row and y 1 to 149 on the right column.
    QCOMPARE(edge_line_pixels(g.bottom_edge), bottom_pixels);
    QCOMPARE(edge_line_pixels(g.right_edge), right_pixels);
}

// The polygon follows pixel corners and steps in by one pixel at (0, H - 1) and at (W - 1, 0). The
// filled shape therefore loses exactly the bottom-left and top-right pixels.
void TestPaperLayout::shape_drops_two_corner_pixels_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPolygon>("polygon");
    QTest::newRow("200 x 150")
        << QSize(200, 150)
        << QPolygon(
               {{0, 0}, {0, 149}, {1, 149}, {1, 150}, {200, 150}, {200, 1}, {199, 1}, {199, 0}});
    QTest::newRow("120 x 60")
        << QSize(120, 60)
        << QPolygon({{0, 0}, {0, 59}, {1, 59}, {1, 60}, {120, 60}, {120, 1}, {119, 1}, {119, 0}});
}

void TestPaperLayout::shape_drops_two_corner_pixels() {
    QFETCH(QSize, size);
    QFETCH(QPolygon, polygon);
    const int w = size.width();
    const int h = size.height();
    const PaperGeometry g = lay_out_paper(w, h, 15);
    QCOMPARE(g.shape, polygon);
    const QRegion expected =
        QRegion(0, 0, w, h) - QRegion(0, h - 1, 1, 1) - QRegion(w - 1, 0, 1, 1);
    QCOMPARE(shape_region(g), expected);
}

// A non-empty title is shown whether or not the paper is rolled. An empty title hides the label
// unless the paper is rolled and has text. In that case the first line is shown with its U+FFFC
// object replacement characters removed.
void TestPaperLayout::title_label_text_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("rolled");
    QTest::addColumn<bool>("has_lines");
    QTest::addColumn<QString>("line"); // the text's first line
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("shown");
    QTest::newRow("title") << "Shopping" << false << true << "Milk" << true << "Shopping";
    QTest::newRow("title wins when rolled")
        << "Shopping" << true << true << "Milk" << true << "Shopping";
    QTest::newRow("no title") << "" << false << true << "Milk" << false << "";
    QTest::newRow("rolled shows first line") << "" << true << true << "Milk" << true << "Milk";
    QTest::newRow("rolled, empty text") << "" << true << false << "" << false << "";
    QTest::newRow("rolled, a picture in the first line")
        << "" << true << true << QStringLiteral("\uFFFCMilk\uFFFC") << true << "Milk";
}

void TestPaperLayout::title_label_text() {
    QFETCH(QString, title);
    QFETCH(bool, rolled);
    QFETCH(bool, has_lines);
    QFETCH(QString, line);
    QFETCH(bool, visible);
    QFETCH(QString, shown);
    // has_lines false becomes an empty optional, which stands for text with no lines at all.
    const std::optional<QString> first_line =
        has_lines ? std::optional<QString>(line) : std::nullopt;
    // The :: picks the free function over this slot of the same name.
    const std::optional<QString> text = ::title_label_text(title, rolled, first_line);
    QCOMPARE(text.has_value(), visible);
    if (visible)
        QCOMPARE(*text, shown);
}

void TestPaperLayout::title_font_fits_its_cell_data() {
    QTest::addColumn<int>("bar");
    for (int bar : {15, 20, 30})
        QTest::addRow("B %d", bar) << bar;
}

// The bold Verdana label font must be the largest pixel size whose line height fits the cell. Its
// height must be at most the cell, and one pixel more must overflow it.
void TestPaperLayout::title_font_fits_its_cell() {
    QFETCH(int, bar);
    const int cell = lay_out_paper(200, 150, bar).title_font_cell_height;
    const QFont font = title_label_font(cell);
    QVERIFY(font.bold());
    QCOMPARE(font.family(), QStringLiteral("Verdana"));
    QVERIFY(QFontMetrics(font).height() <= cell);
    QFont larger = font;
    // This step relies on the font having a pixel size; QFont::pixelSize() returns -1 for a font
    // sized in points.
    larger.setPixelSize(font.pixelSize() + 1);
    QVERIFY(QFontMetrics(larger).height() > cell);
}

// B 15, W 200: the script button starts at x 148.
void TestPaperLayout::title_drag_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("drags");
    QTest::newRow("in the bar") << QPoint(60, 7) << false << true;
    QTest::newRow("top-left pixel") << QPoint(0, 0) << false << true;
    QTest::newRow("last row, just left of script button") << QPoint(147, 14) << false << true;
    QTest::newRow("on the script button") << QPoint(148, 7) << false << false;
    QTest::newRow("below the bar") << QPoint(60, 15) << false << false;
    QTest::newRow("locked") << QPoint(60, 7) << true << false;
}

// A drag starts only for a press on an unlocked paper, inside the bar and left of the script
// button. y 14 is the bar's last row and y 15 the body's first.
void TestPaperLayout::title_drag() {
    QFETCH(QPoint, pos);
    QFETCH(bool, locked);
    QFETCH(bool, drags);
    QCOMPARE(starts_title_drag(pos, lay_out_paper(200, 150, 15), locked), drags);
}

QTEST_MAIN(TestPaperLayout)
#include "test_paper_layout.moc"
