/*
 * Checks snap_to_papers, which takes a paper's current rectangle, its proposed rectangle and the
 * other papers' rectangles and returns where the paper lands. A moved edge within 5 pixels of
 * another paper's edge is pulled onto it. Side-by-side papers also align tops or bottoms, and a
 * paper below another can take that paper's width. While resizing, edges are not pulled but the
 * width match still applies. A change of size alone is left as proposed.
 */
#include "paper_snap.h"

#include <QTest>

using Rects = QList<QRect>;

class TestPaperSnap : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void snapping_data();
    void snapping();
};

// Most rows move a paper near one other paper at (100, 100), 200 x 150, so
// with right and bottom exclusive its edges are left 100, top 100, right 300
// and bottom 250. Expected values are worked out by hand from the edge tests
// (distance under 6 pixels, in their fixed order) and the extent match.
void TestPaperSnap::snapping_data() {
    QTest::addColumn<QRect>("current");
    QTest::addColumn<QRect>("proposed");
    QTest::addColumn<Rects>("others");
    QTest::addColumn<bool>("resizing");
    QTest::addColumn<QRect>("expected");
    const Rects other{{100, 100, 200, 150}};
    const QRect far(600, 500, 150, 100);

    // 305 - 300 = 5 is under 6, so the left edge moves onto the other's right edge. At 306 it is 6
    // away and stays.
    QTest::newRow("left edge 5 right of other's right snaps")
        << far << QRect(305, 120, 150, 100) << other << false << QRect(300, 120, 150, 100);
    QTest::newRow("left edge 6 right of other's right stays")
        << far << QRect(306, 120, 150, 100) << other << false << QRect(306, 120, 150, 100);
    // The moved paper's right edge is -55 + 150 = 95, 5 left of 100, so the paper shifts to -50.
    QTest::newRow("right edge 5 left of other's left snaps")
        << far << QRect(-55, 120, 150, 100) << other << false << QRect(-50, 120, 150, 100);
    QTest::newRow("right edge 6 left of other's left stays")
        << far << QRect(-56, 120, 150, 100) << other << false << QRect(-56, 120, 150, 100);
    // Once beside the other paper, the top 103 is 3 from 100 and snaps. In the next row the bottom
    // 248 is 2 from 250, so the top becomes 150.
    QTest::newRow("beside: tops align")
        << far << QRect(305, 103, 150, 100) << other << false << QRect(300, 100, 150, 100);
    QTest::newRow("beside: bottoms align")
        << far << QRect(305, 148, 150, 100) << other << false << QRect(300, 150, 150, 100);
    // Spanning y 50 to 350, its top and bottom are each 50 from the other's, so only the side
    // snaps.
    QTest::newRow("beside, taller than the other")
        << far << QRect(305, 50, 100, 300) << other << false << QRect(300, 50, 100, 300);
    // The left 103 snaps to 100 and the top 254 to 250. A width of 204 is 4 from 200 and is taken,
    // while 206 is 6 away and kept.
    QTest::newRow("below and same width: lands on the bottom, takes the width")
        << far << QRect(103, 254, 204, 100) << other << false << QRect(100, 250, 200, 100);
    QTest::newRow("below, widths 6 apart: keeps its width")
        << far << QRect(103, 254, 206, 100) << other << false << QRect(100, 250, 206, 100);
    QTest::newRow("corner to corner, 5 off both ways")
        << far << QRect(305, 255, 150, 100) << other << false << QRect(300, 250, 150, 100);
    // With the top 6 below the other's bottom, even the left edge 5 from 300 stays where it is.
    QTest::newRow("6 below the bottom: no sideways snap")
        << far << QRect(305, 256, 150, 100) << other << false << QRect(305, 256, 150, 100);
    // Against a 4-wide paper, left 102 lies 2 from both its left 100 and its right 104. The later
    // test, left onto left, decides the result.
    QTest::newRow("last edge test wins against a narrow paper")
        << far << QRect(102, 20, 50, 50) << Rects{{100, 0, 4, 100}} << false
        << QRect(100, 20, 50, 50);
    // Both papers' right edges, 200 and 203, lie within 5 of left 198. The paper listed last
    // decides, as the next row shows with the order swapped.
    QTest::newRow("later paper wins")
        << far << QRect(198, 150, 100, 200) << Rects{{0, 100, 200, 100}, {0, 300, 203, 100}}
        << false << QRect(203, 150, 100, 200);
    QTest::newRow("later paper wins, other order")
        << far << QRect(198, 150, 100, 200) << Rects{{0, 300, 203, 100}, {0, 100, 200, 100}}
        << false << QRect(200, 150, 100, 200);
    // While resizing, the left edge 305 is 5 from 300 but is not pulled.
    QTest::newRow("resizing: edges are not pulled")
        << QRect(310, 120, 145, 100) << QRect(305, 120, 150, 100) << other << true
        << QRect(305, 120, 150, 100);
    // Width 197 is 3 from 200 and left 100 lines up with the other's left, so the width is taken.
    // At left 103 the width is kept.
    QTest::newRow("resizing: aligned paper takes the width")
        << QRect(110, 255, 187, 100) << QRect(100, 255, 197, 100) << other << true
        << QRect(100, 255, 200, 100);
    QTest::newRow("resizing: unaligned paper keeps its width")
        << QRect(110, 255, 187, 100) << QRect(103, 255, 190, 100) << other << true
        << QRect(103, 255, 190, 100);
    // The position (100, 255) matches the current one, so only the size changed. It is returned as
    // proposed even though 197 is close to 200.
    QTest::newRow("pure size change is never snapped")
        << QRect(100, 255, 190, 100) << QRect(100, 255, 197, 100) << other << false
        << QRect(100, 255, 197, 100);
    QTest::newRow("no other papers")
        << far << QRect(305, 120, 150, 100) << Rects{} << false << QRect(305, 120, 150, 100);
}

void TestPaperSnap::snapping() {
    QFETCH(QRect, current);
    QFETCH(QRect, proposed);
    QFETCH(Rects, others);
    QFETCH(bool, resizing);
    QFETCH(QRect, expected);
    QCOMPARE(snap_to_papers(current, proposed, others, resizing), expected);
}

QTEST_MAIN(TestPaperSnap)
#include "test_paper_snap.moc"
