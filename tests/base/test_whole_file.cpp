#include "whole_file.h"

#include "full_disk.h"

#include <QFile>
#include <QTest>

// Replacing a file whole: on a full disk the old file stays as it was.
class TestWholeFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void old_file_stays_unless_all_is_written_data();
    void old_file_stays_unless_all_is_written();
};

namespace {

QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

void TestWholeFile::old_file_stays_unless_all_is_written_data() {
    QTest::addColumn<bool>("full");
    QTest::newRow("room for all") << false;
    QTest::newRow("full disk") << true;
}

void TestWholeFile::old_file_stays_unless_all_is_written() {
    QFETCH(bool, full);
    FullDisk disk;
    if (!disk.available())
        QSKIP(disk.why_not());
    const QString path = disk.filePath("ini.ini");
    QCOMPARE(write_whole_file(path, "old settings"), QString());
    if (full)
        disk.fill();
    // Smaller than a page, so a buffered write would take it all in at once.
    const QByteArray settings("[setting]\nsnap=1\n");
    const QString error = write_whole_file(path, settings);
    QCOMPARE(error.isEmpty(), !full);
    QCOMPARE(read(path), full ? QByteArray("old settings") : settings);
    if (full)
        QVERIFY2(error.startsWith("Cannot write \"" + path + "\""), qPrintable(error));
}

QTEST_GUILESS_MAIN(TestWholeFile)
#include "test_whole_file.moc"
