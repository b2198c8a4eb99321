/*
 * Keeps accounts, their sessions and one XML document per account in a single SQLite file, behind
 * one mutex. open makes the folder, opens the file, switches it to write-ahead logging with full
 * sync and foreign keys, then creates any missing tables. Every other method takes the mutex,
 * prepares a Statement, binds its parameters and steps it once, turning the step result into its
 * return value. Sessions are looked up by the digest of their token, and only the raw token goes
 * back to the caller.
 */
#include "store.h"

#include "document.h"
#include "passwords.h"

#include <sqlite3.h>

#include <filesystem>

namespace {

// Every statement uses IF NOT EXISTS, so the schema runs safely on each open. The cascades only
// take effect because open turns foreign_keys on before running it.
const char* const schema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
    token_digest TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS sessions_expires ON sessions(expires);
CREATE TABLE IF NOT EXISTS documents (
    account_id INTEGER PRIMARY KEY REFERENCES accounts(id) ON DELETE CASCADE,
    xml BLOB NOT NULL
);
)";

// One prepared statement, finalized on every way out.
class Statement {
public:
    // When preparing fails, stmt_ stays null. Every bind then does nothing and step reports
    // SQLITE_ERROR, so the failure surfaces at the step.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int index, std::int64_t value) {
        if (stmt_)
            sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& bind(int index, const std::string& text) {
        // With SQLITE_TRANSIENT, SQLite copies the bytes, so the string need not outlive the
        // statement.
        if (stmt_)
            sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind_blob(int index, const std::string& bytes) {
        if (stmt_)
            sqlite3_bind_blob(stmt_, index, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) {
        // The blob is fetched before the byte count, as SQLite requires, and this keeps any zero
        // bytes. A NULL column yields an empty string.
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return data ? std::string(data, size_t(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace

std::unique_ptr<Store> Store::open(const std::string& folder, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = "cannot create " + folder + ": " + ec.message();
        return nullptr;
    }
    // Limits the folder to its owner's read, write and execute permissions.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace, ec);
    const std::string path = (std::filesystem::path(folder) / file_name()).string();
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<Store> store(new Store(db));
    // Another connection's lock is waited on for up to 5000 ms before a statement fails as busy.
    sqlite3_busy_timeout(db, 5000);
    Statement wal(db, "PRAGMA journal_mode=WAL");
    const bool in_wal = wal.step() == SQLITE_ROW && wal.text(0) == "wal";
    if (!in_wal || !store->execute("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;") ||
        !store->execute(schema)) {
        error = "cannot set up " + path + ": " + sqlite3_errmsg(db);
        // Dropping the store here closes the database through its destructor.
        return nullptr;
    }
    return store;
}

Store::~Store() {
    sqlite3_close(db_);
}

bool Store::execute(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Store::AddResult Store::add_account(const std::string& name, const std::string& password_hash) {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO accounts(name, password_hash) VALUES(?, ?)");
    const int result = insert.bind(1, name).bind(2, password_hash).step();
    if (result == SQLITE_DONE)
        return AddResult::added;
    // A clash on the unique name is told apart from every other failure.
    return sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE ? AddResult::name_taken
                                                                     : AddResult::failed;
}

std::optional<Account> Store::account(const std::string& name) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT id, password_hash FROM accounts WHERE name = ?");
    if (query.bind(1, name).step() != SQLITE_ROW)
        return std::nullopt;
    return Account{query.integer(0), query.text(1)};
}

std::string Store::start_session(std::int64_t account_id, std::int64_t now, std::int64_t lifetime) {
    // The token is made before taking the lock. Only its digest is stored, and an empty string
    // means the insert failed.
    const std::string token = random_token();
    std::lock_guard lock(mutex_);
    Statement prune(db_, "DELETE FROM sessions WHERE expires <= ?");
    // Removes sessions whose expires is at or before now; for example, with now 1000, a session
    // expiring at 1000 is gone.
    prune.bind(1, now).step();
    Statement insert(db_,
                     "INSERT INTO sessions(token_digest, account_id, expires) VALUES(?, ?, ?)");
    // With now 1000 and lifetime 3600, expires is 4600, and session_account accepts the token only
    // while now is below 4600.
    if (insert.bind(1, token_digest(token)).bind(2, account_id).bind(3, now + lifetime).step() !=
        SQLITE_DONE)
        return {};
    return token;
}

std::optional<std::int64_t> Store::session_account(const std::string& token, std::int64_t now) {
    if (token.empty())
        return std::nullopt;
    const std::string digest = token_digest(token);
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT account_id FROM sessions WHERE token_digest = ? AND expires > ?");
    if (query.bind(1, digest).bind(2, now).step() != SQLITE_ROW)
        return std::nullopt;
    return query.integer(0);
}

void Store::end_session(const std::string& token) {
    const std::string digest = token_digest(token);
    std::lock_guard lock(mutex_);
    Statement remove(db_, "DELETE FROM sessions WHERE token_digest = ?");
    remove.bind(1, digest).step();
}

bool Store::put_document(std::int64_t account_id, const std::string& document) {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock up front. Each failure path rolls back so the connection is
    // not left inside a transaction.
    if (!execute("BEGIN IMMEDIATE"))
        return false;
    Statement upsert(db_, "INSERT INTO documents(account_id, xml) VALUES(?, ?) "
                          "ON CONFLICT(account_id) DO UPDATE SET xml = excluded.xml");
    if (upsert.bind(1, account_id).bind_blob(2, document).step() != SQLITE_DONE) {
        execute("ROLLBACK");
        return false;
    }
    if (!execute("COMMIT")) {
        execute("ROLLBACK");
        return false;
    }
    return true;
}

std::optional<std::string> Store::document(std::int64_t account_id) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT xml FROM documents WHERE account_id = ?");
    // No row means the account has no document yet and gets the empty one; only a database error
    // gives nullopt.
    switch (query.bind(1, account_id).step()) {
    case SQLITE_ROW:
        return query.text(0);
    case SQLITE_DONE:
        return std::string(empty_document);
    default:
        return std::nullopt;
    }
}
