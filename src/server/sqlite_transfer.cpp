// Moving whole accounts into and out of the SQLite back end.

#include "sqlite_store.h"

#include "sqlite_statement.h"

#include <functional>

namespace {

class SqliteImport : public Import {
public:
    // The lock member is built before the transaction member, so the transaction begins under the
    // store's mutex. Destruction runs in reverse, so the transaction ends before the mutex is
    // released. While an import lives, its thread must not call any method of the same store that
    // locks that mutex, such as export_to, or it blocks on itself. A failed begin only records the
    // reason in error.
    SqliteImport(sqlite3* db, std::mutex& mutex) : db_(db), lock_(mutex), transaction_(db) {
        if (!transaction_.begun())
            error = sqlite3_errmsg(db_);
    }

    // Returns the new account's row id, under which its posts and changes must then be added.
    std::int64_t account(const std::string& name, const std::string& password_hash,
                         std::int64_t history_from_ms) override {
        Statement insert(db_, "INSERT INTO accounts(name, password_hash, history_from) "
                              "VALUES(?, ?, ?)");
        if (insert.bind(1, std::string_view(name))
                .bind(2, std::string_view(password_hash))
                .bind(3, history_from_ms)
                .run()) {
            // Counts only the accounts actually inserted, not the attempts.
            ++accounts_added;
            return sqlite3_last_insert_rowid(db_);
        }
        // A clash on the unique name gets a readable reason, for example "an account named ann
        // exists already". Any other failure passes on SQLite's own message.
        error = sqlite3_extended_errcode(db_) == SQLITE_CONSTRAINT_UNIQUE
                    ? "an account named " + name + " exists already"
                    : sqlite3_errmsg(db_);
        return 0;
    }

    bool post(std::int64_t account_id, const ArchivedPost& post) override {
        Statement insert(db_, "INSERT INTO posts(account_id, paper_id, xml, digest, position) "
                              "VALUES(?, ?, ?, ?, ?)");
        // A post without xml is stored as an empty blob. The int from failed() turns into false,
        // so error is set whenever this returns false.
        return insert.bind(1, account_id)
                   .bind(2, std::string_view(post.paper_id))
                   .bind_blob(3, post.xml.value_or(""))
                   .bind(4, std::string_view(post.digest))
                   .bind(5, post.position)
                   .run() ||
               failed();
    }

    std::int64_t change(std::int64_t account_id, const Change& change) override {
        Statement insert(db_, "INSERT INTO changes(account_id, at, kind, posts) "
                              "VALUES(?, ?, ?, ?)");
        if (insert.bind(1, account_id)
                .bind(2, change.at_ms)
                .bind(3, std::string_view(change.kind))
                .bind(4, change.posts)
                .run())
            return sqlite3_last_insert_rowid(db_);
        // The 0 from failed() doubles as the "no change id" answer the interface promises.
        return failed();
    }

    bool earlier_post(std::int64_t change_id, const ArchivedPost& post) override {
        Statement insert(db_, "INSERT INTO earlier_posts(change_id, paper_id, xml, digest, "
                              "position) VALUES(?, ?, ?, ?, ?)");
        insert.bind(1, change_id).bind(2, std::string_view(post.paper_id));
        // A state without xml leaves the rest NULL: the post did not exist.
        if (post.xml)
            insert.bind_blob(3, *post.xml)
                .bind(4, std::string_view(post.digest))
                .bind(5, post.position);
        // Parameters left unbound stay NULL when the statement runs.
        return insert.run() || failed();
    }

    bool commit() override { return transaction_.commit() || failed(); }

private:
    // Returns an int 0 so that the same helper can answer both the bool and the id-returning
    // methods.
    int failed() {
        error = sqlite3_errmsg(db_);
        return 0;
    }

    sqlite3* db_;
    std::lock_guard<std::mutex> lock_;
    Transaction transaction_;
};

// Expects the columns paper_id, xml, digest and position in that order. A NULL xml becomes
// nullopt, which is the form earlier_post writes back as NULL.
ArchivedPost archived(Statement& row) {
    ArchivedPost post{row.text(0), std::nullopt, row.text(2), row.integer(3)};
    if (!row.is_null(1))
        post.xml = row.text(1);
    return post;
}

} // namespace

std::unique_ptr<Import> SqliteStore::begin_import() {
    return std::make_unique<SqliteImport>(db_, mutex_);
}

// One read transaction: the accounts as they were at its start, while
// other processes go on writing.
bool SqliteStore::export_to(Import& import) {
    std::lock_guard lock(mutex_);
    Transaction transaction(db_, "BEGIN");
    // The statements are prepared once; the per-account and per-change ones are reset and rebound
    // for each parent row.
    Statement accounts(db_, "SELECT id, name, password_hash, history_from FROM accounts "
                            "ORDER BY id");
    Statement posts(db_, "SELECT paper_id, xml, digest, position FROM posts "
                         "WHERE account_id = ? ORDER BY position");
    Statement changes(db_, "SELECT id, at, kind, posts FROM changes WHERE account_id = ? "
                           "ORDER BY id");
    Statement earlier(db_, "SELECT paper_id, xml, digest, position FROM earlier_posts "
                           "WHERE change_id = ?");
    // Steps through the rows, handing each on; whether all went.
    auto each = [](Statement& rows, const std::function<bool()>& hand_on) {
        // Stepping stops at the first row hand_on rejects. It is true only when the rows run out
        // with SQLITE_DONE, which includes an empty result. An error code from step ends the loop
        // as false.
        int result = SQLITE_ROW;
        while ((result = rows.step()) == SQLITE_ROW) {
            if (!hand_on())
                return false;
        }
        return result == SQLITE_DONE;
    };
    // The walk goes account by account in id order: first its posts by position, then its changes
    // by id, each change followed by its earlier posts. The ids the import returns replace the
    // source ids. For example, source account 7 may become 3, and its posts are then handed on
    // with 3.
    const bool ok =
        transaction.begun() && each(accounts, [&] {
            const std::int64_t id =
                import.account(accounts.text(1), accounts.text(2), accounts.integer(3));
            // Each statement was stepped to its end for the previous parent, so it is reset before
            // the new id is bound.
            posts.reset();
            posts.bind(1, accounts.integer(0));
            changes.reset();
            changes.bind(1, accounts.integer(0));
            // An id of 0 (a taken name or a failure) stops the whole export.
            return id > 0 && each(posts, [&] { return import.post(id, archived(posts)); }) &&
                   each(changes, [&] {
                       const std::int64_t change = import.change(
                           id, {changes.integer(1), changes.text(2), changes.integer(3)});
                       earlier.reset();
                       earlier.bind(1, changes.integer(0));
                       return change > 0 && each(earlier, [&] {
                                  return import.earlier_post(change, archived(earlier));
                              });
                   });
        });
    // A failure of the import says why in its error.
    if (!ok && import.error.empty())
        failed("exporting accounts");
    return ok;
}
