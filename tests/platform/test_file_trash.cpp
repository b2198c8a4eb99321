/*
 * Tests move_file_to_trash against a trash under XDG_DATA_HOME inside a temporary folder. A
 * trashed file must reappear under Trash/files with the same name and content, with a .trashinfo
 * record under Trash/info. A missing source must fail, and when no trash can be made the call must
 * fail and leave the file in place.
 */
#include "file_trash.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

class TestFileTrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void trashed_file_keeps_its_content_and_origin();
    void missing_file_is_not_trashed();
    void file_stays_without_a_trash();

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

// The user's home and data home lie in a temporary folder, beside the files
// trashed: the trash used is then the one under the data home.
void TestFileTrash::init() {
    folder_ = std::make_unique<QTemporaryDir>();
    QVERIFY(folder_->isValid());
    QVERIFY(QDir(folder_->path()).mkpath("home"));
    QVERIFY(QDir(folder_->path()).mkpath("program/data"));
    qputenv("HOME", folder_->filePath("home").toLocal8Bit());
    qputenv("XDG_DATA_HOME", folder_->filePath("xdg").toLocal8Bit());
}

void TestFileTrash::trashed_file_keeps_its_content_and_origin() {
    // The name is kept as is in Trash/files, so the same name is looked up there below.
    const QString path = folder_->filePath("program/data/20240102030405006");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write("paper"), 5);
    file.close();

    QVERIFY(move_file_to_trash(path));

    QVERIFY(!QFile::exists(path));
    QFile trashed(folder_->filePath("xdg/Trash/files/20240102030405006"));
    QVERIFY(trashed.open(QIODevice::ReadOnly));
    QCOMPARE(trashed.readAll(), QByteArray("paper"));
    QFile info(folder_->filePath("xdg/Trash/info/20240102030405006.trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    const QByteArray record = info.readAll();
    QVERIFY2(record.contains("[Trash Info]"), record.constData());
    // The Path line must hold the original absolute path percent-encoded with slashes left
    // literal.
    QVERIFY2(record.contains("Path=" + QUrl::toPercentEncoding(path, "/")), record.constData());
}

void TestFileTrash::missing_file_is_not_trashed() {
    QVERIFY(!move_file_to_trash(folder_->filePath("program/data/none")));
    QVERIFY(!QDir(folder_->filePath("xdg/Trash/files")).exists("none"));
}

// With no trash folder to be had, the file stays where it was, and nothing
// lands in the current folder instead.
void TestFileTrash::file_stays_without_a_trash() {
    // A plain file at the XDG_DATA_HOME path means no Trash folder can be made below it.
    QFile blocker(folder_->filePath("xdg"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString path = folder_->filePath("program/data/20240102030405006");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QString previous = QDir::currentPath();
    // Moving the current folder into the empty home makes any file dropped in the current folder
    // show up in the final listing. It is restored before the checks because a failing QVERIFY
    // returns at once.
    QVERIFY(QDir::setCurrent(folder_->filePath("home")));

    const bool trashed = move_file_to_trash(path);

    QVERIFY(QDir::setCurrent(previous));
    QVERIFY(!trashed);
    QVERIFY(QFile::exists(path));
    QCOMPARE(QDir(folder_->filePath("home")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList());
}

QTEST_GUILESS_MAIN(TestFileTrash)
#include "test_file_trash.moc"
