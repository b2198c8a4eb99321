/*
 * Tests the login rate limiter against an in-memory bucket store, and the function that picks the
 * client address from a peer and a forwarded header. MemoryBuckets plays the store: for each call
 * it loads the bucket of every key, lets the limiter's change callback edit them, and writes the
 * result back, so tests can inspect `kept` or flip `failing`. Each limiter test builds a fresh
 * store and limiter, replays attempts through admit and then settle, and checks the decision of
 * one more admit. Every ticket from an allowed admit is settled with whether its password failed.
 */
#include "client_address.h"
#include "login_limiter.h"

#include <QTest>

#include <map>
#include <string>
#include <vector>

namespace {

// Milliseconds per second; the limiter takes every time in milliseconds, so `4 * second` is 4000
// ms.
constexpr std::int64_t second = 1000;

// The buckets in memory, kept as a database keeps them.
class MemoryBuckets : public LoginBuckets {
public:
    // Hands `change` one optional bucket per key, absent keys as nullopt, then stores what it
    // left. When `change` returns false nothing is written but the call still reports success;
    // only `failing` makes it return false.
    bool change_login_buckets(const std::vector<std::string>& keys, std::int64_t now_ms,
                              const Change& change) override {
        if (failing)
            return false;
        // Slot i belongs to keys[i], so the callback and the write-back below agree on which
        // bucket is which.
        std::vector<std::optional<LoginBucket>> buckets;
        for (const std::string& key : keys) {
            const auto found = kept.find(key);
            buckets.push_back(found == kept.end() ? std::nullopt
                                                  : std::optional<LoginBucket>(found->second));
        }
        // A change that declines to write still counts as a successful read, so true is returned.
        if (!change(buckets))
            return true;
        bool added = false;
        for (size_t i = 0; i < keys.size(); ++i) {
            // Checked before the assignment below, which would otherwise make count() see the key.
            // Example: keys {x, y} with only x kept and both given buckets gives added true.
            added = added || (buckets[i] && !kept.count(keys[i]));
            // A bucket the callback cleared to nullopt deletes its row, so a bucket with nothing
            // to count leaves no row behind.
            if (buckets[i])
                kept[keys[i]] = *buckets[i];
            else
                kept.erase(keys[i]);
        }
        // Pruning runs only when a row was added, and drops every bucket already full at now_ms,
        // including one just written. In only_buckets_that_count_are_kept the write at 10 s drops
        // the 100 rows written at 0 s.
        if (added)
            std::erase_if(kept,
                          [&](const auto& entry) { return entry.second.full_at_ms <= now_ms; });
        return true;
    }

    // Rows by key, as the limiter named them; the test reads its size to count stored buckets.
    std::map<std::string, LoginBucket> kept;
    // While true, every call refuses before reading anything.
    bool failing = false;
};

// Attempts as "SECOND:ADDRESS:ACCOUNT:KNOWN:OUTCOME" words, OUTCOME "f" for a
// failed password and "s" for a success, on a limiter of 3 attempts and one
// more each 10 s. An attempt the limiter refuses is skipped.
void attempt_all(LoginLimiter& limiter, const QString& attempts) {
    for (const QString& word : attempts.split(u' ', Qt::SkipEmptyParts)) {
        // Five parts; an empty account as in "0:a::1:s" yields an empty part[2].
        const QStringList part = word.split(u':');
        const std::int64_t now = part[0].toInt() * second;
        const auto decision =
            limiter.admit(part[1].toStdString(), part[2].toStdString(), part[3] == "1", now);
        // A refused attempt has no ticket to settle, so it is skipped; this is what lets "refused
        // attempts take nothing" hold.
        if (decision.allowed())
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
    void only_buckets_that_count_are_kept();
    void database_failure_refuses();
    void client_address_data();
    void client_address();
};

// Worked example for "partly refilled": three failures at 0 s use all 3 attempts, one comes back
// 10 s later, so an attempt at 4 s must wait 6 s.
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
    // The account u is used up from address a, yet b flagged as known is still expected to be let
    // in.
    QTest::newRow("a known address is not locked out from elsewhere")
        << three_failures << "0:b:u:1" << true << 0;
    QTest::newRow("a known address still counts on its own") << "0:b:u:1:f 0:b:u:1:f 0:b:u:1:f"
                                                             << "0:b:u:1" << false << 10;
    QTest::newRow("spread over addresses, one account") << "0:a:u:0:f 0:b:u:0:f 0:c:u:0:f"
                                                        << "0:d:u:0" << false << 10;
    QTest::newRow("partly refilled") << three_failures << "4:a:u:0" << false << 6;
    QTest::newRow("one attempt back") << three_failures << "10:a:u:0" << true << 0;
    // At 10 s one attempt is back and spent; by 20 s another has come back, so the address is free
    // again.
    QTest::newRow("shared address free again within the refill") << three_failures + " 10:a:u:0:f"
                                                                 << "20:a:u:0" << true << 0;
    QTest::newRow("refused attempts take nothing") << three_failures + " 5:a:u:0:f 6:a:u:0:f"
                                                   << "10:a:u:0" << true << 0;
    QTest::newRow("successes cost nothing") << "0:a:u:0:s 0:a:u:0:s 0:a:u:0:s 0:a:u:0:s"
                                            << "0:a:u:0" << true << 0;
    // An empty account with a known address, as registration uses, is expected to be let in after
    // successes.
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
    MemoryBuckets buckets;
    // Room for 3 attempts, one more every 10 s, matching what attempt_all describes.
    LoginLimiter limiter(buckets, 3, 10 * second);
    attempt_all(limiter, attempts);
    const QStringList part = then.split(u':');
    const auto decision = limiter.admit(part[1].toStdString(), part[2].toStdString(),
                                        part[3] == "1", part[0].toInt() * second);
    QCOMPARE(decision.allowed(), allowed);
    // Rounds wait_ms up to whole seconds: 5001 ms gives (5001 + 999) / 1000 = 6, and 0 stays 0.
    QCOMPARE((decision.wait_ms + second - 1) / second, std::int64_t(wait));
}

// Logins still being checked hold their attempt: of 100 wrong passwords sent
// at once, only as many as allowed are checked.
void TestServerLimiter::attempts_at_once_all_counted() {
    MemoryBuckets buckets;
    // Room for 10 attempts per bucket, one back every 30 s.
    LoginLimiter limiter(buckets, 10, 30 * second);
    std::vector<LoginLimiter::Ticket> checking;
    for (int i = 0; i < 100; ++i) {
        const auto decision = limiter.admit("10.0.0.1", "alice", false, 0);
        if (decision.allowed())
            checking.push_back(decision.ticket);
        else
            QCOMPARE(decision.wait_ms, second);
    }
    // The unsettled tickets hold their attempts, so only 10 of the 100 get through.
    QCOMPARE(checking.size(), size_t(10));
    // Once they turn out right, the next may try; once wrong, they count.
    limiter.settle(checking[0], false, 0);
    QVERIFY(limiter.admit("10.0.0.1", "alice", false, 0).allowed());
    // The other 9 settle as failures; with the one admitted above still pending, all 10 are spent,
    // so even another account from that address is refused.
    for (size_t i = 1; i < checking.size(); ++i)
        limiter.settle(checking[i], true, 0);
    QCOMPARE(limiter.admit("10.0.0.1", "bob", false, 0).allowed(), false);
    // From 30 addresses at once, the account still takes 10 guesses.
    MemoryBuckets spread_buckets;
    LoginLimiter spread(spread_buckets, 10, 30 * second);
    int admitted = 0;
    for (int i = 0; i < 300; ++i)
        admitted += spread.admit("10.0.0." + std::to_string(i % 30), "alice", false, 0).allowed();
    QCOMPARE(admitted, 10);
}

// Logins that succeed, or are never checked, leave no bucket behind; a
// failed one's bucket is forgotten once it is full again, so the table
// holds no more than the failures of one refill time.
void TestServerLimiter::only_buckets_that_count_are_kept() {
    MemoryBuckets buckets;
    // Room for 2 attempts, one back every 10 s.
    LoginLimiter limiter(buckets, 2, 10 * second);
    for (int i = 0; i < 1000; ++i) {
        const auto decision =
            limiter.admit("a" + std::to_string(i), "u" + std::to_string(i), false, 0);
        QVERIFY(decision.allowed());
        // Settling as a success on 1000 distinct address and account pairs must leave no row at
        // all.
        limiter.settle(decision.ticket, false, 0);
    }
    QCOMPARE(buckets.kept.size(), size_t(0));
    for (int i = 0; i < 100; ++i)
        limiter.settle(limiter.admit("b" + std::to_string(i), "", true, 0).ticket, true, 0);
    QCOMPARE(buckets.kept.size(), size_t(100));
    // One failure takes 10 s to refill.
    limiter.settle(limiter.admit("c", "", true, 9 * second).ticket, true, 9 * second);
    QCOMPARE(buckets.kept.size(), size_t(101));
    // At 10 s the added row triggers pruning; the 100 rows from 0 s are full and go, leaving those
    // of c and d.
    limiter.settle(limiter.admit("d", "", true, 10 * second).ticket, true, 10 * second);
    QCOMPARE(buckets.kept.size(), size_t(2));
}

// Without its counts the limiter admits nobody.
void TestServerLimiter::database_failure_refuses() {
    MemoryBuckets buckets;
    LoginLimiter limiter(buckets, 3, 10 * second);
    // Set after construction so that the first admit meets the failing store.
    buckets.failing = true;
    const auto decision = limiter.admit("10.0.0.1", "alice", false, 0);
    // The result must be `failed`, distinct from an ordinary refusal with a wait.
    QCOMPARE(decision.result, LoginLimiter::Decision::Result::failed);
}

// Rows of peer address, forwarded header value and the expected client address.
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
    // The header is read from its right end; only the entry added by a listed proxy is taken, and
    // earlier entries the client wrote are ignored.
    QTest::newRow("client's own entries are not believed") << "10.0.0.1"
                                                           << "1.2.3.4, 203.0.113.9"
                                                           << "203.0.113.9";
    QTest::newRow("chain of trusted proxies") << "::1"
                                              << "203.0.113.9, 10.0.0.1"
                                              << "203.0.113.9";
    // An unreadable entry ends the walk, and the expected answer is the last listed proxy.
    QTest::newRow("malformed entry stops at the proxy") << "10.0.0.1"
                                                        << "203.0.113.9, junk"
                                                        << "10.0.0.1";
    QTest::newRow("proxy without header") << "10.0.0.1"
                                          << ""
                                          << "10.0.0.1";
    // A v4-mapped peer is expected to match the listed IPv4 proxy.
    QTest::newRow("v4-mapped peer") << "::ffff:10.0.0.1"
                                    << "203.0.113.9"
                                    << "203.0.113.9";
    // The result is expected in lowercase, compressed IPv6 form.
    QTest::newRow("IPv6 client written plainly") << "10.0.0.1"
                                                 << "2001:DB8:0:0::1"
                                                 << "2001:db8::1";
}

void TestServerLimiter::client_address() {
    QFETCH(QString, peer);
    QFETCH(QString, forwarded);
    QFETCH(QString, client);
    // The addresses the rows treat as proxies whose header is believed.
    const std::vector<std::string> trusted = {"10.0.0.1", "::1"};
    QCOMPARE(QString::fromStdString(
                 ::client_address(peer.toStdString(), forwarded.toStdString(), trusted)),
             client);
}

QTEST_APPLESS_MAIN(TestServerLimiter)
#include "test_server_limiter.moc"
