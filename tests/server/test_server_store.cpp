/*
 * Qt tests of the server's account store, run against whatever backend ServerData provides: a
 * PostgreSQL schema or a SQLite folder. SQLITE_ONLY skips the tests that need SQLite itself
 * whenever test_postgresql() is set. Before every test, init() builds a fresh ServerData and a
 * store holding the accounts alice and bob with no posts, keeping their ids in alice_ and bob_.
 * Posts are written as "id:text" words: posts_of turns them into post XML for a submit, and
 * words_of reads stored posts back as words. single_value and ServerData::query look at the
 * database behind the store, and several tests open a second store on the same data to act as a
 * second server process.
 */
#include "data_folder.h"
#include "passwords.h"
#include "server_data.h"
#include "sessions.h"
#include "sqlite_store.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <atomic>
#include <deque>
#include <pwd.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Posts from "id:text" words; the texts stay alive in a deque the views
// point into.
std::vector<PostText> posts_of(const QString& words) {
    // Static deque, as in the rules tests: push_back leaves earlier strings in place, so the
    // PostText views stay valid after this returns.
    static std::deque<std::string> keep;
    std::vector<PostText> out;
    for (const QString& word : words.split(u' ', Qt::SkipEmptyParts)) {
        keep.push_back(word.section(u':', 0, 0).toStdString());
        const std::string& id = keep.back();
        // The text goes into body raw and the id into paperid, so each post's XML is the text plus
        // 45 bytes of tags plus the length of the id.
        keep.push_back("<post><body>" + word.section(u':', 1).toStdString() + "</body><paperid>" +
                       id + "</paperid></post>");
        out.push_back({id, keep.back()});
    }
    return out;
}

// The account's posts as "id:text" words, in their order.
QString words_of(Store& store, std::int64_t account) {
    QStringList words;
    const std::vector<StoredPost> posts = store.posts(account).value();
    for (const StoredPost& post : posts) {
        // 6 is the length of "<body>"; the text runs to the first "</body>", which holds for posts
        // built by posts_of and for the older layout's posts below.
        const size_t start = post.xml.find("<body>") + 6;
        words << QString::fromStdString(post.paper_id + ":" +
                                        post.xml.substr(start, post.xml.find("</body>") - start));
    }
    return words.join(u' ');
}

// Reads the first column of the first row that sql returns from the SQLite file at path, as text,
// through a connection of its own; it gives an empty string when no row comes back.
std::string single_value(const QString& path, const char* sql) {
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string value;
    if (sqlite3_step(stmt) == SQLITE_ROW)
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// One day in milliseconds, the unit of the times passed to the store.
constexpr std::int64_t day_ms = 24LL * 3600 * 1000;
// An account limit of 1 MiB, far above anything the ordinary tests submit.
constexpr std::int64_t max_bytes = 1 << 20;

// The store of the data: in its PostgreSQL schema, or in its folder.
std::unique_ptr<Store> open_store(const ServerData& data, std::string& error) {
    return data.postgresql() ? open_postgresql_store(data.connection(), error)
                             : open_sqlite_store(data.folder(), error);
}

// Skips the current test whenever test_postgresql() returns a non-empty value; used by tests that
// open the SQLite file or call SqliteStore directly.
#define SQLITE_ONLY()                                                                              \
    if (!test_postgresql().empty())                                                                \
    QSKIP("SQLite only")

} // namespace

class TestServerStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void password_round_trip();
    void accounts();
    void sessions_data();
    void sessions();
    void submits_merge_data();
    void submits_merge();
    void account_size_bounded();
    void create_post();
    void history_and_restore();
    void restore_is_undone_like_any_change();
    void history_kept_for_30_days_or_100_changes();
    void older_layout_becomes_posts();
    void layout_recorded_and_newer_left_alone();
    void login_buckets_change_atomically();
    void full_login_buckets_forgotten();
    void two_connections_share_sessions_and_lose_no_submit();
    void accounts_move_between_databases();
    void backup_while_open();
    void private_database_in_wal_mode();
    void unusable_folder();
    void default_data_folder_data();
    void default_data_folder();

private:
    // Declared before store_, so on destruction the store goes before the data it works on.
    std::unique_ptr<ServerData> data_;
    std::unique_ptr<Store> store_;
    std::int64_t alice_ = 0;
    std::int64_t bob_ = 0;
};

void TestServerStore::initTestCase() {
    // Runs once before any test; if it fails, QTest runs none of the tests.
    QVERIFY(init_crypto());
}

void TestServerStore::init() {
    // The old store is closed first, before its data is replaced on the next line.
    store_.reset();
    data_ = std::make_unique<ServerData>();
    QVERIFY2(data_->ready(), data_->error().c_str());
    std::string error;
    store_ = open_store(*data_, error);
    QVERIFY2(store_, error.c_str());
    store_->add_account("alice", "h1");
    store_->add_account("bob", "h2");
    alice_ = store_->account("alice")->id;
    bob_ = store_->account("bob")->id;
}

void TestServerStore::password_round_trip() {
    const std::string hash = hash_password("correct horse");
    // The hash is in argon2id's encoded form and never holds the password text.
    QVERIFY(hash.starts_with("$argon2id$"));
    QVERIFY(hash.find("correct horse") == std::string::npos);
    QVERIFY(verify_password(hash, "correct horse"));
    // A single changed letter and the empty password both fail.
    QVERIFY(!verify_password(hash, "correct horsE"));
    QVERIFY(!verify_password(hash, ""));
    // Salted: the same password never hashes the same twice.
    QVERIFY(hash_password("correct horse") != hash);
    // Text that is no hash, and a long run of "$", both fail to verify.
    QVERIFY(!verify_password("not a hash", "correct horse"));
    QVERIFY(!verify_password(std::string(500, '$'), "correct horse"));
    // Tokens are 64 characters long and differ from call to call.
    QCOMPARE(random_token().size(), size_t(64));
    QVERIFY(random_token() != random_token());
    QVERIFY(hex_digest("a") != hex_digest("b"));
}

void TestServerStore::accounts() {
    Store& store = *store_;
    // A taken name is refused, and the first account's hash is left as it was.
    QCOMPARE(store.add_account("alice", "h3"), Store::AddResult::name_taken);
    QCOMPARE(store.account("alice")->password_hash, std::string("h1"));
    QVERIFY(alice_ != bob_);
    // Names match exactly: a different case or an empty name finds no account.
    QVERIFY(!store.account("Alice"));
    QVERIFY(!store.account(""));

    // A new password ends the sessions of its account only.
    Sessions sessions(store);
    const std::string session = sessions.start(alice_, "10.0.0.1", 1000);
    const std::string bobs = sessions.start(bob_, "10.0.0.1", 1000);
    QVERIFY(store.set_password(alice_, "h4"));
    QCOMPARE(store.account("alice")->password_hash, std::string("h4"));
    QVERIFY(!sessions.account(session, 1000));
    QVERIFY(sessions.account(bobs, 1000));

    QCOMPARE(store.submit(bob_, posts_of("p1:a p2:b"), max_bytes, 5000),
             Store::SubmitResult::stored);
    const auto listed = store.accounts().value();
    QCOMPARE(listed.size(), size_t(2));
    // accounts() lists alice first and bob second, each with a post count and the time of its last
    // change, here the submit's 5000; alice, with no posts, counts 0.
    QCOMPARE(listed[1].name, std::string("bob"));
    QCOMPARE(listed[1].posts, std::int64_t(2));
    QCOMPARE(listed[1].last_change_ms, std::int64_t(5000));
    QCOMPARE(listed[0].posts, std::int64_t(0));

    // Deleting an account takes its posts and sessions along.
    QVERIFY(store.delete_account(bob_));
    QVERIFY(!store.account("bob"));
    QVERIFY(!sessions.account(bobs, 1000));
    // The posts of a deleted id read as an empty list rather than as a failure.
    QCOMPARE(store.posts(bob_)->size(), size_t(0));
    QCOMPARE(store.accounts()->size(), size_t(1));
}

void TestServerStore::sessions_data() {
    // A session started at 1000 from 10.0.0.1, asked for `after` seconds
    // (after `ended` logs it out when set).
    QTest::addColumn<long>("after");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("live");
    QTest::newRow("right away") << 0L << false << true;
    // A session lives from its start up to, but not including, start + session_lifetime_seconds:
    // one second before that it is live, and at that moment it has expired.
    QTest::newRow("last second") << session_lifetime_seconds - 1 << false << true;
    QTest::newRow("expired") << session_lifetime_seconds << false << false;
    QTest::newRow("logged out") << 0L << true << false;
}

void TestServerStore::sessions() {
    QFETCH(long, after);
    QFETCH(bool, ended);
    QFETCH(bool, live);
    Store& store = *store_;
    Sessions sessions(store);
    const std::string token = sessions.start(alice_, "10.0.0.1", 1000);
    QCOMPARE(token.size(), size_t(64));
    // The database holds no usable cookie.
    QCOMPARE(data_->query("SELECT token_digest FROM sessions"), hex_digest(token));
    if (ended)
        sessions.end(token);
    const std::int64_t at = 1000 + after;
    QCOMPARE(sessions.account(token, at).has_value(), live);
    if (live)
        QCOMPARE(*sessions.account(token, at), alice_);
    // The empty token, the token with a character added and the stored digest are all refused, so
    // a digest read from the table does not work as a cookie.
    QVERIFY(!sessions.account("", at));
    QVERIFY(!sessions.account(token + "0", at));
    QVERIFY(!sessions.account(hex_digest(token), at));
    // The address is known for the account while the session lives.
    QCOMPARE(store.address_known(alice_, "10.0.0.1", at), live);
    QVERIFY(!store.address_known(alice_, "10.0.0.2", at));
    QVERIFY(!store.address_known(bob_, "10.0.0.1", at));
}

void TestServerStore::submits_merge_data() {
    // Alice's submits one after the other ("|" between them, "-" for an
    // empty one), and the posts she holds afterwards.
    QTest::addColumn<QString>("submits");
    QTest::addColumn<QString>("posts");
    // Each submit merges into the account by paper id; posts it does not name stay.
    QTest::newRow("one submit") << "a:1 b:2"
                                << "a:1 b:2";
    QTest::newRow("two desktops, different papers: the union") << "a:1 b:2|c:3"
                                                               << "a:1 b:2 c:3";
    QTest::newRow("an empty program folder loses nothing") << "a:1 b:2|-"
                                                           << "a:1 b:2";
    QTest::newRow("a changed paper replaces its post") << "a:1 b:2|b:22"
                                                       << "a:1 b:22";
    // The latest submit's posts move to the end, in its own order, behind the posts it left alone,
    // so b comes first.
    QTest::newRow("the latest submit's order, at the end") << "a:1 b:2 c:3|c:3 a:1"
                                                           << "b:2 c:3 a:1";
    QTest::newRow("a paper twice in one submit: the later one") << "a:1 a:9"
                                                                << "a:9";
}

void TestServerStore::submits_merge() {
    QFETCH(QString, submits);
    QFETCH(QString, posts);
    // "-" stands for an empty submit; every submit here uses the same time, 1000.
    for (const QString& submit : submits.split(u'|'))
        QCOMPARE(store_->submit(alice_, posts_of(submit == "-" ? "" : submit), max_bytes, 1000),
                 Store::SubmitResult::stored);
    QCOMPARE(words_of(*store_, alice_), posts);
    // Bob's account stays empty throughout.
    QCOMPARE(words_of(*store_, bob_), QString());
    const std::string document = store_->document(alice_).value();
    // The document is rebuilt from the posts inside a single xml root.
    QVERIFY(document.starts_with("<xml><post>") && document.ends_with("</post></xml>"));
}

void TestServerStore::account_size_bounded() {
    Store& store = *store_;
    // With posts_of's 45 bytes of tags, this post is 600 + 45 + 1 = 646 bytes, against a limit of
    // 1000 below.
    const auto big = posts_of("a:" + QString(600, u'x'));
    QCOMPARE(store.submit(alice_, big, 1000, 1), Store::SubmitResult::stored);
    // Another paper would pass the limit: refused, nothing changes.
    QCOMPARE(store.submit(alice_, posts_of("b:" + QString(400, u'y')), 1000, 2),
             Store::SubmitResult::too_large);
    // 646 + 446 = 1092 exceeds 1000; the refused submit also leaves no history entry.
    QCOMPARE(store.posts(alice_)->size(), size_t(1));
    QCOMPARE(store.history(alice_)->changes.size(), size_t(1));
    // Replacing the big paper by a small one counts what is replaced.
    const auto smaller = posts_of("a:small b:" + QString(400, u'y'));
    QCOMPARE(store.submit(alice_, smaller, 1000, 3), Store::SubmitResult::stored);
    // The new total is 51 + 446 = 497, within 1000; had the replaced 646 bytes been counted as
    // well, it would be 1143 and the submit refused.
    QCOMPARE(*store.account_bytes(alice_),
             std::int64_t(smaller[0].xml.size() + smaller[1].xml.size()));
}

// A paper made on a page: only under an id the account does not hold, kept
// in the history like any change.
void TestServerStore::create_post() {
    Store& store = *store_;
    QCOMPARE(store.submit(alice_, posts_of("a:1"), max_bytes, 1000), Store::SubmitResult::stored);
    // The id a already holds a post, so creating it is refused even with new text.
    QCOMPARE(store.create_post(alice_, posts_of("a:new")[0], max_bytes, 2000),
             Store::CreateResult::taken);
    QCOMPARE(store.create_post(alice_, posts_of("b:2")[0], max_bytes, 3000),
             Store::CreateResult::created);
    // Bob's ids are his own.
    QCOMPARE(store.create_post(bob_, posts_of("a:bob")[0], max_bytes, 3000),
             Store::CreateResult::created);
    // 200 + 45 + 1 = 246 bytes, over the limit of 200.
    QCOMPARE(store.create_post(alice_, posts_of("c:" + QString(200, u'x'))[0], 200, 4000),
             Store::CreateResult::too_large);
    QCOMPARE(words_of(store, alice_), QString("a:1 b:2"));
    QCOMPARE(words_of(store, bob_), QString("a:bob"));
    const History history = store.history(alice_).value();
    // Two entries, newest first: the create at 3000 ahead of the submit at 1000; Bob's create goes
    // into his own history.
    QCOMPARE(history.changes.size(), size_t(2));
    QCOMPARE(history.changes[0].kind, std::string("create"));
    QCOMPARE(history.changes[0].posts, std::int64_t(1));
    // Restoring the moment before takes the new paper away again.
    QCOMPARE(store.restore(alice_, 2500, 5000), Store::RestoreResult::restored);
    QCOMPARE(words_of(store, alice_), QString("a:1"));
}

void TestServerStore::history_and_restore() {
    Store& store = *store_;
    QCOMPARE(store.submit(alice_, posts_of("a:1 b:2"), max_bytes, 1000),
             Store::SubmitResult::stored);
    // The same posts again at 1500 change nothing and leave no entry.
    QCOMPARE(store.submit(alice_, posts_of("a:1 b:2"), max_bytes, 1500),
             Store::SubmitResult::stored);
    QCOMPARE(store.submit(alice_, posts_of("c:3"), max_bytes, 2000), Store::SubmitResult::stored);
    QCOMPARE(store.submit(alice_, posts_of("a:11"), max_bytes, 3000), Store::SubmitResult::stored);
    // The unknown id "nothing" is ignored, so the entry counts only b.
    QVERIFY(store.delete_posts(alice_, {"b", "nothing"}, 4000));
    QCOMPARE(words_of(store, alice_), QString("c:3 a:11"));

    // Unchanged submits leave no entry; each entry counts the posts it changed.
    const History history = store.history(alice_).value();
    QStringList entries;
    for (const Change& change : history.changes)
        entries << QString("%1 %2 %3").arg(change.at_ms).arg(change.kind.c_str()).arg(change.posts);
    QCOMPARE(entries,
             QStringList({"4000 delete 1", "3000 submit 1", "2000 submit 1", "1000 submit 2"}));
    // 0 lets a restore reach back before the first change, as the restore to 999 below shows.
    QCOMPARE(history.restorable_from_ms, std::int64_t(0));

    // 3500 falls between the submit at 3000 and the delete at 4000, so b comes back, and a:11
    // stays last, where the 3000 submit moved it.
    QCOMPARE(store.restore(alice_, 3500, 5000), Store::RestoreResult::restored);
    QCOMPARE(words_of(store, alice_), QString("b:2 c:3 a:11"));
    // At 2500 only the first and third submits have happened: a:1 b:2, with c:3 appended.
    QCOMPARE(store.restore(alice_, 2500, 5001), Store::RestoreResult::restored);
    QCOMPARE(words_of(store, alice_), QString("a:1 b:2 c:3"));
    // Before the first change the account was empty; each restore is given its own later time.
    QCOMPARE(store.restore(alice_, 999, 5002), Store::RestoreResult::restored);
    QCOMPARE(words_of(store, alice_), QString());
    // Bob's posts never move.
    QCOMPARE(words_of(store, bob_), QString());
}

void TestServerStore::restore_is_undone_like_any_change() {
    Store& store = *store_;
    store.submit(alice_, posts_of("a:1"), max_bytes, 1000);
    store.submit(alice_, posts_of("a:2 b:2"), max_bytes, 2000);
    // The restore itself becomes the newest entry, of kind "restore".
    QCOMPARE(store.restore(alice_, 1000, 3000), Store::RestoreResult::restored);
    QCOMPARE(words_of(store, alice_), QString("a:1"));
    QCOMPARE(store.history(alice_)->changes.front().kind, std::string("restore"));
    // 2500 lies after the submit at 2000 and before the restore at 3000, so restoring there undoes
    // the restore.
    QCOMPARE(store.restore(alice_, 2500, 4000), Store::RestoreResult::restored);
    QCOMPARE(words_of(store, alice_), QString("a:2 b:2"));
}

void TestServerStore::history_kept_for_30_days_or_100_changes() {
    Store& store = *store_;
    const std::int64_t now = 100 * day_ms;
    // 150 submits a day apart, the last 20 within the last 30 days.
    for (int i = 0; i < 150; ++i)
        store.submit(alice_, posts_of(QString("a:%1").arg(i)), max_bytes, now - (149 - i) * day_ms);
    // Submit i was made at now - (149 - i) days, from i = 0 at now - 149 days to i = 149 at now.
    History history = store.history(alice_).value();
    // The history is cut to history_kept_changes entries.
    QCOMPARE(history.changes.size(), size_t(history_kept_changes));
    // Submit i = 49 was made at now - 100 days, the earliest moment a restore can reach.
    QCOMPARE(history.restorable_from_ms, now - 100 * day_ms);
    QCOMPARE(store.restore(alice_, now - 101 * day_ms, now), Store::RestoreResult::too_old);
    // now - 99 days is the time of submit i = 50, so the restore gives a:50; two days earlier, at
    // now - 101 days, the restore is too_old.
    QCOMPARE(store.restore(alice_, now - 99 * day_ms, now), Store::RestoreResult::restored);
    QCOMPARE(words_of(store, alice_), QString("a:50"));

    // Many changes within 30 days are all kept.
    store.add_account("carol", "h");
    const std::int64_t carol = store.account("carol")->id;
    // Carol's 120 submits are a millisecond apart, all at or after now.
    for (int i = 0; i < 120; ++i)
        store.submit(carol, posts_of(QString("c:%1").arg(i)), max_bytes, now + i);
    QCOMPARE(store.history(carol)->changes.size(), size_t(120));
}

void TestServerStore::older_layout_becomes_posts() {
    SQLITE_ONLY();
    QTemporaryDir dir;
    const QString path = dir.filePath(sqlite_file_name);
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // An older SQLite layout that holds each account's whole document in one row of documents,
    // with no schema_version table. Alice's document splits into two posts. Bob's has text between
    // tags and a post without a paper id, so it cannot be split.
    const char* const older = R"(
        CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,
                               password_hash TEXT NOT NULL);
        CREATE TABLE sessions (token_digest TEXT PRIMARY KEY, account_id INTEGER NOT NULL,
                               expires INTEGER NOT NULL);
        CREATE TABLE documents (account_id INTEGER PRIMARY KEY, xml BLOB NOT NULL);
        INSERT INTO accounts VALUES (1, 'alice', 'h'), (2, 'bob', 'h');
        INSERT INTO sessions VALUES ('d', 1, 99999999999);
        INSERT INTO documents VALUES
            (1, '<xml><post><body>%61</body><paperid>p1</paperid></post><post><body>%62</body><paperid>p2</paperid></post></xml>'),
            (2, '<xml>odd<post><body>%63</body></post></xml>');)";
    QCOMPARE(sqlite3_exec(db, older, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    std::string error;
    // Opening the store moves the file to the new layout in place.
    auto store = SqliteStore::open(dir.path().toStdString(), error);
    QVERIFY2(store, error.c_str());
    QCOMPARE(words_of(*store, 1), QString("p1:%61 p2:%62"));
    // What a fetch could find in a document it cannot split comes back as it was.
    QCOMPARE(store->document(2).value(),
             std::string("<xml>odd<post><body>%63</body></post></xml>"));
    // After the move, the documents table is gone.
    QCOMPARE(single_value(path, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'documents'"),
             std::string("0"));
    // The history starts with the new layout.
    QVERIFY(store->history(1)->restorable_from_ms > 0);
    // Sessions can be started on the migrated file.
    QVERIFY(Sessions(*store).start(1, "10.0.0.1", 1).size() == 64);
    // Older servers, which read user_version, leave the new layout alone.
    QCOMPARE(single_value(path, "SELECT version FROM schema_version"), std::string("2"));
    // Layout 2 is written both to schema_version and to SQLite's user_version.
    QCOMPARE(single_value(path, "PRAGMA user_version"), std::string("2"));
    store.reset();
    QVERIFY(SqliteStore::open(dir.path().toStdString(), error)); // opens again as it is
}

// The layout is written down, and a database of a newer server is left alone.
void TestServerStore::layout_recorded_and_newer_left_alone() {
    QCOMPARE(data_->query("SELECT version FROM schema_version"), std::string("2"));
    store_.reset();
    std::string error;
    QVERIFY2(open_store(*data_, error), error.c_str()); // opens again as it is
    // With a newer layout recorded, opening must fail with a message naming that layout and leave
    // the data alone, as the account count shows.
    data_->query("UPDATE schema_version SET version = 99");
    QVERIFY(!open_store(*data_, error));
    QVERIFY2(error.find("layout 99 of a newer quillomatic-server") != std::string::npos,
             error.c_str());
    QCOMPARE(data_->query("SELECT COUNT(*) FROM accounts"), std::string("2"));
}

// Counts kept through two connections at once (as by two server processes)
// add up: each change sees the one before.
void TestServerStore::login_buckets_change_atomically() {
    std::string error;
    const auto other = open_store(*data_, error);
    QVERIFY2(other, error.c_str());
    const std::vector<std::string> keys = {"address 10.0.0.1", "account alice"};
    // Four threads, two per connection, each add 1 to tokens and to held in both buckets 50 times,
    // so both reach 4 × 50 = 200 only if no change is lost.
    auto count = [&](Store* store) {
        for (int i = 0; i < 50; ++i)
            store->change_login_buckets(keys, 1000, [](auto& buckets) {
                for (auto& bucket : buckets) {
                    // A missing bucket starts with tokens and held at 0.
                    if (!bucket)
                        bucket = LoginBucket{0, 0, 1000, 99999};
                    bucket->tokens += 1;
                    ++bucket->held;
                }
                return true;
            });
    };
    std::vector<std::thread> threads;
    for (Store* store : {store_.get(), other.get(), store_.get(), other.get()})
        threads.emplace_back(count, store);
    for (std::thread& thread : threads)
        thread.join();
    std::vector<std::optional<LoginBucket>> seen;
    QVERIFY(store_->change_login_buckets(
        {"account alice", "address 10.0.0.1", "address 10.0.0.2"}, 1000, [&](auto& buckets) {
            seen = buckets;
            buckets[2] = LoginBucket{}; // not kept: the change returns false
            return false;
        }));
    // Only the two buckets the threads stored are in the table.
    QCOMPARE(seen[0]->tokens, 200.0);
    QCOMPARE(seen[1]->held, 200);
    QVERIFY(!seen[2]);
    QCOMPARE(data_->query("SELECT COUNT(*) FROM login_buckets"), std::string("2"));
}

// Buckets full again are forgotten when a new one comes, so guesses from
// ever new addresses leave a table no larger than the guesses of one refill
// time.
void TestServerStore::full_login_buckets_forgotten() {
    // put stores one bucket whose fourth field is the time passed as full_at.
    auto put = [&](const std::string& key, std::int64_t now, std::int64_t full_at) {
        return store_->change_login_buckets({key}, now, [&](auto& buckets) {
            buckets[0] = LoginBucket{1, 0, now, full_at};
            return true;
        });
    };
    QVERIFY(put("address a", 1000, 5000));
    QVERIFY(put("address b", 1000, 9000));
    // At 6000, a (full at 5000) is full again and is removed as c arrives, while b (full at 9000)
    // is not full yet and stays, leaving b and c.
    QVERIFY(put("address c", 6000, 20000));
    QCOMPARE(data_->query("SELECT COUNT(*) FROM login_buckets"), std::string("2"));
    QCOMPARE(data_->query("SELECT COUNT(*) FROM login_buckets WHERE key = 'address a'"),
             std::string("0"));
    // A change that leaves no bucket forgets it.
    QVERIFY(store_->change_login_buckets({"address b"}, 6000, [](auto& buckets) {
        buckets[0].reset();
        return true;
    }));
    QCOMPARE(data_->query("SELECT COUNT(*) FROM login_buckets"), std::string("1"));
}

// Two connections, as two server processes: a session started through one
// is live in the other, and submits of one account through both at once
// all stay, each a change of the history.
void TestServerStore::two_connections_share_sessions_and_lose_no_submit() {
    std::string error;
    const auto other = open_store(*data_, error);
    QVERIFY2(other, error.c_str());
    // A session started through one connection is read through the other.
    const std::string token = Sessions(*store_).start(alice_, "10.0.0.1", 1000);
    QCOMPARE(Sessions(*other).account(token, 1000), std::optional<std::int64_t>(alice_));

    std::vector<std::vector<PostText>> submits;
    // Each of the 40 submits holds its own paper, so none replaces another and all 40 must remain.
    for (int i = 0; i < 40; ++i)
        submits.push_back(posts_of(QString("p%1:x").arg(i)));
    std::atomic<int> stored = 0;
    // One thread takes the even submits and the other the odd ones, each at time 1000 + i.
    auto submit = [&](Store* store, int first) {
        for (int i = first; i < 40; i += 2)
            stored += store->submit(alice_, submits[i], max_bytes, 1000 + i) ==
                      Store::SubmitResult::stored;
    };
    std::thread one(submit, store_.get(), 0);
    std::thread two(submit, other.get(), 1);
    one.join();
    two.join();
    QCOMPARE(stored.load(), 40);
    QCOMPARE(store_->posts(alice_)->size(), size_t(40));
    // Read through the other connection: 40 entries, one per submit, since each submit changes the
    // account.
    QCOMPARE(other->history(alice_)->changes.size(), size_t(40));
    QCOMPARE(store_->posts(bob_)->size(), size_t(0));
}

// Every account moves with its posts and history into another database and
// from there into a fresh one (the way an operator moves from SQLite to
// PostgreSQL), all or none.
void TestServerStore::accounts_move_between_databases() {
    Store& store = *store_;
    // Alice gets three history entries (submits at 1000 and 2000, a delete at 3000), and Bob gets
    // one.
    store.submit(alice_, posts_of("a:1 b:2"), max_bytes, 1000);
    store.submit(alice_, posts_of("a:11"), max_bytes, 2000);
    store.delete_posts(alice_, {"b"}, 3000);
    store.submit(bob_, posts_of("c:3"), max_bytes, 4000);
    QTemporaryDir dir;
    std::string error;
    // The first target is a plain SQLite file.
    const auto file = SqliteStore::open_file(dir.filePath("moved.db").toStdString(), error);
    QVERIFY2(file, error.c_str());
    auto import = file->begin_import();
    // The import is committed only after the export succeeds; accounts_added counts both accounts.
    QVERIFY(store.export_to(*import) && import->commit());
    QCOMPARE(import->accounts_added, 2);
    import.reset();

    // The second target is a fresh ServerData, of whichever backend the tests run on.
    ServerData fresh;
    const auto target = open_store(fresh, error);
    QVERIFY2(target, error.c_str());
    import = target->begin_import();
    QVERIFY2(file->export_to(*import) && import->commit(), import->error.c_str());
    import.reset();
    const Account alice = target->account("alice").value();
    QCOMPARE(alice.password_hash, std::string("h1"));
    QCOMPARE(words_of(*target, alice.id), QString("a:11"));
    QCOMPARE(words_of(*target, target->account("bob")->id), QString("c:3"));
    // The history came along: a restore there works as it would here.
    QCOMPARE(target->history(alice.id)->changes.size(), size_t(3));
    // 1500 lies after the first submit, so on the target the restore gives back a:1 b:2.
    QCOMPARE(target->restore(alice.id, 1500, 5000), Store::RestoreResult::restored);
    QCOMPARE(words_of(*target, alice.id), QString("a:1 b:2"));

    // Where bob exists already, alice does not arrive either.
    ServerData taken;
    const auto partly = open_store(taken, error);
    QVERIFY2(partly, error.c_str());
    partly->add_account("bob", "other");
    import = partly->begin_import();
    // The export fails on the clashing name and the import is not committed; the message names the
    // account.
    QVERIFY(!file->export_to(*import));
    QVERIFY2(import->error.find("an account named bob exists already") != std::string::npos,
             import->error.c_str());
    import.reset();
    QVERIFY(!partly->account("alice"));
    QCOMPARE(partly->accounts()->size(), size_t(1));
}

void TestServerStore::backup_while_open() {
    store_->submit(alice_, posts_of("a:1 b:2"), max_bytes, 1000);
    const QString folder = QString::fromStdString(data_->folder());
    const QString copy = folder + "/copy/backup.db";
    QVERIFY(QDir().mkpath(folder + "/copy"));
    std::string error;
    // A PostgreSQL store refuses the backup and points to pg_dump instead.
    if (data_->postgresql()) {
        QVERIFY(!store_->backup(copy.toStdString(), error));
        QCOMPARE(error, std::string("a PostgreSQL database is backed up with pg_dump"));
        return;
    }
    QVERIFY2(store_->backup(copy.toStdString(), error), error.c_str());
    // The copy is a whole, consistent database in delete journal mode, unlike the live file's WAL
    // mode, so it needs no companion files.
    QCOMPARE(single_value(copy, "PRAGMA integrity_check"), std::string("ok"));
    QCOMPARE(single_value(copy, "SELECT COUNT(*) FROM posts"), std::string("2"));
    QCOMPARE(single_value(copy, "PRAGMA journal_mode"), std::string("delete"));
    // No file named after the copy with ".partial" remains after a successful backup.
    QVERIFY(!QFileInfo::exists(copy + ".partial"));
    // A copy that cannot be written is reported, and the store goes on.
    QVERIFY(!store_->backup((folder + "/missing/backup.db").toStdString(), error));
    QVERIFY(!error.empty());
    // The store keeps accepting submits after the failed backup.
    QCOMPARE(store_->submit(alice_, posts_of("c:3"), max_bytes, 2000), Store::SubmitResult::stored);
}

void TestServerStore::private_database_in_wal_mode() {
    SQLITE_ONLY();
    const QString path = QString::fromStdString(data_->folder() + "/" + sqlite_file_name);
    // The live database uses WAL journaling, and its file mode is 0600: read and write for the
    // owner only.
    QCOMPARE(single_value(path, "PRAGMA journal_mode"), std::string("wal"));
    struct stat info {};
    QCOMPARE(::stat(path.toUtf8().constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));
}

void TestServerStore::unusable_folder() {
    SQLITE_ONLY();
    QTemporaryDir dir;
    // A plain file stands where the data folder should be.
    QFile file(dir.filePath("plain-file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    std::string error;
    QVERIFY(!SqliteStore::open(dir.filePath("plain-file").toStdString(), error));
    QVERIFY(!error.empty());
}

void TestServerStore::default_data_folder_data() {
    QTest::addColumn<QByteArray>("xdg");
    QTest::addColumn<QByteArray>("home");
    QTest::addColumn<QString>("folder"); // "~" for the user database's home folder
    // An absolute XDG_DATA_HOME wins over HOME.
    QTest::newRow("XDG_DATA_HOME")
        << QByteArray("/x") << QByteArray("/h") << "/x/quillomatic-server";
    QTest::newRow("HOME") << QByteArray() << QByteArray("/h")
                          << "/h/.local/share/quillomatic-server";
    // A relative XDG_DATA_HOME counts as unset.
    QTest::newRow("relative XDG_DATA_HOME is ignored")
        << QByteArray("x") << QByteArray("/h") << "/h/.local/share/quillomatic-server";
    // Never the working folder.
    QTest::newRow("neither") << QByteArray() << QByteArray() << "~/.local/share/quillomatic-server";
}

void TestServerStore::default_data_folder() {
    QFETCH(QByteArray, xdg);
    QFETCH(QByteArray, home);
    QFETCH(QString, folder);
    // An empty value unsets the variable, so a row can say "not set" with an empty byte array.
    auto set = [](const char* name, const QByteArray& value) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    // Saved first and put back before any comparison, so a failing row leaves the environment as
    // it was; a variable that was set but empty comes back unset.
    const QByteArray saved_xdg = qgetenv("XDG_DATA_HOME");
    const QByteArray saved_home = qgetenv("HOME");
    set("XDG_DATA_HOME", xdg);
    set("HOME", home);
    const std::string found = ::default_data_folder();
    set("XDG_DATA_HOME", saved_xdg);
    set("HOME", saved_home);
    // The home folder from the user database, put in place of "~" in the expected path.
    const QString user_home = QString::fromLocal8Bit(getpwuid(getuid())->pw_dir);
    QCOMPARE(QString::fromStdString(found), QString(folder).replace("~", user_home));
}

// Builds main without creating a QApplication object.
QTEST_APPLESS_MAIN(TestServerStore)
#include "test_server_store.moc"
