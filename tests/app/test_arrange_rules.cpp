/*
 * Checks arrange_columns, which places papers of given sizes in columns inside a work area from
 * its right or left edge, against the expected top-left corners, in paper order.
 */
#include "arrange_rules.h"

#include <QTest>

class TestArrangeRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void columns_data();
    void columns();
};

void TestArrangeRules::columns_data() {
    QTest::addColumn<QList<QSize>>("sizes");
    QTest::addColumn<QRect>("work_area");
    QTest::addColumn<bool>("left_side");
    QTest::addColumn<QList<QPoint>>("places");
    const QRect area(0, 0, 1000, 250);
    const QList<QSize> three{{150, 100}, {200, 100}, {120, 100}};
    QTest::newRow("right: two stacked, the third in a new column left of them")
        << three << area << false << QList<QPoint>{{850, 0}, {800, 100}, {680, 0}};
    QTest::newRow("left: columns from the left edge")
        << three << area << true << QList<QPoint>{{0, 0}, {0, 100}, {200, 0}};
    QTest::newRow("work area not at the origin")
        << QList<QSize>{{100, 50}, {100, 50}} << QRect(30, 40, 500, 120) << false
        << QList<QPoint>{{430, 40}, {430, 90}};
    QTest::newRow("exactly filling the height starts a new column")
        << QList<QSize>{{100, 125}, {100, 125}} << area << false
        << QList<QPoint>{{900, 0}, {800, 0}};
    QTest::newRow("a paper taller than the work area starts a column and ends it")
        << QList<QSize>{{100, 400}, {100, 50}} << area << false
        << QList<QPoint>{{900, 0}, {800, 0}};
    QTest::newRow("left: a column past the right edge is pulled back")
        << QList<QSize>{{1000, 200}, {300, 200}} << area << true << QList<QPoint>{{0, 0}, {700, 0}};
    QTest::newRow("right: never left of the screen's origin")
        << QList<QSize>{{800, 200}, {800, 200}} << area << false << QList<QPoint>{{200, 0}, {0, 0}};
    QTest::newRow("no papers") << QList<QSize>{} << area << false << QList<QPoint>{};
}

void TestArrangeRules::columns() {
    QFETCH(QList<QSize>, sizes);
    QFETCH(QRect, work_area);
    QFETCH(bool, left_side);
    QFETCH(QList<QPoint>, places);
    QCOMPARE(arrange_columns(sizes, work_area, left_side ? ArrangeSide::left : ArrangeSide::right),
             places);
}

QTEST_APPLESS_MAIN(TestArrangeRules)
#include "test_arrange_rules.moc"
