/*
 * Drives a main controller, built in a fresh temporary home, through its paper list window, its
 * tray "Papers" menu and its screen watch, and checks what each shows and does to real papers.
 * init points the program's home at a new temporary folder, writes a settings file there and
 * builds the controller. cleanup destroys the controller before the next init replaces that
 * folder. The helpers make text and picture papers whose creation moments are one second apart, so
 * the newest-first list has a known order. open_list shows the list through the controller and
 * fetches the window from its finder, and shown_captions reads the filtered model row by row.
 */
#include "date_time.h"
#include "message_box.h"
#include "paper_file.h"
#include "paper_finder.h"
#include "screen_watch.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "tfrmpict.h"
#include "tray_menu.h"

#include <QAccessible>
#include <QCheckBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

// The paper list, the "Papers" menu and papers kept on the screens, on a
// main controller with real papers.
class TestPaperList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void search_filters_by_text_title_and_file_name_data();
    void search_filters_by_text_title_and_file_name();
    void search_sees_what_was_typed_into_a_paper();
    void enter_brings_a_rolled_paper_into_view();
    void enter_brings_an_off_screen_paper_into_view();
    void keyboard_alone_goes_through_the_list();
    void delete_asks_as_the_paper_does();
    void papers_in_the_trash_can_are_listed_and_restored();
    void every_control_has_an_accessible_name();
    void papers_menu_stops_at_the_screen_edge();
    void papers_left_off_the_screens_move_onto_one();
    void papers_off_every_screen_at_start_move_onto_one();

private:
    Tfrmpaper* paper(const QString& text, const QString& title = {});
    Tfrmpict* picture(const QString& file_name);
    PaperListWindow* open_list();
    QStringList shown_captions(PaperListWindow* list);
    std::unique_ptr<QTemporaryDir> home;
    std::unique_ptr<Tfrmmain> main_controller;
    // Passed to every controller built here; cleanup resets the controller, so none outlives a
    // test function.
    Clock clock;
    // Creation moments a second apart, so that the list's order is known.
    double next_created = 46357.25;
};

void TestPaperList::init() {
    home = std::make_unique<QTemporaryDir>();
    // The controller takes its home folder from this variable, so it must be set before the
    // controller is built below.
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
    QFile ini(home->filePath("ini.ini"));
    // The settings file has to exist before the controller is constructed and reads it; a failed
    // open or an empty write stops the test here.
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[setting]\nisFirstrun=1\n") > 0);
    ini.close();
    main_controller = std::make_unique<Tfrmmain>(clock);
}

void TestPaperList::cleanup() {
    // Destroys the controller while its home folder still exists, because init replaces home with
    // a new folder.
    main_controller.reset();
}

Tfrmpaper* TestPaperList::paper(const QString& text, const QString& title) {
    Tfrmpaper* paper = main_controller->create_text_paper();
    // Pre-increment, so the first paper gets the start value plus one second and each later paper
    // a second more. The newest-first list therefore shows the papers in reverse order of
    // creation.
    paper->set_created(next_created += 1.0 / 86400);
    paper->set_plain_text(text);
    paper->set_title(title);
    // A fixed place, which enter_brings_a_rolled_paper_into_view checks is kept when a rolled
    // paper is brought into view.
    paper->move(100, 100);
    return paper;
}

Tfrmpict* TestPaperList::picture(const QString& file_name) {
    const QString file = home->filePath(file_name);
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // Returns null when the image cannot be written, and callers check for that with QVERIFY.
    if (!image.save(file))
        return nullptr;
    Tfrmpict* picture = main_controller->new_picture_paper(300, 300, file, 200);
    // Shares the creation counter with paper, so pictures take their place in the same order as
    // text papers.
    picture->set_created(next_created += 1.0 / 86400);
    return picture;
}

PaperListWindow* TestPaperList::open_list() {
    main_controller->show_paper_list();
    // Looked up after showing. It is null again once Enter has opened a paper and closed the list.
    return main_controller->finder().list_window();
}

QStringList TestPaperList::shown_captions(PaperListWindow* list) {
    QStringList captions;
    // Reads the model, not the view, so the result is exactly the rows the filter left, whatever
    // is scrolled into view.
    for (int row = 0; row < list->model->rowCount(); ++row)
        captions.append(list->model->row(row).caption);
    return captions;
}

// The test makes Dentist, then the oranges paper, then the Café paper, then the picture, so newest
// first the picture leads. A caption is a paper's title when it has one, otherwise its first text
// line; a picture's caption is its file name.
void TestPaperList::search_filters_by_text_title_and_file_name_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("captions"); // newest first
    QTest::newRow("nothing typed: every paper")
        << "" << QStringList{"holiday.png", "Café menu", "buy oranges", "Dentist"};
    QTest::newRow("a word of a text") << "oranges" << QStringList{"buy oranges"};
    QTest::newRow("a word after the first line") << "milk" << QStringList{"buy oranges"};
    QTest::newRow("a title, any case") << "DENTIST" << QStringList{"Dentist"};
    QTest::newRow("accents folded") << "cafe" << QStringList{"Café menu"};
    QTest::newRow("a picture's file name") << "holiday" << QStringList{"holiday.png"};
    // "tuesday" is found in the Dentist paper's text and "dent" in its title, so different words
    // may match different fields and each need only be part of a word.
    QTest::newRow("several words, all present") << "tuesday dent" << QStringList{"Dentist"};
    // "milk" is only in the oranges paper and "tuesday" only in Dentist's, so no single paper
    // holds both and nothing is listed.
    QTest::newRow("several words, one missing") << "tuesday milk" << QStringList();
}

void TestPaperList::search_filters_by_text_title_and_file_name() {
    QFETCH(QString, typed);
    QFETCH(QStringList, captions);
    paper("Tuesday at 3", "Dentist");
    paper("buy oranges\nand milk");
    paper("Café menu\nsoup");
    QVERIFY(picture("holiday.png"));
    PaperListWindow* list = open_list();
    QVERIFY(list);
    // Focus starts in the search field, so typing right after opening filters at once.
    QCOMPARE(list->focusWidget(), list->search);
    QTest::keyClicks(list->search, typed);
    QCOMPARE(shown_captions(list), captions);
    // The count always names the total of four, whatever the filter leaves; with nothing typed it
    // reads "4 of 4 papers".
    QCOMPARE(list->count->text(), QString("%1 of 4 papers").arg(captions.size()));
    // The first match is the one Enter takes.
    if (!captions.isEmpty())
        QCOMPARE(list->list->currentIndex().row(), 0);
}

void TestPaperList::search_sees_what_was_typed_into_a_paper() {
    Tfrmpaper* note = paper("first words");
    PaperListWindow* list = open_list();
    QTest::keyClicks(list->search, "apples");
    // Before the edit, no paper holds "apples".
    QCOMPARE(list->model->rowCount(), 0);
    // Closed before the paper changes and opened again after it, so the second search runs on a
    // list shown after the edit.
    list->close();

    note->memo1->moveCursor(QTextCursor::End);
    // Typed with key events into the paper's editor, not set through set_plain_text, so the search
    // must see text a user types.
    QTest::keyClicks(note->memo1, " and apples");
    note->set_title("Groceries");
    list = open_list();
    QTest::keyClicks(list->search, "apples");
    // Once a title is set it becomes the caption, in place of the first text line.
    QCOMPARE(shown_captions(list), QStringList{"Groceries"});
}

void TestPaperList::enter_brings_a_rolled_paper_into_view() {
    paper("something else");
    Tfrmpaper* rolled = paper("the one to find");
    // A double click on Image1 rolls the paper, as the next line confirms.
    rolled->Image1DblClick();
    QVERIFY(rolled->rolled());
    PaperListWindow* list = open_list();
    QTest::keyClicks(list->search, "find");
    QTest::keyClick(list->search, Qt::Key_Return);
    // Unrolling may happen only after events are processed, hence QTRY. Enter also closes the
    // list, and the paper keeps its place.
    QTRY_VERIFY(!rolled->rolled());
    QVERIFY(!main_controller->finder().list_window());
    QCOMPARE(rolled->pos(), QPoint(100, 100));
}

void TestPaperList::enter_brings_an_off_screen_paper_into_view() {
    Tfrmpaper* lost = paper("on a screen that went away");
    // Placed where no screen is meant to show it.
    lost->move(5000, 4000);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    PaperListWindow* list = open_list();
    QTest::keyClicks(list->search, "went away");
    // Key_Enter is the keypad key and must act as Key_Return does in the other tests.
    QTest::keyClick(list->search, Qt::Key_Enter);
    QTRY_VERIFY(screen.contains(lost->geometry()));
    // The paper came from below and to the right of the screen. It is pushed back until its
    // bottom-right corner meets the corner of the available area.
    QCOMPARE(lost->geometry().bottomRight(), screen.bottomRight());
}

void TestPaperList::keyboard_alone_goes_through_the_list() {
    paper("oldest");
    paper("middle");
    Tfrmpaper* newest = paper("newest");
    // Rolling the newest paper lets the final Enter prove that it was the paper opened.
    newest->Image1DblClick();
    PaperListWindow* list = open_list();
    QCOMPARE(shown_captions(list), (QStringList{"newest", "middle", "oldest"}));
    // Down goes into the list, Up at its top back to the search field.
    QTest::keyClick(list->search, Qt::Key_Down);
    // Row 0 is already current after opening, so the first Down from the search field lands on row
    // 1.
    QCOMPARE(list->list->currentIndex().row(), 1);
    QTest::keyClick(list->list, Qt::Key_Down);
    QCOMPARE(list->list->currentIndex().row(), 2);
    QTest::keyClick(list->list, Qt::Key_Up);
    QTest::keyClick(list->list, Qt::Key_Up);
    // Two Ups from row 2 return to row 0.
    QCOMPARE(list->list->currentIndex().row(), 0);
    // A third Up at the top of the list hands focus back to the search field.
    QTest::keyClick(list->list, Qt::Key_Up);
    QCOMPARE(list->focusWidget(), list->search);
    // Typing in the list types into the search field.
    QTest::keyClick(list->list, Qt::Key_N);
    QCOMPARE(list->search->text(), QString("n"));
    QCOMPARE(shown_captions(list), QStringList{"newest"});
    QTest::keyClick(list->list, Qt::Key_Return);
    QTRY_VERIFY(!newest->rolled());

    list = open_list();
    // Escape in the search field hides the window.
    QTest::keyClick(list->search, Qt::Key_Escape);
    QVERIFY(!list->isVisible());
}

void TestPaperList::delete_asks_as_the_paper_does() {
    // Turned on directly in the controller's settings, so Delete asks through a message box whose
    // answer is queued beforehand.
    main_controller->settings_.ini_confirmremove = true;
    Tfrmpaper* keep = paper("keep me");
    Tfrmpaper* remove = paper("remove me");
    PaperListWindow* list = open_list();
    MessageBoxes::set_next_answer(QMessageBox::Cancel);
    // Delete acts on the current row, which is row 0, the newest paper "remove me".
    QTest::keyClick(list->list, Qt::Key_Delete);
    QVERIFY(remove->isVisible());
    MessageBoxes::set_next_answer(QMessageBox::Yes);
    QTest::keyClick(list->list, Qt::Key_Delete);
    QVERIFY(!remove->isVisible());
    // The paper's file in data, named by its id, already records it as not visible.
    QVERIFY(!read_paper_file(home->filePath("data/" + remove->paper_id()))->record.visible);
    QCOMPARE(shown_captions(list), QStringList{"keep me"});
    QVERIFY(keep->isVisible());
}

void TestPaperList::papers_in_the_trash_can_are_listed_and_restored() {
    paper("on the desk");
    Tfrmpaper* trashed = paper("thrown away\nyesterday");
    // c1Click throws the paper into the trash can; the test requires it to report success.
    QVERIFY(trashed->c1Click());
    PaperListWindow* list = open_list();
    QCOMPARE(shown_captions(list), QStringList{"on the desk"});
    list->trash_toggle->setChecked(true);
    // With the toggle on, trashed papers join the list. The trashed paper is newer, so it comes
    // first, captioned by its first line only.
    QCOMPARE(shown_captions(list), (QStringList{"thrown away", "on the desk"}));
    // The accessible text of row 0's created column must end in the sixteen characters "in the
    // trash can".
    QCOMPARE(
        list->model
            ->data(list->model->index(0, PaperListModel::created_column), Qt::AccessibleTextRole)
            .toString()
            .right(16),
        QString("in the trash can"));
    QTest::keyClicks(list->search, "yesterday");
    // Enter on a trashed paper restores it rather than bringing it into view.
    QTest::keyClick(list->search, Qt::Key_Return);
    // The restored paper is added to paper_list, which grows to three with the restored one at its
    // end, possibly after events run.
    QTRY_COMPARE(main_controller->paper_list.size(), 3);
    Tfrmpaper* restored = main_controller->paper_list.last();
    QVERIFY(restored->isVisible());
    QCOMPARE(restored->memo1->toPlainText(), QString("thrown away\nyesterday"));
    // The restoration is written to the paper's file as visible.
    QVERIFY(read_paper_file(home->filePath("data/" + restored->paper_id()))->record.visible);
}

void TestPaperList::every_control_has_an_accessible_name() {
    paper("water the plants", "Garden");
    PaperListWindow* list = open_list();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(list);
    QVERIFY(window);
    QStringList names;
    // Collects the names of the window's direct accessible children. They are joined into each
    // failure message so a missing name shows what was there instead.
    for (int i = 0; i < window->childCount(); ++i)
        names.append(window->child(i)->text(QAccessible::Name));
    QVERIFY2(names.contains("Search papers"), qPrintable(names.join(", ")));
    QVERIFY2(names.contains("Papers"), qPrintable(names.join(", ")));
    QVERIFY2(names.contains("Show papers in the trash can"), qPrintable(names.join(", ")));
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list->list);
    QAccessibleTableInterface* cells = table->tableInterface();
    QVERIFY(cells);
    // Cells are named by their content: the title in the paper column and the text in the text
    // column.
    QCOMPARE(cells->cellAt(0, PaperListModel::paper_column)->text(QAccessible::Name),
             QString("Garden"));
    QCOMPARE(cells->cellAt(0, PaperListModel::text_column)->text(QAccessible::Name),
             QString("water the plants"));
}

void TestPaperList::papers_menu_stops_at_the_screen_edge() {
    // The tray menu is found among the controller's children by type.
    TrayMenu* menu = main_controller->findChild<TrayMenu*>();
    QVERIFY(menu);
    paper("first");
    paper("");
    // Emitted by hand so the Papers submenu is rebuilt as it is when the menu opens.
    Q_EMIT menu->about_to_open();
    QStringList captions;
    for (const QAction* action : menu->papers->actions())
        captions.append(action->text());
    // A paper with empty text is captioned "(empty) " followed by its id; index 1 is the second
    // paper made.
    const QString empty = "(empty) " + main_controller->paper_list[1]->paper_id();
    // Here the papers come oldest first, followed by an entry with no text and then "All papers
    // ...".
    QCOMPARE(captions, (QStringList{"first", empty, "", "All papers ..."}));

    // The 298 extra papers make 300 in all, far more than the menu may hold.
    for (int i = 0; i < 298; ++i)
        paper(QString("paper %1").arg(i));
    Q_EMIT menu->about_to_open();
    const QList<QAction*> actions = menu->papers->actions();
    // The submenu is cut short and ends in "More papers ...", with fewer than 100 entries and a
    // height that fits the primary screen.
    QCOMPARE(actions.last()->text(), QString("More papers ..."));
    QVERIFY(actions.size() < 100);
    const int screen_height = QGuiApplication::primaryScreen()->availableGeometry().height();
    QVERIFY(menu->papers->sizeHint().height() <= screen_height);
    // One column: every entry starts at the same left edge.
    for (QAction* action : actions)
        QCOMPARE(menu->papers->actionGeometry(action).left(),
                 menu->papers->actionGeometry(actions.first()).left());
    // Both open the list.
    actions.last()->trigger();
    QVERIFY(main_controller->finder().list_window());
    main_controller->finder().list_window()->close();
    menu->all_papers->trigger();
    QVERIFY(main_controller->finder().list_window());
}

void TestPaperList::papers_left_off_the_screens_move_onto_one() {
    Tfrmpaper* right = paper("on the right screen");
    right->move(1000, 100);
    Tfrmpaper* across = paper("mostly on the right screen");
    across->move(700, 300);
    Tfrmpict* photo = picture("photo.png");
    photo->move(1200, 700);
    // Two 800 by 800 screens side by side. right, at x 1000, lies on the second screen; across,
    // starting at x 700, begins on the first; photo, at x 1200, is on the second.
    QList<QRect> screens{{0, 0, 800, 800}, {800, 0, 800, 800}};
    // The watch takes functions, so it reads the papers and screen rectangles afresh on each call.
    // screens is captured by reference, so changing it below changes what the watch sees.
    ScreenWatch watch(
        [&] {
            return QList<QWidget*>{right, across, photo};
        },
        [&] { return screens; });
    // Every paper is on a screen, so none moves and the returned count of moved papers is 0.
    QCOMPARE(watch.keep_papers_on_screens(), 0);
    QCOMPARE(right->pos(), QPoint(1000, 100));

    // The right-hand screen goes away.
    screens.removeLast();
    // right and photo now lie wholly off the remaining screen and move, which makes 2. across
    // still starts on the left screen and stays where it is.
    QCOMPARE(watch.keep_papers_on_screens(), 2);
    // Moved papers go left just far enough for their right edge to meet the remaining screen's
    // right edge, and they keep their y.
    QCOMPARE(right->pos(), QPoint(800 - right->width(), 100));
    QCOMPARE(across->pos(), QPoint(700, 300));
    QCOMPARE(photo->pos(), QPoint(800 - photo->width(), 700));
}

void TestPaperList::papers_off_every_screen_at_start_move_onto_one() {
    const QString data = home->filePath("data");
    // Writes a paper file straight into data, as an earlier session would have left it: 300 by 200
    // at top 150, with the given left.
    const auto write_paper = [&](double created, int left) {
        PaperRecord record;
        record.created = created;
        record.left = left;
        record.top = 150;
        record.width = 300;
        record.height = 200;
        QTextDocument body;
        body.setPlainText("a paper");
        // The file name is derived from the creation value, so each created value gives its own
        // file.
        const QString id = paper_id_of_day_count(created);
        // An empty result from save_paper_file means the save succeeded.
        QVERIFY(
            save_paper_file(id, paper_file_bytes(record, body, {}), data, home->path()).isEmpty());
    };
    // One left on a screen that is gone, one where a screen shows it.
    write_paper(46357.25, 3000);
    write_paper(46357.5, 200);
    // Loading at start must also move papers that lie off every screen.
    main_controller->load_all_papers({});
    QCOMPARE(main_controller->paper_list.size(), 2);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (Tfrmpaper* loaded : main_controller->paper_list)
        QVERIFY(screen.contains(loaded->geometry()));
    // Closing saves the papers, and the reads below depend on that; the check requires closing to
    // be allowed.
    QVERIFY(main_controller->close_query());
    const auto stored = [&](double created) {
        return read_paper_file(data + "/" + paper_id_of_day_count(created))->record;
    };
    // The moved paper's right edge meets the screen's: QRect::right() is x + width − 1, so left is
    // right() + 1 − 300.
    QCOMPARE(stored(46357.25).left, screen.right() + 1 - 300);
    QCOMPARE(stored(46357.25).top, 150);
    // The paper that a screen already showed is stored unchanged.
    QCOMPARE(stored(46357.5).left, 200);
}

QTEST_MAIN(TestPaperList)
#include "test_paper_list.moc"
