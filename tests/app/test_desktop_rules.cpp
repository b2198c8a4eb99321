/*
 * Table-driven checks of the desktop's pure rules. They cover the caption and snippet a paper
 * shows in the menu, how many paper rows fit the papers menu, and the shake animation's vertical
 * position. They also cover whether and where an off-screen paper is moved, what a plain start
 * does, the first-run notice text, and when the tray icon counts as placed. Each rule is a free
 * function of plain values, so each pair of slots only feeds rows to one call and compares the
 * result. QTEST_APPLESS_MAIN runs them with no QApplication.
 */
#include "desktop_rules.h"

#include <QTest>

// Each X_data slot declares columns and rows; QTest runs the slot named X once per row, and that
// slot reads the row through QFETCH.
class TestDesktopRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void menu_caption_data();
    void menu_caption();
    void snippet_data();
    void snippet();
    void papers_menu_rows_data();
    void papers_menu_rows();
    void shake();
    void plain_start_data();
    void plain_start();
    void first_run_notice_data();
    void first_run_notice();
    void onscreen_position_data();
    void onscreen_position();
    void tray_icon_placed_data();
    void tray_icon_placed();
};

void TestDesktopRules::menu_caption_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    // A non-empty title is the caption, whatever the text holds.
    QTest::newRow("title wins") << "Shopping"
                                << "milk\nbread"
                                << "Shopping";
    QTest::newRow("first line") << ""
                                << "milk\nbread"
                                << "milk";
    // U+2029 and U+2028 end the caption line just as a newline does.
    QTest::newRow("paragraph separator of the text control") << ""
                                                             << "call\u2029plumber"
                                                             << "call";
    QTest::newRow("line break inside a paragraph") << ""
                                                   << "a\u2028b"
                                                   << "a";
    QTest::newRow("one line") << ""
                              << "just this"
                              << "just this";
    // U+FFFC marks an embedded picture; such marks are dropped from the caption.
    QTest::newRow("pictures in the first line")
        << "" << QStringLiteral("\uFFFCscreenshot\uFFFC\nmore") << "screenshot";
    // Lines holding only spaces or picture marks count as blank.
    QTest::newRow("blank first lines are passed over")
        << ""
        << "\n   \n\uFFFC\n  dentist at 3\nbring card"
        << "dentist at 3";
    // With nothing to show, the caption is "(empty) " followed by the id passed to
    // paper_menu_caption.
    QTest::newRow("empty paper: its id") << ""
                                         << ""
                                         << "(empty) 20261201060000000";
    QTest::newRow("only spaces and pictures") << ""
                                              << " \n\uFFFC\r\n"
                                              << "(empty) 20261201060000000";
}

void TestDesktopRules::menu_caption() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QCOMPARE(paper_menu_caption(title, text, "20261201060000000"), caption);
}

void TestDesktopRules::snippet_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("snippet");
    // Untitled, so the caption is the first non-blank line, "Shopping", and the snippet is what
    // follows it. Newlines and runs of spaces or tabs each become one space, giving exactly 14
    // characters, so nothing is cut.
    QTest::newRow("after the caption's line") << ""
                                              << "\nShopping\nmilk\n  bread\tegg"
                                              << "milk bread egg";
    // With a title, the snippet starts at the beginning of the text.
    QTest::newRow("a titled paper from its start") << "Shopping"
                                                   << "milk\nbread"
                                                   << "milk bread";
    // An untitled one-line paper has nothing after its caption line.
    QTest::newRow("one line: nothing beside it") << ""
                                                 << "only line"
                                                 << "";
    // Adding "gamma" would pass 14 characters, so the cut falls after the last whole word, "alpha
    // beta", and an ellipsis is added.
    QTest::newRow("cut between words") << "T"
                                       << "alpha beta gamma delta"
                                       << "alpha beta\u2026";
    // A single word is cut hard at 14 characters, and the ellipsis comes on top of those 14.
    QTest::newRow("a word longer than the room") << "T"
                                                 << "abcdefghijklmnopqrstuvwxyz"
                                                 << "abcdefghijklmn\u2026";
}

void TestDesktopRules::snippet() {
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, snippet);
    QCOMPARE(paper_snippet(title, text, 14), snippet);
}

void TestDesktopRules::papers_menu_rows_data() {
    QTest::addColumn<int>("screen_height");
    QTest::addColumn<int>("entry_height");
    QTest::addColumn<int>("rows");
    // The frame and the last entries take 40 pixels.
    QTest::newRow("a common screen") << 800 << 22 << 34;
    // (788 - 40) / 22 = 34 exactly.
    QTest::newRow("exactly full") << 788 << 22 << 34;
    // 747 / 22 is just under 34, so 33.
    QTest::newRow("one pixel short") << 787 << 22 << 33;
    // No room is left for a row; a negative room, 30 - 40, below also gives 0 rather than a
    // negative count.
    QTest::newRow("room for the last entries only") << 40 << 22 << 0;
    QTest::newRow("not even that") << 30 << 22 << 0;
    // A zero entry height yields 0 instead of a division by zero.
    QTest::newRow("no entry height") << 800 << 0 << 0;
}

void TestDesktopRules::papers_menu_rows() {
    QFETCH(int, screen_height);
    QFETCH(int, entry_height);
    QFETCH(int, rows);
    QCOMPARE(::papers_menu_rows(screen_height, entry_height, 40), rows);
}

void TestDesktopRules::shake() {
    // Step 0 and the last step sit at the top itself; the paper swings down
    // (greater y) first, with a shrinking amplitude.
    QCOMPARE(shake_top(300, 0), 300);
    QCOMPARE(shake_top(300, 50), 300);
    // sin(72°) × 46 = 43.749...; sin(-72° + 360°·k) the other way.
    QCOMPARE(shake_top(300, 5), 344);
    // Step 20 gives 288° and an amplitude of 31; the sine is negative there, so the paper is above
    // its top.
    QCOMPARE(shake_top(300, 20), 300 + qRound(std::sin(qDegreesToRadians(288.0)) * 31));
    // Step 12 from a top of 0 gives 172.8° and an amplitude of 39, so the result is the offset
    // alone.
    QCOMPARE(shake_top(0, 12), qRound(std::sin(qDegreesToRadians(172.8)) * 39));
    QVERIFY(shake_top(300, 1) > 300);
}

void TestDesktopRules::onscreen_position_data() {
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QPoint>("position"); // (-1, -1): stays where it is
    const QPoint stays(-1, -1);
    // Two screens side by side: 1280 x 800 and, to its right, 1024 x 768.
    QTest::newRow("on the first screen") << QRect(10, 20, 120, 90) << stays;
    QTest::newRow("on the second screen") << QRect(1500, 600, 120, 90) << stays;
    QTest::newRow("across both") << QRect(1200, 100, 200, 90) << stays;
    // Only 40 by 15 pixels lie on the first screen and none on the second; that is still enough to
    // stay.
    QTest::newRow("a grip showing") << QRect(1240, 785, 120, 90) << stays;
    // The same 40 by 15 overlap, at the top-left corner of the first screen.
    QTest::newRow("a grip showing at the top left") << QRect(-80, -75, 120, 90) << stays;
    QTest::newRow("a small paper shown whole") << QRect(0, 0, 20, 10) << stays;
    // Only 30 by 10 pixels show, so the paper is moved fully onto the first screen: 1280 - 120 =
    // 1160 and 800 - 90 = 710.
    QTest::newRow("too little showing") << QRect(1250, 790, 120, 90) << QPoint(1160, 710);
    // Only the axis that is off is corrected: x goes to 0 and y stays 300.
    QTest::newRow("left of everything") << QRect(-500, 300, 120, 90) << QPoint(0, 300);
    // Pulled onto the second screen: 2304 - 120 = 2184, with y kept.
    QTest::newRow("right of everything: the nearer screen")
        << QRect(5000, 400, 120, 90) << QPoint(2184, 400);
    // x 2000 already lies on the second screen; y becomes 768 - 90 = 678.
    QTest::newRow("far below the second screen") << QRect(2000, 4000, 120, 90) << QPoint(2000, 678);
    QTest::newRow("below the second screen's bottom")
        << QRect(1500, 770, 120, 90) << QPoint(1500, 678);
    // A paper 2000 wide can't fit a 1280-wide screen; it is placed at x 0, the left edge.
    QTest::newRow("larger than the screen") << QRect(-9000, 0, 2000, 90) << QPoint(0, 0);
}

void TestDesktopRules::onscreen_position() {
    QFETCH(QRect, rect);
    QFETCH(QPoint, position);
    const QList<QRect> screens{{0, 0, 1280, 800}, {1280, 0, 1024, 768}};
    // nullopt means the paper stays; mapping it to (-1, -1) lets one column hold both outcomes.
    QCOMPARE(::onscreen_position(rect, screens).value_or(QPoint(-1, -1)), position);
    // With no screens, no row gets a position.
    QVERIFY(!::onscreen_position(rect, {}));
}

void TestDesktopRules::plain_start_data() {
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("screen_seen");
    QTest::addColumn<bool>("later");
    QTest::addColumn<int>("papers_shown");
    QTest::addColumn<PlainStart>("action");
    // With a tray, a plain start does nothing, first or later.
    QTest::newRow("tray, first start without papers")
        << true << true << false << 0 << PlainStart::nothing;
    QTest::newRow("tray, later start") << true << true << true << 0 << PlainStart::nothing;
    // Without a tray, a first start with no paper shown makes a new paper; with papers shown it
    // does nothing.
    QTest::newRow("no tray, first start without papers")
        << false << true << false << 0 << PlainStart::new_paper;
    QTest::newRow("no tray, first start with papers")
        << false << true << false << 2 << PlainStart::nothing;
    // A later start brings the shown papers to the front, or makes a new paper when none is shown.
    QTest::newRow("no tray, later start, papers shown")
        << false << true << true << 2 << PlainStart::bring_to_front;
    QTest::newRow("no tray, later start, all papers removed")
        << false << true << true << 0 << PlainStart::new_paper;
    // With no screen anyone sees, nothing happens, whatever the other inputs.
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
    // Only the start of the notice is compared, so the rest of the text can change without
    // breaking the test.
    QTest::newRow("Japanese") << "JPN"
                              << "Quillomaticが起動しました。アイコンは通知領域";
    QTest::newRow("English") << "ENU"
                             << "Quillomatic is running: its icon is in the notification area.";
    // A code with no notice of its own gets the English one.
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
    // A shown icon still at the origin counts as not yet placed by the tray.
    QTest::newRow("shown, not yet in the tray") << QRect(0, 0, 22, 22) << false;
    QTest::newRow("in the tray at the top right") << QRect(1257, 1, 22, 22) << true;
    // x 0 alone doesn't make the icon unplaced; the y of 778 is enough.
    QTest::newRow("in a tray at the bottom left") << QRect(0, 778, 22, 22) << true;
    QTest::newRow("no geometry") << QRect() << false;
}

void TestDesktopRules::tray_icon_placed() {
    QFETCH(QRect, geometry);
    QFETCH(bool, placed);
    QCOMPARE(::tray_icon_placed(geometry), placed);
}

// No QApplication is created, so each rule tested here has to run without one.
QTEST_APPLESS_MAIN(TestDesktopRules)
#include "test_desktop_rules.moc"
