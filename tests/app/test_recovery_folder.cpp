/*
 * Checks what a start does with a paper's recovery copy and with the temporary file of an
 * interrupted save. copy_fate and temp_fate are first tested as pure rules over whether a file is
 * whole and how its modification time compares with the others. leftovers_are_sorted_out then
 * builds a real data folder, recovery folder and temporary file in a scratch home, runs
 * prepare_recovery on it, and checks which file the paper will be read from, which files remain
 * and what the leftovers report says. Files are made with paper_file_bytes and read back with
 * read_paper_file, so a cut file is the first half of real paper bytes.
 */
#include "date_time.h"
#include "paper_file.h"
#include "recovery_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

// What a start does with recovery copies and the leftovers of interrupted
// saves it finds.
class TestRecoveryFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copy_fate_data();
    void copy_fate();
    void temp_fate_data();
    void temp_fate();
    void leftovers_are_sorted_out_data();
    void leftovers_are_sorted_out();
};

namespace {

// Every modification time is set relative to this fixed moment, so no result depends on the clock.
const QDateTime noon(QDate(2026, 12, 1), QTime(12, 0));
// A paper created at 6 o'clock on 1 December 2026, and its id.
constexpr double created = 46357.25;
// The id spells out the creation moment above as year, month, day, hours, minutes, seconds and
// milliseconds, and serves as the file name in every folder.
const QString id = QStringLiteral("20261201060000000");

// Builds the bytes of a whole paper file whose body is the given text, so text_of can later tell
// by that text which file a paper was read from.
QByteArray paper_bytes(const QString& text) {
    PaperRecord record;
    record.created = created;
    QTextDocument body;
    body.setPlainText(text);
    return paper_file_bytes(record, body, {});
}

// The data is flushed before the time is set, so no buffered write at close can change the
// modification time afterwards.
void write(const QString& path, const QByteArray& bytes, const QDateTime& modified) {
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    QVERIFY(file.flush());
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

// Gives the body text of a paper file, or the marker (none) when read_paper_file returns no
// content for it.
QString text_of(const QString& path) {
    const auto content = read_paper_file(path);
    return content ? content->body->toPlainText() : QStringLiteral("(none)");
}

} // namespace

void TestRecoveryFolder::copy_fate_data() {
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("paper_file_age"); // seconds before the copy; -1: no paper file
    QTest::addColumn<CopyFate>("fate");
    QTest::newRow("no paper file yet") << true << -1 << CopyFate::recover;
    QTest::newRow("older paper file") << true << 5 << CopyFate::recover;
    // Equal times favour the copy: only a paper file strictly newer than the copy makes it stale.
    QTest::newRow("written in the same moment") << true << 0 << CopyFate::recover;
    QTest::newRow("paper file saved after the copy") << true << -5 << CopyFate::stale;
    // A cut copy is unreadable whatever the paper file's time.
    QTest::newRow("copy cut off") << false << 5 << CopyFate::unreadable;
    QTest::newRow("copy cut off, paper file newer") << false << -5 << CopyFate::unreadable;
}

void TestRecoveryFolder::copy_fate() {
    QFETCH(bool, whole);
    QFETCH(int, paper_file_age);
    QFETCH(CopyFate, fate);
    // An age of 5 gives 11:59:55, five seconds before the copy's noon; -5 gives 12:00:05, after
    // it.
    const auto paper =
        paper_file_age == -1 ? std::nullopt : std::optional(noon.addSecs(-paper_file_age));
    QCOMPARE(::copy_fate(whole, noon, paper), fate);
}

void TestRecoveryFolder::temp_fate_data() {
    QTest::addColumn<bool>("whole");
    QTest::addColumn<int>("newest_other_age"); // seconds before the temp file; -1: none
    QTest::addColumn<TempFate>("fate");
    QTest::newRow("the only file of a new paper") << true << -1 << TempFate::recover;
    QTest::newRow("newer than the paper file") << true << 5 << TempFate::recover;
    QTest::newRow("older than the paper file") << true << -5 << TempFate::remove;
    // Unlike copy_fate, a tie goes against the temporary file: one no newer than the newest other
    // file is removed.
    QTest::newRow("same moment: the rename had happened") << true << 0 << TempFate::remove;
    // A cut temporary file is removed even when no other file exists.
    QTest::newRow("cut off") << false << -1 << TempFate::remove;
}

void TestRecoveryFolder::temp_fate() {
    QFETCH(bool, whole);
    QFETCH(int, newest_other_age);
    QFETCH(TempFate, fate);
    const auto other =
        newest_other_age == -1 ? std::nullopt : std::optional(noon.addSecs(-newest_other_age));
    QCOMPARE(::temp_fate(whole, noon, other), fate);
}

void TestRecoveryFolder::leftovers_are_sorted_out_data() {
    // Each file is given as its text and its age in seconds; "" = no file;
    // "cut" = the first half of a paper file.
    QTest::addColumn<QString>("paper_file");
    QTest::addColumn<QString>("copy");
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("read_from"); // the text a start reads, "file" when the paper file's
    QTest::addColumn<QString>("told");      // part of the report, "" for no report
    // The copy is written one second after the paper file, so it is newer and is read.
    QTest::newRow("copy newer than the file") << "saved"
                                              << "typed"
                                              << ""
                                              << "typed"
                                              << "";
    QTest::newRow("copy of a paper never saved") << ""
                                                 << "typed"
                                                 << ""
                                                 << "typed"
                                                 << "";
    // The paper file is written 30 seconds after noon and the old copy 30 seconds before, so the
    // copy is stale and deleted without a report.
    QTest::newRow("stale copy goes") << "saved later"
                                     << "old"
                                     << ""
                                     << "file"
                                     << "";
    // The cut copy cannot be read, so the paper file is used and the copy is moved into
    // recovery/unreadable, as checked at the end of the test.
    QTest::newRow("unreadable copy is kept aside") << "saved"
                                                   << "cut"
                                                   << ""
                                                   << "file"
                                                   << "cannot be read; it was kept in";
    // The whole temporary file is taken up and moved to the copy path, since the test expects the
    // paper to be read from copy_path while temp_path is gone.
    QTest::newRow("interrupted save newer than the file") << "saved"
                                                          << ""
                                                          << "in the save"
                                                          << "in the save"
                                                          << "was taken up";
    // The temporary file, written a second after the copy, replaces it at the copy path.
    QTest::newRow("interrupted save newer than the copy") << "saved"
                                                          << "typed"
                                                          << "in the save"
                                                          << "in the save"
                                                          << "was taken up";
    // The old save is written 30 seconds before noon and the paper file 30 seconds after, so the
    // temporary file is removed with a report.
    QTest::newRow("interrupted save older than the file") << "saved later"
                                                          << ""
                                                          << "old save"
                                                          << "file"
                                                          << "holds a later state";
    QTest::newRow("cut off save") << "saved"
                                  << ""
                                  << "cut"
                                  << "file"
                                  << "it was cut off";
}

void TestRecoveryFolder::leftovers_are_sorted_out() {
    QFETCH(QString, paper_file);
    QFETCH(QString, copy);
    QFETCH(QString, temp);
    QFETCH(QString, read_from);
    QFETCH(QString, told);
    QTemporaryDir home;
    const QString data_path = home.filePath("data/" + id);
    const QString copy_path = home.filePath("recovery/" + id);
    const QString temp_path = home.filePath(id + "_temp");
    // Files are written in the order of their moments: "later", then the
    // others, then the temporary file, unless it is "old".
    const auto place = [&](const QString& path, const QString& text, int order) {
        // An empty text means the file is not created at all.
        if (text.isEmpty())
            return;
        const QByteArray bytes = paper_bytes(text);
        // A cut file keeps only the first half of the bytes, by integer division, so 201 bytes
        // become 100.
        write(path, text == "cut" ? bytes.left(bytes.size() / 2) : bytes,
              noon.addSecs(text.contains("later")   ? 30
                           : text.startsWith("old") ? -30
                                                    : order));
    };
    place(data_path, paper_file, 0);
    place(copy_path, copy, 1);
    place(temp_path, temp, 2);

    const Recovery recovery = prepare_recovery(home.path());

    // value gives an empty string when the paper has no entry, which the test reads as reading
    // from the paper file itself.
    const QString from = recovery.papers.value(id);
    QCOMPARE(from.isEmpty() ? QStringLiteral("file") : text_of(from),
             read_from == "file" ? QStringLiteral("file") : read_from);
    if (!from.isEmpty())
        QCOMPARE(from, copy_path);
    // No temporary file outlives a start, whether it was taken up or removed.
    QVERIFY(!QFileInfo::exists(temp_path));
    // A copy remains exactly when the paper is read from it; stale copies are deleted and
    // unreadable ones are moved aside.
    QCOMPARE(QFileInfo::exists(copy_path), !from.isEmpty());
    const QString report = recovery.leftovers.join('\n');
    // Rows with an empty told expect the whole report to be empty, not just to lack some text.
    if (told.isEmpty())
        QVERIFY2(report.isEmpty(), qPrintable(report));
    else
        QVERIFY2(report.contains(told), qPrintable(report));
    // Nothing the user might need is ever deleted: an unreadable copy stays.
    if (copy == "cut")
        QVERIFY(QFileInfo::exists(home.filePath("recovery/unreadable/" + id)));
    // The paper file itself is never touched.
    if (!paper_file.isEmpty())
        QCOMPARE(text_of(data_path), paper_file);
}

// Runs with a core application and no widgets.
QTEST_GUILESS_MAIN(TestRecoveryFolder)
#include "test_recovery_folder.moc"
