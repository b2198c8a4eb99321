/*
 * Widget tests for a text paper's script button, script menu and script settings dialog. They run
 * against a FakePaperHost that writes each run request into script_runs as "path|arguments|how"
 * and other requests into script_requests. init gives each test a fresh host whose clock is a
 * FakeClock, so a test can move time forward and compare last-run stamps exactly. make_paper loads
 * a Tfrmpaper from in-memory content and registers it with the host, which cleanup later deletes.
 * write_script creates the script file only for tests that need it to exist, and modal dialogs are
 * answered through a zero-delay timer.
 */
#include "fake_paper_host.h"
#include "message_box.h"
#include "tfrmexp.h"
#include "title_button.h"

#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <memory>

namespace {

// A clock whose time changes only when a test assigns moment, so stamps taken from it are exactly
// predictable.
class FakeClock : public Clock {
public:
    QDateTime now() const override { return moment; }
    QDateTime moment{QDate(2026, 1, 2), QTime(3, 4, 5)};
};

// Answers the modal dialog that opens next once it is shown.
void when_dialog_opens(const std::function<void(Tfrmexp&)>& answer) {
    // A zero-delay single shot runs only when events are next processed, which happens inside the
    // modal dialog's own loop, so by then the dialog is the active modal widget. If the answer
    // leaves it open, it is closed with cancel so the modal call returns and the test does not
    // hang.
    QTimer::singleShot(0, [answer] {
        auto* dialog = qobject_cast<Tfrmexp*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        answer(*dialog);
        if (dialog->isVisible())
            dialog->done(Tfrmexp::cancel);
    });
}

// Flattens a menu to its action captions, with separators as "-", so the whole layout can be
// compared as one list.
QStringList captions(const QMenu* menu) {
    QStringList list;
    for (const QAction* action : menu->actions())
        list.append(action->isSeparator() ? "-" : action->text());
    return list;
}

} // namespace

// The script button, the script menu and the script settings of a text
// paper; the runs they ask for are written down by the host.
class TestPaperScript : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void loaded_paper_runs_at_the_first_tick();
    void interval_is_never_negative();
    void left_press_lowers_and_disables_the_button();
    void release_asks_for_a_run_data();
    void release_asks_for_a_run();
    void hint_names_the_script_file();
    void script_menu_lists_its_items();
    void a_running_script_can_be_stopped();
    void configure_passes_one_argument();
    void recent_item_runs_the_file_or_says_it_is_missing();
    void settings_dialog_takes_the_script_data();
    void settings_dialog_takes_the_script();

private:
    // A loaded paper with the script file `script` (in the host's folder).
    Tfrmpaper* make_paper(const QString& script, int interval = 0);
    QString script_file(const QString& name) const { return host->folder.filePath(name); }
    void write_script(const QString& name);

    // Recreated in init for every test so that recorded runs, requests and recent lists never
    // carry over between tests.
    std::unique_ptr<FakePaperHost> host;
    FakeClock clock;
};

void TestPaperScript::init() {
    host = std::make_unique<FakePaperHost>();
    host->clock_override = &clock;
}

void TestPaperScript::cleanup() {
    // Papers are deleted before the host because each one was built holding a reference to it.
    qDeleteAll(host->papers);
    host.reset();
}

void TestPaperScript::write_script(const QString& name) {
    QFile file(script_file(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("print('x');\n");
}

Tfrmpaper* TestPaperScript::make_paper(const QString& script, int interval) {
    PaperFileContent content;
    // Offsets the creation value by the number of papers so far, giving each paper in a test a
    // distinct value.
    content.record.created = 46100.0 + host->papers.size();
    // An empty name gives an empty path rather than the host's folder path.
    content.record.script_path = script.isEmpty() ? QString() : script_file(script);
    content.record.script_interval = interval;
    content.body = std::make_unique<QTextDocument>();
    auto* paper = new Tfrmpaper(*host, nullptr);
    paper->load_content(std::move(content), !script.isEmpty());
    host->papers.append(paper);
    return paper;
}

void TestPaperScript::loaded_paper_runs_at_the_first_tick() {
    Tfrmpaper* paper = make_paper("a.dms", 10);
    // With interval 10 the expected stamp is -(10 + 300) * 1000 = -310000 ms.
    QCOMPARE(paper->script_last_run(), -(10 + 300) * qint64(1000));
    QVERIFY(paper->btn_scr->isVisibleTo(paper));
}

void TestPaperScript::interval_is_never_negative() {
    Tfrmpaper* paper = make_paper("a.dms", 10);
    // A negative interval is stored as 0, while 600 is kept as given.
    paper->set_script_interval(-5);
    QCOMPARE(paper->script_interval(), 0);
    paper->set_script_interval(600);
    QCOMPARE(paper->script_interval(), 600);
}

void TestPaperScript::left_press_lowers_and_disables_the_button() {
    write_script("a.dms");
    Tfrmpaper* paper = make_paper("a.dms");
    // A press moves the button down 1 pixel and disables it, but runs nothing; the release
    // restores both and records one run with "-button" and how 0.
    const QRect place = paper->btn_scr->geometry();
    QTest::mousePress(paper->btn_scr, Qt::LeftButton);
    QCOMPARE(paper->btn_scr->geometry(), place.translated(0, 1));
    QVERIFY(!paper->btn_scr->isEnabled());
    QVERIFY(host->script_runs.isEmpty());
    QTest::mouseRelease(paper->btn_scr, Qt::LeftButton);
    QCOMPARE(paper->btn_scr->geometry(), place);
    QVERIFY(paper->btn_scr->isEnabled());
    QCOMPARE(host->script_runs, QStringList{script_file("a.dms") + "|-button|0"});
}

void TestPaperScript::release_asks_for_a_run_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<bool>("file_exists");
    QTest::addColumn<QString>("run"); // arguments|how, empty for none
    // Left runs with the "-button" argument and how 0; right and middle send no arguments and how
    // 1; a file missing at click time runs nothing.
    QTest::newRow("left runs with -button") << Qt::LeftButton << true << "-button|0";
    QTest::newRow("right compiles only") << Qt::RightButton << true << "|1";
    QTest::newRow("middle compiles only") << Qt::MiddleButton << true << "|1";
    QTest::newRow("vanished file runs nothing") << Qt::LeftButton << false << QString();
}

void TestPaperScript::release_asks_for_a_run() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(bool, file_exists);
    QFETCH(QString, run);
    if (file_exists)
        write_script("a.dms");
    Tfrmpaper* paper = make_paper("a.dms");
    // Moves time 60 s forward so that resetting the last run shows up as a stamp different from
    // the one set at load.
    clock.moment = clock.moment.addSecs(60);
    QTest::mouseClick(paper->btn_scr, button);
    QCOMPARE(host->script_runs,
             run.isEmpty() ? QStringList{} : QStringList{script_file("a.dms") + "|" + run});
    // Whatever happened, the interval starts again.
    QCOMPARE(paper->script_last_run(), clock.now_ms());
    QVERIFY(paper->btn_scr->isEnabled());
    // If the click left the script menu showing, it is closed here.
    if (paper->PopupMenuScript->isVisible())
        paper->PopupMenuScript->close();
}

void TestPaperScript::hint_names_the_script_file() {
    // The path has a space and a subfolder; the tooltip, set when the button gets an Enter event,
    // names only the file.
    Tfrmpaper* paper = make_paper("sub dir/tool.dms");
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(paper->btn_scr, &enter);
    QCOMPARE(paper->btn_scr->toolTip(), "Run Script : tool.dms");
}

void TestPaperScript::script_menu_lists_its_items() {
    Tfrmpaper* paper = make_paper("a.dms");
    QCOMPARE(captions(paper->PopupMenuScript),
             (QStringList{"Open script", "Configure script (run with \"-configure\" option)", "-",
                          "Recent scripts", "-", "Stop script"}));
    // A literal & is doubled in the caption because Qt reads a single & in menu text as a mnemonic
    // marker.
    host->recent = {"/b/one.dms", "/a & b/two.dms"};
    Q_EMIT paper->PopupMenuScript->aboutToShow();
    // The fourth action carries the recent submenu; the same QMenu object is refilled on each
    // aboutToShow.
    QMenu* recent = paper->PopupMenuScript->actions().at(3)->menu();
    QCOMPARE(captions(recent), (QStringList{"/b/one.dms", "/a && b/two.dms"}));
    // Rebuilt at each opening from the list as it is then.
    host->recent = {"/c.dms"};
    Q_EMIT paper->PopupMenuScript->aboutToShow();
    QCOMPARE(captions(recent), QStringList{"/c.dms"});
}

void TestPaperScript::a_running_script_can_be_stopped() {
    write_script("a.dms");
    Tfrmpaper* paper = make_paper("a.dms");
    // Stop is the last action, and its enabled state is refreshed only when the menu is about to
    // show.
    QAction* stop = paper->PopupMenuScript->actions().last();
    Q_EMIT paper->PopupMenuScript->aboutToShow();
    QVERIFY(!stop->isEnabled());

    paper->show_script_running(true);
    Q_EMIT paper->PopupMenuScript->aboutToShow();
    QVERIFY(stop->isEnabled());
    QCOMPARE(paper->btn_scr->toolTip(), "Stop script");
    const qint64 last_run = paper->script_last_run();
    clock.moment = clock.moment.addSecs(60);
    // The button stops instead of running, and the interval goes on.
    QTest::mouseClick(paper->btn_scr, Qt::LeftButton);
    stop->trigger();
    QCOMPARE(host->script_requests, (QStringList{"stop", "stop"}));
    QVERIFY(host->script_runs.isEmpty());
    QCOMPARE(paper->script_last_run(), last_run);

    paper->show_script_running(false);
    QCOMPARE(paper->btn_scr->toolTip(), "Run Script : a.dms");
    QTest::mouseClick(paper->btn_scr, Qt::LeftButton);
    QCOMPARE(host->script_runs, QStringList{script_file("a.dms") + "|-button|0"});
}

void TestPaperScript::configure_passes_one_argument() {
    write_script("a.dms");
    Tfrmpaper* paper = make_paper("a.dms");
    // The second action is Configure, which runs the paper's own script with the arguments
    // "-button -configure".
    paper->PopupMenuScript->actions().at(1)->trigger();
    QCOMPARE(host->script_runs, QStringList{script_file("a.dms") + "|-button -configure|0"});
}

void TestPaperScript::recent_item_runs_the_file_or_says_it_is_missing() {
    write_script("b.dms");
    Tfrmpaper* paper = make_paper("a.dms");
    const qint64 last_run = paper->script_last_run();
    host->recent = {script_file("gone.dms"), script_file("b.dms")};
    Q_EMIT paper->PopupMenuScript->aboutToShow();
    QMenu* recent = paper->PopupMenuScript->actions().at(3)->menu();

    // MessageBoxes keeps its answered texts across tests, so only the texts added after this count
    // are compared; the scripted Ok lets the box return without a user.
    const qsizetype answered = MessageBoxes::answered_texts().size();
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    recent->actions().at(0)->trigger();
    QCOMPARE(MessageBoxes::answered_texts().mid(answered), QStringList{"file not exists"});
    QVERIFY(host->script_runs.isEmpty());
    QCOMPARE(paper->script_last_run(), last_run);

    recent->actions().at(1)->trigger();
    // A recent item runs that file with empty arguments and how 0, leaves the paper's own script
    // path unchanged, and still restarts the interval.
    QCOMPARE(host->script_runs, QStringList{script_file("b.dms") + "||0"});
    QCOMPARE(paper->script_path(), script_file("a.dms"));
    QCOMPARE(paper->script_last_run(), clock.now_ms());
}

void TestPaperScript::settings_dialog_takes_the_script_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kept_file"); // the paper's script afterwards
    QTest::addColumn<int>("interval");
    QTest::addColumn<int>("output");
    QTest::addColumn<bool>("runs");
    // Each row names a dialog button by its object name: here BitBtn7 takes the settings, BitBtn6
    // takes them with an empty path, and BitBtn5 leaves the paper as it was.
    QTest::newRow("run an existing file") << "BitBtn7"
                                          << "b.dms"
                                          << "b.dms" << 20 << 2 << true;
    QTest::newRow("missing file: taken, not run") << "BitBtn7"
                                                  << "none.dms"
                                                  << "none.dms" << 20 << 2 << false;
    QTest::newRow("reset empties the path") << "BitBtn6"
                                            << "b.dms" << QString() << 20 << 2 << false;
    QTest::newRow("cancel keeps everything") << "BitBtn5"
                                             << "b.dms"
                                             << "a.dms" << 0 << 0 << false;
}

void TestPaperScript::settings_dialog_takes_the_script() {
    QFETCH(QString, button);
    QFETCH(QString, file);
    QFETCH(QString, kept_file);
    QFETCH(int, interval);
    QFETCH(int, output);
    QFETCH(bool, runs);
    write_script("a.dms");
    write_script("b.dms");
    Tfrmpaper* paper = make_paper("a.dms");
    host->recent = {"/r1.dms", "/r2.dms"};
    QStringList shown;
    // Records the combo's items and its current text, then enters the row's file, an interval of
    // 20 and RadioButton3, which the rows expect to store as output 2.
    when_dialog_opens([&](Tfrmexp& dialog) {
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            shown.append(dialog.ComboBox1->itemText(i));
        shown.append(dialog.ComboBox1->currentText());
        dialog.ComboBox1->setEditText(script_file(file));
        dialog.SpinEdit1->setValue(20);
        dialog.RadioButton3->setChecked(true);
        dialog.findChild<QAbstractButton*>(button)->click();
    });
    // Opens the dialog modally; the timer set up above answers it before this call returns.
    paper->Script1Click();
    // The combo lists the recent scripts, and its current text is the paper's own script path.
    QCOMPARE(shown, (QStringList{"/r1.dms", "/r2.dms", script_file("a.dms")}));
    const QString path = kept_file.isEmpty() ? QString() : script_file(kept_file);
    QCOMPARE(paper->script_path(), path);
    QCOMPARE(paper->script_interval(), interval);
    QCOMPARE(paper->script_output(), output);
    // A confirmed existing file runs with empty arguments and the chosen output 2 as how.
    QCOMPARE(host->script_runs, runs ? QStringList{script_file(file) + "||2"} : QStringList{});
    // Confirmed settings let a suspended repeat go on, whether or not it runs.
    QCOMPARE(host->script_requests, button == "BitBtn5" ? QStringList{} : QStringList{"saved"});
    // The button stays visible only while the kept path exists, so both an emptied path and a
    // missing file hide it.
    QCOMPARE(paper->btn_scr->isVisibleTo(paper), QFileInfo::exists(path));
}

QTEST_MAIN(TestPaperScript)
#include "test_paper_script.moc"
