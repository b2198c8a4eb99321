/*
 * Checks paper_resize.h: the smallest paper size for a bar height, which resize zone a point falls
 * in, the pointer shape for each zone, and the rectangle a drag produces. Zones and pointers are
 * tested on a 200 x 150 paper with B 15. Drags all start from one DragStart and are limited by a
 * 100 x 30 minimum. The rows show that locked or rolled papers get no zone and an arrow pointer.
 */
#include "paper_resize.h"

#include <QTest>

// Lets DragMode values sit in QTest data columns and be fetched and compared.
Q_DECLARE_METATYPE(DragMode)

class TestPaperResize : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void minimum_size_data();
    void minimum_size();
    void zones_data();
    void zones();
    void pointer_data();
    void pointer();
    void drag_data();
    void drag();
};

// The width is 100 either way. The height is B + 15: 30 for B 15 and 45 for B 30.
void TestPaperResize::minimum_size_data() {
    QTest::addColumn<int>("bar");
    QTest::addColumn<QSize>("minimum");
    QTest::newRow("B 15") << 15 << QSize(100, 30);
    QTest::newRow("B 30") << 30 << QSize(100, 45);
}

void TestPaperResize::minimum_size() {
    QFETCH(int, bar);
    QFETCH(QSize, minimum);
    QCOMPARE(paper_minimum_size(bar), minimum);
}

// A 200 x 150 paper with B 15: corner from (194, 144); right edge x > 196 and
// left edge x < 4, both only for 15 < y < 146; bottom edge y > 146.
void TestPaperResize::zones_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("rolled");
    QTest::addColumn<DragMode>("zone");
    // The corner's first pixel is 6 in from each side: 200 - 6 = 194 and 150 - 6 = 144.
    QTest::newRow("corner, its first pixel")
        << QPoint(194, 144) << false << false << DragMode::corner;
    QTest::newRow("corner, last pixel") << QPoint(199, 149) << false << false << DragMode::corner;
    QTest::newRow("left of the corner") << QPoint(193, 144) << false << false << DragMode::none;
    QTest::newRow("above the corner") << QPoint(194, 143) << false << false << DragMode::none;
    QTest::newRow("right edge") << QPoint(197, 100) << false << false << DragMode::right_edge;
    // y 15 gives none and y 16 gives the edge, so the side zones begin one row below the bar
    // height.
    QTest::newRow("right edge, first row below the bar")
        << QPoint(199, 16) << false << false << DragMode::right_edge;
    QTest::newRow("right side of the bar") << QPoint(199, 15) << false << false << DragMode::none;
    QTest::newRow("inside the right edge") << QPoint(196, 100) << false << false << DragMode::none;
    QTest::newRow("left edge") << QPoint(3, 100) << false << false << DragMode::left_edge;
    QTest::newRow("left edge, first row below the bar")
        << QPoint(0, 16) << false << false << DragMode::left_edge;
    QTest::newRow("left edge, last row") << QPoint(0, 145) << false << false << DragMode::left_edge;
    // The left edge ends at y 145 and the bottom edge starts at y 147, so (0, 146) belongs to
    // neither.
    QTest::newRow("gap between left and bottom")
        << QPoint(0, 146) << false << false << DragMode::none;
    QTest::newRow("left side of the bar") << QPoint(0, 10) << false << false << DragMode::none;
    QTest::newRow("inside the left edge") << QPoint(4, 100) << false << false << DragMode::none;
    QTest::newRow("bottom edge") << QPoint(100, 147) << false << false << DragMode::bottom_edge;
    QTest::newRow("bottom-left pixel") << QPoint(0, 149) << false << false << DragMode::bottom_edge;
    QTest::newRow("above the bottom edge") << QPoint(100, 146) << false << false << DragMode::none;
    // No zone touches the top row, so a press there never resizes.
    QTest::newRow("top edge") << QPoint(100, 0) << false << false << DragMode::none;
    QTest::newRow("top-right pixel") << QPoint(199, 0) << false << false << DragMode::none;
    QTest::newRow("middle") << QPoint(100, 75) << false << false << DragMode::none;
    QTest::newRow("locked right edge") << QPoint(197, 100) << true << false << DragMode::none;
    QTest::newRow("locked corner") << QPoint(199, 149) << true << false << DragMode::none;
    // Rolled papers refuse even the corner and bottom zones, although those points lie inside 200
    // x 150 here.
    QTest::newRow("rolled corner") << QPoint(199, 149) << false << true << DragMode::none;
    QTest::newRow("rolled bottom") << QPoint(100, 148) << false << true << DragMode::none;
}

void TestPaperResize::zones() {
    QFETCH(QPoint, pos);
    QFETCH(bool, locked);
    QFETCH(bool, rolled);
    QFETCH(DragMode, zone);
    QCOMPARE(resize_zone(pos, QSize(200, 150), 15, locked, rolled), zone);
}

// The same 200 x 150 paper, B 15. Locked and rolled papers show the arrow
// everywhere: no press resizes them.
void TestPaperResize::pointer_data() {
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("rolled");
    QTest::addColumn<int>("shape");
    // The corner gives the diagonal pointer, the side edges the horizontal one and the bottom the
    // vertical one. (198, 5) lies in the bar, outside every zone.
    QTest::newRow("corner") << QPoint(196, 146) << false << false << int(Qt::SizeFDiagCursor);
    QTest::newRow("right edge") << QPoint(198, 60) << false << false << int(Qt::SizeHorCursor);
    QTest::newRow("left edge") << QPoint(1, 60) << false << false << int(Qt::SizeHorCursor);
    QTest::newRow("bottom edge") << QPoint(60, 148) << false << false << int(Qt::SizeVerCursor);
    QTest::newRow("elsewhere") << QPoint(60, 60) << false << false << int(Qt::ArrowCursor);
    QTest::newRow("title bar") << QPoint(198, 5) << false << false << int(Qt::ArrowCursor);
    QTest::newRow("locked edge") << QPoint(198, 60) << true << false << int(Qt::ArrowCursor);
    QTest::newRow("locked middle") << QPoint(60, 60) << true << false << int(Qt::ArrowCursor);
    QTest::newRow("rolled corner") << QPoint(196, 146) << false << true << int(Qt::ArrowCursor);
}

void TestPaperResize::pointer() {
    QFETCH(QPoint, pos);
    QFETCH(bool, locked);
    QFETCH(bool, rolled);
    QFETCH(int, shape);
    QCOMPARE(int(resize_pointer(pos, QSize(200, 150), 15, locked, rolled)), shape);
}

// Drags of a paper that started at (300, 200), 200 x 150, with the cursor at
// (500, 350); minimum 100 x 30 (B 15). An invalid expected rectangle means
// the move changes nothing.
void TestPaperResize::drag_data() {
    QTest::addColumn<DragMode>("mode");
    QTest::addColumn<QRect>("current");
    QTest::addColumn<QPoint>("cursor");
    QTest::addColumn<QRect>("expected");
    const QRect start(300, 200, 200, 150);
    // Right edge: the width becomes 200 + (520 - 500) = 220, and the 10-pixel vertical motion is
    // dropped.
    QTest::newRow("right wider, vertical motion ignored")
        << DragMode::right_edge << start << QPoint(520, 360) << QRect(300, 200, 220, 150);
    // 340 - 500 = -160 would leave a width of 40, which is raised to the minimum 100.
    QTest::newRow("right stops at exactly 100")
        << DragMode::right_edge << start << QPoint(340, 350) << QRect(300, 200, 100, 150);
    // 200 - 170 = 30 is raised to 100, which equals the current width, so there is no new
    // rectangle. The same happens with no motion at all.
    QTest::newRow("right already at 100 does nothing")
        << DragMode::right_edge << QRect(300, 200, 100, 150) << QPoint(330, 350) << QRect();
    QTest::newRow("right, no motion")
        << DragMode::right_edge << start << QPoint(500, 350) << QRect();
    QTest::newRow("corner both ways")
        << DragMode::corner << start << QPoint(510, 370) << QRect(300, 200, 210, 170);
    // A cursor at (0, 0) drives both sizes below the minimum, so they are raised to 100 x 30.
    QTest::newRow("corner stops at 100 x B + 15")
        << DragMode::corner << start << QPoint(0, 0) << QRect(300, 200, 100, 30);
    QTest::newRow("bottom taller, horizontal motion ignored")
        << DragMode::bottom_edge << start << QPoint(600, 380) << QRect(300, 200, 200, 180);
    QTest::newRow("bottom stops at B + 15")
        << DragMode::bottom_edge << start << QPoint(500, 100) << QRect(300, 200, 200, 30);
    // Left edge: the left side follows the cursor to 300 + (470 - 500) = 270, and the right side
    // stays at 500, giving width 230.
    QTest::newRow("left wider moves the window")
        << DragMode::left_edge << start << QPoint(470, 350) << QRect(270, 200, 230, 150);
    // Left moves keep the current top 205 rather than the start's 200. The left becomes 300 - 20 =
    // 280 and the width 500 - 280 = 220.
    QTest::newRow("left keeps the current top") << DragMode::left_edge << QRect(310, 205, 190, 150)
                                                << QPoint(480, 300) << QRect(280, 205, 220, 150);
    // A left of 300 + 99 = 399 leaves width 101, which is allowed. At 600 the width would be
    // exactly 100, and unlike the right edge the left edge refuses it.
    QTest::newRow("left down to 101")
        << DragMode::left_edge << start << QPoint(599, 350) << QRect(399, 200, 101, 150);
    QTest::newRow("left refuses 100")
        << DragMode::left_edge << start << QPoint(600, 350) << QRect();
    // Past the minimum the left edge is not raised to it: 300 + 200 = 500 would leave width 0, so
    // nothing changes.
    QTest::newRow("left far past the minimum stays put")
        << DragMode::left_edge << QRect(350, 200, 150, 150) << QPoint(700, 350) << QRect();
    QTest::newRow("no drag") << DragMode::none << start << QPoint(520, 360) << QRect();
}

void TestPaperResize::drag() {
    QFETCH(DragMode, mode);
    QFETCH(QRect, current);
    QFETCH(QPoint, cursor);
    QFETCH(QRect, expected);
    // Every row shares this start and only the current rectangle and cursor vary. An empty
    // optional becomes an invalid QRect so it can be compared.
    const DragStart start{QRect(300, 200, 200, 150), QPoint(500, 350)};
    const std::optional<QRect> next = resize_drag(mode, start, current, cursor, QSize(100, 30));
    QCOMPARE(next.value_or(QRect()), expected);
}

QTEST_MAIN(TestPaperResize)
#include "test_paper_resize.moc"
