// Opening the PostgreSQL database, creating and upgrading its tables,
// accounts, sessions and the login limiter's buckets. The posts and their
// history are in pg_posts.cpp, moving accounts in and out in pg_transfer.cpp.

#include "pg_store.h"

#include "log.h"

#include <algorithm>

namespace {

// Layout 2: the first in PostgreSQL, like layout 2 of the SQLite back end.
constexpr int current_layout = 2;

// Taken while the tables are created or upgraded, so that server processes
// starting together do it once.
constexpr const char* lock_layout = "SELECT pg_advisory_xact_lock(7061626572000001)";

// The whole layout and its version row are created in one batch inside set_up's locked
// transaction. Names and paper ids use COLLATE "C", so uniqueness and ORDER BY compare bytes.
// Deleting an account cascades to its sessions, posts and changes, and through changes to
// earlier_posts. sessions_account serves address_known, and login_buckets_full serves the sweep of
// refilled buckets.
const char* const schema = R"(
CREATE TABLE schema_version (version integer NOT NULL);
CREATE TABLE accounts (
    id bigserial PRIMARY KEY,
    name text COLLATE "C" NOT NULL UNIQUE,
    password_hash text NOT NULL,
    history_from bigint NOT NULL DEFAULT 0
);
CREATE TABLE sessions (
    token_digest text PRIMARY KEY,
    account_id bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    expires bigint NOT NULL,
    address text NOT NULL DEFAULT ''
);
CREATE INDEX sessions_expires ON sessions(expires);
CREATE INDEX sessions_account ON sessions(account_id, address);
CREATE TABLE posts (
    id bigserial PRIMARY KEY,
    account_id bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    paper_id text COLLATE "C" NOT NULL,
    digest text NOT NULL,
    position bigint NOT NULL,
    xml bytea NOT NULL,
    UNIQUE (account_id, paper_id)
);
CREATE TABLE changes (
    id bigserial PRIMARY KEY,
    account_id bigint NOT NULL REFERENCES accounts(id) ON DELETE CASCADE,
    at bigint NOT NULL,
    kind text NOT NULL,
    posts bigint NOT NULL DEFAULT 0
);
CREATE INDEX changes_account ON changes(account_id, at);
CREATE TABLE earlier_posts (
    change_id bigint NOT NULL REFERENCES changes(id) ON DELETE CASCADE,
    paper_id text COLLATE "C" NOT NULL,
    digest text,
    position bigint,
    xml bytea
);
CREATE INDEX earlier_posts_change ON earlier_posts(change_id, paper_id);
CREATE TABLE login_buckets (
    key text COLLATE "C" PRIMARY KEY,
    tokens double precision NOT NULL,
    held integer NOT NULL,
    updated bigint NOT NULL,
    full_at bigint NOT NULL
);
CREATE INDEX login_buckets_full ON login_buckets(full_at);
INSERT INTO schema_version VALUES (2);
)";

} // namespace

// Returns null with error filled when the database cannot be set up.
std::unique_ptr<Store> open_postgresql_store(const std::string& connection, std::string& error) {
    return PgStore::open(connection, error);
}

PgStore::PgStore(const std::string& connection) : pool_(connection, 32) {}

std::unique_ptr<PgStore> PgStore::open(const std::string& connection, std::string& error) {
    // The store is set up before anyone gets it; on failure it is dropped here and only the error
    // text leaves.
    std::unique_ptr<PgStore> store(new PgStore(connection));
    error = store->set_up();
    if (!error.empty())
        return nullptr;
    return store;
}

std::string PgStore::set_up() {
    std::string error;
    // Uses pool_.connect, which reports why it failed, so a bad connection string or an
    // unreachable server shows up in the returned message.
    const std::unique_ptr<PgConnection> connection = pool_.connect(error);
    if (!connection)
        return "cannot connect to the database: " + error;
    PgTransaction transaction(*connection);
    // to_regclass gives NULL for a missing table instead of raising an error, so a fresh database
    // does not abort the transaction.
    const PgResult exists = connection->run("SELECT to_regclass('schema_version') IS NOT NULL");
    if (!transaction.begun() || !connection->run(lock_layout).ok() || !exists.ok())
        return "cannot set up the database: " + connection->error();
    std::int64_t layout = 0;
    // PostgreSQL returns the boolean as text: "t" or "f". With "f" the layout stays 0 and the full
    // schema is created.
    if (exists.view(0, 0) == "t") {
        const PgResult version =
            connection->run("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        if (!version.ok())
            return "cannot read the database's layout: " + connection->error();
        layout = version.integer(0, 0);
    }
    // A database written by a newer layout is refused before anything is touched, and nothing is
    // committed.
    if (layout > current_layout)
        return "the database has layout " + std::to_string(layout) +
               " of a newer quillomatic-server; this one knows layouts up to " +
               std::to_string(current_layout);
    if (layout < current_layout && !connection->execute(schema))
        return "cannot create the tables: " + connection->error();
    // Only the commit makes the created tables visible to other processes, which wait on the
    // advisory lock until then.
    if (!transaction.commit())
        return "cannot set up the database: " + connection->error();
    return {};
}

// Returns false so callers can write "return failed(...)" or "ok || failed(...)".
bool PgStore::failed(PgConnection& connection, const char* doing) {
    log_line(std::string("storage error while ") + doing + ": " + connection.error());
    return false;
}

Store::AddResult PgStore::add_account(const std::string& name, const std::string& password_hash) {
    auto connection = pool_.take();
    const PgResult added = connection->run(
        "INSERT INTO accounts(name, password_hash) VALUES($1, $2)", {name, password_hash});
    if (added.ok())
        return AddResult::added;
    // SQLSTATE 23505 comes from the UNIQUE constraint on name, so a taken name is reported as its
    // own result and not logged as a failure.
    if (added.state() == "23505") // unique_violation
        return AddResult::name_taken;
    failed(*connection, "adding an account");
    return AddResult::failed;
}

std::optional<Account> PgStore::account(const std::string& name) {
    auto connection = pool_.take();
    // The name is matched byte for byte under the C collation. A failed query and a missing
    // account both give nullopt, but only the failure is logged.
    const PgResult found =
        connection->run("SELECT id, password_hash FROM accounts WHERE name = $1", {name});
    if (!found.ok())
        failed(*connection, "looking up an account");
    if (!found.ok() || found.rows() == 0)
        return std::nullopt;
    return Account{found.integer(0, 0), name, found.text(0, 1)};
}

bool PgStore::set_password(std::int64_t account_id, const std::string& password_hash) {
    auto connection = pool_.take();
    PgTransaction transaction(*connection);
    // The new hash and the removal of every session of the account share one transaction, so no
    // session started under the old password outlives the change.
    if (!transaction.begun() ||
        !connection
             ->run("UPDATE accounts SET password_hash = $1 WHERE id = $2",
                   {password_hash, account_id})
             .ok() ||
        !connection->run("DELETE FROM sessions WHERE account_id = $1", {account_id}).ok() ||
        !transaction.commit())
        return failed(*connection, "setting a password");
    return true;
}

bool PgStore::delete_account(std::int64_t account_id) {
    auto connection = pool_.take();
    // Cascades remove the account's sessions, posts and history. An id with no row still succeeds.
    return connection->run("DELETE FROM accounts WHERE id = $1", {account_id}).ok() ||
           failed(*connection, "deleting an account");
}

std::optional<std::vector<AccountSummary>> PgStore::accounts() {
    auto connection = pool_.take();
    // Each row carries the post count, the total bytes of the posts' xml and the time of the
    // latest change; all three are 0 for an account with none.
    const PgResult listed = connection->run(R"(
        SELECT name,
               (SELECT COUNT(*) FROM posts WHERE account_id = accounts.id),
               (SELECT COALESCE(SUM(octet_length(xml)), 0)::bigint FROM posts
                WHERE account_id = accounts.id),
               (SELECT COALESCE(MAX(at), 0) FROM changes WHERE account_id = accounts.id)
        FROM accounts ORDER BY name)");
    if (!listed.ok()) {
        failed(*connection, "listing the accounts");
        return std::nullopt;
    }
    std::vector<AccountSummary> out;
    for (int row = 0; row < listed.rows(); ++row)
        out.push_back({listed.text(row, 0), listed.integer(row, 1), listed.integer(row, 2),
                       listed.integer(row, 3)});
    return out;
}

bool PgStore::start_session(std::int64_t account_id, const std::string& token_digest,
                            const std::string& address, std::int64_t now, std::int64_t expires) {
    auto connection = pool_.take();
    // Expired sessions are swept on each new session. The sweep's result is ignored, so a failed
    // sweep does not stop the insert.
    connection->run("DELETE FROM sessions WHERE expires <= $1", {now});
    return connection
               ->run("INSERT INTO sessions(token_digest, account_id, expires, address) "
                     "VALUES($1, $2, $3, $4)",
                     {token_digest, account_id, expires, address})
               .ok() ||
           failed(*connection, "starting a session");
}

std::optional<std::int64_t> PgStore::session_account(const std::string& token_digest,
                                                     std::int64_t now) {
    auto connection = pool_.take();
    const PgResult found =
        connection->run("SELECT account_id FROM sessions WHERE token_digest = $1 AND expires > $2",
                        {token_digest, now});
    if (!found.ok())
        failed(*connection, "looking up a session");
    if (!found.ok() || found.rows() == 0)
        return std::nullopt;
    return found.integer(0, 0);
}

void PgStore::end_session(const std::string& token_digest) {
    auto connection = pool_.take();
    if (!connection->run("DELETE FROM sessions WHERE token_digest = $1", {token_digest}).ok())
        failed(*connection, "ending a session");
}

bool PgStore::address_known(std::int64_t account_id, const std::string& address, std::int64_t now) {
    auto connection = pool_.take();
    const PgResult found = connection->run(
        "SELECT 1 FROM sessions WHERE account_id = $1 AND address = $2 AND expires > $3 LIMIT 1",
        {account_id, address, now});
    // A failed query is not logged and reads as an unknown address.
    return found.ok() && found.rows() > 0;
}

// Each key is locked for the transaction (also a key without a bucket yet),
// in one order, so that two processes never wait for each other. Losing the
// last counts to a crash costs little, so the commit does not wait for the
// disk.
bool PgStore::change_login_buckets(const std::vector<std::string>& keys, std::int64_t now_ms,
                                   const Change& change) {
    auto connection = pool_.take();
    // SET LOCAL turns off the wait for the disk for this transaction only.
    PgTransaction transaction(*connection, "BEGIN; SET LOCAL synchronous_commit TO OFF");
    std::vector<std::string> order = keys;
    // Locks are taken in sorted order, while reads and writes below keep the caller's order. A key
    // listed twice is locked twice by the same session, which PostgreSQL allows.
    std::sort(order.begin(), order.end());
    bool ok = transaction.begun();
    // hashtextextended maps each key to a 64-bit lock id. Two keys sharing an id only make callers
    // wait on each other more.
    for (const std::string& key : order)
        ok = ok &&
             connection->run("SELECT pg_advisory_xact_lock(hashtextextended($1, 0))", {key}).ok();
    // buckets[i] belongs to keys[i]; a key without a row gives an empty optional, which change may
    // fill.
    std::vector<std::optional<LoginBucket>> buckets;
    for (const std::string& key : keys) {
        const PgResult found = connection->run(
            "SELECT tokens, held, updated, full_at FROM login_buckets WHERE key = $1", {key});
        ok = ok && found.ok();
        if (ok && found.rows() > 0)
            buckets.push_back(LoginBucket{found.real(0, 0), int(found.integer(0, 1)),
                                          found.integer(0, 2), found.integer(0, 3)});
        else
            buckets.emplace_back();
    }
    if (!ok)
        return failed(*connection, "counting a login");
    // The copy taken before change lets the loop below tell which buckets it newly created.
    const std::vector<std::optional<LoginBucket>> before = buckets;
    // When change reports nothing to store, no row is written and nothing is committed, yet the
    // call counts as a success.
    if (!change(buckets))
        return true;
    bool added = false;
    for (size_t i = 0; i < keys.size() && ok; ++i) {
        const auto& bucket = buckets[i];
        added = added || (bucket && !before[i]);
        // A bucket change kept is upserted, and one it emptied has its row deleted. The loop stops
        // at the first failed write.
        ok = (bucket ? connection->run(R"(
                 INSERT INTO login_buckets(key, tokens, held, updated, full_at)
                 VALUES($1, $2, $3, $4, $5) ON CONFLICT (key) DO UPDATE SET
                     tokens = excluded.tokens, held = excluded.held, updated = excluded.updated,
                     full_at = excluded.full_at)",
                                       {keys[i], bucket->tokens, bucket->held, bucket->updated_ms,
                                        bucket->full_at_ms})
                     : connection->run("DELETE FROM login_buckets WHERE key = $1", {keys[i]}))
                 .ok();
    }
    // Buckets another process holds are left to a later pass.
    if (ok && added)
        ok = connection
                 ->run("DELETE FROM login_buckets WHERE key IN (SELECT key FROM login_buckets "
                       "WHERE full_at <= $1 FOR UPDATE SKIP LOCKED)",
                       {now_ms})
                 .ok();
    // A failed commit is logged like any other failure.
    return (ok && transaction.commit()) || failed(*connection, "counting a login");
}

bool PgStore::backup(const std::string&, std::string& error) {
    // Always fails and gives the reason in error.
    error = "a PostgreSQL database is backed up with pg_dump";
    return false;
}
