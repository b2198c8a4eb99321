/*
 * Checks the parts of the start report: listing a data folder's files while setting aside entries
 * that cannot be shown as papers, writing the skipped entries to a log, probing which folders
 * cannot be written, composing the notice shown after a start, and choosing whether that notice is
 * a tray balloon. Each function is tested alone; start_notice is given a hand-filled StartReport,
 * so its text rules are checked apart from the file system.
 */
#include "start_report.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

class TestStartReport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void data_folder_files();
    void skipped_log();
    void unwritable_folders_data();
    void unwritable_folders();
    void start_notice_data();
    void start_notice();
    void start_notice_way_data();
    void start_notice_way();
};

// Folders and names that cannot be opened by their listed name are told
// apart from the files to read; hidden files are not looked at.
void TestStartReport::data_folder_files() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QDir data(folder.path());
    // The hidden file is created but must appear neither among the names nor among the skipped
    // entries.
    for (const char* name : {"0001", "0002", ".hidden"})
        QVERIFY(QFile(data.filePath(QString::fromLatin1(name))).open(QIODevice::WriteOnly));
    QVERIFY(data.mkdir(QStringLiteral("a folder")));
    // The name ends in a byte that is not valid UTF-8 on its own, so the file is made through
    // fopen with raw bytes rather than through a QString path.
    const QByteArray latin1 = QFile::encodeName(folder.path()) + "/n\xf6te";
    FILE* raw = std::fopen(latin1.constData(), "w");
    QVERIFY(raw);
    std::fclose(raw);

    const DataFolderFiles files = ::data_folder_files(folder.path());
    QCOMPARE(files.names, (QStringList{"0001", "0002"}));
    // Two entries are skipped, the folder and the badly named file; their reasons are sorted so
    // the check does not depend on listing order.
    QCOMPARE(files.skipped.size(), 2);
    QStringList why;
    for (const SkippedFile& file : files.skipped)
        why.append(file.why);
    why.sort();
    QCOMPARE(why, (QStringList{"it is a folder", "its name is not valid UTF-8"}));
    QVERIFY(std::remove(latin1.constData()) == 0); // QTemporaryDir cannot name it
}

// One line a skipped file; no list when nothing was skipped; a list that
// cannot be written says why instead of pointing at nothing.
void TestStartReport::skipped_log() {
    QTemporaryDir program;
    QVERIFY(program.isValid());
    // Each skipped entry becomes one line of path, colon and reason, in the order given.
    const SkippedLog log = write_skipped_log(
        program.path(), {{"/d/0001", "it is a folder"}, {"/d/0002", "it is not a regular file"}});
    QVERIFY(log.error.isEmpty());
    QFile file(log.path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), "/d/0001: it is a folder\n/d/0002: it is not a regular file\n");
    file.close();
    // An empty list gives the same path but removes the log, so no log is left when nothing was
    // skipped.
    QCOMPARE(write_skipped_log(program.path(), {}).path, log.path);
    QVERIFY(!QFile::exists(log.path));

    const QString not_a_folder = program.filePath(QStringLiteral("file"));
    QVERIFY(QFile(not_a_folder).open(QIODevice::WriteOnly));
    // A regular file stands where the program folder should be, so the log cannot be created; the
    // result then has no path and an error that starts with Cannot write.
    const SkippedLog failed = write_skipped_log(not_a_folder, {{"/d/0001", "it is a folder"}});
    QVERIFY(failed.path.isEmpty());
    QVERIFY2(failed.error.startsWith(QStringLiteral("Cannot write")), qPrintable(failed.error));
}

void TestStartReport::unwritable_folders_data() {
    QTest::addColumn<QStringList>("files_in_the_way"); // names made as files, not folders
    QTest::addColumn<QStringList>("named");
    QTest::newRow("both writable") << QStringList() << QStringList();
    QTest::newRow("data is a file") << QStringList{"data"} << QStringList{"data"};
    QTest::newRow("both are files") << QStringList{"data", "clip"} << QStringList{"data", "clip"};
}

// A folder that cannot take a new file is named with what it costs; checked
// with a file in the folder's place, which stops even root.
void TestStartReport::unwritable_folders() {
    QFETCH(QStringList, files_in_the_way);
    QFETCH(QStringList, named);
    QTemporaryDir program;
    QVERIFY(program.isValid());
    const QDir folder(program.path());
    // Each of data and clip is made either as a file, which blocks it as a folder, or as a real
    // folder.
    for (const char* name : {"data", "clip"}) {
        const QString entry = QString::fromLatin1(name);
        if (files_in_the_way.contains(entry))
            QVERIFY(QFile(folder.filePath(entry)).open(QIODevice::WriteOnly));
        else
            QVERIFY(folder.mkdir(entry));
    }
    const QStringList problems = ::unwritable_folders(program.path());
    QCOMPARE(problems.size(), named.size());
    // Problems come in the order data then clip, each starting with the full path followed by
    // cannot be written.
    for (int i = 0; i < named.size(); ++i)
        QVERIFY2(problems[i].startsWith(folder.filePath(named[i]) +
                                        QStringLiteral(" cannot be written")),
                 qPrintable(problems[i]));
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden, QDir::Name).size(),
             files_in_the_way.size()); // the probe leaves nothing behind
    // The probe also leaves the data folder with no entries.
    QCOMPARE(QDir(folder.filePath("data")).isEmpty(), true);
}

void TestStartReport::start_notice_data() {
    QTest::addColumn<QStringList>("recovered");
    QTest::addColumn<int>("skipped");
    QTest::addColumn<QString>("skipped_log");
    QTest::addColumn<QStringList>("problems");
    QTest::addColumn<QString>("notice");
    QTest::newRow("nothing to say") << QStringList() << 0 << "" << QStringList() << "";
    // A single skipped file uses the singular wording and points at the log.
    QTest::newRow("one skipped") << QStringList() << 1 << "/p/skipped_files.log" << QStringList()
                                 << "1 file could not be shown as a paper and was left as it is; "
                                    "the list, with the reasons, is in /p/skipped_files.log.";
    // Recovered titles are listed in order with an empty title shown as (empty), and each
    // non-empty part of the notice takes its own line.
    QTest::newRow("recovered, skipped and a problem")
        << QStringList{"Shopping", ""} << 3 << "/p/skipped_files.log"
        << QStringList{"/p/data cannot be written."}
        << "Quillomatic did not end normally. Restored as you last saw them: Shopping, (empty).\n"
           "3 files could not be shown as papers and were left as they are; the list, with the "
           "reasons, is in /p/skipped_files.log.\n"
           "/p/data cannot be written.";
    // With no log path the skipped sentence ends without pointing at a file, and the write error
    // follows as a problem line.
    QTest::newRow("list not written")
        << QStringList() << 2 << "" << QStringList{"Cannot write \"/p/skipped_files.log\": full"}
        << "2 files could not be shown as papers and were left as they are.\n"
           "Cannot write \"/p/skipped_files.log\": full";
}

void TestStartReport::start_notice() {
    QFETCH(QStringList, recovered);
    QFETCH(int, skipped);
    QFETCH(QString, skipped_log);
    QFETCH(QStringList, problems);
    QFETCH(QString, notice);
    StartReport report;
    report.recovered = recovered;
    report.skipped = skipped;
    report.skipped_log = skipped_log;
    report.problems = problems;
    QCOMPARE(::start_notice(report), notice);
}

void TestStartReport::start_notice_way_data() {
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("first_run_balloon");
    QTest::addColumn<bool>("balloon");
    // A balloon is used only with a tray and only when the first start's balloon is not due.
    QTest::newRow("tray") << true << false << true;
    QTest::newRow("tray, first start's balloon due") << true << true << false;
    QTest::newRow("no tray") << false << false << false;
}

void TestStartReport::start_notice_way() {
    QFETCH(bool, tray);
    QFETCH(bool, first_run_balloon);
    QFETCH(bool, balloon);
    // Only the balloon choice is checked; any other NoticeWay counts as false.
    QCOMPARE(::start_notice_way(tray, first_run_balloon) == NoticeWay::balloon, balloon);
}

QTEST_APPLESS_MAIN(TestStartReport)
#include "test_start_report.moc"
