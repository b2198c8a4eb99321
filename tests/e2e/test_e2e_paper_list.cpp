#include "date_time.h"
#include "paper_file.h"
#include "program_runner.h"
#include "x_display.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QThread>

// The real program on a real (virtual) X display: the paper list opened by a
// later start, searched with typed keys, and papers kept on the screens when
// one of two screens goes away.
class TestE2ePaperList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void search_and_enter_bring_papers_into_view();
    void papers_of_a_screen_that_goes_move_onto_the_other();
};

namespace {

// Long enough for a paper brought into view to end its shake.
constexpr int shake_ms = 1000;

struct Paper {
    double created;
    QString title;
    QString text;
    QRect place;
    int rolled_height = 0; // the height it unrolls to; 0: not rolled up
};

QString id_of(const Paper& paper) {
    return paper_id_of_day_count(paper.created);
}

void write_paper(const QString& data_folder, const Paper& paper) {
    PaperRecord record;
    record.created = paper.created;
    record.title = paper.title;
    record.left = paper.place.left();
    record.top = paper.place.top();
    record.width = paper.place.width();
    record.height = paper.place.height();
    record.rolled_height = paper.rolled_height;
    QTextDocument body;
    body.setPlainText(paper.text);
    QVERIFY(save_paper_file(id_of(paper), paper_file_bytes(record, body, {}), data_folder,
                            QFileInfo(data_folder).path())
                .isEmpty());
}

PaperRecord stored(const QString& data_folder, const Paper& paper) {
    const auto content = read_paper_file(data_folder + "/" + id_of(paper));
    return content ? content->record : PaperRecord{};
}

// A program folder whose first-run notice was shown: no other window than
// the papers and the list.
void skip_first_run_notice(const QString& folder) {
    QFile ini(folder + "/ini.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[setting]\nisFirstrun=1\n") > 0);
}

// Waits until the window's place passes the check; its last place.
QRect wait_for_place(const XDisplay& display, const QString& window,
                     const std::function<bool(const QRect&)>& check) {
    QDeadlineTimer deadline(10'000);
    QRect place = display.geometry(window);
    while (!check(place) && !deadline.hasExpired()) {
        QThread::msleep(100);
        place = display.geometry(window);
    }
    return place;
}

// Opens the list with a later start, types the search into it and presses
// Enter, as a user at the keyboard would.
void search_and_enter(ProgramRunner& runner, const XDisplay& display, const QString& search) {
    QCOMPARE(runner.run({{"--list"}, display.environment(), {}}).exit_code, 0);
    const QString list = display.wait_for_window("^All papers$");
    QVERIFY2(!list.isEmpty(), qPrintable(runner.instance_log()));
    // No window manager gives it the keyboard on this display.
    QVERIFY(display.xdotool({"windowfocus", "--sync", list}));
    QVERIFY(display.xdotool({"type", "--delay", "30", search}));
    QThread::msleep(300);
    QVERIFY(display.xdotool({"key", "Return"}));
}

// Makes the display's one screen two monitors side by side, "left" and
// "right".
bool split_into_two_monitors(const XDisplay& display) {
    QString monitors;
    return display.xrandr({"--setmonitor", "left", "800/212x800/212+0+0", "screen"}) &&
           display.xrandr({"--setmonitor", "right", "800/212x800/212+800+0", "none"}) &&
           display.xrandr({"--listmonitors"}, &monitors) && monitors.startsWith("Monitors: 2");
}

} // namespace

void TestE2ePaperList::search_and_enter_bring_papers_into_view() {
    XDisplay display;
    if (display.name().isEmpty())
        QSKIP(display.why_not());
    const QRect screen(0, 0, 1024, 768);
    const Paper rolled{46357.25, "Dentist", "Tuesday at 3", {200, 150, 300, 24}, 200};
    const Paper lost{46357.5, "", "buy oranges\nand milk", {300, 300, 300, 200}};
    ProgramRunner runner;
    skip_first_run_notice(runner.folder());
    write_paper(runner.data_folder(), rolled);
    write_paper(runner.data_folder(), lost);
    QVERIFY2(runner.start_instance({{}, display.environment(), {}}),
             qPrintable(runner.instance_log()));
    const QString rolled_window = display.wait_for_window(id_of(rolled));
    const QString lost_window = display.wait_for_window(id_of(lost));
    QVERIFY2(!rolled_window.isEmpty() && !lost_window.isEmpty(), qPrintable(runner.instance_log()));

    // Pushed off the screen, as a screen of a docking station could leave it.
    QVERIFY(display.xdotool({"windowmove", lost_window, "3000", "100"}));
    QCOMPARE(wait_for_place(display, lost_window, [](const QRect& r) { return r.x() == 3000; }).x(),
             3000);
    // By a word of its text.
    search_and_enter(runner, display, "oranges");
    QVERIFY(screen.contains(
        wait_for_place(display, lost_window, [&](const QRect& r) { return screen.contains(r); })));
    QThread::msleep(shake_ms);
    QCOMPARE(display.geometry(lost_window), QRect(1024 - 300, 100, 300, 200));

    // By its title; a rolled paper unrolls.
    search_and_enter(runner, display, "dentist");
    QCOMPARE(
        wait_for_place(display, rolled_window, [](const QRect& r) { return r.height() == 200; })
            .height(),
        200);
    QThread::msleep(shake_ms);
    QCOMPARE(display.geometry(rolled_window), QRect(200, 150, 300, 200));

    QCOMPARE(runner.terminate_instance(), 0);
    QCOMPARE(stored(runner.data_folder(), rolled).rolled_height, 0);
    QCOMPARE(stored(runner.data_folder(), lost).left, 1024 - 300);
}

void TestE2ePaperList::papers_of_a_screen_that_goes_move_onto_the_other() {
    // Two screens side by side, 800 pixels wide each, on one X screen.
    XDisplay display(QSize(1600, 800));
    if (display.name().isEmpty())
        QSKIP(display.why_not());
    if (!split_into_two_monitors(display))
        QSKIP("this X server cannot split its screen into monitors");
    const Paper right{46357.25, "", "on the right screen", {1000, 100, 300, 200}};
    const Paper across{46357.5, "", "mostly on the right screen", {700, 400, 300, 200}};
    ProgramRunner runner;
    skip_first_run_notice(runner.folder());
    write_paper(runner.data_folder(), right);
    write_paper(runner.data_folder(), across);
    QVERIFY2(runner.start_instance({{}, display.environment(), {}}),
             qPrintable(runner.instance_log()));
    const QString right_window = display.wait_for_window(id_of(right));
    const QString across_window = display.wait_for_window(id_of(across));
    QVERIFY2(!right_window.isEmpty() && !across_window.isEmpty(),
             qPrintable(runner.instance_log()));
    QCOMPARE(display.geometry(right_window).topLeft(), QPoint(1000, 100));

    QVERIFY(display.xrandr({"--delmonitor", "right"}));
    const QRect moved =
        wait_for_place(display, right_window, [](const QRect& r) { return r.x() == 500; });
    QVERIFY2(moved == QRect(500, 100, 300, 200), qPrintable(runner.instance_log()));
    // A paper the remaining screen shows in part stays where it is.
    QCOMPARE(display.geometry(across_window).topLeft(), QPoint(700, 400));

    QCOMPARE(runner.terminate_instance(), 0);
    QCOMPARE(stored(runner.data_folder(), right).left, 500);
    QCOMPARE(stored(runner.data_folder(), across).left, 700);
}

QTEST_GUILESS_MAIN(TestE2ePaperList)
#include "test_e2e_paper_list.moc"
