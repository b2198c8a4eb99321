/*
 * Checks the autostart helpers against a throwaway config folder. It covers how one program
 * argument is quoted and escaped for an Exec line, and the full entry text with and without a data
 * folder. It also covers where the entry file goes under XDG_CONFIG_HOME or HOME, and what
 * creating and removing the entry leave on disk. Before every slot, init points XDG_CONFIG_HOME at
 * a fresh temporary folder, so autostart_folder and autostart_entry_path name the same place and
 * no entry exists yet. Each data-driven slot fetches the rows of its matching _data table.
 */
#include "autostart.h"
#include "desktop_entry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestAutostart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void exec_argument_data();
    void exec_argument();
    void entry_text();
    void exec_line_data();
    void exec_line();
    void entry_folder_data();
    void entry_folder();
    void create_writes_the_entry_data();
    void create_writes_the_entry();
    void create_replaces_an_old_entry();
    void remove_takes_the_entry_away();
    void create_failure_leaves_nothing_data();
    void create_failure_leaves_nothing();

private:
    // Matches the folder of autostart_entry_path only while XDG_CONFIG_HOME still points at dir as
    // init sets it; entry_folder and the "file" blocker change that variable.
    QString autostart_folder() const { return dir->filePath("autostart"); }
    std::unique_ptr<QTemporaryDir> dir;
};

namespace {

// Gives an empty array when the file can't be opened, so a missing entry never equals a non-empty
// expected text.
QByteArray read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Runs before every slot. Replacing dir deletes the previous temporary folder and all it held.
// QUILLOMATIC_HOME is cleared so a value set by one row of create_writes_the_entry does not reach
// later tests.
void TestAutostart::init() {
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path()));
    qunsetenv("QUILLOMATIC_HOME");
}

// A value needing no quoting is kept as is. A space, single quote, semicolon, tilde or empty
// string wraps it in double quotes. Inside quotes, $, a double quote and a backtick are each
// preceded by two backslashes, and one backslash becomes four. Percent is doubled whether quoted
// or not. A tab or newline becomes a backslash followed by t or n.
void TestAutostart::exec_argument_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain path") << "/usr/bin/quillomatic"
                                << "/usr/bin/quillomatic";
    QTest::newRow("equals sign") << "QUILLOMATIC_HOME=/srv/q"
                                 << "QUILLOMATIC_HOME=/srv/q";
    QTest::newRow("non-ASCII") << "/home/ユーザー/quillomatic"
                               << "/home/ユーザー/quillomatic";
    QTest::newRow("space") << "/opt/my apps/q"
                           << R"("/opt/my apps/q")";
    QTest::newRow("single quote") << "/opt/it's/q"
                                  << R"("/opt/it's/q")";
    QTest::newRow("semicolon") << "/opt/a;b/q"
                               << R"("/opt/a;b/q")";
    QTest::newRow("tilde") << "~/q"
                           << R"("~/q")";
    QTest::newRow("dollar") << "/opt/$x/q"
                            << R"("/opt/\\$x/q")";
    QTest::newRow("double quote") << R"(/opt/"x"/q)"
                                  << R"("/opt/\\"x\\"/q")";
    QTest::newRow("backtick") << "/opt/`x`/q"
                              << R"("/opt/\\`x\\`/q")";
    QTest::newRow("backslash") << R"(/opt/a\b/q)"
                               << R"("/opt/a\\\\b/q")";
    QTest::newRow("percent") << "/opt/100%/q"
                             << "/opt/100%%/q";
    QTest::newRow("percent in quotes") << "/opt/a b%u/q"
                                       << R"("/opt/a b%%u/q")";
    QTest::newRow("tab") << "/opt/a\tb/q"
                         << R"("/opt/a\tb/q")";
    QTest::newRow("newline") << "/opt/a\nb/q"
                             << R"("/opt/a\nb/q")";
    QTest::newRow("empty") << ""
                           << R"("")";
}

void TestAutostart::exec_argument() {
    QFETCH(QString, argument);
    QFETCH(QString, written);
    QCOMPARE(desktop_exec_argument(argument), written);
}

// With a data folder given, Exec starts the program through env with QUILLOMATIC_HOME set, while
// TryExec names the program alone.
void TestAutostart::entry_text() {
    QCOMPARE(autostart_entry_text("/usr/bin/quillomatic", "/srv/q"),
             QString("[Desktop Entry]\n"
                     "Type=Application\n"
                     "Name=Quillomatic\n"
                     "Comment=Starts Quillomatic when you log in\n"
                     "Exec=env QUILLOMATIC_HOME=/srv/q /usr/bin/quillomatic\n"
                     "TryExec=/usr/bin/quillomatic\n"
                     "X-GNOME-Autostart-enabled=true\n"));
}

// With no home there is no env prefix. Otherwise QUILLOMATIC_HOME=home goes in as one argument and
// is quoted as a whole when needed. TryExec carries the program unquoted with only backslashes
// doubled, so the last row has four backslashes and %% in Exec but two backslashes and a single %
// in TryExec.
void TestAutostart::exec_line_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("exec");
    QTest::addColumn<QString>("try_exec");
    QTest::newRow("no home") << "/usr/bin/quillomatic"
                             << ""
                             << "Exec=/usr/bin/quillomatic"
                             << "TryExec=/usr/bin/quillomatic";
    QTest::newRow("spaces in both")
        << "/opt/my apps/quillomatic"
        << "/home/u/My Notes"
        << R"(Exec=env "QUILLOMATIC_HOME=/home/u/My Notes" "/opt/my apps/quillomatic")"
        << "TryExec=/opt/my apps/quillomatic";
    QTest::newRow("quotes and dollars in home")
        << "/usr/bin/quillomatic"
        << R"(/home/u/"$HOME" $$)"
        << R"(Exec=env "QUILLOMATIC_HOME=/home/u/\\"\\$HOME\\" \\$\\$" /usr/bin/quillomatic)"
        << "TryExec=/usr/bin/quillomatic";
    QTest::newRow("backslash and percent in the program") << R"(/opt/a\b%c/quillomatic)"
                                                          << ""
                                                          << R"(Exec="/opt/a\\\\b%%c/quillomatic")"
                                                          << R"(TryExec=/opt/a\\b%c/quillomatic)";
}

void TestAutostart::exec_line() {
    QFETCH(QString, program);
    QFETCH(QString, home);
    QFETCH(QString, exec);
    QFETCH(QString, try_exec);
    // Requires exactly one line starting with each key, so a repeated Exec or TryExec line fails
    // the comparison.
    const QStringList lines = autostart_entry_text(program, home).split('\n');
    QCOMPARE(lines.filter(QRegularExpression("^Exec=")), QStringList{exec});
    QCOMPARE(lines.filter(QRegularExpression("^TryExec=")), QStringList{try_exec});
}

// Expected folders are relative to dir, which the slot also sets as HOME. An absolute
// XDG_CONFIG_HOME is used as given; an unset or relative one falls back to .config under HOME.
void TestAutostart::entry_folder_data() {
    QTest::addColumn<QByteArray>("config_home");
    QTest::addColumn<QString>("folder"); // below the temporary folder, which is also HOME
    QTest::newRow("set") << QByteArray("/set") << "/set/autostart";
    QTest::newRow("unset") << QByteArray() << "/.config/autostart";
    QTest::newRow("relative, so not valid") << QByteArray("conf") << "/.config/autostart";
}

void TestAutostart::entry_folder() {
    QFETCH(QByteArray, config_home);
    QFETCH(QString, folder);
    qputenv("HOME", QFile::encodeName(dir->path()));
    // A leading slash marks a value appended to dir so it stays inside the temporary folder. An
    // empty value means unset, and anything else is passed through as a relative path.
    if (config_home.startsWith('/'))
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->path()) + config_home);
    else if (config_home.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", config_home);
    QCOMPARE(autostart_entry_path(), dir->path() + folder + "/Quillomatic.desktop");
}

// An empty home leaves QUILLOMATIC_HOME unset, giving no env prefix. A relative one must be
// written made absolute against the current folder.
void TestAutostart::create_writes_the_entry_data() {
    QTest::addColumn<QString>("quillomatic_home");
    QTest::addColumn<QString>("written_home");
    QTest::newRow("program folder not chosen") << ""
                                               << "";
    QTest::newRow("chosen folder") << R"(/srv/my "notes" $1)"
                                   << R"(/srv/my "notes" $1)";
    QTest::newRow("relative folder") << "notes" << QDir::current().filePath("notes");
}

void TestAutostart::create_writes_the_entry() {
    QFETCH(QString, quillomatic_home);
    QFETCH(QString, written_home);
    if (!quillomatic_home.isEmpty())
        qputenv("QUILLOMATIC_HOME", quillomatic_home.toUtf8());
    // The entry is written for the running test executable, hence applicationFilePath in the
    // expected text. The final listing also requires that no temporary or extra file stays beside
    // the entry.
    QVERIFY(!autostart_exists());
    QVERIFY(create_autostart());
    QVERIFY(autostart_exists());
    QCOMPARE(autostart_entry_path(), autostart_folder() + "/Quillomatic.desktop");
    QCOMPARE(read_all(autostart_entry_path()),
             autostart_entry_text(QCoreApplication::applicationFilePath(), written_home).toUtf8());
    QCOMPARE(QDir(autostart_folder()).entryList(QDir::Files), QStringList{"Quillomatic.desktop"});
}

// An existing entry with other content must be overwritten in full, not appended to.
void TestAutostart::create_replaces_an_old_entry() {
    QVERIFY(QDir().mkpath(autostart_folder()));
    QFile old(autostart_entry_path());
    QVERIFY(old.open(QIODevice::WriteOnly));
    QVERIFY(old.write("[Desktop Entry]\nExec=/old/quillomatic --with --more --arguments\n") > 0);
    old.close();
    QVERIFY(create_autostart());
    QCOMPARE(read_all(autostart_entry_path()),
             autostart_entry_text(QCoreApplication::applicationFilePath(), {}).toUtf8());
}

// A second remove with no entry left must still report success; the folder may stay but must be
// empty.
void TestAutostart::remove_takes_the_entry_away() {
    QVERIFY(create_autostart());
    QVERIFY(remove_autostart());
    QVERIFY(!autostart_exists());
    QVERIFY(QDir(autostart_folder()).isEmpty());
    QVERIFY(remove_autostart());
}

void TestAutostart::create_failure_leaves_nothing_data() {
    QTest::addColumn<QString>("blocker"); // "file": the config folder is a file
    QTest::newRow("config folder is a file") << "file";
    QTest::newRow("entry name is a folder") << "folder";
}

// Creation must fail either way: a regular file where the config folder belongs means the
// autostart folder can't be made, and a folder at the entry path means the entry file can't be put
// there. Afterwards no .tmp file may remain, and nothing at the entry path may be a regular file.
void TestAutostart::create_failure_leaves_nothing() {
    QFETCH(QString, blocker);
    if (blocker == "file") {
        const QString file = dir->filePath("not_a_folder");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(file));
    } else {
        QVERIFY(QDir().mkpath(autostart_entry_path()));
    }
    QVERIFY(!create_autostart());
    QVERIFY(!QFile::exists(autostart_entry_path() + ".tmp"));
    QCOMPARE(QFileInfo(autostart_entry_path()).isFile(), false);
}

QTEST_GUILESS_MAIN(TestAutostart)
#include "test_autostart.moc"
