#include "desktop_rules.h"

#include <QTest>

class TestDesktopRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menu_caption_data();
    void menu_caption();
    void shake();
    void visible_position_data();
    void visible_position();
    void tray_icon_placed_data();
    void tray_icon_placed();
};

void TestDesktopRules::menu_caption_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("title wins") << "Shopping"
                                << "milk\nbread"
                                << "Shopping";
    QTest::newRow("first line") << ""
                                << "milk\nbread"
                                << "milk";
    QTest::newRow("paragraph separator of the text control") << ""
                                                             << "call\u2029plumber"
                                                             << "call";
    QTest::newRow("line break inside a paragraph") << ""
                                                   << "a\u2028b"
                                                   << "a";
    QTest::newRow("one line") << ""
                              << "just this"
                              << "just this";
    QTest::newRow("empty paper") << ""
                                 << ""
                                 << "";
    QTest::newRow("pictures in the first line")
        << "" << QStringLiteral("\uFFFCscreenshot\uFFFC\nmore") << "screenshot";
}

void TestDesktopRules::menu_caption() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QCOMPARE(paper_menu_caption(title, text), caption);
}

void TestDesktopRules::shake() {
    // Step 0 and the last step sit at the top itself; the paper swings down
    // (greater y) first, with a shrinking amplitude.
    QCOMPARE(shake_top(300, 0), 300);
    QCOMPARE(shake_top(300, 50), 300);
    // sin(72°) × 46 = 43.749...; sin(-72° + 360°·k) the other way.
    QCOMPARE(shake_top(300, 5), 344);
    QCOMPARE(shake_top(300, 20), 300 + qRound(std::sin(qDegreesToRadians(288.0)) * 31));
    QCOMPARE(shake_top(0, 12), qRound(std::sin(qDegreesToRadians(172.8)) * 39));
    QVERIFY(shake_top(300, 1) > 300);
}

void TestDesktopRules::visible_position_data() {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("position");
    // Two screens side by side: 1280 x 800 and, to its right, 1024 x 768.
    QTest::newRow("on the first screen") << QRect(10, 20, 120, 90) << QPoint(10, 20);
    QTest::newRow("on the second screen") << QRect(1500, 600, 120, 90) << QPoint(1500, 600);
    QTest::newRow("a grip showing") << QRect(1240, 785, 120, 90) << QPoint(1240, 785);
    QTest::newRow("too little showing") << QRect(1250, 790, 120, 90) << QPoint(1160, 710);
    QTest::newRow("far beyond") << QRect(5000, 4000, 120, 90) << QPoint(1160, 710);
    QTest::newRow("below the second screen") << QRect(1500, 770, 120, 90) << QPoint(1160, 710);
    QTest::newRow("larger than the screen") << QRect(9000, 0, 2000, 90) << QPoint(0, 0);
}

void TestDesktopRules::visible_position() {
    QFETCH(QRect, rect);
    QFETCH(QPoint, position);
    const QList<QRect> screens{{0, 0, 1280, 800}, {1280, 0, 1024, 768}};
    QCOMPARE(::visible_position(rect, screens), position);
}

void TestDesktopRules::tray_icon_placed_data() {
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<bool>("placed");
    QTest::newRow("shown, not yet in the tray") << QRect(0, 0, 22, 22) << false;
    QTest::newRow("in the tray at the top right") << QRect(1257, 1, 22, 22) << true;
    QTest::newRow("in a tray at the bottom left") << QRect(0, 778, 22, 22) << true;
    QTest::newRow("no geometry") << QRect() << false;
}

void TestDesktopRules::tray_icon_placed() {
    QFETCH(QRect, geometry);
    QFETCH(bool, placed);
    QCOMPARE(::tray_icon_placed(geometry), placed);
}

QTEST_APPLESS_MAIN(TestDesktopRules)
#include "test_desktop_rules.moc"
