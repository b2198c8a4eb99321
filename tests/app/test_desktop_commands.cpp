/*
 * Drives the tray menu's commands and the arranging, lowering, rolling and showing helpers against
 * a Tfrmmain that holds real Tfrmpaper windows. Each test starts from init, which points
 * QUILLOMATIC_HOME at a fresh temporary folder before building the controller, so what the
 * controller saves lands there. cleanup destroys the controller before the next init replaces that
 * folder. Papers come from the paper helper, which creates them through the controller, so they
 * sit in its paper_list in creation order, then fixes their text and size. The last test also
 * reads back the ini file that close_query saved.
 */
#include "desktop_commands.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "tray_menu.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <memory>

// The tray menu's commands on a registry of real papers.
class TestDesktopCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void papers_list_names_visible_papers_in_order();
    void arrange_right_stacks_columns_oldest_first();
    void arrange_skips_locked_papers_when_asked();
    void arrange_places_exactly_while_snapping_is_on();
    void balloon_waits_for_the_tray_to_place_the_icon();
    void lower_all_takes_papers_off_the_top();
    void roll_and_unroll_all_leave_hidden_papers();
    void chosen_paper_is_unrolled_and_back_in_place();
    void without_a_tray_papers_carry_the_program_menu();
    void without_a_tray_the_first_start_says_where_the_menu_is();

private:
    // Creates a text paper through the controller, so it joins paper_list after every earlier
    // paper, then sets its text and gives it exactly the requested size; the roll and arrange
    // tests rely on the default height of 100.
    Tfrmpaper* paper(const QString& text, QSize size = {150, 100});
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<Tfrmmain> main_controller;
    Clock clock;
};

void TestDesktopCommands::init() {
    home = std::make_unique<QTemporaryDir>();
    // Set before the controller is constructed, so the ini file the last test reads is found under
    // this test's own temporary folder.
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
    main_controller = std::make_unique<Tfrmmain>(clock);
}

void TestDesktopCommands::cleanup() {
    // The controller goes here, before the next init swaps in a new temporary folder and
    // environment value.
    main_controller.reset();
}

Tfrmpaper* TestDesktopCommands::paper(const QString& text, QSize size) {
    Tfrmpaper* paper = main_controller->create_text_paper();
    paper->memo1->setPlainText(text);
    // Both the window geometry and the paper's internal layout get the requested size, so later
    // size and height checks compare against it.
    paper->place(QRect(paper->pos(), size));
    paper->apply_layout(paper->colors(), size.width(), size.height());
    return paper;
}

void TestDesktopCommands::papers_list_names_visible_papers_in_order() {
    // This paper is built from a PaperRecord with a title and a body document, then appended to
    // paper_list by hand, ahead of the papers the helper creates.
    PaperRecord titled;
    titled.created = 46000.5;
    titled.title = "Shopping";
    auto body = std::make_unique<QTextDocument>();
    body->setPlainText("milk");
    auto* shopping = new Tfrmpaper(*main_controller, main_controller.get());
    shopping->load_content({titled, std::move(body), {}}, false);
    main_controller->paper_list.append(shopping);
    // An untitled paper is captioned by its first line only, so the expected list has no "before
    // noon".
    paper("call the plumber\nbefore noon");
    // A hidden paper is left out of the list.
    paper("hidden one")->hide();
    paper("water the plants");

    TrayMenu* menu = main_controller->findChild<TrayMenu*>();
    QVERIFY(menu);
    // The signal is emitted by hand before the submenu is read, since that is the point at which
    // its entries are expected to be built.
    Q_EMIT menu->about_to_open();
    QStringList captions;
    // The separator action has empty text, which is the empty string in the expected list.
    for (const QAction* action : menu->papers->actions())
        captions.append(action->text());
    // The list ends in the entry that opens the paper list.
    QCOMPARE(captions, (QStringList{"Shopping", "call the plumber", "water the plants", "",
                                    "All papers ..."}));
}

void TestDesktopCommands::arrange_right_stacks_columns_oldest_first() {
    Tfrmpaper* first = paper("1", {150, 100});
    Tfrmpaper* second = paper("2", {200, 100});
    Tfrmpaper* third = paper("3", {120, 100});
    // The list order does not matter: papers are placed oldest first.
    std::swap(main_controller->paper_list[0], main_controller->paper_list[2]);
    // Area 1000 by 250, right side. The first paper (150 wide) goes to x 1000 - 150 = 850 at the
    // top, and the second (200 wide) goes below it at y 100, x 800. A third paper at y 200 would
    // reach 300, past 250, so it starts a new column left of the first column, whose width is its
    // wider paper, 200. That gives x 1000 - 200 - 120 = 680.
    arrange_papers(main_controller->paper_list, main_controller->picture_list, ArrangeSide::right,
                   false, QRect(0, 0, 1000, 250));
    QCOMPARE(first->pos(), QPoint(850, 0));
    QCOMPARE(second->pos(), QPoint(800, 100));
    QCOMPARE(third->pos(), QPoint(680, 0));
    // Arranging also puts paper_list back in creation order, undoing the swap above.
    QCOMPARE(main_controller->paper_list, (QList<Tfrmpaper*>{first, second, third}));
    QCOMPARE(first->size(), QSize(150, 100));
}

void TestDesktopCommands::arrange_skips_locked_papers_when_asked() {
    Tfrmpaper* locked = paper("locked");
    locked->move(300, 300);
    locked->btn_lockClick();
    Tfrmpaper* other = paper("other");
    // With the skip flag set, the locked paper keeps its spot and the other paper takes the first
    // slot at the top left.
    arrange_papers(main_controller->paper_list, main_controller->picture_list, ArrangeSide::left,
                   true, QRect(0, 0, 1000, 250));
    QCOMPARE(locked->pos(), QPoint(300, 300));
    QCOMPARE(other->pos(), QPoint(0, 0));
    // Without the flag, the locked paper is older, so it takes the first slot and the other paper
    // goes below it at y 100.
    arrange_papers(main_controller->paper_list, main_controller->picture_list, ArrangeSide::left,
                   false, QRect(0, 0, 1000, 250));
    QCOMPARE(locked->pos(), QPoint(0, 0));
    QCOMPARE(other->pos(), QPoint(0, 100));
}

// Snapping matches widths and edges of papers nearby; arranging is no drag,
// and papers keep their sizes and land where the columns say.
void TestDesktopCommands::arrange_places_exactly_while_snapping_is_on() {
    Tfrmpaper* wide = paper("wide", {203, 100});
    Tfrmpaper* narrow = paper("narrow", {200, 100});
    Tfrmpaper* next = paper("next", {198, 100});
    main_controller->settings_.snap = true;
    arrange_papers(main_controller->paper_list, main_controller->picture_list, ArrangeSide::right,
                   false, QRect(0, 0, 1000, 250));
    // 1000 - 203 = 797 and 1000 - 200 = 800; the second column's right edge sits at the first
    // column's widest paper, so 797 - 198 = 599.
    QCOMPARE(wide->geometry(), QRect(797, 0, 203, 100));
    QCOMPARE(narrow->geometry(), QRect(800, 100, 200, 100));
    QCOMPARE(next->geometry(), QRect(599, 0, 198, 100));
}

// A balloon shown before the tray has the icon points at the screen's top
// left corner; the first-run balloon waits until the icon is in place.
void TestDesktopCommands::balloon_waits_for_the_tray_to_place_the_icon() {
    int asked = 0;
    QRect shown_at;
    QRect icon(0, 0, 22, 22);
    // Arguments: the owner, a function that reports the icon's geometry, and the action to run
    // once that geometry counts as placed. Here the geometry stays at the origin for the first two
    // queries and moves on the third.
    when_tray_icon_placed(
        main_controller.get(),
        [&] {
            if (++asked == 3)
                icon.moveTo(1257, 1);
            return icon;
        },
        [&] { shown_at = icon; });
    // The geometry is asked for again over time rather than at once, so the test runs the event
    // loop for up to two seconds until the action has run.
    QVERIFY(QTest::qWaitFor([&] { return shown_at.isValid(); }, 2000));
    QCOMPARE(shown_at, QRect(1257, 1, 22, 22));
    // Exactly three queries: the asking stops once the icon is placed, and the action doesn't run
    // while the icon is still at the origin.
    QCOMPARE(asked, 3);
}

void TestDesktopCommands::lower_all_takes_papers_off_the_top() {
    Tfrmpaper* on_top = paper("on top");
    on_top->btn_upClick();
    Tfrmpaper* normal = paper("normal");
    QVERIFY(on_top->stay_on_top());
    // Clears stay-on-top on each paper; a paper that was already normal stays normal, and no paper
    // is hidden.
    lower_all_papers(main_controller->paper_list);
    QVERIFY(!on_top->stay_on_top());
    QVERIFY(!normal->stay_on_top());
    QVERIFY(on_top->isVisible());
}

void TestDesktopCommands::roll_and_unroll_all_leave_hidden_papers() {
    Tfrmpaper* open = paper("open");
    Tfrmpaper* rolled = paper("rolled");
    // This paper is rolled already; rolling all keeps it rolled rather than toggling it back.
    rolled->Image1DblClick();
    Tfrmpaper* hidden = paper("hidden");
    hidden->hide();
    roll_all_papers(main_controller->paper_list, true);
    QVERIFY(open->rolled());
    QVERIFY(rolled->rolled());
    // Hidden papers are passed over by the roll.
    QVERIFY(!hidden->rolled());
    roll_all_papers(main_controller->paper_list, false);
    QVERIFY(!open->rolled() && !rolled->rolled());
    // Unrolling restores the 100-pixel height the helper gave.
    QCOMPARE(open->height(), 100);
}

void TestDesktopCommands::chosen_paper_is_unrolled_and_back_in_place() {
    Tfrmpaper* chosen = paper("chosen");
    chosen->move(200, 300);
    chosen->Image1DblClick();
    // The paper is rolled and at 200, 300 when chosen; showing it must unroll it without moving
    // it.
    show_paper(chosen);
    QVERIFY(!chosen->rolled());
    QCOMPARE(chosen->pos(), QPoint(200, 300));
}

// The offscreen platform has no notification area, as some desktops have none.
void TestDesktopCommands::without_a_tray_papers_carry_the_program_menu() {
    // The test needs a platform with no tray. Where a tray exists, it fails here rather than
    // testing the wrong case.
    QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
    Tfrmpaper* one = paper("one");
    const QList<QAction*> actions = one->PopupMenu1->actions();
    // The program menu is expected as the submenu of the paper menu's last action, running from
    // New down to Close.
    QMenu* program_menu = actions.last()->menu();
    QVERIFY(program_menu);
    QCOMPARE(program_menu->title(), QString("Quillomatic"));
    QCOMPARE(program_menu->actions().first()->text(), QString("New"));
    QCOMPARE(program_menu->actions().last()->text(), QString("Close"));
}

void TestDesktopCommands::without_a_tray_the_first_start_says_where_the_menu_is() {
    // Collects the text of each visible message box among the top-level windows.
    auto notices = [] {
        QStringList texts;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
                texts.append(box->text());
        }
        return texts;
    };
    // No papers to load, on a start that has no tray, as the earlier test checks.
    main_controller->load_all_papers({});
    const QStringList first = notices();
    QCOMPARE(first.size(), 1);
    QVERIFY2(first[0].contains("the menu of every paper"), qPrintable(first[0]));
    // The notice is no program window: the stacking list leaves it out.
    QVERIFY(main_controller->close_query());
    // close_query wrote this file into the temporary home that init set up.
    QFile ini(home->filePath("ini.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QVERIFY(ini.readAll().contains("\nzorder2=Quillomatic\n"));
    // The notice boxes are closed by hand, so the next notices call doesn't count them and later
    // tests don't see them.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMessageBox*>(window))
            window->close();
    }

    // A second controller in the same home is expected to read what the first one saved. This
    // start is no longer the first, so no notice appears.
    main_controller = std::make_unique<Tfrmmain>(clock);
    main_controller->load_all_papers({});
    QCOMPARE(notices(), QStringList());
}

QTEST_MAIN(TestDesktopCommands)
#include "test_desktop_commands.moc"
