#pragma once
// Where the server keeps its accounts, their sessions, their posts (one per
// paper) and the earlier states of those posts. One interface for every
// database, so another back end can stand beside SQLite under the same
// tests. Every method is safe to call from several threads; a failure of the
// database is logged by the back end and reported as a failed result.

#include "document.h"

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

class Store {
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

    // A new session of the account started from the address, valid until
    // now + lifetime (seconds since the epoch); returns its token, empty on
    // failure. Expired sessions are cleared on the way.
    virtual std::string start_session(std::int64_t account_id, const std::string& address,
                                      std::int64_t now, std::int64_t lifetime) = 0;
    // The account of a live session.
    virtual std::optional<std::int64_t> session_account(const std::string& token,
                                                        std::int64_t now) = 0;
    virtual void end_session(const std::string& token) = 0;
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
};

// The SQLite back end: one database file in the folder, which must exist.
// Nothing, with the reason in error, when it cannot be opened.
std::unique_ptr<Store> open_sqlite_store(const std::string& folder, std::string& error);
inline constexpr const char* sqlite_file_name = "quillomatic-server.db";
