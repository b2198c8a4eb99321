#pragma once
// The PostgreSQL back end of the store: several server processes, on one
// machine or several, share the database and behave as one server. Every
// change to an account's posts locks the account's row first, so two
// submits of one account on two processes follow one another; the login
// limiter's buckets are locked by key.

#include "pg_connection.h"
#include "store.h"

class PgStore : public Store {
public:
    static std::unique_ptr<PgStore> open(const std::string& connection, std::string& error);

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
    explicit PgStore(const std::string& connection);
    // Creates or brings the tables up to date; empty, or what went wrong.
    std::string set_up();
    // Logs the connection's last error with what was being done; false.
    static bool failed(PgConnection& connection, const char* doing);

    // The history of posts, in pg_posts.cpp. Each runs inside the
    // transaction of a change, after lock_account.
    static bool lock_account(PgConnection& connection, std::int64_t account_id,
                             std::int64_t* history_from = nullptr);
    static std::int64_t add_change(PgConnection& connection, std::int64_t account_id,
                                   const char* kind, std::int64_t now_ms);
    static bool finish_change(PgConnection& connection, std::int64_t account_id,
                              std::int64_t change_id, std::int64_t at_ms, std::int64_t posts);
    // Removes the post, keeping it (or that it did not exist, when asked)
    // under the change; how many posts it removed, -1 on failure.
    static int set_aside(PgConnection& connection, std::int64_t change_id, std::int64_t account_id,
                         std::string_view paper_id, bool keep_absence);
    static bool undo_to(PgConnection& connection, std::int64_t account_id, std::int64_t at_ms,
                        std::int64_t change_id, std::int64_t& changed);

    PgPool pool_;
};
