#include "date_time.h"
#include "paper_file.h"
#include "program_runner.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <QTest>
#include <QTextCursor>
#include <QThread>

#include <csignal>

// Kills the program at random moments while it saves all its papers and its
// settings at exit, and checks that every paper file still reads whole. Set
// QUILLOMATIC_CRASH_TRIALS for a longer run.
//
// The program leaves a paper file alone when it already holds what a save
// would write, so every trial starts from files written here, in another
// header format than the program's: each exit then rewrites all of them.
class TestCrashSaves : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killed_while_saving_loses_no_paper();
};

namespace {

constexpr int paper_count = 40;

QString text_for(int n) {
    QString text;
    for (int line = 0; line < 300; ++line)
        text += QStringLiteral("paper %1 line %2: 日本語のメモ {braces} \\ backslash\n")
                    .arg(n)
                    .arg(line);
    return text + QStringLiteral("end of paper %1").arg(n);
}

void write_papers(const QString& folder, QHash<QString, QString>& expected) {
    QDir().mkpath(folder + "/data");
    for (int n = 0; n < paper_count; ++n) {
        PaperRecord record;
        record.created = 46003.25 + n / 86400.0;
        record.left = 10 * n;
        QTextDocument body;
        QTextCursor(&body).insertText(text_for(n));
        const QString id = paper_id_of_day_count(record.created);
        expected.insert(id, body.toPlainText());
        QVERIFY(save_paper_file(id, paper_file_bytes(record, body, {}), folder + "/data", folder)
                    .isEmpty());
    }
}

} // namespace

void TestCrashSaves::killed_while_saving_loses_no_paper() {
    const int trials = qEnvironmentVariableIntValue("QUILLOMATIC_CRASH_TRIALS") > 0
                           ? qEnvironmentVariableIntValue("QUILLOMATIC_CRASH_TRIALS")
                           : 8;
    ProgramRunner runner;
    QHash<QString, QString> expected;
    write_papers(runner.folder(), expected);

    // How long a whole save at exit takes, to aim the kills inside it.
    QVERIFY(runner.start_instance());
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(runner.terminate_instance(), 0);
    const int save_ms = qMax<int>(1, timer.elapsed());

    int killed_mid_save = 0;
    for (int trial = 0; trial < trials; ++trial) {
        write_papers(runner.folder(), expected);
        QVERIFY2(runner.start_instance(), qPrintable(runner.instance_log()));
        ::kill(static_cast<pid_t>(runner.instance().processId()), SIGTERM);
        QThread::usleep(QRandomGenerator::global()->bounded(save_ms * 1000));
        runner.instance().kill();
        runner.instance().waitForFinished();
        if (runner.instance().exitStatus() == QProcess::CrashExit)
            ++killed_mid_save;

        const QStringList files = QDir(runner.data_folder()).entryList(QDir::Files);
        QCOMPARE(files.size(), paper_count);
        for (const QString& id : files) {
            const auto content = read_paper_file(runner.data_folder() + "/" + id);
            QVERIFY2(content, qPrintable(QString("trial %1: %2 is no paper").arg(trial).arg(id)));
            QCOMPARE(content->body->toPlainText(), expected.value(id));
        }
        // The settings file is replaced whole too: its last key is always there.
        QFile ini(runner.folder() + "/ini.ini");
        QVERIFY(ini.open(QIODevice::ReadOnly));
        QVERIFY2(ini.readAll().contains("ini_online_proxyport=0\n"),
                 qPrintable(QString::number(trial)));
    }
    qInfo("%d trials, %d killed before the end of the save (save takes %d ms)", trials,
          killed_mid_save, save_ms);
}

int main(int argc, char* argv[]) {
    // A long run (QUILLOMATIC_CRASH_TRIALS=1000) takes far more than Qt
    // Test's five minutes per test function.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "7200000");
    QGuiApplication app(argc, argv);
    TestCrashSaves test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_crash_saves.moc"
