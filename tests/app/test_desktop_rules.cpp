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
    void plain_start_data();
    void plain_start();
    void first_run_notice_data();
    void first_run_notice();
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

void TestDesktopRules::plain_start_data() {
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("screen_seen");
    QTest::addColumn<bool>("later");
    QTest::addColumn<int>("papers_shown");
    QTest::addColumn<PlainStart>("action");
    QTest::newRow("tray, first start without papers")
        << true << true << false << 0 << PlainStart::nothing;
    QTest::newRow("tray, later start") << true << true << true << 0 << PlainStart::nothing;
    QTest::newRow("no tray, first start without papers")
        << false << true << false << 0 << PlainStart::new_paper;
    QTest::newRow("no tray, first start with papers")
        << false << true << false << 2 << PlainStart::nothing;
    QTest::newRow("no tray, later start, papers shown")
        << false << true << true << 2 << PlainStart::bring_to_front;
    QTest::newRow("no tray, later start, all papers removed")
        << false << true << true << 0 << PlainStart::new_paper;
    QTest::newRow("no screen anyone sees") << false << false << false << 0 << PlainStart::nothing;
    QTest::newRow("no screen, later start") << false << false << true << 1 << PlainStart::nothing;
}

void TestDesktopRules::plain_start() {
    QFETCH(bool, tray);
    QFETCH(bool, screen_seen);
    QFETCH(bool, later);
    QFETCH(int, papers_shown);
    QFETCH(PlainStart, action);
    QCOMPARE(::plain_start(tray, screen_seen, later, papers_shown), action);
}

void TestDesktopRules::first_run_notice_data() {
    QTest::addColumn<QString>("locale_code");
    QTest::addColumn<QString>("start");
    QTest::newRow("Japanese") << "JPN"
                              << "Quillomaticが起動しました。アイコンは通知領域";
    QTest::newRow("English") << "ENU"
                             << "Quillomatic is running: its icon is in the notification area.";
    QTest::newRow("German, which has no notice of its own") << "DEU"
                                                            << "Quillomatic is running";
}

void TestDesktopRules::first_run_notice() {
    QFETCH(QString, locale_code);
    QFETCH(QString, start);
    const QString notice = ::first_run_notice(locale_code);
    QVERIFY2(notice.startsWith(start), qPrintable(notice));
    // A balloon shows 255 characters.
    QVERIFY(notice.size() <= 255);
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
