#include "date_time.h"
#include "paper_file.h"
#include "program_runner.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <csignal>

// The real program killed, interrupted or closed at a bad moment: nothing
// typed is lost, and the user hears what came back.
class TestE2eRecovery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killed_program_brings_back_what_was_typed();
    void leftovers_of_a_killed_save_are_sorted_out_data();
    void leftovers_of_a_killed_save_are_sorted_out();
    void command_line_while_closing_is_done_or_refused();
};

namespace {

// A paper created at 6 o'clock on 1 December 2026, and its id.
constexpr double created = 46357.25;
const QString id = QStringLiteral("20261201060000000");

QByteArray paper_bytes(const QString& text) {
    PaperRecord record;
    record.created = created;
    QTextDocument body;
    body.setPlainText(text);
    return paper_file_bytes(record, body, {});
}

void write(const QString& path, const QByteArray& bytes, const QDateTime& modified) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// The texts of the paper files, in name order.
QStringList paper_texts(const QString& data_folder) {
    QStringList texts;
    for (const QString& name : QDir(data_folder).entryList(QDir::Files, QDir::Name)) {
        const auto content = read_paper_file(data_folder + "/" + name);
        texts.append(content ? content->body->toPlainText() : "<not a paper: " + name + ">");
    }
    return texts;
}

} // namespace

void TestE2eRecovery::killed_program_brings_back_what_was_typed() {
    ProgramRunner runner;
    QVERIFY(runner.start_instance());
    QCOMPARE(runner.run_later_start({"/n", "typed before the kill"}), 0);
    QThread::msleep(3000);
    runner.instance().kill();
    QVERIFY(runner.instance().waitForFinished());
    QCOMPARE(paper_texts(runner.data_folder()), QStringList());

    QVERIFY(runner.start_instance());
    QCOMPARE(runner.terminate_instance(), 0);
    const QString log = runner.instance_log();
    QVERIFY2(log.contains("Restored as you last saw them: typed before the kill"), qPrintable(log));
    QCOMPARE(paper_texts(runner.data_folder()), QStringList{"typed before the kill"});
    QCOMPARE(QDir(runner.folder() + "/recovery").entryList(QDir::Files), QStringList());
}

void TestE2eRecovery::leftovers_of_a_killed_save_are_sorted_out_data() {
    QTest::addColumn<QString>("temp");  // the temporary file's text; "cut": half a file
    QTest::addColumn<int>("temp_age");  // seconds, against the paper file's
    QTest::addColumn<QString>("copy");  // a recovery copy's text; "cut": half a file
    QTest::addColumn<QString>("shown"); // the paper's text after the start
    QTest::addColumn<QString>("told");  // part of the start's report
    QTest::newRow("whole save, newer") << "in the save" << 10 << ""
                                       << "in the save"
                                       << "An interrupted save of paper " + id + " was taken up";
    QTest::newRow("whole save, older") << "old" << -10 << ""
                                       << "saved"
                                       << "the paper holds a later state";
    QTest::newRow("cut off save") << "cut" << 10 << ""
                                  << "saved"
                                  << "it was cut off";
    QTest::newRow("unreadable copy") << "" << 0 << "cut"
                                     << "saved"
                                     << "The recovery copy of paper " + id + " cannot be read";
}

void TestE2eRecovery::leftovers_of_a_killed_save_are_sorted_out() {
    QFETCH(QString, temp);
    QFETCH(int, temp_age);
    QFETCH(QString, copy);
    QFETCH(QString, shown);
    QFETCH(QString, told);
    ProgramRunner runner;
    const QDateTime saved_at = QDateTime::currentDateTime().addSecs(-60);
    write(runner.data_folder() + "/" + id, paper_bytes("saved"), saved_at);
    const auto place = [&](const QString& path, const QString& text, int age) {
        if (text.isEmpty())
            return;
        const QByteArray bytes = paper_bytes(text);
        write(path, text == "cut" ? bytes.left(bytes.size() / 2) : bytes, saved_at.addSecs(age));
    };
    place(runner.folder() + "/" + id + "_temp", temp, temp_age);
    place(runner.folder() + "/recovery/" + id, copy, 10);

    QVERIFY(runner.start_instance());
    QCOMPARE(runner.terminate_instance(), 0);

    const QString log = runner.instance_log();
    QVERIFY2(log.contains(told), qPrintable(log));
    QCOMPARE(paper_texts(runner.data_folder()), QStringList{shown});
    QVERIFY(!QFileInfo::exists(runner.folder() + "/" + id + "_temp"));
    if (copy == "cut")
        QVERIFY(QFileInfo::exists(runner.folder() + "/recovery/unreadable/" + id));
}

// A later start that hands over "/n" while the program closes (SIGTERM) is
// either told its paper was made and saved, or told it was refused.
void TestE2eRecovery::command_line_while_closing_is_done_or_refused() {
    int done = 0, refused = 0;
    for (int trial = 0; trial < 12; ++trial) {
        ProgramRunner runner;
        QVERIFY(runner.start_instance());
        auto later = runner.launch({"/n", QStringLiteral("trial %1").arg(trial)});
        QThread::usleep(QRandomGenerator::global()->bounded(300'000));
        ::kill(static_cast<pid_t>(runner.instance().processId()), SIGTERM);
        QVERIFY(runner.instance().waitForFinished(30'000));
        // A later start that finds no instance any more becomes the instance
        // itself, and closes like one.
        if (!later->waitForFinished(3000)) {
            ::kill(static_cast<pid_t>(later->processId()), SIGTERM);
            QVERIFY(later->waitForFinished(30'000));
        }
        const QStringList texts = paper_texts(runner.data_folder());
        if (later->exitCode() == 0) {
            QCOMPARE(texts, QStringList{QStringLiteral("trial %1").arg(trial)});
            ++done;
        } else {
            QVERIFY2(texts.isEmpty(), qPrintable(texts.join(',')));
            ++refused;
        }
    }
    qInfo("%d command lines carried out and saved, %d refused", done, refused);
}

QTEST_GUILESS_MAIN(TestE2eRecovery)
#include "test_e2e_recovery.moc"
