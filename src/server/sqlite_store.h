#pragma once
// The SQLite back end of the store: one database file with a write-ahead log
// synced on every commit, so whatever was acknowledged survives the process
// being killed at any moment. One connection, used by one thread at a time.

#include "store.h"

#include <mutex>

struct sqlite3;

class SqliteStore : public Store {
public:
    static std::unique_ptr<SqliteStore> open(const std::string& folder, std::string& error);
    // The database in the file, made when it does not exist.
    static std::unique_ptr<SqliteStore> open_file(const std::string& path, std::string& error);
    ~SqliteStore() override;

    AddResult add_account(const std::string& name, const std::string& password_hash) override;
    std::optional<Account> account(const std::string& name) override;
    bool set_password(std::int64_t account_id, const std::string& password_hash) override;
    bool delete_account(std::int64_t account_id) override;
    std::optional<std::vector<AccountSummary>> accounts() override;

    bool start_session(std::int64_t account_id, const std::string& token_digest,
                       const std::string& address, std::int64_t now, std::int64_t expires) override;
    std::optional<std::int64_t> session_account(const std::string& token_digest,
                                                std::int64_t now) override;
    void end_session(const std::string& token_digest) override;
    bool address_known(std::int64_t account_id, const std::string& address,
                       std::int64_t now) override;

    bool change_login_buckets(const std::vector<std::string>& keys, std::int64_t now_ms,
                              const Change& change) override;

    SubmitResult submit(std::int64_t account_id, const std::vector<PostText>& posts,
                        std::int64_t max_bytes, std::int64_t now_ms) override;
    CreateResult create_post(std::int64_t account_id, const PostText& post, std::int64_t max_bytes,
                             std::int64_t now_ms) override;
    std::optional<std::string> document(std::int64_t account_id) override;
    std::optional<std::vector<StoredPost>> posts(std::int64_t account_id) override;
    std::optional<std::int64_t> account_bytes(std::int64_t account_id) override;
    bool delete_posts(std::int64_t account_id, const std::vector<std::string>& paper_ids,
                      std::int64_t now_ms) override;
    std::optional<History> history(std::int64_t account_id) override;
    RestoreResult restore(std::int64_t account_id, std::int64_t at_ms,
                          std::int64_t now_ms) override;

    bool backup(const std::string& file, std::string& error) override;
    std::unique_ptr<Import> begin_import() override;
    bool export_to(Import& import) override;

private:
    explicit SqliteStore(sqlite3* db) : db_(db) {}
    bool execute(const char* sql);
    // Creates or brings the tables up to date; empty, or what went wrong.
    std::string set_up(std::int64_t now_ms);
    std::int64_t layout();
    bool migrate_documents(std::int64_t now_ms);
    // Logs the database's last error with what was being done; returns false.
    bool failed(const char* doing);
    // Starts a history entry; its id, or 0 on failure.
    std::int64_t add_change(std::int64_t account_id, const char* kind, std::int64_t now_ms);
    bool finish_change(std::int64_t account_id, std::int64_t change_id, std::int64_t posts);
    bool keep_earlier_state(std::int64_t change_id, std::int64_t account_id,
                            std::string_view paper_id);
    std::optional<std::int64_t> bytes_of(std::int64_t account_id);
    bool insert_post(std::int64_t account_id, std::string_view paper_id, std::string_view xml,
                     std::string_view digest, std::int64_t position);
    bool restore_target(std::int64_t account_id, std::int64_t at_ms, std::int64_t change_id);
    bool undo_to_target(std::int64_t account_id, std::int64_t change_id, std::int64_t& changed);

    sqlite3* db_;
    std::mutex mutex_;
};
