#pragma once
// Where the server keeps its accounts, their sessions, their posts (one per
// paper), the earlier states of those posts and the login limiter's counts.
// One interface for SQLite and PostgreSQL, under the same tests; what the
// server decides (session tokens, how a submit merges, how long history and
// attempts are kept) is decided above it or in functions both share. Every
// method is safe to call from several threads, and several processes may
// share one database; a failure of the database is logged by the back end
// and reported as a failed result.

#include "document.h"
#include "login_buckets.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct Account {
    std::int64_t id = 0;
    std::string name;
    std::string password_hash;
};

struct AccountSummary {
    std::string name;
    std::int64_t posts = 0;
    std::int64_t bytes = 0;
    std::int64_t last_change_ms = 0; // 0 before the first
};

struct StoredPost {
    std::string paper_id;
    std::string xml;
};

// A post as the database keeps it, for moving accounts between databases.
// An earlier state without xml says the post did not exist.
struct ArchivedPost {
    std::string paper_id;
    std::optional<std::string> xml;
    std::string digest;
    std::int64_t position = 0;
};

// One entry of an account's history: a submit, a deletion or a restore that
// changed some posts, whose earlier states it keeps.
struct Change {
    std::int64_t at_ms = 0;
    std::string kind; // "submit", "create", "delete" or "restore"
    std::int64_t posts = 0;
};

struct History {
    std::vector<Change> changes; // newest first
    // The earliest moment a restore can bring the posts back to.
    std::int64_t restorable_from_ms = 0;
};

// A change is kept while it is among an account's newest 100 or younger than
// 30 days.
inline constexpr int history_kept_changes = 100;
inline constexpr std::int64_t history_kept_ms = 30LL * 24 * 3600 * 1000;

class Import;

class Store : public LoginBuckets {
public:
    virtual ~Store() = default;

    enum class AddResult { added, name_taken, failed };
    virtual AddResult add_account(const std::string& name, const std::string& password_hash) = 0;
    virtual std::optional<Account> account(const std::string& name) = 0;
    // Also ends every session of the account.
    virtual bool set_password(std::int64_t account_id, const std::string& password_hash) = 0;
    // With its sessions, posts and history.
    virtual bool delete_account(std::int64_t account_id) = 0;
    // By name.
    virtual std::optional<std::vector<AccountSummary>> accounts() = 0;

    // Sessions are known by the digest of their token (see sessions.h).
    // A new one of the account started from the address, valid until
    // `expires` (seconds since the epoch); expired sessions are cleared on
    // the way.
    virtual bool start_session(std::int64_t account_id, const std::string& token_digest,
                               const std::string& address, std::int64_t now,
                               std::int64_t expires) = 0;
    // The account of a live session.
    virtual std::optional<std::int64_t> session_account(const std::string& token_digest,
                                                        std::int64_t now) = 0;
    virtual void end_session(const std::string& token_digest) = 0;
    // Whether a live session of the account was started from the address.
    virtual bool address_known(std::int64_t account_id, const std::string& address,
                               std::int64_t now) = 0;

    // Stores the posts, each replacing the account's post of the same paper
    // and leaving the others; the earlier state of every post that changes
    // goes to the history. Refused as too large when the account would hold
    // more than max_bytes.
    enum class SubmitResult { stored, too_large, failed };
    virtual SubmitResult submit(std::int64_t account_id, const std::vector<PostText>& posts,
                                std::int64_t max_bytes, std::int64_t now_ms) = 0;
    // Adds the post of a paper the account holds no post of, as one change
    // ("create") of the history; refused as taken when it holds one, and as
    // too large as a submit is.
    enum class CreateResult { created, taken, too_large, failed };
    virtual CreateResult create_post(std::int64_t account_id, const PostText& post,
                                     std::int64_t max_bytes, std::int64_t now_ms) = 0;
    // "<xml>", the account's posts in their order, "</xml>".
    virtual std::optional<std::string> document(std::int64_t account_id) = 0;
    virtual std::optional<std::vector<StoredPost>> posts(std::int64_t account_id) = 0;
    // The bytes of the account's posts together.
    virtual std::optional<std::int64_t> account_bytes(std::int64_t account_id) = 0;
    // Removes the posts of these papers, keeping them in the history.
    virtual bool delete_posts(std::int64_t account_id, const std::vector<std::string>& paper_ids,
                              std::int64_t now_ms) = 0;

    virtual std::optional<History> history(std::int64_t account_id) = 0;
    // Brings the account's posts back to what they were at the moment: every
    // change after it is undone, itself as one change of the history.
    enum class RestoreResult { restored, too_old, failed };
    virtual RestoreResult restore(std::int64_t account_id, std::int64_t at_ms,
                                  std::int64_t now_ms) = 0;

    // Writes a consistent copy of the whole database to the file, also while
    // other processes use it. False with the reason in error.
    virtual bool backup(const std::string& file, std::string& error) = 0;

    // Adds accounts from elsewhere (see export_to), all or none.
    virtual std::unique_ptr<Import> begin_import() = 0;
    // Hands every account with its posts and history to the import, oldest
    // change first; sessions and login counts stay behind. Does not commit.
    virtual bool export_to(Import& import) = 0;
};

// Accounts arriving from another database, in one transaction that is
// undone unless committed.
class Import {
public:
    virtual ~Import() = default;
    // The new account's id; 0 when the name is taken or the database fails
    // (error says which).
    virtual std::int64_t account(const std::string& name, const std::string& password_hash,
                                 std::int64_t history_from_ms) = 0;
    virtual bool post(std::int64_t account_id, const ArchivedPost& post) = 0;
    // The new change's id, 0 on failure.
    virtual std::int64_t change(std::int64_t account_id, const Change& change) = 0;
    virtual bool earlier_post(std::int64_t change_id, const ArchivedPost& post) = 0;
    virtual bool commit() = 0;

    std::string error;
    int accounts_added = 0;
};

// The SQLite back end: one database file in the folder, which must exist.
// Nothing, with the reason in error, when it cannot be opened.
std::unique_ptr<Store> open_sqlite_store(const std::string& folder, std::string& error);
inline constexpr const char* sqlite_file_name = "quillomatic-server.db";

// The PostgreSQL back end, on the database a libpq connection string names
// ("postgresql://USER@HOST/DB", "host=... dbname=...", or "postgresql://"
// for the PG* environment alone).
std::unique_ptr<Store> open_postgresql_store(const std::string& connection, std::string& error);
