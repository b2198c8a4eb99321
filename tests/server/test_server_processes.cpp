// Two server processes on one database behave as one server: a session
// started on one is valid on the other, they count login guesses together,
// and 100 clients submitting and fetching through both at once lose no
// acknowledged paper and see no paper of another account.

#include "server_data.h"
#include "server_probe.h"

#include <QFile>
#include <QTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

const std::string binary = QUILLOMATIC_SERVER_BINARY;
const std::string password = "a password";
constexpr int accounts = 10;
constexpr int clients = 100;

std::string account_name(int a) {
    return "user" + std::to_string(a);
}

// A document of one paper whose id names the account, the client and the
// submit: "a3c14n7".
std::string paper_id(int account, int client, int n) {
    return "a" + std::to_string(account) + "c" + std::to_string(client) + "n" + std::to_string(n);
}

// The paper ids of a fetched document.
std::vector<std::string> paper_ids(const std::string& document) {
    std::vector<std::string> ids;
    for (size_t at = document.find("<paperid>"); at != std::string::npos;
         at = document.find("<paperid>", at + 1))
        ids.push_back(document.substr(at + 9, document.find("</paperid>", at) - at - 9));
    return ids;
}

} // namespace

class TestServerProcesses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void sessions_valid_on_both();
    void guesses_counted_together();
    void hundred_clients_lose_nothing();

private:
    std::optional<HttpReply> ask(int server, const std::string& request,
                                 const std::string& from = {}) const;
    QByteArray logs() const;

    ServerData data_;
    ServerRun servers_[2];
    std::string cookies_[accounts]; // each account's session, started on server 0 or 1
};

void TestServerProcesses::initTestCase() {
    QVERIFY2(data_.ready(), data_.error().c_str());
    for (int a = 0; a < accounts; ++a)
        QCOMPARE(
            run_server_command(binary, data_.args({"--add-user", account_name(a)}), password + "\n")
                .status,
            0);
    for (int s = 0; s < 2; ++s)
        QVERIFY(servers_[s].start(binary, data_.args(),
                                  data_.folder() + "/server" + std::to_string(s) + ".log"));
    for (int a = 0; a < accounts; ++a) {
        const auto reply = ask(a % 2, login_request(account_name(a), password));
        QVERIFY(reply && reply->body.find("LOGOUT") != std::string::npos);
        cookies_[a] = session_cookie_of(*reply);
    }
}

std::optional<HttpReply> TestServerProcesses::ask(int server, const std::string& request,
                                                  const std::string& from) const {
    HttpConnection connection;
    if (!connection.connect(servers_[server].port(), from))
        return std::nullopt;
    return connection.exchange(request, 30000);
}

QByteArray TestServerProcesses::logs() const {
    QByteArray all;
    for (int s = 0; s < 2; ++s) {
        QFile file(QString::fromStdString(data_.folder() + "/server" + std::to_string(s) + ".log"));
        if (file.open(QIODevice::ReadOnly))
            all += file.readAll();
    }
    return all;
}

void TestServerProcesses::sessions_valid_on_both() {
    const auto login = ask(0, login_request(account_name(0), password));
    const std::string cookie = session_cookie_of(*login);
    QCOMPARE(ask(1, fetch_request(cookie))->status, 200);
    QVERIFY(ask(1, http_request("POST", "/quillomatic2/users/logout",
                                {{"Content-Type", "application/x-www-form-urlencoded"},
                                 {"Cookie", cookie}})));
    QCOMPARE(ask(0, fetch_request(cookie))->status, 401);
}

// Wrong passwords from one address sent at once, half to each process:
// ten are checked in all, the others wait.
void TestServerProcesses::guesses_counted_together() {
    std::vector<HttpConnection> connections(20);
    for (int i = 0; i < 20; ++i) {
        QVERIFY(connections[size_t(i)].connect(servers_[i % 2].port(), "127.0.4.1"));
        connections[size_t(i)].send(login_request(account_name(9), "guess " + std::to_string(i)));
    }
    int checked = 0;
    int limited = 0;
    for (HttpConnection& connection : connections) {
        const auto reply = connection.read_reply(60000);
        QVERIFY(reply);
        checked += reply->body.find("Wrong user name or password") != std::string::npos;
        limited += reply->status == 429 && !reply->header("retry-after").empty();
    }
    QCOMPARE(checked, 10);
    QCOMPARE(limited, 10);
    QCOMPARE(logs().count("login failed for \"user9\" from 127.0.4.1\n"), 10);
}

// Each client submits a new paper of its account and fetches through the
// other process, for a few seconds: a paper acknowledged by one process is
// in the next fetch from the other, and in the end every acknowledged paper
// is there, each in its own account.
void TestServerProcesses::hundred_clients_lose_nothing() {
    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::vector<std::string> problems;
    std::atomic<bool> stop = false;
    std::atomic<int> fetches = 0;
    auto problem = [&](const std::string& what) {
        std::lock_guard lock(mutex);
        problems.push_back(what);
    };
    auto client = [&](int c) {
        const int a = c % accounts;
        const std::string source = "127.0.5." + std::to_string(c + 1);
        HttpConnection connections[2];
        for (int n = 0; !stop; ++n) {
            const int s = n % 2;
            if (!connections[s].is_open())
                connections[s].connect(servers_[s].port(), source);
            if (!connections[1 - s].is_open())
                connections[1 - s].connect(servers_[1 - s].port(), source);
            const std::string id = paper_id(a, c, n);
            const auto stored = connections[s].exchange(
                submit_request("<xml>" + post_xml(id, "text of " + id) + "</xml>", cookies_[a]));
            if (stored && stored->status == 200) {
                std::lock_guard lock(mutex);
                acknowledged.insert(id);
            }
            const auto fetched = connections[1 - s].exchange(fetch_request(cookies_[a]));
            if (!fetched || fetched->status != 200)
                continue; // asked to come back later: not a loss
            ++fetches;
            const std::vector<std::string> ids = paper_ids(fetched->body);
            const std::string own = "a" + std::to_string(a) + "c";
            for (const std::string& seen : ids) {
                if (!seen.starts_with(own))
                    problem("account " + std::to_string(a) + " was given " + seen);
            }
            if (stored && stored->status == 200 &&
                std::find(ids.begin(), ids.end(), id) == ids.end())
                problem(id + " acknowledged by one process, missing from the other");
        }
    };
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back(client, c);
    std::this_thread::sleep_for(std::chrono::seconds(4));
    stop = true;
    for (std::thread& thread : threads)
        thread.join();
    QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
    qInfo("%zu submits acknowledged, %d fetches", acknowledged.size(), fetches.load());
    QVERIFY2(acknowledged.size() >= 100 && fetches >= 100,
             qPrintable(QString("%1 submits, %2 fetches").arg(acknowledged.size()).arg(fetches)));

    std::set<std::string> found;
    for (int a = 0; a < accounts; ++a) {
        const auto reply = ask(a % 2, fetch_request(cookies_[a]));
        QVERIFY(reply && reply->status == 200);
        for (const std::string& id : paper_ids(reply->body)) {
            QVERIFY2(id.starts_with("a" + std::to_string(a) + "c"), id.c_str());
            found.insert(id);
        }
    }
    for (const std::string& id : acknowledged)
        QVERIFY2(found.count(id), (id + " was acknowledged and is lost").c_str());
}

QTEST_GUILESS_MAIN(TestServerProcesses)
#include "test_server_processes.moc"
