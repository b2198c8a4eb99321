#include "instance_socket.h"
#include "single_instance.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QLockFile>
#include <QProcess>
#include <QSysInfo>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <memory>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// The lock that decides the instance, the socket later starts reach it by,
// and who may talk to whom on it.
class TestSingleInstance : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void claim_tells_a_running_instance_from_an_unwritable_folder();
    void socket_lies_in_a_private_folder_data();
    void socket_lies_in_a_private_folder();
    void socket_is_the_same_through_a_link_and_without_user();
    void socket_place_does_not_depend_on_the_environment();
    void instance_acts_only_for_its_own_user_data();
    void instance_acts_only_for_its_own_user();
    void later_start_sends_nothing_to_another_users_socket();
    void later_start_says_why_when_no_instance_answers();
    void sender_that_hangs_up_while_its_command_runs_does_no_harm();
    void refused_command_line_is_reported_to_the_later_start();
    void lock_left_behind_by_another_process_is_taken_over();

private:
    QString system_temp;
    std::unique_ptr<QTemporaryDir> temp;
    QString path(const QString& name) const { return temp->filePath(name); }
};

namespace {

constexpr uid_t other_user = 65534;

QString own_socket_folder(const QString& temp_folder) {
    return temp_folder + "/quillomatic-" + QString::number(::geteuid());
}

sockaddr_un socket_address(const QString& path) {
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(path).constData(),
                 sizeof address.sun_path - 1);
    return address;
}

// A child process that connects as `uid` and sends a command line. It ends
// with 0 when the instance confirmed it, 1 when the connection was closed.
// Another user keeps the file access of this one (fsuid) to get past the
// private folder, so only the peer check can stop it. One that hangs up ends
// with 0 right after sending.
pid_t start_client(const QString& socket_path, uid_t uid, bool hang_up = false) {
    const sockaddr_un address = socket_address(socket_path);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    if (uid != ::geteuid()) {
        if (::setegid(uid) != 0 || ::seteuid(uid) != 0)
            ::_exit(3);
        ::setfsuid(0);
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        ::_exit(4);
    const char request[] = "/n,from a client";
    if (::write(fd, request, sizeof request) != sizeof request)
        ::_exit(5);
    if (hang_up)
        ::_exit(0);
    char reply = 0;
    ::_exit(::read(fd, &reply, 1) == 1 && reply == 'D' ? 0 : 1);
}

// A child process that listens on the socket path as another user and writes
// how many bytes it received into report.
pid_t start_squatter(const QString& socket_path, int report) {
    const sockaddr_un address = socket_address(socket_path);
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::setresgid(other_user, other_user, other_user) != 0 ||
        ::setresuid(other_user, other_user, other_user) != 0 || ::listen(fd, 1) != 0)
        ::_exit(3);
    const int connection = ::accept(fd, nullptr, nullptr);
    char buffer[256];
    const ssize_t received = ::read(connection, buffer, sizeof buffer);
    const int count = received < 0 ? 0 : static_cast<int>(received);
    [[maybe_unused]] const ssize_t written = ::write(report, &count, sizeof count);
    ::_exit(0);
}

// A child process of the test, ended at the latest when the test ends.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // Runs the event loop until the child ends; returns its exit status (-1:
    // it did not end in time).
    int wait() {
        int status = 0;
        for (int waited = 0; waited < 10'000; waited += 10) {
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            QTest::qWait(10);
        }
        return -1;
    }

private:
    pid_t pid_;
};

} // namespace

void TestSingleInstance::initTestCase() {
    system_temp = QDir::tempPath();
}

void TestSingleInstance::init() {
    // Short paths: a socket path has room for about a hundred bytes.
    temp = std::make_unique<QTemporaryDir>(system_temp + "/qsi-XXXXXX");
    QVERIFY(temp->isValid());
    qunsetenv("XDG_RUNTIME_DIR");
}

void TestSingleInstance::claim_tells_a_running_instance_from_an_unwritable_folder() {
    SingleInstance first(path("home"));
    QCOMPARE(first.claim(), SingleInstance::Claim::instance);
    SingleInstance second(path("home"));
    QCOMPARE(second.claim(), SingleInstance::Claim::running_elsewhere);

    QFile file(path("file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    SingleInstance under_a_file(path("file/home"));
    QCOMPARE(under_a_file.claim(), SingleInstance::Claim::folder_unwritable);
    QVERIFY2(under_a_file.error().contains(path("file/home")), qPrintable(under_a_file.error()));
}

void TestSingleInstance::socket_lies_in_a_private_folder_data() {
    QTest::addColumn<int>("runtime_mode");     // of the runtime folder; -1: there is none
    QTest::addColumn<QString>("own_folder");   // how the folder of our own is found
    QTest::addColumn<QString>("socket_under"); // "runtime", "own" or "" (refused)
    QTest::newRow("private runtime folder") << 0700 << "absent"
                                            << "runtime";
    QTest::newRow("runtime folder open to others") << 0755 << "absent"
                                                   << "own";
    QTest::newRow("no runtime folder") << -1 << "absent"
                                       << "own";
    QTest::newRow("own folder already there") << -1 << "private"
                                              << "own";
    QTest::newRow("own folder open to others") << -1 << "open"
                                               << "";
    QTest::newRow("own folder is a link") << -1 << "link"
                                          << "";
    QTest::newRow("own folder of another user") << -1 << "foreign"
                                                << "";
}

void TestSingleInstance::socket_lies_in_a_private_folder() {
    QFETCH(int, runtime_mode);
    QFETCH(QString, own_folder);
    QFETCH(QString, socket_under);
    const QString runtime = path("run");
    const QString own = own_socket_folder(temp->path());
    if (runtime_mode >= 0) {
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(::chmod(QFile::encodeName(runtime), runtime_mode) == 0);
    }
    if (own_folder == "link") {
        QVERIFY(::mkdir(QFile::encodeName(path("elsewhere")), 0700) == 0);
        QVERIFY(QFile::link(path("elsewhere"), own));
    } else if (own_folder != "absent") {
        QVERIFY(::mkdir(QFile::encodeName(own), 0700) == 0);
        if (own_folder == "open")
            QVERIFY(::chmod(QFile::encodeName(own), 0777) == 0);
        if (own_folder == "foreign" && ::chown(QFile::encodeName(own), other_user, other_user) != 0)
            QSKIP("giving a folder to another user needs root");
    }

    const InstanceSocketPath socket = instance_socket_path(path("home"), {runtime, temp->path()});
    if (socket_under.isEmpty()) {
        QVERIFY(socket.path.isEmpty());
        QVERIFY2(socket.error.contains(own), qPrintable(socket.error));
        return;
    }
    QVERIFY2(socket.error.isEmpty(), qPrintable(socket.error));
    const QString folder = socket_under == "runtime" ? runtime : own;
    QCOMPARE(QFileInfo(socket.path).path(), folder);
    struct stat info = {};
    QVERIFY(::lstat(QFile::encodeName(folder), &info) == 0);
    QCOMPARE(info.st_mode & 0777, 0700u);
}

void TestSingleInstance::socket_is_the_same_through_a_link_and_without_user() {
    QVERIFY(QDir().mkpath(path("home")));
    QVERIFY(QFile::link(path("home"), path("link")));
    qputenv("USER", "someone");
    const QString socket = instance_socket_path(path("home")).path;
    QVERIFY(!socket.isEmpty());
    QCOMPARE(instance_socket_path(path("link")).path, socket);
    QCOMPARE(instance_socket_path(path("home/../home/")).path, socket);
    qunsetenv("USER");
    QCOMPARE(instance_socket_path(path("home")).path, socket);
    QVERIFY(instance_socket_path(path("other")).path != socket);
}

// A cron job, a service or a terminal without the desktop's variables must
// find the instance the desktop started.
void TestSingleInstance::socket_place_does_not_depend_on_the_environment() {
    const InstanceSocketPath plain = instance_socket_path(path("home"));
    QVERIFY2(!plain.path.isEmpty(), qPrintable(plain.error));
    const QString folder = QFileInfo(plain.path).path();
    const SocketPlaces standard = standard_socket_places();
    QVERIFY2(folder == standard.runtime_folder || folder == own_socket_folder(standard.temp_folder),
             qPrintable(folder));
    QVERIFY(::mkdir(QFile::encodeName(path("run")), 0700) == 0);
    qputenv("XDG_RUNTIME_DIR", path("run").toUtf8());
    const QByteArray temp_variable = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp->path().toUtf8());
    const QString elsewhere = instance_socket_path(path("home")).path;
    qputenv("TMPDIR", temp_variable);
    QCOMPARE(elsewhere, plain.path);
}

void TestSingleInstance::instance_acts_only_for_its_own_user_data() {
    QTest::addColumn<bool>("same_user");
    QTest::newRow("same user") << true;
    QTest::newRow("another user") << false;
}

void TestSingleInstance::instance_acts_only_for_its_own_user() {
    QFETCH(bool, same_user);
    if (!same_user && ::geteuid() != 0)
        QSKIP("acting as another user needs root");
    SingleInstance instance(path("home"));
    QCOMPARE(instance.claim(), SingleInstance::Claim::instance);
    instance.listen();
    QStringList received;
    instance.serve([&received](const QString& text) {
        received.append(text);
        return true;
    });

    Child client(start_client(instance_socket_path(path("home")).path,
                              same_user ? ::geteuid() : other_user));
    QCOMPARE(client.wait(), same_user ? 0 : 1);
    QCOMPARE(received, same_user ? QStringList{"/n,from a client"} : QStringList());
}

void TestSingleInstance::later_start_sends_nothing_to_another_users_socket() {
    if (::geteuid() != 0)
        QSKIP("listening as another user needs root");
    SingleInstance running(path("home"));
    QCOMPARE(running.claim(), SingleInstance::Claim::instance);
    const InstanceSocketPath socket = instance_socket_path(path("home"));
    QVERIFY2(!socket.path.isEmpty(), qPrintable(socket.error));
    int report[2];
    QVERIFY(::pipe(report) == 0);
    Child squatter(start_squatter(socket.path, report[1]));

    SingleInstance later(path("home"));
    QCOMPARE(later.claim(), SingleInstance::Claim::running_elsewhere);
    const QString error = later.forward({"/n", "secret"}, 5000);
    QVERIFY2(error.contains("another user"), qPrintable(error));
    QCOMPARE(squatter.wait(), 0);
    int received = -1;
    QCOMPARE(::read(report[0], &received, sizeof received), ssize_t(sizeof received));
    QCOMPARE(received, 0);
    ::close(report[0]);
    ::close(report[1]);
}

void TestSingleInstance::later_start_says_why_when_no_instance_answers() {
    SingleInstance running(path("home"));
    QCOMPARE(running.claim(), SingleInstance::Claim::instance);
    SingleInstance later(path("home"));
    QCOMPARE(later.claim(), SingleInstance::Claim::running_elsewhere);
    const QString error = later.forward({"/n", "text"}, 300);
    QVERIFY2(error.contains("does not answer"), qPrintable(error));
    // A start without arguments tries too: the instance may show its papers.
    QVERIFY(later.forward({}, 300).contains("does not answer"));
}

// A command line that shows a message box runs events until the box goes;
// the later start may have given up by then.
void TestSingleInstance::sender_that_hangs_up_while_its_command_runs_does_no_harm() {
    SingleInstance instance(path("home"));
    QCOMPARE(instance.claim(), SingleInstance::Claim::instance);
    instance.listen();
    int handled = 0;
    instance.serve([&handled](const QString&) {
        QEventLoop box;
        QTimer::singleShot(300, &box, &QEventLoop::quit);
        box.exec();
        ++handled;
        return true;
    });
    const QString socket = instance_socket_path(path("home")).path;

    Child gone(start_client(socket, ::geteuid(), true));
    QCOMPARE(gone.wait(), 0);
    QTRY_COMPARE(handled, 1);
    Child next(start_client(socket, ::geteuid()));
    QCOMPARE(next.wait(), 0);
    QCOMPARE(handled, 2);
}

void TestSingleInstance::refused_command_line_is_reported_to_the_later_start() {
    SingleInstance running(path("home"));
    QCOMPARE(running.claim(), SingleInstance::Claim::instance);
    running.listen();
    running.serve([](const QString&) { return false; });
    SingleInstance later(path("home"));
    QCOMPARE(later.claim(), SingleInstance::Claim::running_elsewhere);
    // The later start blocks; the running one must answer meanwhile.
    QString error;
    QThread* sender = QThread::create([&] { error = later.forward({"/n", "late"}, 5000); });
    sender->start();
    QTRY_VERIFY_WITH_TIMEOUT(sender->isFinished(), 10'000);
    delete sender;
    QVERIFY2(error.contains("closing"), qPrintable(error));
}

// A copy of a program folder carries the lock of the instance that ran on
// the original, naming a live process that is no instance of the copy.
void TestSingleInstance::lock_left_behind_by_another_process_is_taken_over() {
    QVERIFY(QDir().mkpath(path("home")));
    QProcess other;
    other.start("sleep", {"30"});
    QVERIFY(other.waitForStarted());
    QFile lock(path("home/quillomatic.lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The lock's own check takes a live process of that name for its holder.
    lock.write(QByteArray::number(other.processId()) + "\nsleep\n" +
               QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QLockFile probe(path("home/quillomatic.lock"));
    QVERIFY(!probe.tryLock(0));

    SingleInstance start(path("home"));
    QCOMPARE(start.claim(), SingleInstance::Claim::instance);
    other.kill();
    other.waitForFinished();
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
