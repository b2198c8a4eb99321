#pragma once
// The server's database: accounts, their sessions and one document each, in
// SQLite with a write-ahead log synced on every commit, so a stored document
// survives the process being killed at any moment.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

struct sqlite3;

struct Account {
    std::int64_t id = 0;
    std::string password_hash;
};

class Store {
public:
    // Opens or creates the database in the folder (created too). Nothing,
    // with the reason in error, when that fails.
    static std::unique_ptr<Store> open(const std::string& folder, std::string& error);
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    enum class AddResult { added, name_taken, failed };
    AddResult add_account(const std::string& name, const std::string& password_hash);
    std::optional<Account> account(const std::string& name);

    // A new session for the account, valid until now + lifetime (seconds
    // since the epoch); returns its token, empty on failure. Expired
    // sessions are cleared on the way.
    std::string start_session(std::int64_t account_id, std::int64_t now, std::int64_t lifetime);
    // The account of a live session.
    std::optional<std::int64_t> session_account(const std::string& token, std::int64_t now);
    void end_session(const std::string& token);

    // Replaces the account's document in one transaction.
    bool put_document(std::int64_t account_id, const std::string& document);
    // The account's document ("<xml></xml>" before the first store); nothing
    // when the database cannot be read.
    std::optional<std::string> document(std::int64_t account_id);

    static const char* file_name() { return "quillomatic-server.db"; }

private:
    explicit Store(sqlite3* db) : db_(db) {}
    bool execute(const char* sql);

    sqlite3* db_;
    std::mutex mutex_;
};
