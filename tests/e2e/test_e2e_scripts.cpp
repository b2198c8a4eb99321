#include "date_time.h"
#include "paper_file.h"
#include "program_runner.h"

#include <QDir>
#include <QFile>
#include <QTest>

// A paper script that never ends is stopped; the program keeps serving.
class TestE2eScripts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endless_script_is_aborted_and_the_program_serves();
};

void TestE2eScripts::endless_script_is_aborted_and_the_program_serves() {
    ProgramRunner runner;
    QFile ini(runner.folder() + "/ini.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[setting]\nisFirstrun=1\nscripttimeout=3\n");
    ini.close();
    const QString script = runner.folder() + "/loop.dms";
    QFile code(script);
    QVERIFY(code.open(QIODevice::WriteOnly));
    code.write("print('start');\nwhile (true) {}\n");
    code.close();
    // A repeating script reporting to the log: it runs at the first tick.
    PaperRecord record;
    record.created = 46000.5;
    record.script_path = script;
    record.script_interval = 600;
    record.script_output = PaperRecord::to_log_file;
    QTextDocument body;
    QVERIFY(QDir().mkpath(runner.data_folder()));
    const QString id = paper_id_of_day_count(record.created);
    QVERIFY(save_paper_file(id, paper_file_bytes(record, body, {}), runner.data_folder(),
                            runner.folder())
                .isEmpty());

    QVERIFY(runner.start_instance());
    QTRY_VERIFY_WITH_TIMEOUT(runner.instance_log().contains("running " + script), 10'000);
    // Sent while the script loops: served once it is stopped.
    QCOMPARE(runner.run_later_start({"/n", "after the loop"}, 20'000), 0);
    QTRY_VERIFY_WITH_TIMEOUT(runner.instance_log().contains("command line done"), 5000);
    QFile log(runner.folder() + "/scripterror.log");
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().split('\n');
    QCOMPARE(lines.size(), 3);
    QVERIFY(lines[0].endsWith("  " + script.toUtf8() + "\r"));
    QCOMPARE(lines[1], "0:Abort Script(0)\r");

    QCOMPARE(runner.terminate_instance(), 0);
    const QStringList files = QDir(runner.data_folder()).entryList(QDir::Files, QDir::Name);
    QCOMPARE(files.size(), 2);
    const auto looping = read_paper_file(runner.data_folder() + "/" + id);
    QVERIFY(looping);
    QCOMPARE(looping->body->toPlainText(), "start");
}

QTEST_GUILESS_MAIN(TestE2eScripts)
#include "test_e2e_scripts.moc"
