#include "date_time.h"
#include "paper_file.h"
#include "paper_header.h"
#include "program_runner.h"
#include "x_display.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTest>
#include <QTextCursor>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

// Starting the program: what happens to requests during start-up, how a later
// start reaches the running one, and what a start that cannot work says.
class TestE2eStartup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void termination_during_start_up_keeps_every_paper();
    void command_line_during_start_up_waits_for_all_papers();
    void later_start_reaches_the_instance_data();
    void later_start_reaches_the_instance();
    void later_start_says_why_it_cannot_forward();
    void unwritable_folder_is_reported_data();
    void unwritable_folder_is_reported();
    void program_folder_is_private_data();
    void program_folder_is_private();
    void folder_others_control_is_refused_data();
    void folder_others_control_is_refused();
    void without_a_tray_a_plain_start_shows_the_papers();
};

namespace {

constexpr int paper_count = 400;

QString read_all(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString text_of_paper(int n) {
    QStringList lines;
    for (int line = 0; line < 40; ++line)
        lines.append(QStringLiteral("paper %1, line %2 of a note").arg(n).arg(line));
    return lines.join('\n');
}

// Paper files, every third staying on top, and a settings file that stacks
// them; returns their ids.
QStringList write_papers(const QString& folder) {
    QDir().mkpath(folder + "/data");
    QStringList ids;
    for (int n = 0; n < paper_count; ++n) {
        PaperRecord record;
        record.created = 46003.25 + n / 86400.0;
        record.left = 10 * (n % 50);
        record.top = 10 * (n / 50);
        record.stay_on_top = n % 3 == 0;
        QTextDocument body;
        QTextCursor(&body).insertText(text_of_paper(n));
        const QString id = paper_id_of_day_count(record.created);
        if (!save_paper_file(id, paper_file_bytes(record, body, {}), folder + "/data", folder)
                 .isEmpty())
            return {};
        ids.append(id);
    }
    QFile ini(folder + "/ini.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return {};
    ini.write("[setting]\nzorder=" + ids.join(',').toLatin1() + "\n");
    return ids;
}

QStringList paper_texts(const QString& data_folder) {
    QStringList texts;
    for (const QString& id : QDir(data_folder).entryList(QDir::Files, QDir::Name)) {
        const auto content = read_paper_file(data_folder + "/" + id);
        texts.append(content ? content->body->toPlainText() : "<not a paper: " + id + ">");
    }
    return texts;
}

// Waits until the instance has loaded its first paper; returns its log so far.
QString wait_for_loading(QProcess& instance) {
    QString log;
    while (!log.contains("loaded ") && instance.waitForReadyRead(10'000))
        log += QString::fromUtf8(instance.readAll());
    return log;
}

mode_t permissions(const QString& path) {
    struct stat info = {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

} // namespace

void TestE2eStartup::termination_during_start_up_keeps_every_paper() {
    ProgramRunner runner;
    const QStringList ids = write_papers(runner.folder());
    QCOMPARE(ids.size(), paper_count);
    QHash<QString, QByteArray> written;
    for (const QString& id : ids)
        written.insert(id, read_all(runner.data_folder() + "/" + id).toUtf8());

    auto instance = runner.launch(QStringList());
    QString log = wait_for_loading(*instance);
    ::kill(static_cast<pid_t>(instance->processId()), SIGTERM);
    QVERIFY2(instance->waitForFinished(60'000), "the program kept running");
    QCOMPARE(instance->exitStatus(), QProcess::NormalExit);
    QCOMPARE(instance->exitCode(), 0);
    log += QString::fromUtf8(instance->readAll());
    // The close query ran on all papers.
    QCOMPARE(log.count("loaded "), paper_count);
    QVERIFY(log.indexOf("saved all papers") > log.lastIndexOf("loaded "));

    for (const QString& id : ids) {
        const QString path = runner.data_folder() + "/" + id;
        if (read_all(path).toUtf8() == written.value(id))
            continue;
        // Saved again: it must still be the same paper.
        const auto content = read_paper_file(path);
        QVERIFY2(content, qPrintable(id));
        QCOMPARE(content->body->toPlainText(), text_of_paper(int(ids.indexOf(id))));
        QCOMPARE(paper_id_of_day_count(content->record.created), id);
    }
    QCOMPARE(QDir(runner.data_folder()).entryList(QDir::Files).size(), paper_count);
    // The stacking list still holds every paper: none was missing at the exit.
    const QString settings = read_all(runner.folder() + "/ini.ini");
    for (const QString& id : ids)
        QVERIFY2(settings.contains(id), qPrintable(id));
}

void TestE2eStartup::command_line_during_start_up_waits_for_all_papers() {
    ProgramRunner runner;
    QCOMPARE(write_papers(runner.folder()).size(), paper_count);
    auto instance = runner.launch(QStringList());
    QString log = wait_for_loading(*instance);
    auto later = runner.launch(QStringList{"/n", "sent during start-up"});
    // The instance logs every paper: read its output meanwhile, or it blocks.
    for (QDeadlineTimer deadline(30'000); later->state() != QProcess::NotRunning;) {
        QVERIFY(!deadline.hasExpired());
        later->waitForFinished(10);
        instance->waitForReadyRead(10);
        log += QString::fromUtf8(instance->readAll());
    }
    QVERIFY2(later->exitCode() == 0, later->readAll().constData());
    ::kill(static_cast<pid_t>(instance->processId()), SIGTERM);
    QVERIFY(instance->waitForFinished(60'000));
    log += QString::fromUtf8(instance->readAll());
    QCOMPARE(log.count("loaded "), paper_count);
    QVERIFY2(log.indexOf("command line done") > log.lastIndexOf("loaded "),
             "the command line ran while papers were still loading");
    QVERIFY(paper_texts(runner.data_folder()).contains("sent during start-up"));
}

void TestE2eStartup::later_start_reaches_the_instance_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("through a linked program folder") << "link";
    QTest::newRow("without USER") << "USER";
    QTest::newRow("without a display") << "display";
}

void TestE2eStartup::later_start_reaches_the_instance() {
    QFETCH(QString, change);
    ProgramRunner runner;
    QTemporaryDir links;
    ProgramRunner::Start later{{"/n", change}, {}, {}};
    if (change == "link") {
        QVERIFY(QFile::link(runner.folder(), links.filePath("home")));
        later.environment = {{"QUILLOMATIC_HOME", links.filePath("home")}};
    } else if (change == "USER") {
        qputenv("USER", "quillomatic-tester"); // the instance has one
        later.environment = {{"USER", QString()}};
    } else {
        later.environment = {
            {"QT_QPA_PLATFORM", QString()}, {"DISPLAY", QString()}, {"WAYLAND_DISPLAY", QString()}};
    }
    QVERIFY(runner.start_instance());
    const ProgramRunner::Finished finished = runner.run(later);
    QVERIFY2(finished.exit_code == 0, qPrintable(finished.output));
    QCOMPARE(runner.terminate_instance(), 0);
    QCOMPARE(paper_texts(runner.data_folder()), QStringList{change});
}

void TestE2eStartup::later_start_says_why_it_cannot_forward() {
    // Something holds the lock but never listens (an instance that hangs
    // while it starts): the later start gives up and says where it knocked.
    ProgramRunner runner;
    QLockFile running(runner.folder() + "/quillomatic.lock");
    QVERIFY(running.tryLock(0));
    const ProgramRunner::Finished finished = runner.run({{"/n", "text"}, {}, {}});
    QCOMPARE(finished.exit_code, 1);
    QVERIFY2(finished.output.contains("quillomatic: the running Quillomatic does not answer at /"),
             qPrintable(finished.output));
}

void TestE2eStartup::unwritable_folder_is_reported_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("folder that cannot be created") << "file/home";
    QTest::newRow("folder without write permission") << ".";
}

// Root writes anywhere, so as root the start runs as the user nobody, who
// may not reach the program built in a private folder (a clone in /root): it
// runs a copy in the temporary folder then.
void TestE2eStartup::unwritable_folder_is_reported() {
    QFETCH(QString, folder);
    ProgramRunner runner;
    QFile file(runner.folder() + "/file");
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QString home = QDir::cleanPath(runner.folder() + "/" + folder);
    ProgramRunner::Start start{{}, {{"QUILLOMATIC_HOME", home}}, {}};
    constexpr int unreachable = 98;
    QTemporaryDir copy_folder;
    const QString copy = copy_folder.filePath("quillomatic");
    if (folder == "." && ::geteuid() == 0) {
        QVERIFY(QFile::copy(ProgramRunner::built_program(), copy));
        QVERIFY(QFile::setPermissions(copy_folder.path(), QFile::Permissions(0x7755)));
        runner.use_program(copy);
        start.in_child = [program = copy.toLocal8Bit()] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(99);
            if (::access(program.constData(), X_OK) != 0)
                ::_exit(unreachable);
        };
    } else if (folder == ".") {
        QVERIFY(QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner));
    }
    const ProgramRunner::Finished finished = runner.run(start, 10'000);
    QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (finished.exit_code == unreachable)
        QSKIP(qPrintable("the user nobody cannot reach " + copy +
                         "; set TMPDIR to a folder everyone can enter to run this case"));
    QCOMPARE(finished.exit_code, 1);
    QVERIFY2(finished.output.contains("program folder " + home), qPrintable(finished.output));
}

void TestE2eStartup::program_folder_is_private_data() {
    QTest::addColumn<int>("found"); // the folder's mode before the start; 0: no folder
    QTest::newRow("new folder") << 0;
    QTest::newRow("folder open to others") << 0755;
    QTest::newRow("folder open to everyone") << 0777;
}

// A note and the settings are readable by this user alone, whatever the
// umask of the shell that started the program.
void TestE2eStartup::program_folder_is_private() {
    QFETCH(int, found);
    ProgramRunner runner;
    const QString home = runner.folder();
    if (found != 0)
        QVERIFY(::chmod(QFile::encodeName(home).constData(), mode_t(found)) == 0);
    else
        QVERIFY(QDir(home).removeRecursively());
    ProgramRunner::Start start{{"/n", "private note"}, {}, [] { ::umask(022); }};
    QVERIFY2(runner.start_instance(start), qPrintable(runner.instance_log()));
    QCOMPARE(runner.terminate_instance(), 0);

    QCOMPARE(permissions(home), mode_t(0700));
    QCOMPARE(permissions(home + "/data"), mode_t(0700));
    QCOMPARE(permissions(home + "/ini.ini"), mode_t(0600));
    const QStringList papers = QDir(home + "/data").entryList(QDir::Files);
    QCOMPARE(papers.size(), 1);
    QCOMPARE(permissions(home + "/data/" + papers.first()), mode_t(0600));
}

void TestE2eStartup::folder_others_control_is_refused_data() {
    QTest::addColumn<QString>("case_name");
    QTest::addColumn<QString>("refusal"); // empty: the start is fine
    QTest::newRow("folder of another user") << "foreign"
                                            << "belongs to another user";
    QTest::newRow("to be made where others can write") << "shared"
                                                       << "another user can replace";
    QTest::newRow("to be made in a sticky temporary folder") << "sticky"
                                                             << "";
}

// Another user who prepared the folder (or can swap it) would read every
// note and could slip papers of his own into the program.
void TestE2eStartup::folder_others_control_is_refused() {
    QFETCH(QString, case_name);
    QFETCH(QString, refusal);
    ProgramRunner runner;
    const QString parent = runner.folder() + "/parent";
    const QString home = parent + "/home";
    QVERIFY(QDir().mkpath(parent));
    if (case_name == "foreign") {
        if (::geteuid() != 0)
            QSKIP("giving a folder to another user needs root");
        QVERIFY(QDir().mkpath(home));
        QVERIFY(::chmod(QFile::encodeName(home).constData(), 0777) == 0);
        QVERIFY(::chown(QFile::encodeName(home).constData(), 65534, 65534) == 0);
    } else {
        const mode_t mode = case_name == "shared" ? 0777 : 01777;
        QVERIFY(::chmod(QFile::encodeName(parent).constData(), mode) == 0);
    }
    // A start that is not refused becomes the instance and runs until the
    // runner stops it.
    const ProgramRunner::Finished finished = runner.run(
        {{"/n", "secret"}, {{"QUILLOMATIC_HOME", home}}, {}}, refusal.isEmpty() ? 3000 : 10'000);
    if (refusal.isEmpty()) {
        QCOMPARE(permissions(home), mode_t(0700));
        QVERIFY(QFileInfo::exists(home + "/data"));
        return;
    }
    QCOMPARE(finished.exit_code, 1);
    QVERIFY2(finished.output.contains(refusal), qPrintable(finished.output));
    QVERIFY(!QFileInfo::exists(home + "/ini.ini"));
    QVERIFY(!QFileInfo::exists(home + "/data"));
}

// On a desktop without a notification area the papers are the only way in.
void TestE2eStartup::without_a_tray_a_plain_start_shows_the_papers() {
    const XDisplay display; // a bare X server: no notification area
    if (display.name().isEmpty())
        QSKIP(display.why_not());
    ProgramRunner runner;
    QVERIFY(runner.start_instance({{}, display.environment(), {}}));
    QTRY_VERIFY_WITH_TIMEOUT(runner.instance_log().contains("created "), 10'000);
    QCOMPARE(runner.run({{}, display.environment(), {}}).exit_code, 0);
    QTRY_VERIFY_WITH_TIMEOUT(runner.instance_log().contains("brought the papers to the front"),
                             10'000);
    QCOMPARE(runner.terminate_instance(), 0);
    // The later start made no second paper.
    QCOMPARE(runner.instance_log().count("created "), 1);
    QCOMPARE(QDir(runner.data_folder()).entryList(QDir::Files).size(), 1);
}

QTEST_MAIN(TestE2eStartup)
#include "test_e2e_startup.moc"
