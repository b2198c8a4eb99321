#include "backup_copy.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestBackupCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void copies_everything();
    void linked_folder_is_left_out();
};

namespace {

void write(const QString& path, const QByteArray& bytes) {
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
    QVERIFY(!copy_folder(home.filePath("from"), home.filePath("to/y")));
    QCOMPARE(read(home.filePath("to/y/a")), QByteArray("old"));
    QCOMPARE(read(home.filePath("to/y/sub/deeper/b")), QByteArray("B"));
}

void TestBackupCopy::linked_folder_is_left_out() {
    QTemporaryDir home;
    write(home.filePath("from/a"), "A");
    QVERIFY(QFile::link(home.filePath("from"), home.filePath("from/loop")));
    QVERIFY(copy_folder(home.filePath("from"), home.filePath("to")));
    QCOMPARE(read(home.filePath("to/a")), QByteArray("A"));
    QVERIFY(!QFileInfo::exists(home.filePath("to/loop")));
}

QTEST_GUILESS_MAIN(TestBackupCopy)
#include "test_backup_copy.moc"
