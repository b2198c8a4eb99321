// Opening the SQLite database, bringing older layouts up to date, accounts,
// sessions and backups. The posts and their history are in sqlite_posts.cpp.

#include "sqlite_store.h"

#include "log.h"
#include "passwords.h"
#include "sqlite_statement.h"

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Layout 2: the layout in the table schema_version, and the login
// limiter's buckets. Layout 1 (in user_version): posts per paper with their
// history. Layout 0 (without user_version) kept one document per account in
// "documents". user_version follows the layout, so that an older server
// leaves a newer database alone.
constexpr int current_layout = 2;

// Every statement is IF NOT EXISTS, so running the schema over an older layout adds only what is
// missing. With foreign keys on, deleting an account cascades to its sessions, posts and changes,
// and a change's deletion to its earlier_posts. earlier_posts has nullable columns so that a row
// of NULLs can stand for a post that did not exist.
const char* const schema = R"(
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    history_from INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS sessions (
    token_digest TEXT PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires INTEGER NOT NULL,
    address TEXT NOT NULL DEFAULT ''
);
CREATE INDEX IF NOT EXISTS sessions_expires ON sessions(expires);
CREATE INDEX IF NOT EXISTS sessions_account ON sessions(account_id, address);
CREATE TABLE IF NOT EXISTS posts (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    paper_id TEXT NOT NULL,
    digest TEXT NOT NULL,
    position INTEGER NOT NULL,
    xml BLOB NOT NULL, -- last, so that room made for it is not written out in memory
    UNIQUE (account_id, paper_id)
);
CREATE TABLE IF NOT EXISTS changes (
    id INTEGER PRIMARY KEY,
    account_id INTEGER NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    at INTEGER NOT NULL,
    kind TEXT NOT NULL,
    posts INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS changes_account ON changes(account_id, at);
CREATE TABLE IF NOT EXISTS earlier_posts (
    change_id INTEGER NOT NULL REFERENCES changes(id) ON DELETE CASCADE,
    paper_id TEXT NOT NULL,
    digest TEXT,
    position INTEGER,
    xml BLOB
);
CREATE INDEX IF NOT EXISTS earlier_posts_change ON earlier_posts(change_id, paper_id);
CREATE TABLE IF NOT EXISTS login_buckets (
    key TEXT PRIMARY KEY,
    tokens REAL NOT NULL,
    held INTEGER NOT NULL,
    updated INTEGER NOT NULL,
    full_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS login_buckets_full ON login_buckets(full_at);
CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);
)";

bool has_table(sqlite3* db, const char* name) {
    Statement query(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    return query.bind(1, std::string_view(name)).step() == SQLITE_ROW;
}

bool has_column(sqlite3* db, const char* table, std::string_view column) {
    Statement query(db, "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
    return query.bind(1, std::string_view(table)).bind(2, column).step() == SQLITE_ROW;
}

// Wall-clock milliseconds since the epoch, the unit of the history's at and history_from.
std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace

std::unique_ptr<Store> open_sqlite_store(const std::string& folder, std::string& error) {
    return SqliteStore::open(folder, error);
}

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& folder, std::string& error) {
    // The folder must already exist; only the database file inside it is created.
    if (!std::filesystem::is_directory(folder)) {
        error = "no folder " + folder;
        return nullptr;
    }
    return open_file((std::filesystem::path(folder) / sqlite_file_name).string(), error);
}

std::unique_ptr<SqliteStore> SqliteStore::open_file(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    // The file is created when missing. A failed open can still leave a handle carrying the
    // message, and leaves none only when SQLite had no memory, hence the two texts; either way it
    // is closed.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    // Nobody else's business, also when an older server made the files
    // readable for others.
    for (const char* end : {"", "-wal", "-shm"})
        ::chmod((path + end).c_str(), 0600);
    // From here the store owns the handle, so the early returns below close it through the
    // destructor.
    std::unique_ptr<SqliteStore> store(new SqliteStore(db));
    // Waits up to 5000 ms for another process's lock instead of failing at once.
    sqlite3_busy_timeout(db, 5000);
    Statement wal(db, "PRAGMA journal_mode=WAL");
    const bool in_wal = wal.step() == SQLITE_ROW && wal.text(0) == "wal";
    wal.reset();
    // foreign_keys is per connection and off by default, and the schema's cascades depend on it.
    if (!in_wal || !store->execute("PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;")) {
        error = "cannot set up " + path + ": " + sqlite3_errmsg(db);
        return nullptr;
    }
    error = store->set_up(now_ms());
    if (!error.empty()) {
        error = "cannot set up " + path + ": " + error;
        return nullptr;
    }
    return store;
}

SqliteStore::~SqliteStore() {
    sqlite3_close(db_);
}

bool SqliteStore::execute(const char* sql) {
    // sqlite3_exec runs every statement in the string, as the multi-statement calls of set_up
    // need.
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Always false, so callers can write return step() || failed(...).
bool SqliteStore::failed(const char* doing) {
    log_line(std::string("storage error while ") + doing + ": " + sqlite3_errmsg(db_));
    return false;
}

// From the table of layout 2 on, from user_version before; -1 when it
// cannot be read.
std::int64_t SqliteStore::layout() {
    // MAX over the table's rows, 0 when it holds none; a database without the table falls back to
    // user_version.
    if (has_table(db_, "schema_version")) {
        Statement version(db_, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
        return version.step() == SQLITE_ROW ? version.integer(0) : -1;
    }
    Statement version(db_, "PRAGMA user_version");
    return version.step() == SQLITE_ROW ? version.integer(0) : -1;
}

// The whole upgrade runs in one transaction. The ALTERs come before the schema because CREATE
// TABLE IF NOT EXISTS leaves an existing table's columns alone, and the schema's index on
// sessions(account_id, address) needs address.
std::string SqliteStore::set_up(std::int64_t now_ms) {
    Transaction transaction(db_);
    // The layout is read inside BEGIN IMMEDIATE, so of two processes setting up at once the second
    // waits on the lock (up to the busy timeout) and then finds layout 2.
    const std::int64_t layout = transaction.begun() ? this->layout() : -1;
    if (layout < 0)
        return sqlite3_errmsg(db_);
    // A newer layout is refused untouched rather than partly rewritten.
    if (layout > current_layout)
        return "the database has layout " + std::to_string(layout) +
               " of a newer quillomatic-server; this one knows layouts up to " +
               std::to_string(current_layout);
    // Up to date: the Transaction's destructor rolls back the transaction that only read.
    if (layout == current_layout)
        return {};
    // The columns that layout 0 lacks, before the schema adds what is missing.
    const bool ok =
        (!has_table(db_, "accounts") || has_column(db_, "accounts", "history_from") ||
         execute("ALTER TABLE accounts ADD COLUMN history_from INTEGER NOT NULL DEFAULT 0")) &&
        (!has_table(db_, "sessions") || has_column(db_, "sessions", "address") ||
         execute("ALTER TABLE sessions ADD COLUMN address TEXT NOT NULL DEFAULT ''")) &&
        execute(schema) && (!has_table(db_, "documents") || migrate_documents(now_ms)) &&
        execute("DELETE FROM schema_version; INSERT INTO schema_version VALUES (2); "
                "PRAGMA user_version = 2") &&
        transaction.commit();
    // The first failed step short-circuits the rest, and without the commit the destructor rolls
    // back every step taken.
    return ok ? "" : sqlite3_errmsg(db_);
}

// Each account's document becomes its posts. A document the notes program
// could not have sent whole becomes one entry of what was inside "<xml>",
// which a fetch hands back as it was.
bool SqliteStore::migrate_documents(std::int64_t now_ms) {
    // INSERT OR REPLACE: a paper_id that occurs twice in one document keeps the text and position
    // of its last occurrence.
    Statement documents(db_, "SELECT account_id, xml FROM documents");
    Statement insert(db_, "INSERT OR REPLACE INTO posts(account_id, paper_id, xml, digest, "
                          "position) VALUES(?, ?, ?, ?, ?)");
    int result = SQLITE_ROW;
    while ((result = documents.step()) == SQLITE_ROW) {
        const std::int64_t account = documents.integer(0);
        const std::string document = documents.text(1);
        SplitDocument split = split_document(document);
        if (!split.problem.empty()) {
            const size_t open = document.find("<xml>");
            const size_t close = document.rfind("</xml>");
            // Both tags must be found with the closing one at or after the end of the opening one:
            // "<xml>ab</xml>" has open 0 and close 7 and keeps the 2 bytes from offset 5.
            // Otherwise the whole document is kept.
            const bool wrapped =
                open != std::string::npos && close != std::string::npos && close >= open + 5;
            // The view points into document, which stays alive until this iteration's inserts have
            // run, as the uncopied bind requires.
            split.posts = {{"~migrated",
                            wrapped ? std::string_view(document).substr(open + 5, close - open - 5)
                                    : std::string_view(document)}};
        }
        std::int64_t position = 0;
        for (const PostText& post : split.posts) {
            const std::string digest = hex_digest(post.xml);
            insert.reset();
            // The text is bound as a BLOB, as insert_post stores it, so that LENGTH(xml) counts
            // bytes rather than characters.
            if (!insert.bind(1, account)
                     .bind(2, post.paper_id)
                     .bind_blob(3, post.xml)
                     .bind(4, std::string_view(digest))
                     .bind(5, ++position)
                     .run())
                return false;
        }
    }
    // No earlier states exist from before the migration, so every account's history starts now.
    Statement since(db_, "UPDATE accounts SET history_from = ?");
    // Anything but SQLITE_DONE means reading the documents failed.
    return result == SQLITE_DONE && since.bind(1, now_ms).run() && execute("DROP TABLE documents");
}

Store::AddResult SqliteStore::add_account(const std::string& name,
                                          const std::string& password_hash) {
    std::lock_guard lock(mutex_);
    Statement insert(db_, "INSERT INTO accounts(name, password_hash) VALUES(?, ?)");
    if (insert.bind(1, std::string_view(name)).bind(2, std::string_view(password_hash)).run())
        return AddResult::added;
    // A name already in use breaks the unique constraint and is told apart from other failures,
    // which alone are logged.
    if (sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE)
        return AddResult::name_taken;
    failed("adding an account");
    return AddResult::failed;
}

std::optional<Account> SqliteStore::account(const std::string& name) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT id, password_hash FROM accounts WHERE name = ?");
    const int result = query.bind(1, std::string_view(name)).step();
    if (result != SQLITE_ROW) {
        if (result != SQLITE_DONE)
            failed("looking up an account");
        return std::nullopt;
    }
    return Account{query.integer(0), name, query.text(1)};
}

bool SqliteStore::set_password(std::int64_t account_id, const std::string& password_hash) {
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    Statement update(db_, "UPDATE accounts SET password_hash = ? WHERE id = ?");
    // The new hash and the end of every session of the account commit together, so no cookie from
    // before the change outlives it.
    Statement end(db_, "DELETE FROM sessions WHERE account_id = ?");
    if (!transaction.begun() ||
        !update.bind(1, std::string_view(password_hash)).bind(2, account_id).run() ||
        !end.bind(1, account_id).run() || !transaction.commit())
        return failed("setting a password");
    return true;
}

bool SqliteStore::delete_account(std::int64_t account_id) {
    std::lock_guard lock(mutex_);
    Statement remove(db_, "DELETE FROM accounts WHERE id = ?");
    // The account's other rows go through the cascades; an id with no account still returns true.
    return remove.bind(1, account_id).run() || failed("deleting an account");
}

std::optional<std::vector<AccountSummary>> SqliteStore::accounts() {
    std::lock_guard lock(mutex_);
    // Per name: post count, total bytes and the time of the latest change, each 0 for an account
    // without rows.
    Statement query(db_, R"(
        SELECT name,
               (SELECT COUNT(*) FROM posts WHERE account_id = accounts.id),
               (SELECT COALESCE(SUM(LENGTH(xml)), 0) FROM posts WHERE account_id = accounts.id),
               (SELECT COALESCE(MAX(at), 0) FROM changes WHERE account_id = accounts.id)
        FROM accounts ORDER BY name)");
    std::vector<AccountSummary> out;
    int result = SQLITE_ROW;
    while ((result = query.step()) == SQLITE_ROW)
        out.push_back({query.text(0), query.integer(1), query.integer(2), query.integer(3)});
    if (result != SQLITE_DONE) {
        failed("listing the accounts");
        return std::nullopt;
    }
    return out;
}

bool SqliteStore::start_session(std::int64_t account_id, const std::string& token_digest,
                                const std::string& address, std::int64_t now,
                                std::int64_t expires) {
    std::lock_guard lock(mutex_);
    // Expired sessions are cleared on each login, without checking whether that worked. A
    // duplicate token_digest breaks the primary key and fails the insert.
    Statement prune(db_, "DELETE FROM sessions WHERE expires <= ?");
    prune.bind(1, now).step();
    Statement insert(db_, "INSERT INTO sessions(token_digest, account_id, expires, address) "
                          "VALUES(?, ?, ?, ?)");
    return insert.bind(1, std::string_view(token_digest))
               .bind(2, account_id)
               .bind(3, expires)
               .bind(4, std::string_view(address))
               .run() ||
           failed("starting a session");
}

std::optional<std::int64_t> SqliteStore::session_account(const std::string& token_digest,
                                                         std::int64_t now) {
    std::lock_guard lock(mutex_);
    // A session counts only while expires > now, the exact opposite of the prune's expires <= now.
    Statement query(db_, "SELECT account_id FROM sessions WHERE token_digest = ? AND expires > ?");
    if (query.bind(1, std::string_view(token_digest)).bind(2, now).step() != SQLITE_ROW)
        return std::nullopt;
    return query.integer(0);
}

void SqliteStore::end_session(const std::string& token_digest) {
    std::lock_guard lock(mutex_);
    Statement remove(db_, "DELETE FROM sessions WHERE token_digest = ?");
    if (!remove.bind(1, std::string_view(token_digest)).run())
        failed("ending a session");
}

bool SqliteStore::address_known(std::int64_t account_id, const std::string& address,
                                std::int64_t now) {
    std::lock_guard lock(mutex_);
    // True when any live session of the account came from the address.
    Statement query(db_, "SELECT 1 FROM sessions WHERE account_id = ? AND address = ? AND "
                         "expires > ? LIMIT 1");
    return query.bind(1, account_id).bind(2, std::string_view(address)).bind(3, now).step() ==
           SQLITE_ROW;
}

// The write lock of BEGIN IMMEDIATE keeps other processes out until the
// commit.
bool SqliteStore::change_login_buckets(const std::vector<std::string>& keys, std::int64_t now_ms,
                                       const Change& change) {
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    Statement read(db_, "SELECT tokens, held, updated, full_at FROM login_buckets WHERE key = ?");
    std::vector<std::optional<LoginBucket>> buckets;
    // buckets[i] belongs to keys[i], empty when the key has no row; the reads happen before
    // begun() is checked.
    for (const std::string& key : keys) {
        read.reset();
        if (read.bind(1, std::string_view(key)).step() == SQLITE_ROW)
            buckets.push_back(
                LoginBucket{read.real(0), int(read.integer(1)), read.integer(2), read.integer(3)});
        else
            buckets.emplace_back();
    }
    read.reset();
    if (!transaction.begun())
        return failed("counting a login");
    const std::vector<std::optional<LoginBucket>> before = buckets;
    // A change that returns false writes nothing and is not a failure; the transaction rolls back.
    // buckets must keep at least keys.size() entries, as all are read below.
    if (!change(buckets))
        return true;
    Statement write(db_, "INSERT OR REPLACE INTO login_buckets(key, tokens, held, updated, "
                         "full_at) VALUES(?, ?, ?, ?, ?)");
    Statement forget(db_, "DELETE FROM login_buckets WHERE key = ?");
    bool ok = true;
    bool added = false;
    for (size_t i = 0; i < keys.size() && ok; ++i) {
        const auto& bucket = buckets[i];
        // added notes any bucket that was absent before, the only case that grows the table.
        added = added || (bucket && !before[i]);
        write.reset();
        forget.reset();
        // A present bucket replaces its row; an emptied one deletes it.
        ok = bucket ? write.bind(1, std::string_view(keys[i]))
                          .bind_real(2, bucket->tokens)
                          .bind(3, std::int64_t(bucket->held))
                          .bind(4, bucket->updated_ms)
                          .bind(5, bucket->full_at_ms)
                          .run()
                    : forget.bind(1, std::string_view(keys[i])).run();
    }
    Statement prune(db_, "DELETE FROM login_buckets WHERE full_at <= ?");
    // Rows whose full_at is not after now are pruned only when the table grew.
    if (ok && added)
        ok = prune.bind(1, now_ms).run();
    return (ok && transaction.commit()) || failed("counting a login");
}

namespace {

// Copies the database into the file, left in rollback-journal mode so that
// it is one self-contained file. Empty, or what went wrong.
std::string copy_database(sqlite3* db, const std::string& file) {
    sqlite3* copy = nullptr;
    if (sqlite3_open_v2(file.c_str(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(copy);
        return "cannot create " + file;
    }
    // Backing up through the live handle copies what it sees, including what still sits in the
    // WAL; one step of -1 copies every page at once.
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", db, "main");
    bool ok = backup && sqlite3_backup_step(backup, -1) == SQLITE_DONE;
    ok = sqlite3_backup_finish(backup) == SQLITE_OK && ok;
    ok = ok &&
         sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) == SQLITE_OK;
    std::string error = ok ? "" : sqlite3_errmsg(copy);
    sqlite3_close(copy);
    return error;
}

bool sync_file(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return synced;
}

} // namespace

bool SqliteStore::backup(const std::string& file, std::string& error) {
    // Written beside the target and renamed over it once complete, so the
    // target is never a half-written copy.
    const std::string partial = file + ".partial";
    std::error_code ec;
    // A leftover partial is removed first; an error here is ignored.
    std::filesystem::remove(partial, ec);
    {
        // mutex_ is held only for the copy itself; syncing and renaming run without it.
        std::lock_guard lock(mutex_);
        error = copy_database(db_, partial);
    }
    if (error.empty() && !sync_file(partial))
        error = "cannot write " + partial + " to disk";
    if (error.empty())
        std::filesystem::rename(partial, file, ec);
    if (error.empty() && ec)
        error = "cannot rename " + partial + ": " + ec.message();
    // Any failure removes the partial copy, leaving an earlier backup at file as it was.
    if (!error.empty())
        std::filesystem::remove(partial, ec);
    return error.empty();
}
