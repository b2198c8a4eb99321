/*
 * Runs paper scripts through a main controller built on a fake clock. It checks where output and
 * error reports go for each output route a paper file names, and how the main timer repeats
 * scripts and suspends repeats that were stopped. init stops the controller's own timer, so each
 * tick is called by hand and the clock is moved forward between ticks to pass an interval. Papers
 * are written as files into data with a script path, a route and an interval, then loaded through
 * the controller; scripts are written under scripts in the temporary home. run and tick both wait
 * for the script host to go idle and abort the program if it does not.
 */
#include "main_timer.h"
#include "message_box.h"
#include "paper_file.h"
#include "profile_file.h"
#include "script_host.h"
#include "script_rules.h"
#include "tfrmmain.h"
#include "tfrmpaper.h"
#include "title_button.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

#include <memory>

namespace {

// A Clock whose now() returns whatever moment the tests set and move forward by hand.
class FakeClock : public Clock {
public:
    QDateTime now() const override { return moment; }
    QDateTime moment{QDate(2026, 5, 6), QTime(7, 8, 9)};
};

// The report the script host gives for line_3_syntax_error, whose third line opens a parenthesis
// it never closes.
const QString syntax_error = "SyntaxError: Line(3) => Expected token `)'";
const QByteArray line_3_syntax_error = "a = 1;\nb = 2;\nc = (;\n";

} // namespace

// Paper scripts run by the main controller: where their output and errors
// go, and when the timer runs them again.
class TestPaperScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void output_is_added_to_the_paper_data();
    void output_is_added_to_the_paper();
    void output_leaves_the_text_plain();
    void addresses_in_the_output_are_underlined();
    void syntax_error_on_the_paper_text();
    void syntax_error_in_two_boxes();
    void log_keeps_only_the_last_report();
    void errors_reach_the_paper_whose_script_failed();
    void run_happens_in_the_scripts_folder();
    void right_release_compiles_only();
    void repeat_waits_more_than_the_interval();
    void repeat_given_to_a_paper_on_the_screen_runs();
    void stopped_repeat_stays_suspended_until_run_by_hand();
    void repeat_stopped_by_the_user_is_suspended();
    void confirmed_settings_resume_the_repeat();
    void no_scripts_switch_runs_no_repeat();

private:
    // Runs the script file for the paper as its button does, and waits for
    // the run to end.
    void run(Tfrmpaper& paper, const QString& file, ScriptRun how = ScriptRun::run);
    // One timer tick, and the run it may start ended.
    void tick();
    bool engine_idle();
    QString write_script(const QString& name, const QByteArray& code);
    // A paper loaded from a file in data with the script and error route.
    Tfrmpaper* load_paper(const QString& script, int route, int interval = 0);

    std::unique_ptr<QTemporaryDir> home;
    FakeClock clock;
    std::unique_ptr<Tfrmmain> main_controller;
    int papers_written = 0;
};

void TestPaperScripts::init() {
    home = std::make_unique<QTemporaryDir>();
    QVERIFY(home->isValid());
    qputenv("QUILLOMATIC_HOME", home->path().toUtf8());
    main_controller = std::make_unique<Tfrmmain>(clock);
    // The tests tick the timer themselves.
    main_controller->main_timer->stop();
}

void TestPaperScripts::cleanup() {
    main_controller.reset();
}

// Processes events until DMS1 is not busy, and gives false after 30 seconds, so a script that
// never ends cannot stall the run.
bool TestPaperScripts::engine_idle() {
    return QTest::qWaitFor([this] { return !main_controller->DMS1->IsBusy(); }, 30'000);
}

void TestPaperScripts::run(Tfrmpaper& paper, const QString& file, ScriptRun how) {
    main_controller->run_script_file(paper, file, {}, how);
    if (!engine_idle())
        qFatal("the script does not end");
}

void TestPaperScripts::tick() {
    // Calls the timer's handler directly, because init stopped the timer itself.
    main_controller->main_timer->Timer1Timer();
    if (!engine_idle())
        qFatal("the script does not end");
}

QString TestPaperScripts::write_script(const QString& name, const QByteArray& code) {
    const QString path = home->filePath("scripts/" + name);
    // Creates any folders inside name, such as "in/" in run_happens_in_the_scripts_folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(code);
    return path;
}

// Going by these tests, route 0 writes output and errors onto the paper, route 1 shows errors in
// message boxes, and route 2 writes them to scripterror.log.
Tfrmpaper* TestPaperScripts::load_paper(const QString& script, int route, int interval) {
    PaperRecord record;
    // Each paper's creation value is one whole unit above the last, so paper_id_of_day_count gives
    // each paper its own file name.
    record.created = 46000.0 + ++papers_written;
    record.script_path = script;
    record.script_output = route;
    record.script_interval = interval;
    QTextDocument body;
    const QString path = home->filePath("data/" + paper_id_of_day_count(record.created));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return nullptr;
    file.write(paper_file_bytes(record, body, QTextCharFormat()));
    file.close();
    // Loaded as at start; a paper that loads is appended to paper_list, so the last entry is this
    // one.
    if (!main_controller->load_paper_file(path))
        return nullptr;
    return main_controller->paper_list.last();
}

void TestPaperScripts::output_is_added_to_the_paper_data() {
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("text");
    // Output is appended to the existing "x" with nothing in between; println ends each argument
    // with its own newline.
    QTest::newRow("two prints follow each other") << QByteArray("print('a'); print('b');") << "xab";
    QTest::newRow("println ends each argument's line")
        << QByteArray("println('a', 'b');") << "xa\nb\n";
}

void TestPaperScripts::output_is_added_to_the_paper() {
    QFETCH(QByteArray, code);
    QFETCH(QString, text);
    Tfrmpaper* paper = load_paper(write_script("out.dms", code), 0);
    QVERIFY(paper);
    paper->memo1->setPlainText("x");
    run(*paper, paper->script_path());
    QCOMPARE(paper->memo1->toPlainText(), text);
    // script_paper() names the paper the last run belonged to.
    QCOMPARE(main_controller->script_paper(), paper);
}

void TestPaperScripts::output_leaves_the_text_plain() {
    Tfrmpaper* paper = load_paper(write_script("out.dms", "print('a');"), 0);
    QVERIFY(paper);
    const auto run_again = [&] { run(*paper, paper->script_path()); };
    const auto bold_at = [&](int position) {
        QTextCursor cursor(paper->memo1->document());
        // Moved one past the position, because a cursor's charFormat is that of the character
        // before it.
        cursor.setPosition(position + 1);
        return cursor.charFormat().fontWeight() == QFont::Bold;
    };
    run_again();
    run_again();
    QCOMPARE(paper->memo1->toPlainText(), "aa");
    // Typed in bold between two runs: the next output makes the text plain.
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Inserted at the very start of the document.
    QTextCursor(paper->memo1->document()).insertText("B", bold);
    QVERIFY(bold_at(0));
    run_again();
    QCOMPARE(paper->memo1->toPlainText(), "Baaa");
    // The run leaves the whole text plain and the undo history empty.
    QVERIFY(!bold_at(0));
    QVERIFY(!paper->memo1->document()->isUndoAvailable());
}

void TestPaperScripts::addresses_in_the_output_are_underlined() {
    // The paper object's call makes the output reach the paper in two
    // pieces, the last address cut in two.
    Tfrmpaper* paper = load_paper(write_script("link.dms", "print('see http://a.example/x');\n"
                                                           "println(' and www.b.example');\n"
                                                           "print('then http://c.exa');\n"
                                                           "new Memo().left;\n"
                                                           "println('mple/y');"),
                                  0);
    QVERIFY(paper);
    run(*paper, paper->script_path());
    const auto underlined = [paper] {
        QStringList texts;
        for (const QTextEdit::ExtraSelection& link : paper->memo1->extraSelections())
            texts.append(link.cursor.selectedText());
        return texts;
    };
    // QTRY because underlining may be applied after the run ends. The address split across two
    // output pieces is still underlined whole.
    QTRY_COMPARE(underlined(),
                 (QStringList{"http://a.example/x", "www.b.example", "http://c.example/y"}));
}

void TestPaperScripts::syntax_error_on_the_paper_text() {
    Tfrmpaper* paper = load_paper(write_script("bad.dms", line_3_syntax_error), 0);
    QVERIFY(paper);
    run(*paper, paper->script_path());
    // Route 0 writes an "Error" line and then the line-numbered report, each ending in a newline.
    QCOMPARE(paper->memo1->toPlainText(), "Error " + syntax_error + "\n3:" + syntax_error + "\n");
}

void TestPaperScripts::syntax_error_in_two_boxes() {
    Tfrmpaper* paper = load_paper(write_script("bad.dms", line_3_syntax_error), 1);
    QVERIFY(paper);
    const qsizetype answered = MessageBoxes::answered_texts().size();
    // One queued answer for each of the two boxes route 1 shows.
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    MessageBoxes::set_next_answer(QMessageBox::Ok);
    run(*paper, paper->script_path());
    QCOMPARE(MessageBoxes::answered_texts().mid(answered),
             (QStringList{"Error " + syntax_error + "\r\n", "3:" + syntax_error}));
    QCOMPARE(paper->memo1->toPlainText(), QString());
}

void TestPaperScripts::log_keeps_only_the_last_report() {
    const QString first = write_script("first.dms", "\nnull.f();\n");
    const QString second = write_script("second.dms", line_3_syntax_error);
    Tfrmpaper* paper = load_paper(first, 2);
    QVERIFY(paper);
    run(*paper, first);
    // Moved forward so the log's time would differ if the first report were still there.
    clock.moment = clock.moment.addSecs(5);
    run(*paper, second);
    QFile log(home->filePath("scripterror.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    // The header names the paper's own script, whichever file ran.
    QCOMPARE(log.readAll(), script_log_bytes(clock.now(), first, "3:" + syntax_error));
    QCOMPARE(paper->memo1->toPlainText(), QString());
}

void TestPaperScripts::errors_reach_the_paper_whose_script_failed() {
    Tfrmpaper* good = load_paper(write_script("good.dms", "print('a');"), 0);
    Tfrmpaper* bad = load_paper(write_script("bad.dms", line_3_syntax_error), 0);
    QVERIFY(good && bad);
    run(*good, good->script_path());
    run(*bad, bad->script_path());
    QCOMPARE(good->memo1->toPlainText(), "a");
    QVERIFY(bad->memo1->toPlainText().endsWith("3:" + syntax_error + "\n"));
    // After a good run and then a failed one, script_paper() names the failed paper.
    QCOMPARE(main_controller->script_paper(), bad);
}

void TestPaperScripts::run_happens_in_the_scripts_folder() {
    Tfrmpaper* paper = load_paper(write_script("in/folder.dms", "print('a');"), 0);
    QVERIFY(paper);
    const QString before = QDir::currentPath();
    QString during;
    // Records the working folder at the moment output changes the paper, that is, while the script
    // runs.
    connect(paper->memo1->document(), &QTextDocument::contentsChanged, this,
            [&] { during = QDir::currentPath(); });
    run(*paper, paper->script_path());
    // QFileInfo is compared rather than strings, so different spellings of the same folder are
    // equal.
    QCOMPARE(QFileInfo(during), QFileInfo(home->filePath("scripts/in")));
    // The previous working folder is back once the run ends.
    QCOMPARE(QDir::currentPath(), before);
}

void TestPaperScripts::right_release_compiles_only() {
    Tfrmpaper* paper = load_paper(write_script("bad.dms", line_3_syntax_error), 0);
    Tfrmpaper* quiet = load_paper(write_script("good.dms", "print('ran');"), 0);
    QVERIFY(paper && quiet);
    // A right click on the script button compiles without running and puts compile errors on the
    // paper. It also opens the script popup, which is closed so the test can go on.
    QTest::mouseClick(paper->btn_scr, Qt::RightButton);
    paper->PopupMenuScript->close();
    QCOMPARE(paper->memo1->toPlainText(), "Error " + syntax_error + "\n3:" + syntax_error + "\n");
    QTest::mouseClick(quiet->btn_scr, Qt::RightButton);
    quiet->PopupMenuScript->close();
    // The good script compiles quietly and does not run.
    QCOMPARE(quiet->memo1->toPlainText(), QString());
    // A left click on the same button really runs it.
    QTest::mouseClick(quiet->btn_scr, Qt::LeftButton);
    QVERIFY(engine_idle());
    QCOMPARE(quiet->memo1->toPlainText(), "ran");
}

void TestPaperScripts::repeat_waits_more_than_the_interval() {
    // Interval 10. arguments[0] is "-timer" for timer runs and "-button" for runs from the button.
    Tfrmpaper* paper = load_paper(write_script("tick.dms", "print(arguments[0], ' ');"), 0, 10);
    QVERIFY(paper);
    // Loaded far in the past: the first tick runs it.
    tick();
    QCOMPARE(paper->memo1->toPlainText(), "-timer ");
    // The last run is stored as the clock's current milliseconds, and the interval is measured
    // from there.
    QCOMPARE(paper->script_last_run(), clock.now_ms());
    // Exactly ten seconds later is not enough: the wait must exceed the interval.
    clock.moment = clock.moment.addMSecs(10'000);
    tick();
    QCOMPARE(paper->memo1->toPlainText(), "-timer ");
    // At eleven seconds the script runs again.
    clock.moment = clock.moment.addMSecs(1000);
    tick();
    QCOMPARE(paper->memo1->toPlainText(), "-timer -timer ");
    // A hidden paper is skipped.
    paper->hide();
    clock.moment = clock.moment.addMSecs(60'000);
    tick();
    QCOMPARE(paper->memo1->toPlainText(), "-timer -timer ");
}

// As a forwarded command line gives it: the timer, which reads only papers
// known to have a repeat or an expiry, learns of it.
void TestPaperScripts::repeat_given_to_a_paper_on_the_screen_runs() {
    Tfrmpaper* paper = main_controller->create_text_paper();
    // A tick while the paper has no script yet, so the timer has already seen it without a repeat.
    tick();
    paper->set_script_path(write_script("tick.dms", "print(arguments[0]);"));
    paper->set_script_interval(10);
    // Eleven seconds exceed the ten-second interval set above.
    clock.moment = clock.moment.addMSecs(11'000);
    tick();
    QCOMPARE(paper->memo1->toPlainText(), "-timer");
}

void TestPaperScripts::stopped_repeat_stays_suspended_until_run_by_hand() {
    // A one-second limit, both in the settings and in the host, so the endless loop is aborted and
    // the notice gives 1.
    main_controller->settings_.scripttimeout = 1;
    main_controller->DMS1->set_limits(std::chrono::seconds(1), ScriptHost::default_memory_limit);
    const QString script = write_script("loop.dms", "print('x');\nwhile (true) {}");
    Tfrmpaper* paper = load_paper(script, 0, 10);
    QVERIFY(paper);
    const QString id = paper->paper_id();
    tick();
    // The output printed before the abort stays, followed by the abort report and the suspension
    // notice.
    const QString told =
        "x\n0:Abort Script(0)\n" + repeat_suspended_notice(ScriptEnd::time_limit, 1) + "\n";
    QCOMPARE(paper->memo1->toPlainText(), told);
    QVERIFY(!paper->script_running());
    clock.moment = clock.moment.addSecs(60);
    tick();
    QCOMPARE(paper->memo1->toPlainText(), told);
    // Kept in the settings file at once, for the next start.
    QCOMPARE(ProfileFile(home->filePath("ini.ini")).read_string("setting", "suspendedscripts"), id);

    // A new controller on the same home, as at the next start; assigning it destroys the old one.
    main_controller = std::make_unique<Tfrmmain>(clock);
    main_controller->main_timer->stop();
    QVERIFY(main_controller->load_paper_file(home->filePath("data/" + id)));
    Tfrmpaper* again = main_controller->paper_list.last();
    tick();
    // The suspension survives the restart, so the tick runs nothing.
    QCOMPARE(again->memo1->toPlainText(), QString());

    // Mended and run by hand: the repeat goes on.
    write_script("loop.dms", "print(arguments[0]);");
    // A run by hand lifts the suspension, and the next timer tick runs the script again.
    QTest::mouseClick(again->btn_scr, Qt::LeftButton);
    QVERIFY(engine_idle());
    QCOMPARE(again->memo1->toPlainText(), "-button");
    clock.moment = clock.moment.addSecs(11);
    tick();
    QCOMPARE(again->memo1->toPlainText(), "-button-timer");
    // The paper's id is also removed from the settings file.
    QCOMPARE(ProfileFile(home->filePath("ini.ini")).read_string("setting", "suspendedscripts"),
             QString());
}

void TestPaperScripts::repeat_stopped_by_the_user_is_suspended() {
    Tfrmpaper* paper = load_paper(write_script("loop.dms", "while (true) {}"), 0, 10);
    QVERIFY(paper);
    // Calls the handler without waiting, since the loop never ends by itself; the paper's script
    // is then running.
    main_controller->main_timer->Timer1Timer();
    QVERIFY(paper->script_running());
    // A paper whose script does not run stops nothing.
    Tfrmpaper* other = main_controller->create_text_paper();
    main_controller->stop_script(*other);
    // After a short wait the host must still be busy.
    QTest::qWait(100);
    QVERIFY(main_controller->DMS1->IsBusy());
    // The user's stop ends the run and suspends the repeat, as the notice shows.
    paper->Stopscript1Click();
    QVERIFY(engine_idle());
    QVERIFY(!paper->script_running());
    QCOMPARE(paper->memo1->toPlainText(),
             "0:Abort Script(0)\n" + repeat_suspended_notice(ScriptEnd::stopped_by_user, 30) +
                 "\n");
    clock.moment = clock.moment.addSecs(60);
    tick();
    QVERIFY(!paper->script_running());
}

void TestPaperScripts::confirmed_settings_resume_the_repeat() {
    // A 200 ms limit in the host ends the endless loop quickly on the first tick.
    main_controller->DMS1->set_limits(std::chrono::milliseconds(200),
                                      ScriptHost::default_memory_limit);
    const QString script = write_script("loop.dms", "while (true) {}");
    // Route 2, so the report goes to scripterror.log.
    Tfrmpaper* paper = load_paper(script, 2, 10);
    QVERIFY(paper);
    tick();
    QFile log(home->filePath("scripterror.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    // The report of the stop, then why the script repeats no more.
    QCOMPARE(lines.size(), 4);
    QCOMPARE(lines[1], "0:Abort Script(0)\r");
    QCOMPARE(lines[2], repeat_suspended_notice(ScriptEnd::time_limit, 30).toUtf8() + "\r");
    log.close();

    write_script("loop.dms", "print('again');");
    // Saving the script settings lifts the suspension, so the next tick past the interval runs the
    // mended script.
    main_controller->script_settings_saved(*paper);
    clock.moment = clock.moment.addSecs(11);
    tick();
    QCOMPARE(paper->memo1->toPlainText(), "again");
}

void TestPaperScripts::no_scripts_switch_runs_no_repeat() {
    // With repeat_scripts off, the timer runs no script, though the button still runs it.
    main_controller->repeat_scripts = false;
    Tfrmpaper* paper = load_paper(write_script("tick.dms", "print(arguments[0]);"), 0, 10);
    QVERIFY(paper);
    tick();
    QCOMPARE(paper->memo1->toPlainText(), QString());
    QTest::mouseClick(paper->btn_scr, Qt::LeftButton);
    QVERIFY(engine_idle());
    QCOMPARE(paper->memo1->toPlainText(), "-button");
}

QTEST_MAIN(TestPaperScripts)
#include "test_paper_scripts.moc"
