/*
 * Tests read_regular_file, read_regular_file_start and is_regular_file against files, links, a
 * fifo, a folder, a device and a missing path. make builds one such thing in a temporary folder.
 * Each row checks the bytes read, the start of the error and whether the path counts as a regular
 * file.
 */
#include "regular_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Every kind of thing that can stand where the program expects a file: only
// a regular file within the limit is read, and nothing makes the read wait.
class TestRegularFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_regular_file_data();
    void read_regular_file();
    void read_start_of_large_file();
};

namespace {

// Makes the named thing in the folder and returns its path.
QString make(const QDir& folder, const QString& kind) {
    const QString path = folder.filePath(QStringLiteral("paper"));
    // These three kinds write a real file named target; the link kind also adds a link to it named
    // paper and returns that link.
    if (kind == "regular" || kind == "link to regular" || kind == "too large") {
        QFile file(folder.filePath(QStringLiteral("target")));
        if (!file.open(QIODevice::WriteOnly) ||
            file.write(kind == "too large" ? QByteArray(2000, 'x') : QByteArray("{\\rtf1 hi}")) < 0)
            return {};
        file.close();
        if (kind == "link to regular")
            return QFile::link(file.fileName(), path) ? path : QString();
        return file.fileName();
    }
    if (kind == "fifo")
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
    if (kind == "link to /dev/zero")
        return QFile::link(QStringLiteral("/dev/zero"), path) ? path : QString();
    if (kind == "folder")
        return folder.mkdir(QStringLiteral("paper")) ? path : QString();
    if (kind == "dangling link")
        return QFile::link(folder.filePath(QStringLiteral("gone")), path) ? path : QString();
    // The path for the missing kind is never created.
    return path; // missing
}

} // namespace

void TestRegularFile::read_regular_file_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::newRow("regular") << "regular" << QByteArray("{\\rtf1 hi}") << "";
    QTest::newRow("link to regular") << "link to regular" << QByteArray("{\\rtf1 hi}") << "";
    // A limit of 1000 bytes is about 0.00095 MiB, which shows as 0.00 with two decimals.
    QTest::newRow("over the limit") << "too large" << QByteArray() << "it is larger than 0.00 MiB";
    // Opening a fifo that has no writer for reading would block, so the read must refuse it by its
    // type without waiting.
    QTest::newRow("fifo without a writer") << "fifo" << QByteArray() << "it is not a regular file";
    QTest::newRow("link to /dev/zero")
        << "link to /dev/zero" << QByteArray() << "it is not a regular file";
    QTest::newRow("folder") << "folder" << QByteArray() << "it is a folder";
    // Both rows expect the start of the system's message for a missing file.
    QTest::newRow("dangling link") << "dangling link" << QByteArray() << "No such file";
    QTest::newRow("missing") << "missing" << QByteArray() << "No such file";
}

void TestRegularFile::read_regular_file() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = make(QDir(folder.path()), kind);
    QVERIFY(!path.isEmpty());
    const FileRead read = ::read_regular_file(path, 1000);
    QCOMPARE(read.bytes, bytes);
    QVERIFY2(error.isEmpty() ? read.ok() : read.error.startsWith(error), qPrintable(read.error));
    // is_regular_file follows links and ignores size. So link to regular and too large count,
    // while the fifo, the device link and the dangling link do not.
    QCOMPARE(is_regular_file(path),
             kind == "regular" || kind == "link to regular" || kind == "too large");
}

// Reading the start of a file takes no notice of its size: the headline of a
// huge paper is still read.
void TestRegularFile::read_start_of_large_file() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = make(QDir(folder.path()), QStringLiteral("too large"));
    const FileRead start = read_regular_file_start(path, 16);
    QVERIFY2(start.ok(), qPrintable(start.error));
    QCOMPARE(start.bytes, QByteArray(16, 'x'));
    // The start read refuses a fifo as well.
    QVERIFY(!read_regular_file_start(make(QDir(folder.path()), QStringLiteral("fifo")), 16).ok());
}

QTEST_APPLESS_MAIN(TestRegularFile)
#include "test_regular_file.moc"
