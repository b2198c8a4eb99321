/*
 * Each test writes a settings file and one paper whose script prints and then loops forever,
 * starts the real program through ProgramRunner, and checks its log, its files and the settings it
 * writes on exit. `prepare` must run before `start_instance`, because it writes the folder's
 * contents and stores the script path in `script`, which the tests look for in the log. The tests
 * check that a forwarded command is answered while the script loops, that a repeat stopped by the
 * time-out stays stopped across a restart, and that `--no-scripts` runs no repeat.
 */
#include "date_time.h"
#include "paper_file.h"
#include "program_runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

// Paper scripts that never end: the program keeps serving while they run,
// stops them, and does not run a stopped repeat again, even after a restart.
class TestE2eScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void forwarded_command_is_served_while_a_script_loops();
    void stopped_repeat_stays_suspended_after_a_restart();
    void no_scripts_switch_runs_no_repeat();

private:
    // A program folder with the settings and one paper whose looping script
    // repeats every so many seconds; returns the paper's id.
    QString prepare(ProgramRunner& runner, const QByteArray& settings, int interval);
    // Set by each `prepare` call; the log lines "running …" and "ended …" and the error log name
    // the script by this path.
    QString script;
};

QString TestE2eScripts::prepare(ProgramRunner& runner, const QByteArray& settings, int interval) {
    QFile ini(runner.folder() + "/ini.ini");
    // An empty id tells the caller that the folder could not be prepared; each test turns it into
    // a failure.
    if (!ini.open(QIODevice::WriteOnly))
        return {};
    // The caller's bytes are appended after the `[setting]` header, so they land in that section
    // and must end in a newline of their own.
    ini.write("[setting]\nisFirstrun=1\n" + settings);
    ini.close();
    script = runner.folder() + "/loop.dms";
    QFile code(script);
    if (!code.open(QIODevice::WriteOnly))
        return {};
    // After the program ends, the looping paper's text is expected to be "start", the output of
    // this `print`.
    code.write("print('start');\nwhile (true) {}\n");
    code.close();
    // Reporting to the log; it runs at the first tick.
    PaperRecord record;
    // The id comes from this fixed day count, so it is the same on every run.
    record.created = 46000.5;
    record.script_path = script;
    record.script_interval = interval;
    record.script_output = PaperRecord::to_log_file;
    QTextDocument body;
    QDir().mkpath(runner.data_folder());
    const QString id = paper_id_of_day_count(record.created);
    // The result is non-empty only on failure.
    if (!save_paper_file(id, paper_file_bytes(record, body, {}), runner.data_folder(),
                         runner.folder())
             .isEmpty())
        return {};
    return id;
}

void TestE2eScripts::forwarded_command_is_served_while_a_script_loops() {
    ProgramRunner runner;
    // A 600-second interval means only the first tick runs during this test.
    const QString id = prepare(runner, {}, 600);
    QVERIFY(!id.isEmpty());
    QVERIFY(runner.start_instance());
    QTRY_VERIFY_WITH_TIMEOUT(runner.instance_log().contains("running " + script), 10'000);

    QElapsedTimer served;
    served.start();
    // The runner's time-out is far above the 2 s bound, so a slow answer is reported with its real
    // duration instead of as a time-out.
    QCOMPARE(runner.run_later_start({"/n", "during the loop"}, 20'000), 0);
    QVERIFY2(served.elapsed() < 2000, qPrintable(QString::number(served.elapsed())));
    // The loop must still be running when the command is served.
    QVERIFY(!runner.instance_log().contains("ended " + script));

    // Ending the program ends the script, and everything is saved.
    QElapsedTimer ending;
    ending.start();
    QCOMPARE(runner.terminate_instance(), 0);
    QVERIFY2(ending.elapsed() < 3000, qPrintable(QString::number(ending.elapsed())));
    const QStringList files = QDir(runner.data_folder()).entryList(QDir::Files, QDir::Name);
    // The looping paper and the one typed by the later start; the test takes the last file in name
    // order as the typed one.
    QCOMPARE(files.size(), 2);
    const auto looping = read_paper_file(runner.data_folder() + "/" + id);
    QVERIFY(looping);
    QCOMPARE(looping->body->toPlainText(), "start");
    const auto typed = read_paper_file(runner.data_folder() + "/" + files.last());
    QVERIFY(typed);
    QCOMPARE(typed->body->toPlainText(), "during the loop");
}

void TestE2eScripts::stopped_repeat_stays_suspended_after_a_restart() {
    ProgramRunner runner;
    // A 1-second time-out with a 2-second interval: the first run is stopped before its second
    // tick.
    const QString id = prepare(runner, "scripttimeout=1\n", 2);
    QVERIFY(!id.isEmpty());
    QVERIFY(runner.start_instance());
    QTRY_VERIFY_WITH_TIMEOUT(runner.instance_log().contains("suspended the repeat of " + id),
                             10'000);
    QFile log(runner.folder() + "/scripterror.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    log.close();
    // Three CRLF-terminated lines plus the empty piece after the final '\n' make four.
    QCOMPARE(lines.size(), 4);
    QVERIFY(lines[0].endsWith("  " + script.toUtf8() + "\r"));
    QCOMPARE(lines[1], "0:Abort Script(0)\r");
    QVERIFY2(lines[2].contains("ran longer than 1 seconds"), lines[2].constData());
    // Its interval passes, more than once: it does not run again.
    QTest::qWait(5000);
    QCOMPARE(runner.instance_log().count("running " + script), 1);
    QCOMPARE(runner.terminate_instance(), 0);

    QVERIFY(runner.start_instance());
    // Only log output written after this point is searched, so the first instance's "running" line
    // does not count.
    const qsizetype before = runner.instance_log().size();
    QTest::qWait(4000);
    QVERIFY(!runner.instance_log().mid(before).contains("running "));
    QCOMPARE(runner.terminate_instance(), 0);
    QFile ini(runner.folder() + "/ini.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The suspension is kept in the settings, which is how the restart knows not to run the
    // repeat.
    QVERIFY(ini.readAll().contains("suspendedscripts=" + id.toUtf8()));
}

void TestE2eScripts::no_scripts_switch_runs_no_repeat() {
    ProgramRunner runner;
    const ProgramRunner::Finished help = runner.run({{"--help"}, {}, {}});
    QCOMPARE(help.exit_code, 0);
    QVERIFY(help.output.contains("--no-scripts"));

    QVERIFY(!prepare(runner, {}, 2).isEmpty());
    QVERIFY(runner.start_instance({"--no-scripts"}));
    // Three seconds is longer than the 2-second interval, so a repeat would have shown up.
    QTest::qWait(3000);
    QVERIFY(!runner.instance_log().contains("running "));
    QCOMPARE(runner.terminate_instance(), 0);
}

QTEST_GUILESS_MAIN(TestE2eScripts)
#include "test_e2e_scripts.moc"
