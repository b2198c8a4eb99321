/*
 * Tests folder_pictures and neighbour_picture using a temporary folder and data rows. The listing
 * test expects only files whose last extension is png, jpg, jpeg, gif or bmp, in any case, sorted
 * without regard to case. It expects a hidden file, a directory with a picture-like name and a
 * bare "png" to be left out. The neighbour rows expect the current name to be found without regard
 * to case, stepping to wrap round at both ends, and an empty string when the name is absent or the
 * list is empty.
 */
#include "folder_browsing.h"

#include <QTemporaryDir>
#include <QtTest>

class TestFolderBrowsing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listsThePictureFiles() {
        QTemporaryDir dir;
        // Each file is created empty, so the listing is expected to judge files by name alone.
        for (const char* name : {"b.JPG", "A.png", "c.jpeg", "d.Gif", "e.bmp", "Z.PNG", "notes.txt",
                                 "f.pngx", ".hidden.png", "png"}) {
            QFile file(dir.filePath(QLatin1String(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.png")));
        // The order A, b, c, d, e, Z shows a case-insensitive sort; a plain code-point sort would
        // put A and Z before every lowercase name.
        QCOMPARE(folder_pictures(dir.path()),
                 QStringList({"A.png", "b.JPG", "c.jpeg", "d.Gif", "e.bmp", "Z.PNG"}));
    }

    void missingFolderHasNoPictures() {
        QTemporaryDir dir;
        QCOMPARE(folder_pictures(dir.filePath(QStringLiteral("gone"))), QStringList());
    }

    void neighbours_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("neighbour");
        const QStringList three{"a.png", "B.jpg", "c.gif"};
        QTest::newRow("next") << three << "a.png" << 1 << "B.jpg";
        QTest::newRow("previous") << three << "c.gif" << -1 << "B.jpg";
        QTest::newRow("next after the last") << three << "c.gif" << 1 << "a.png";
        QTest::newRow("previous before the first") << three << "a.png" << -1 << "c.gif";
        QTest::newRow("case ignored") << three << "b.JPG" << 1 << "c.gif";
        QTest::newRow("single entry") << QStringList{"only.bmp"} << "ONLY.bmp" << 1 << "only.bmp";
        QTest::newRow("not listed") << three << "d.png" << 1 << "";
        QTest::newRow("empty list") << QStringList() << "a.png" << -1 << "";
        // x.PNG matches both x.png and X.PNG; stepping back from the first match at index 0 wraps
        // to y.png, whereas taking the second match would give x.png.
        QTest::newRow("first of equal names")
            << QStringList{"x.png", "X.PNG", "y.png"} << "x.PNG" << -1 << "y.png";
    }
    void neighbours() {
        QFETCH(QStringList, names);
        QFETCH(QString, current);
        QFETCH(int, step);
        QFETCH(QString, neighbour);
        QCOMPARE(neighbour_picture(names, current, step), neighbour);
    }
};

QTEST_GUILESS_MAIN(TestFolderBrowsing)
#include "test_folder_browsing.moc"
