// What the open internet may send the server, on loopback and bounded in
// count and time: slow and many connections, bodies and headers meant to
// fill its memory, password guessing, a crowd of logins. The figures are
// printed by server-attack-bench; these tests check that each attack is
// answered the way it must be.

#include "server_data.h"
#include "server_probe.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/socket.h>
#include <thread>

namespace {

const std::string binary = QUILLOMATIC_SERVER_BINARY;
const std::string password = "alice's password";
const char* const form_type = "application/x-www-form-urlencoded";

// A server of its own with alice, logged in from 127.0.9.1.
struct Fixture {
    ServerData data;
    ServerRun server;
    std::string cookie;

    bool start(const std::vector<std::string>& extra = {}) {
        if (run_server_command(binary, data.args({"--add-user", "alice"}), password + "\n")
                    .status != 0 ||
            !server.start(binary, data.args(extra), data.folder() + "/server.log"))
            return false;
        const auto reply = ask(login_request("alice", password), "127.0.9.1");
        cookie = reply ? session_cookie_of(*reply) : "";
        return !cookie.empty();
    }
    std::optional<HttpReply> ask(const std::string& request, const std::string& from) const {
        HttpConnection connection;
        if (!connection.connect(server.port(), from))
            return std::nullopt;
        return connection.exchange(request, 20000);
    }
    bool fetch_works() const {
        const auto reply = ask(fetch_request(cookie), "127.0.9.2");
        return reply && reply->status == 200;
    }
    QByteArray log() const {
        QFile file(QString::fromStdString(data.folder() + "/server.log"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

struct Tally {
    int checked = 0; // wrong passwords that were checked
    int logged_in = 0;
    int limited = 0; // 429 with Retry-After
    int busy = 0;    // 503 with Retry-After
    int closed = 0;  // no answer
};

// The requests sent at once, each on its own connection from its address.
Tally at_once(const Fixture& fixture, int count, const std::function<std::string(int)>& request,
              const std::function<std::string(int)>& from) {
    std::vector<HttpConnection> connections(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        connections[size_t(i)].connect(fixture.server.port(), from(i));
    for (int i = 0; i < count; ++i)
        connections[size_t(i)].send(request(i));
    Tally tally;
    for (HttpConnection& connection : connections) {
        const auto reply = connection.read_reply(60000);
        const bool retry = reply && !reply->header("retry-after").empty();
        if (!reply)
            ++tally.closed;
        else if (reply->body.find("Wrong user name or password") != std::string::npos)
            ++tally.checked;
        else if (reply->body.find("LOGOUT") != std::string::npos)
            ++tally.logged_in;
        else if (reply->status == 429 && retry)
            ++tally.limited;
        else if (reply->status == 503 && retry)
            ++tally.busy;
    }
    return tally;
}

std::string guess(int i) {
    return login_request("alice", "guess " + std::to_string(i));
}

} // namespace

class TestServerAttacks : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void slow_connections_leave_room();
    void connections_per_address_bounded();
    void refused_before_the_body_data();
    void refused_before_the_body();
    void guesses_counted_at_once();
    void guesses_from_many_addresses();
    void hashing_waits_in_a_bounded_queue();
    void trusted_proxy_names_the_client();
};

void TestServerAttacks::slow_connections_leave_room() {
    Fixture fixture;
    QVERIFY(fixture.start());
    // 200 connections from 4 addresses, each having sent one byte.
    std::vector<HttpConnection> slow(200);
    for (size_t i = 0; i < slow.size(); ++i) {
        QVERIFY(slow[i].connect(fixture.server.port(), "127.0.3." + std::to_string(i / 50 + 1)));
        QVERIFY(slow[i].send("P"));
    }
    QVERIFY(fixture.fetch_works());
    // They hold up neither a request nor the end.
    QVERIFY(fixture.server.stop(SIGTERM, 10) >= 0);
}

void TestServerAttacks::connections_per_address_bounded() {
    Fixture fixture;
    QVERIFY(fixture.start({"--max-per-address", "8"}));
    std::vector<HttpConnection> many(12);
    for (HttpConnection& connection : many)
        QVERIFY(connection.connect(fixture.server.port(), "127.0.3.1"));
    // The connections past the limit are closed unanswered; others are not.
    QVERIFY(!many.back().exchange(http_request("GET", "/quillomatic2/pages/about"), 5000));
    QCOMPARE(many.front().exchange(http_request("GET", "/quillomatic2/pages/about"))->status, 200);
    QVERIFY(fixture.fetch_works());
}

void TestServerAttacks::refused_before_the_body_data() {
    // A request head, what the server answers, and whether it asks for a
    // session first.
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("status");
    const QByteArray post = "POST /quillomatic2/posts/addquillomatic HTTP/1.1\r\nHost: x\r\n"
                            "Content-Type: application/x-www-form-urlencoded\r\nCookie: COOKIE\r\n";
    QTest::newRow("compressed body") << post + "Content-Encoding: gzip\r\nContent-Length: 9\r\n\r\n"
                                     << 415;
    QTest::newRow("chunked body") << post + "Transfer-Encoding: chunked\r\n\r\n" << 411;
    QTest::newRow("body without length") << post + "\r\n" << 411;
    QTest::newRow("body over the limit") << post + "Content-Length: 67108865\r\n\r\n" << 413;
    QTest::newRow("stranger's large body")
        << QByteArray(post).replace("COOKIE", "none") + "Content-Length: 60000000\r\n\r\n"
        << 401;
    QTest::newRow("login body over 1 MiB")
        << QByteArray("POST /quillomatic2/users/login HTTP/1.1\r\nHost: x\r\nContent-Type: "
                      "application/x-www-form-urlencoded\r\nContent-Length: 1048577\r\n\r\n")
        << 413;
    QTest::newRow("header line of 1 MiB")
        << "GET /quillomatic2/pages/about HTTP/1.1\r\nX-Long: " + QByteArray(1 << 20, 'a') +
               "\r\n\r\n"
        << 431;
    QByteArray lines;
    for (int i = 0; i < 20000; ++i)
        lines += "X-" + QByteArray::number(i) + ": v\r\n";
    QTest::newRow("20,000 header lines")
        << "GET /quillomatic2/pages/about HTTP/1.1\r\n" + lines + "\r\n"
        << 431;
}

// Each is refused before a large body or header is taken in: the server's
// memory barely moves.
void TestServerAttacks::refused_before_the_body() {
    QFETCH(QByteArray, head);
    QFETCH(int, status);
    static Fixture fixture;
    if (fixture.cookie.empty())
        QVERIFY(fixture.start());
    fixture.server.reset_peak();
    const long before = fixture.server.peak_rss_kib();
    HttpConnection connection;
    QVERIFY(connection.connect(fixture.server.port(), "127.0.9.3"));
    connection.send(
        head.replace("COOKIE", QByteArray::fromStdString(fixture.cookie)).toStdString());
    const auto reply = connection.read_reply(20000);
    QVERIFY(reply);
    QCOMPARE(reply->status, status);
    QVERIFY2(fixture.server.peak_rss_kib() - before < 8 * 1024,
             qPrintable(QString::number(fixture.server.peak_rss_kib() - before)));
    QVERIFY(fixture.fetch_works());
}

// Wrong passwords sent at once from one address are all counted before any
// is checked: ten are checked, the others refused with a time to wait, and
// each check leaves a log line naming the address.
void TestServerAttacks::guesses_counted_at_once() {
    Fixture fixture;
    QVERIFY(fixture.start());
    const Tally tally = at_once(fixture, 50, guess, [](int) { return "127.0.4.1"; });
    QCOMPARE(tally.checked, 10);
    QCOMPARE(tally.limited, 40);
    QCOMPARE(fixture.log().count("login failed for \"alice\" from 127.0.4.1\n"), 10);
}

// Guesses spread over addresses still give ten per account, and do not
// lock out the account's user at the address she uses.
void TestServerAttacks::guesses_from_many_addresses() {
    Fixture fixture;
    QVERIFY(fixture.start());
    const Tally tally =
        at_once(fixture, 60, guess, [](int i) { return "127.0.5." + std::to_string(i % 6 + 1); });
    QCOMPARE(tally.checked, 10);
    QCOMPARE(tally.limited, 50);
    const auto owner = fixture.ask(login_request("alice", password), "127.0.9.1");
    QVERIFY(owner && owner->body.find("LOGOUT") != std::string::npos);
    // A stranger's address is not known to the account: it waits.
    const auto stranger = fixture.ask(login_request("alice", password), "127.0.5.99");
    QCOMPARE(stranger->status, 429);
}

// More logins than the hashing queue holds: the rest are told at once to
// come back, and a fetch, which needs no hash, is answered meanwhile.
void TestServerAttacks::hashing_waits_in_a_bounded_queue() {
    Fixture fixture;
    QVERIFY(fixture.start({"--login-attempts", "1000"}));
    std::optional<bool> fetched;
    std::thread fetcher([&] {
        QThread::msleep(100);
        fetched = fixture.fetch_works();
    });
    const Tally tally = at_once(
        fixture, 150, [](int) { return login_request("alice", password); },
        [](int i) { return "127.0.6." + std::to_string(i + 1); });
    fetcher.join();
    QVERIFY(tally.busy > 0);
    QCOMPARE(tally.logged_in + tally.busy, 150);
    QCOMPARE(fetched, std::optional<bool>(true));
}

void TestServerAttacks::trusted_proxy_names_the_client() {
    Fixture fixture;
    QVERIFY(fixture.start({"--trusted-proxy", "127.0.8.1"}));
    auto through_proxy = [&](const std::string& client, const std::string& user, int i) {
        std::string request = login_request(user, "guess " + std::to_string(i));
        request.insert(request.find("\r\n") + 2, "X-Forwarded-For: " + client + "\r\n");
        return fixture.ask(request, "127.0.8.1")->status;
    };
    for (int i = 0; i < 10; ++i)
        QCOMPARE(through_proxy("203.0.113.1", "user" + std::to_string(i), i), 200);
    // That client is limited; another one behind the same proxy is not.
    QCOMPARE(through_proxy("203.0.113.1", "someone", 10), 429);
    QCOMPARE(through_proxy("203.0.113.2", "someone", 11), 200);
    QVERIFY(fixture.log().contains("login failed for \"user0\" from 203.0.113.1\n"));
    // The header of a client that is no trusted proxy is not believed.
    std::string request = login_request("nobody", "guess");
    request.insert(request.find("\r\n") + 2, "X-Forwarded-For: 203.0.113.7\r\n");
    QCOMPARE(fixture.ask(request, "127.0.8.2")->status, 200);
    QVERIFY(fixture.log().contains("login failed for \"nobody\" from 127.0.8.2\n"));
}

QTEST_GUILESS_MAIN(TestServerAttacks)
#include "test_server_attacks.moc"
