/*
 * These tests run the real program through ProgramRunner on the main paths: a first start, a later
 * start that hands "/n" over to the running instance, a restart over papers written beforehand,
 * two starts at the same moment, and settings at the limits of int. The helpers read the data
 * folder in name order and decode papers with `read_paper_file`. Nearly every check runs after
 * `terminate_instance`, so it sees what the program left on disk when it ended, not its state
 * while running.
 */
#include "paper_file.h"
#include "paper_header.h"
#include "program_runner.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <csignal>

// Each `_data` slot supplies the rows for the test slot of the same name.
class TestE2eSpine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void first_start_creates_folders_and_settings();
    void later_start_creates_paper_before_returning();
    void restart_shows_saved_paper_unchanged();
    void two_starts_at_once_leave_one_instance();
    void extreme_settings_are_bounded_data();
    void extreme_settings_are_bounded();
};

namespace {

// Only plain files are listed, sorted by name, so subfolders are ignored.
QStringList paper_files(const ProgramRunner& runner) {
    return QDir(runner.data_folder()).entryList(QDir::Files, QDir::Name);
}

// An unreadable file yields a placeholder rather than an empty string, so a failed comparison
// shows what went wrong.
QString text_of(const ProgramRunner& runner, const QString& id) {
    const auto content = read_paper_file(QDir(runner.data_folder()).filePath(id));
    return content ? content->body->toPlainText() : QStringLiteral("<not a paper>");
}

// A paper with a bold red word, written the way the program writes papers.
void write_paper(const QString& data_folder, const PaperRecord& record, const QString& id) {
    // The body reads "plain bold", with characters 6 to 9 in bold red (200, 0, 0); the restart
    // test looks up those exact positions.
    QTextDocument body;
    QTextCursor cursor(&body);
    cursor.insertText("plain ");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setForeground(QColor(200, 0, 0));
    cursor.insertText("bold", bold);
    // The program folder is passed as the parent of the data folder. A failed QVERIFY ends only
    // this helper, so the calling test keeps going.
    QVERIFY(
        save_paper_file(id, paper_file_bytes(record, body, {}), data_folder, data_folder + "/..")
            .isEmpty());
}

} // namespace

void TestE2eSpine::first_start_creates_folders_and_settings() {
    ProgramRunner runner;
    QVERIFY(runner.start_instance());
    // These folders are checked while the instance is still running.
    QVERIFY(QFileInfo(runner.folder() + "/data").isDir());
    QVERIFY(QFileInfo(runner.folder() + "/clip").isDir());
    QCOMPARE(runner.terminate_instance(), 0);
    QFile ini(runner.folder() + "/ini.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    // The settings are read only after the instance has ended.
    QVERIFY(settings.contains("isFirstrun=1"));
    QVERIFY(settings.contains("default_paperwidth=150"));
    QVERIFY(settings.contains("zorder2=Quillomatic"));
}

void TestE2eSpine::later_start_creates_paper_before_returning() {
    ProgramRunner runner;
    QVERIFY(runner.start_instance());
    QCOMPARE(runner.run_later_start({"/n", "hello, world"}), 0);
    // The instance logs before it answers, so the log is complete now.
    runner.instance().waitForReadyRead(1000);
    const QString log = runner.instance_log();
    QVERIFY2(log.contains("created ") && log.contains("command line done"), qPrintable(log));
    // The window system reports the new paper active a moment later; on a
    // busy machine only after the later start has returned.
    QTRY_VERIFY_WITH_TIMEOUT(runner.instance_log().contains("activated "), 10'000);

    QCOMPARE(runner.terminate_instance(), 0);
    const QStringList files = paper_files(runner);
    QCOMPARE(files.size(), 1);
    // The log names the file it created, so the id in the log and the file name must match.
    QVERIFY(runner.instance_log().contains("created " + files[0]));
    QCOMPARE(text_of(runner, files[0]), QString("hello, world"));
    // The new paper took the foreground, so it heads the stacking lists.
    QFile ini(runner.folder() + "/ini.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QByteArray settings = ini.readAll();
    // The newlines on both sides make the whole value equal to the id alone, not merely begin with
    // it; `zorder2` also keeps its default entry after the new paper.
    QVERIFY2(settings.contains("\nzorder=" + files[0].toLatin1() + "\n"), settings.constData());
    QVERIFY(settings.contains("\nzorder2=" + files[0].toLatin1() + ",Quillomatic\n"));
}

void TestE2eSpine::restart_shows_saved_paper_unchanged() {
    ProgramRunner runner;
    QDir().mkpath(runner.data_folder());
    PaperRecord shown;
    shown.created = 46003.25;
    shown.left = 300;
    shown.top = 200;
    shown.width = 220;
    shown.height = 130;
    shown.colors = paper_color_sets[2].colors;
    // The comma and the quotes go into the header line, which is compared as a whole below.
    shown.title = "kept, \"title\"";
    const QString shown_id = "20251212060000000";
    write_paper(runner.data_folder(), shown, shown_id);
    // A copy of the shown paper, marked not visible, whose exact bytes are kept to compare after
    // the run.
    PaperRecord trashed = shown;
    trashed.created = 46003.5;
    trashed.visible = false;
    const QString trashed_id = "20251212120000000";
    write_paper(runner.data_folder(), trashed, trashed_id);
    QFile trashed_file(runner.data_folder() + "/" + trashed_id);
    QVERIFY(trashed_file.open(QIODevice::ReadOnly));
    const QByteArray trashed_bytes = trashed_file.readAll();
    trashed_file.close();

    QVERIFY(runner.start_instance());
    QCOMPARE(runner.terminate_instance(), 0);
    const QString log = runner.instance_log();
    QVERIFY2(log.contains("loaded " + shown_id), qPrintable(log));
    // A paper marked not visible is not loaded at start-up.
    QVERIFY(!log.contains("loaded " + trashed_id));

    const auto saved = read_paper_file(runner.data_folder() + "/" + shown_id);
    QVERIFY(saved);
    // Comparing whole header lines checks every record field, the title included, after the
    // program has written the paper again.
    QCOMPARE(build_header_line(saved->record), build_header_line(shown));
    QCOMPARE(saved->body->toPlainText(), QString("plain bold"));
    QTextCursor cursor(saved->body.get());
    // A cursor reports the format of the character before it: position 8 looks at the 'o' in
    // "bold", and position 2 at the 'l' in "plain".
    cursor.setPosition(8); // inside "bold"
    QCOMPARE(cursor.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(200, 0, 0));
    cursor.setPosition(2);
    QVERIFY(cursor.charFormat().fontWeight() != int(QFont::Bold));

    QVERIFY(trashed_file.open(QIODevice::ReadOnly));
    // The hidden paper must be left unchanged, byte for byte.
    QCOMPARE(trashed_file.readAll(), trashed_bytes);
    QCOMPARE(paper_files(runner), (QStringList{shown_id, trashed_id}));
}

void TestE2eSpine::two_starts_at_once_leave_one_instance() {
    ProgramRunner runner;
    auto first = runner.launch({"/n", "one"});
    auto second = runner.launch({"/n", "two"});
    // One of them becomes the instance and keeps running; the other hands
    // its paper over and ends.
    QTRY_VERIFY_WITH_TIMEOUT(
        first->state() == QProcess::NotRunning || second->state() == QProcess::NotRunning, 20'000);
    // Whichever process is still running is taken as the instance, and the finished one as the
    // forwarder.
    QProcess& instance = first->state() == QProcess::Running ? *first : *second;
    QProcess& forwarder = first->state() == QProcess::Running ? *second : *first;
    QCOMPARE(forwarder.exitCode(), 0);
    // The half-second wait shows that the instance keeps running rather than ending a little later
    // than the forwarder.
    QTest::qWait(500);
    QCOMPARE(instance.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(instance.processId()), SIGTERM);
    QVERIFY(instance.waitForFinished(30'000));
    QCOMPARE(instance.exitCode(), 0);
    QStringList texts;
    for (const QString& id : paper_files(runner))
        texts.append(text_of(runner, id));
    texts.sort();
    // The texts are sorted because either start may have created its paper first.
    QCOMPARE(texts, (QStringList{"one", "two"}));
}

// Numbers at the ends of int in the settings file: the sanitizer build aborts
// on any overflow they cause, and a new paper still lands somewhere sane.
void TestE2eSpine::extreme_settings_are_bounded_data() {
    QTest::addColumn<QByteArray>("settings");
    // Both coordinates at INT_MAX, where adding any offset would overflow.
    QTest::newRow("largest position") << QByteArray(
        "[globalsetting]\nself.ini_posnewx=2147483647\nself.ini_posnewy=2147483647\n");
    // INT_MIN, whose negation does not fit in an int.
    QTest::newRow("smallest width") << QByteArray("[setting]\ndefault_paperwidth=-2147483648\n");
    QTest::newRow("largest bar height and height")
        << QByteArray("[setting]\npaper_bar_height=2147483647\ndefault_paperheight=2147483647\n");
}

void TestE2eSpine::extreme_settings_are_bounded() {
    QFETCH(QByteArray, settings);
    ProgramRunner runner;
    QFile ini(runner.folder() + "/ini.ini");
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(settings);
    ini.close();
    QVERIFY(runner.start_instance());
    QCOMPARE(runner.run_later_start({"/n", "bounded"}), 0);
    QCOMPARE(runner.terminate_instance(), 0);
    const QStringList files = paper_files(runner);
    QCOMPARE(files.size(), 1);
    const auto paper = read_paper_file(runner.data_folder() + "/" + files[0]);
    QVERIFY(paper);
    const PaperRecord& r = paper->record;
    // Position must stay within ±32767, and width and height within 1 to 16384, whatever the
    // settings held.
    QVERIFY2(qAbs(r.left) <= 32767 && qAbs(r.top) <= 32767, qPrintable(build_header_line(r)));
    QVERIFY2(r.width >= 1 && r.width <= 16384 && r.height >= 1 && r.height <= 16384,
             qPrintable(build_header_line(r)));
}

QTEST_MAIN(TestE2eSpine)
#include "test_e2e_spine.moc"
