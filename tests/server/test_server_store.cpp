#include "passwords.h"
#include "store.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

class TestServerStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void password_round_trip();
    void accounts();
    void sessions_data();
    void sessions();
    void documents_replace_and_persist();
    void database_in_wal_mode();
    void unusable_folder();

private:
    std::unique_ptr<Store> open_store(const QTemporaryDir& dir) {
        std::string error;
        auto store = Store::open(dir.path().toStdString(), error);
        if (!store)
            qWarning("%s", error.c_str());
        return store;
    }
};

void TestServerStore::initTestCase() {
    QVERIFY(init_crypto());
}

void TestServerStore::password_round_trip() {
    const std::string hash = hash_password("correct horse");
    QVERIFY(hash.starts_with("$argon2id$"));
    QVERIFY(hash.find("correct horse") == std::string::npos);
    QVERIFY(verify_password(hash, "correct horse"));
    QVERIFY(!verify_password(hash, "correct horsE"));
    QVERIFY(!verify_password(hash, ""));
    // Salted: the same password never hashes the same twice.
    QVERIFY(hash_password("correct horse") != hash);
    QVERIFY(!verify_password("not a hash", "correct horse"));
    QVERIFY(!verify_password(std::string(500, '$'), "correct horse"));
    QCOMPARE(random_token().size(), size_t(64));
    QVERIFY(random_token() != random_token());
    QVERIFY(token_digest("a") != token_digest("b"));
}

void TestServerStore::accounts() {
    QTemporaryDir dir;
    auto store = open_store(dir);
    QVERIFY(store);
    QCOMPARE(store->add_account("alice", "h1"), Store::AddResult::added);
    QCOMPARE(store->add_account("bob", "h2"), Store::AddResult::added);
    QCOMPARE(store->add_account("alice", "h3"), Store::AddResult::name_taken);
    QCOMPARE(store->account("alice")->password_hash, std::string("h1"));
    QVERIFY(store->account("alice")->id != store->account("bob")->id);
    QVERIFY(!store->account("Alice"));
    QVERIFY(!store->account(""));
}

void TestServerStore::sessions_data() {
    // A session started at 1000 for 100 s, asked for at `at` (after
    // `ended` logs it out when set).
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("ended");
    QTest::addColumn<bool>("live");
    QTest::newRow("right away") << 1000 << false << true;
    QTest::newRow("last second") << 1099 << false << true;
    QTest::newRow("expired") << 1100 << false << false;
    QTest::newRow("logged out") << 1000 << true << false;
}

void TestServerStore::sessions() {
    QFETCH(int, at);
    QFETCH(bool, ended);
    QFETCH(bool, live);
    QTemporaryDir dir;
    auto store = open_store(dir);
    QVERIFY(store);
    store->add_account("alice", "h");
    const auto alice = store->account("alice")->id;
    const std::string token = store->start_session(alice, 1000, 100);
    QCOMPARE(token.size(), size_t(64));
    if (ended)
        store->end_session(token);
    QCOMPARE(store->session_account(token, at).has_value(), live);
    if (live)
        QCOMPARE(*store->session_account(token, at), alice);
    QVERIFY(!store->session_account("", at));
    QVERIFY(!store->session_account(token + "0", at));
}

void TestServerStore::documents_replace_and_persist() {
    QTemporaryDir dir;
    std::int64_t alice = 0;
    std::int64_t bob = 0;
    {
        auto store = open_store(dir);
        QVERIFY(store);
        store->add_account("alice", "h");
        store->add_account("bob", "h");
        alice = store->account("alice")->id;
        bob = store->account("bob")->id;
        QCOMPARE(store->document(alice), std::optional<std::string>("<xml></xml>"));
        QVERIFY(store->put_document(alice, "<xml>1</xml>"));
        QVERIFY(store->put_document(alice, std::string("<xml>2\0</xml>", 13)));
        QVERIFY(store->put_document(bob, "<xml>b</xml>"));
    }
    auto store = open_store(dir);
    QVERIFY(store);
    QCOMPARE(store->document(alice), std::optional<std::string>(std::string("<xml>2\0</xml>", 13)));
    QCOMPARE(store->document(bob), std::optional<std::string>("<xml>b</xml>"));
}

void TestServerStore::database_in_wal_mode() {
    QTemporaryDir dir;
    QVERIFY(open_store(dir));
    sqlite3* db = nullptr;
    const QByteArray path = dir.filePath(Store::file_name()).toUtf8();
    QCOMPARE(sqlite3_open(path.constData(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &stmt, nullptr);
    QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))),
             QByteArray("wal"));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

void TestServerStore::unusable_folder() {
    QTemporaryDir dir;
    QFile file(dir.filePath("plain-file"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    std::string error;
    QVERIFY(!Store::open(dir.filePath("plain-file").toStdString(), error));
    QVERIFY(!error.empty());
}

QTEST_APPLESS_MAIN(TestServerStore)
#include "test_server_store.moc"
