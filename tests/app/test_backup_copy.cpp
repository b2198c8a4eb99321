/*
 * Tests copy_folder and back_up_data on scratch folders: a full copy of nested, hidden and empty
 * entries, a file in the way, a symbolic link to the folder itself, a disk too full for a second
 * backup, and entries that are no regular files. read returns "(missing)" for a file it cannot
 * open, so a failed comparison names what is absent.
 */
#include "backup_copy.h"

#include "full_disk.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

class TestBackupCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copies_everything();
    void linked_folder_is_left_out();
    void backup_on_a_full_disk_leaves_no_partial_copy();
    void what_is_no_regular_file_is_left_out();
};

namespace {

void write(const QString& path, const QByteArray& bytes) {
    // A failing QVERIFY returns from this helper and marks the test failed, but the calling test
    // goes on.
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

void TestBackupCopy::copies_everything() {
    QTemporaryDir home;
    write(home.filePath("from/a"), "A");
    write(home.filePath("from/.hidden"), "H");
    write(home.filePath("from/sub/deeper/b"), "B");
    QVERIFY(QDir().mkpath(home.filePath("from/empty")));

    // Neither to nor to/x exists yet; the test expects copy_folder to make both.
    QVERIFY(copy_folder(home.filePath("from"), home.filePath("to/x")));
    QCOMPARE(read(home.filePath("to/x/a")), QByteArray("A"));
    QCOMPARE(read(home.filePath("to/x/.hidden")), QByteArray("H"));
    QCOMPARE(read(home.filePath("to/x/sub/deeper/b")), QByteArray("B"));
    QVERIFY(QFileInfo(home.filePath("to/x/empty")).isDir());
    // The source stays as it was.
    QCOMPARE(read(home.filePath("from/a")), QByteArray("A"));

    // A file that is in the way is not replaced and makes the copy incomplete,
    // but the rest is still copied.
    write(home.filePath("to/y/a"), "old");
    // The false return marks the copy incomplete, while the lines below check that the rest was
    // still copied.
    QVERIFY(!copy_folder(home.filePath("from"), home.filePath("to/y")));
    QCOMPARE(read(home.filePath("to/y/a")), QByteArray("old"));
    QCOMPARE(read(home.filePath("to/y/sub/deeper/b")), QByteArray("B"));
}

void TestBackupCopy::linked_folder_is_left_out() {
    QTemporaryDir home;
    write(home.filePath("from/a"), "A");
    // from/loop is a link back to from itself, so following it would copy without end.
    QVERIFY(QFile::link(home.filePath("from"), home.filePath("from/loop")));
    QVERIFY(copy_folder(home.filePath("from"), home.filePath("to")));
    QCOMPARE(read(home.filePath("to/a")), QByteArray("A"));
    QVERIFY(!QFileInfo::exists(home.filePath("to/loop")));
}

void TestBackupCopy::backup_on_a_full_disk_leaves_no_partial_copy() {
    FullDisk disk;
    if (!disk.available())
        QSKIP(disk.why_not());
    for (int n = 0; n < 20; ++n)
        write(disk.filePath(QStringLiteral("data/paper%1").arg(n)), QByteArray(3000, 'p'));
    QCOMPARE(back_up_data(disk.path(), 46000.5).error, QString());
    const QStringList first =
        QDir(disk.filePath("data_backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // The first run made exactly one backup folder.
    QCOMPARE(first.size(), 1);
    // Room for part of a second backup only.
    QFile taker(disk.filePath("taker"));
    QVERIFY(taker.open(QIODevice::WriteOnly));
    const qint64 room = QStorageInfo(disk.path()).bytesAvailable();
    // Leaves six 4096-byte blocks, 24576 bytes, for 20 papers of 3000 bytes, 60000 bytes, so the
    // second backup runs out part way.
    QCOMPARE(taker.write(QByteArray(room - 6 * 4096, 't')), room - 6 * 4096);
    taker.close();

    const QString error = back_up_data(disk.path(), 46001.5).error;
    QVERIFY2(error.contains("could not all be copied"), qPrintable(error));
    // The failed backup left no folder of its own: the list is the same as after the first.
    QCOMPARE(QDir(disk.filePath("data_backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
             first);
    // The first backup is still whole after the failed second one.
    QCOMPARE(read(disk.filePath("data_backup/" + first.first() + "/paper7")),
             QByteArray(3000, 'p'));
}

// A FIFO would make the copy wait for a writer for ever, a link to a device
// read for ever.
void TestBackupCopy::what_is_no_regular_file_is_left_out() {
    QTemporaryDir home;
    write(home.filePath("data/paper"), "P");
    QVERIFY(::mkfifo(QFile::encodeName(home.filePath("data/fifo")).constData(), 0600) == 0);
    // A symbolic link to /dev/zero, which reads without end.
    QVERIFY(QFile::link("/dev/zero", home.filePath("data/zero")));
    const BackupResult backup = back_up_data(home.path(), 46000.5);
    QCOMPARE(backup.error, QString());
    QStringList left_out = backup.left_out;
    left_out.sort();
    // left_out holds the source paths of the skipped entries, sorted here since their order is not
    // set.
    QCOMPARE(left_out, (QStringList{home.filePath("data/fifo"), home.filePath("data/zero")}));
    const QString copy = home.filePath(
        "data_backup/" +
        QDir(home.filePath("data_backup")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).value(0));
    QCOMPARE(read(copy + "/paper"), QByteArray("P"));
    // QDir::System makes FIFOs and links to devices show up in the listing, so a list of only
    // paper proves neither was copied.
    QCOMPARE(QDir(copy).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot),
             QStringList{"paper"});
}

QTEST_GUILESS_MAIN(TestBackupCopy)
#include "test_backup_copy.moc"
