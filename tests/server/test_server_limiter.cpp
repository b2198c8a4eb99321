#include "client_address.h"
#include "login_limiter.h"

#include <QTest>

#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
const LoginLimiter::Clock::time_point start{};

// Attempts as "SECOND:ADDRESS:ACCOUNT:KNOWN:OUTCOME" words, OUTCOME "f" for a
// failed password and "s" for a success, on a limiter of 3 attempts and one
// more each 10 s. An attempt the limiter refuses is skipped.
void attempt_all(LoginLimiter& limiter, const QString& attempts) {
    for (const QString& word : attempts.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList part = word.split(u':');
        const auto now = start + std::chrono::seconds(part[0].toInt());
        const auto decision =
            limiter.admit(part[1].toStdString(), part[2].toStdString(), part[3] == "1", now);
        if (decision.allowed)
            limiter.settle(decision.ticket, part[4] == "f", now);
    }
}

} // namespace

class TestServerLimiter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void limiter_data();
    void limiter();
    void attempts_at_once_all_counted();
    void limiter_memory_bounded();
    void client_address_data();
    void client_address();
};

void TestServerLimiter::limiter_data() {
    // After the attempts, whether an attempt at `at` from address and
    // account (known or not) is allowed, and else the seconds to wait.
    QTest::addColumn<QString>("attempts");
    QTest::addColumn<QString>("then"); // "SECOND:ADDRESS:ACCOUNT:KNOWN"
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<int>("wait");
    const QString three_failures = "0:a:u:0:f 0:a:u:0:f 0:a:u:0:f";
    QTest::newRow("fresh") << ""
                           << "0:a:u:0" << true << 0;
    QTest::newRow("two failures") << "0:a:u:0:f 0:a:u:0:f"
                                  << "0:a:u:0" << true << 0;
    QTest::newRow("address used up") << three_failures << "0:a:u:0" << false << 10;
    QTest::newRow("same address, other account") << three_failures << "0:a:v:0" << false << 10;
    QTest::newRow("account used up from another address")
        << three_failures << "0:b:u:0" << false << 10;
    QTest::newRow("a known address is not locked out from elsewhere")
        << three_failures << "0:b:u:1" << true << 0;
    QTest::newRow("a known address still counts on its own") << "0:b:u:1:f 0:b:u:1:f 0:b:u:1:f"
                                                             << "0:b:u:1" << false << 10;
    QTest::newRow("spread over addresses, one account") << "0:a:u:0:f 0:b:u:0:f 0:c:u:0:f"
                                                        << "0:d:u:0" << false << 10;
    QTest::newRow("partly refilled") << three_failures << "4:a:u:0" << false << 6;
    QTest::newRow("one attempt back") << three_failures << "10:a:u:0" << true << 0;
    QTest::newRow("shared address free again within the refill") << three_failures + " 10:a:u:0:f"
                                                                 << "20:a:u:0" << true << 0;
    QTest::newRow("refused attempts take nothing") << three_failures + " 5:a:u:0:f 6:a:u:0:f"
                                                   << "10:a:u:0" << true << 0;
    QTest::newRow("successes cost nothing") << "0:a:u:0:s 0:a:u:0:s 0:a:u:0:s 0:a:u:0:s"
                                            << "0:a:u:0" << true << 0;
    QTest::newRow("successful registrations cost nothing") << "0:a::1:s 0:a::1:s 0:a::1:s"
                                                           << "0:a::1" << true << 0;
    QTest::newRow("spread out never blocks") << "0:a:u:0:f 10:a:u:0:f 20:a:u:0:f 30:a:u:0:f"
                                             << "40:a:u:0" << true << 0;
}

void TestServerLimiter::limiter() {
    QFETCH(QString, attempts);
    QFETCH(QString, then);
    QFETCH(bool, allowed);
    QFETCH(int, wait);
    LoginLimiter limiter(3, 10s);
    attempt_all(limiter, attempts);
    const QStringList part = then.split(u':');
    const auto decision =
        limiter.admit(part[1].toStdString(), part[2].toStdString(), part[3] == "1",
                      start + std::chrono::seconds(part[0].toInt()));
    QCOMPARE(decision.allowed, allowed);
    QCOMPARE(std::chrono::ceil<std::chrono::seconds>(decision.wait).count(), wait);
}

// Logins still being checked hold their attempt: of 100 wrong passwords sent
// at once, only as many as allowed are checked.
void TestServerLimiter::attempts_at_once_all_counted() {
    LoginLimiter limiter(10, 30s);
    std::vector<LoginLimiter::Ticket> checking;
    for (int i = 0; i < 100; ++i) {
        const auto decision = limiter.admit("10.0.0.1", "alice", false, start);
        if (decision.allowed)
            checking.push_back(decision.ticket);
        else
            QCOMPARE(decision.wait, LoginLimiter::Clock::duration(1s));
    }
    QCOMPARE(checking.size(), size_t(10));
    // Once they turn out right, the next may try; once wrong, they count.
    limiter.settle(checking[0], false, start);
    QVERIFY(limiter.admit("10.0.0.1", "alice", false, start).allowed);
    for (size_t i = 1; i < checking.size(); ++i)
        limiter.settle(checking[i], true, start);
    QCOMPARE(limiter.admit("10.0.0.1", "bob", false, start).allowed, false);
    // From 30 addresses at once, the account still takes 10 guesses.
    LoginLimiter spread(10, 30s);
    int admitted = 0;
    for (int i = 0; i < 300; ++i)
        admitted += spread.admit("10.0.0." + std::to_string(i % 30), "alice", false, start).allowed;
    QCOMPARE(admitted, 10);
}

void TestServerLimiter::limiter_memory_bounded() {
    LoginLimiter limiter(2, 10s, 100);
    for (int i = 0; i < 1000; ++i)
        limiter.admit("a" + std::to_string(i), "u" + std::to_string(i), false, start);
    QCOMPARE(limiter.tracked_keys(), size_t(200));
    limiter.admit("x", "", true, start);
    limiter.admit("x", "", true, start);
    QVERIFY(!limiter.admit("x", "", true, start).allowed);
}

void TestServerLimiter::client_address_data() {
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("forwarded");
    QTest::addColumn<QString>("client");
    // The trusted proxies are 10.0.0.1 and ::1.
    QTest::newRow("no proxy") << "192.0.2.7"
                              << ""
                              << "192.0.2.7";
    QTest::newRow("header from an untrusted peer is ignored") << "192.0.2.7"
                                                              << "203.0.113.9"
                                                              << "192.0.2.7";
    QTest::newRow("proxy names the client") << "10.0.0.1"
                                            << "203.0.113.9"
                                            << "203.0.113.9";
    QTest::newRow("client's own entries are not believed") << "10.0.0.1"
                                                           << "1.2.3.4, 203.0.113.9"
                                                           << "203.0.113.9";
    QTest::newRow("chain of trusted proxies") << "::1"
                                              << "203.0.113.9, 10.0.0.1"
                                              << "203.0.113.9";
    QTest::newRow("malformed entry stops at the proxy") << "10.0.0.1"
                                                        << "203.0.113.9, junk"
                                                        << "10.0.0.1";
    QTest::newRow("proxy without header") << "10.0.0.1"
                                          << ""
                                          << "10.0.0.1";
    QTest::newRow("v4-mapped peer") << "::ffff:10.0.0.1"
                                    << "203.0.113.9"
                                    << "203.0.113.9";
    QTest::newRow("IPv6 client written plainly") << "10.0.0.1"
                                                 << "2001:DB8:0:0::1"
                                                 << "2001:db8::1";
}

void TestServerLimiter::client_address() {
    QFETCH(QString, peer);
    QFETCH(QString, forwarded);
    QFETCH(QString, client);
    const std::vector<std::string> trusted = {"10.0.0.1", "::1"};
    QCOMPARE(QString::fromStdString(
                 ::client_address(peer.toStdString(), forwarded.toStdString(), trusted)),
             client);
}

QTEST_APPLESS_MAIN(TestServerLimiter)
#include "test_server_limiter.moc"
