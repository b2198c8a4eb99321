/*
 * Tests program_folder and program_folder_error by setting environment variables before each call.
 * It tests shared_folder_of and plugin_folder_of by building a folder tree under a temporary
 * prefix and checking which folder is picked for a given program folder.
 */
#include "program_folder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestProgramFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void program_folder_per_user_data();
    void program_folder_per_user();
    void program_folder_error_data();
    void program_folder_error();
    void shared_folder_of_data();
    void shared_folder_of();
};

void TestProgramFolder::program_folder_per_user_data() {
    QTest::addColumn<QString>("quillomatic_home");
    QTest::addColumn<QString>("folder");
    // A non-empty QUILLOMATIC_HOME is returned as it stands. An empty one falls back to the
    // per-user data folder.
    QTest::newRow("chosen by QUILLOMATIC_HOME") << "/srv/notes"
                                                << "/srv/notes";
    QTest::newRow("the user's data folder") << ""
                                            << "/home/anna/.local/share/Quillomatic";
}

void TestProgramFolder::program_folder_per_user() {
    QFETCH(QString, quillomatic_home);
    QFETCH(QString, folder);
    // HOME is fixed and XDG_DATA_HOME is removed, so the fallback is HOME/.local/share/Quillomatic
    // whatever the machine's own settings are.
    qputenv("HOME", "/home/anna");
    qunsetenv("XDG_DATA_HOME");
    qputenv("QUILLOMATIC_HOME", quillomatic_home.toUtf8());
    QCOMPARE(program_folder(), folder);
}

void TestProgramFolder::program_folder_error_data() {
    QTest::addColumn<QByteArray>("quillomatic_home");
    QTest::addColumn<bool>("usable");
    QTest::newRow("unset") << QByteArray() << true;
    // Here \xc3\xb6 is one complete two-byte UTF-8 character, so the value is usable. A lone 0xf6,
    // or a lead byte 0xc3 with nothing after it, is not valid UTF-8 and must give an error that
    // says so.
    QTest::newRow("UTF-8") << QByteArray("/srv/n\xc3\xb6tes") << true;
    QTest::newRow("Latin-1 byte") << QByteArray("/srv/n\xf6tes") << false;
    QTest::newRow("cut sequence") << QByteArray("/srv/\xc3") << false;
}

void TestProgramFolder::program_folder_error() {
    QFETCH(QByteArray, quillomatic_home);
    QFETCH(bool, usable);
    qputenv("QUILLOMATIC_HOME", quillomatic_home);
    const QString error = ::program_folder_error();
    QCOMPARE(error.isEmpty(), usable);
    if (!usable)
        QVERIFY(error.contains(QStringLiteral("not valid UTF-8")));
}

// Folders to make under a scratch prefix, the program's folder, which folder
// is asked for, and the folder expected.
void TestProgramFolder::shared_folder_of_data() {
    // Every path in these columns is relative to the prefix; the test slot makes them absolute.
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("program_dir");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("expected");
    QTest::newRow("installed") << QStringList{"usr/bin", "usr/share/quillomatic"} << "usr/bin"
                               << "shared"
                               << "usr/share/quillomatic";
    // Both opt/q/share/quillomatic and usr/share/quillomatic exist, and the one beside the
    // program's parent wins. So the lookup is relative to the program folder, not a fixed system
    // path.
    QTest::newRow("installed elsewhere")
        << QStringList{"opt/q/bin", "opt/q/share/quillomatic", "usr/share/quillomatic"}
        << "opt/q/bin"
        << "shared"
        << "opt/q/share/quillomatic";
    // Without share/quillomatic beside it, the program folder itself is returned, as in a build
    // tree. A share folder that holds only another program's data changes nothing.
    QTest::newRow("build tree") << QStringList{"build/bin/translations"} << "build/bin"
                                << "shared"
                                << "build/bin";
    QTest::newRow("share without our folder")
        << QStringList{"usr/bin", "usr/share/other"} << "usr/bin"
        << "shared"
        << "usr/bin";
    QTest::newRow("plugins installed")
        << QStringList{"usr/bin", "usr/lib/quillomatic", "usr/share/quillomatic"} << "usr/bin"
        << "plugins"
        << "usr/lib/quillomatic";
    QTest::newRow("plugins in the build tree")
        << QStringList{"build/bin/translations"} << "build/bin"
        << "plugins"
        << "build/bin";
}

void TestProgramFolder::shared_folder_of() {
    QFETCH(QStringList, folders);
    QFETCH(QString, program_dir);
    QFETCH(QString, kind);
    QFETCH(QString, expected);
    // Each row gets a fresh prefix that is removed when prefix goes out of scope, so no row sees
    // another row's folders.
    QTemporaryDir prefix;
    QVERIFY(prefix.isValid());
    for (const QString& folder : folders)
        QVERIFY(QDir(prefix.path()).mkpath(folder));
    const QString dir = prefix.filePath(program_dir);
    QCOMPARE(kind == "plugins" ? ::plugin_folder_of(dir) : ::shared_folder_of(dir),
             prefix.filePath(expected));
}

QTEST_APPLESS_MAIN(TestProgramFolder)
#include "test_program_folder.moc"
