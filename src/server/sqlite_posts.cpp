// The posts of the SQLite back end and their history: every change to a
// post keeps the post's earlier state under a "change" of the account, and
// a restore undoes changes from the newest back to a moment.

#include "sqlite_store.h"

#include "passwords.h"
#include "posts.h"
#include "sqlite_statement.h"

#include <algorithm>

namespace {

// Writes the bytes into the room made for them in the post's row.
bool write_blob(sqlite3* db, std::int64_t row, std::string_view bytes) {
    // Writes go in pieces of at most 1 MiB; a 2.5 MiB post is written as 1 MiB at offset 0, 1 MiB
    // at 1048576 and 0.5 MiB at 2097152.
    constexpr size_t piece = 1 << 20;
    sqlite3_blob* blob = nullptr;
    // Opened for writing (the 1) on the row's xml column; a blob handle cannot change a value's
    // size, so the row must already hold exactly bytes.size() bytes, which insert_post's zeroblob
    // provides.
    if (sqlite3_blob_open(db, "main", "posts", "xml", row, 1, &blob) != SQLITE_OK) {
        sqlite3_blob_close(blob);
        return false;
    }
    bool ok = true;
    for (size_t at = 0; ok && at < bytes.size(); at += piece) {
        const size_t size = std::min(piece, bytes.size() - at);
        ok = sqlite3_blob_write(blob, bytes.data() + at, int(size), int(at)) == SQLITE_OK;
    }
    // The handle is closed even after a failed write, and either failure makes the result false.
    return sqlite3_blob_close(blob) == SQLITE_OK && ok;
}

// Reads posts straight into place, one handle moved from row to row, as
// opening one is costly.
class PostReader {
public:
    explicit PostReader(sqlite3* db) : db_(db) {}
    ~PostReader() { sqlite3_blob_close(blob_); }
    PostReader(const PostReader&) = delete;
    PostReader& operator=(const PostReader&) = delete;

    // The first call opens the handle read-only (the 0), and later calls only move it to the new
    // row. The row must hold exactly size bytes, the length the caller took from LENGTH(xml), or
    // the read fails.
    bool read(std::int64_t row, char* out, size_t size) {
        const int moved = blob_ ? sqlite3_blob_reopen(blob_, row)
                                : sqlite3_blob_open(db_, "main", "posts", "xml", row, 0, &blob_);
        return moved == SQLITE_OK && size_t(sqlite3_blob_bytes(blob_)) == size &&
               sqlite3_blob_read(blob_, out, int(size), 0) == SQLITE_OK;
    }

private:
    sqlite3* db_;
    sqlite3_blob* blob_ = nullptr;
};

// One past the account's highest position, so 1 for an account with no posts; -1 when the query
// fails, which callers catch with position > 0.
std::int64_t next_position(sqlite3* db, std::int64_t account_id) {
    Statement query(db, "SELECT COALESCE(MAX(position), 0) + 1 FROM posts WHERE account_id = ?");
    return query.bind(1, account_id).step() == SQLITE_ROW ? query.integer(0) : -1;
}

} // namespace

// The new change's id, or 0 when the insert fails; callers test change > 0 before using it.
std::int64_t SqliteStore::add_change(std::int64_t account_id, const char* kind,
                                     std::int64_t now_ms) {
    Statement insert(db_, "INSERT INTO changes(account_id, at, kind) VALUES(?, ?, ?)");
    if (!insert.bind(1, account_id).bind(2, now_ms).bind(3, std::string_view(kind)).run())
        return 0;
    return sqlite3_last_insert_rowid(db_);
}

// Records how many posts the change changed, drops it when none, and prunes
// what the history no longer needs to keep.
bool SqliteStore::finish_change(std::int64_t account_id, std::int64_t change_id,
                                std::int64_t posts) {
    // Both statements are prepared but only one runs: a change of zero posts is deleted, and with
    // foreign keys on, its earlier_posts rows go with it.
    Statement count(db_, "UPDATE changes SET posts = ? WHERE id = ?");
    Statement drop(db_, "DELETE FROM changes WHERE id = ?");
    if (!(posts > 0 ? count.bind(1, posts).bind(2, change_id).run()
                    : drop.bind(1, change_id).run()))
        return false;
    Statement at(db_, "SELECT at FROM changes WHERE id = ?");
    // A dropped change has no row, so a change of zero posts ends here with success and prunes
    // nothing.
    if (at.bind(1, change_id).step() != SQLITE_ROW)
        return posts == 0;
    // A restore can no longer reach behind the newest change dropped here.
    const std::int64_t limit = at.integer(0) - history_kept_ms;
    at.reset();
    // A change is old when it is both before limit and outside the account's newest
    // history_kept_changes; with three kept and changes 1 to 5 all before limit, changes 1 and 2
    // are old.
    const char* const old_changes = R"(
        FROM changes WHERE account_id = ?1 AND at < ?2 AND id NOT IN (
            SELECT id FROM changes WHERE account_id = ?1 ORDER BY id DESC LIMIT ?3))";
    // history_from rises to the newest at among the changes about to be pruned and never falls, so
    // restore refuses a moment whose earlier states are gone.
    Statement from(db_, (std::string("UPDATE accounts SET history_from = MAX(history_from, "
                                     "(SELECT COALESCE(MAX(at), 0)") +
                         old_changes + ")) WHERE id = ?1")
                            .c_str());
    Statement prune(db_, (std::string("DELETE") + old_changes).c_str());
    // from must run before prune, as it reads the very rows prune deletes; both bind the same
    // three parameters.
    for (Statement* statement : {&from, &prune}) {
        if (!statement->bind(1, account_id).bind(2, limit).bind(3, history_kept_changes).run())
            return false;
    }
    return true;
}

// Keeps the post as it is now (or that it does not exist) under the change.
bool SqliteStore::keep_earlier_state(std::int64_t change_id, std::int64_t account_id,
                                     std::string_view paper_id) {
    // Exactly one row is inserted: the first branch copies the post when the account has it (at
    // most one, as account and paper_id are unique together), the second a row of NULLs only when
    // it does not.
    Statement keep(db_, R"(
        INSERT INTO earlier_posts(change_id, paper_id, xml, digest, position)
        SELECT ?1, ?3, xml, digest, position FROM posts WHERE account_id = ?2 AND paper_id = ?3
        UNION ALL SELECT ?1, ?3, NULL, NULL, NULL
        WHERE NOT EXISTS (SELECT 1 FROM posts WHERE account_id = ?2 AND paper_id = ?3))");
    return keep.bind(1, change_id).bind(2, account_id).bind(3, paper_id).run();
}

Store::SubmitResult SqliteStore::submit(std::int64_t account_id, const std::vector<PostText>& posts,
                                        std::int64_t max_bytes, std::int64_t now_ms) {
    // Digests are taken before the lock, so hashing large posts does not hold up other callers of
    // the store.
    std::vector<IncomingPost> incoming;
    incoming.reserve(posts.size());
    for (const PostText& post : posts)
        incoming.push_back({post.paper_id, post.xml, hex_digest(post.xml)});
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    if (!transaction.begun()) {
        failed("starting a submit");
        return SubmitResult::failed;
    }
    StoredPosts stored;
    // stored ends up with the digest and length of each incoming paper_id the account already has;
    // new ones are absent from it.
    Statement one(db_, "SELECT digest, LENGTH(xml) FROM posts WHERE account_id = ? AND "
                       "paper_id = ?");
    for (const IncomingPost& post : incoming) {
        one.reset();
        if (one.bind(1, account_id).bind(2, post.paper_id).step() == SQLITE_ROW)
            stored[std::string(post.paper_id)] = {one.text(0), one.integer(1)};
    }
    one.reset();
    const std::optional<std::int64_t> total = bytes_of(account_id);
    if (!total) {
        failed("reading a submit's posts");
        return SubmitResult::failed;
    }
    const SubmitPlan plan = plan_submit(incoming, stored, *total);
    // Too large returns before anything is written, and the Transaction's destructor rolls back.
    if (plan.account_bytes > max_bytes)
        return SubmitResult::too_large;

    const std::int64_t change = add_change(account_id, "submit", now_ms);
    // Each post in plan.updates gets the next position in turn, starting above all current ones,
    // so they follow the plan's order.
    std::int64_t position = next_position(db_, account_id);
    Statement remove(db_, "DELETE FROM posts WHERE account_id = ? AND paper_id = ?");
    Statement move(db_, "UPDATE posts SET position = ? WHERE account_id = ? AND paper_id = ?");
    std::int64_t changed = 0;
    // A failed change or position leaves ok false, so the loop writes nothing and the failure
    // below rolls back.
    bool ok = change > 0 && position > 0;
    for (const PostUpdate& update : plan.updates) {
        if (!ok)
            break;
        // A changed post keeps its earlier state, then is deleted and inserted anew rather than
        // updated, since insert_post writes the text into room made to its new size.
        if (update.changed) {
            ++changed;
            remove.reset();
            ok = keep_earlier_state(change, account_id, update.paper_id) &&
                 remove.bind(1, account_id).bind(2, update.paper_id).run() &&
                 insert_post(account_id, update.paper_id, update.xml, update.digest, position++);
        } else {
            move.reset();
            ok = move.bind(1, position++).bind(2, account_id).bind(3, update.paper_id).run();
        }
    }
    // finish_change drops the change when changed is 0, so a submit that only reorders leaves no
    // history entry.
    if (!ok || !finish_change(account_id, change, changed) || !transaction.commit()) {
        failed("storing a submit");
        return SubmitResult::failed;
    }
    return SubmitResult::stored;
}

// The post's room is made first and its bytes written into it after, so
// SQLite never builds a copy of a large post in memory.
bool SqliteStore::insert_post(std::int64_t account_id, std::string_view paper_id,
                              std::string_view xml, std::string_view digest,
                              std::int64_t position) {
    // zeroblob(?) reserves xml.size() bytes and write_blob fills the row just inserted, found
    // through sqlite3_last_insert_rowid; an empty post gets an empty blob and no writes.
    Statement insert(db_, "INSERT INTO posts(account_id, paper_id, xml, digest, position) "
                          "VALUES(?, ?, zeroblob(?), ?, ?)");
    return insert.bind(1, account_id)
               .bind(2, paper_id)
               .bind(3, std::int64_t(xml.size()))
               .bind(4, digest)
               .bind(5, position)
               .run() &&
           write_blob(db_, sqlite3_last_insert_rowid(db_), xml);
}

Store::CreateResult SqliteStore::create_post(std::int64_t account_id, const PostText& post,
                                             std::int64_t max_bytes, std::int64_t now_ms) {
    const std::string digest = hex_digest(post.xml);
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    Statement exists(db_, "SELECT 1 FROM posts WHERE account_id = ? AND paper_id = ?");
    // When the transaction did not begin, found is SQLITE_ERROR and the method fails below without
    // querying.
    const int found = transaction.begun() ? exists.bind(1, account_id).bind(2, post.paper_id).step()
                                          : SQLITE_ERROR;
    exists.reset();
    if (found == SQLITE_ROW)
        return CreateResult::taken;
    const std::optional<std::int64_t> total =
        found == SQLITE_DONE ? bytes_of(account_id) : std::nullopt;
    if (!total) {
        failed("starting to create a post");
        return CreateResult::failed;
    }
    // The new post must fit beside the account's present posts: with max_bytes 1000 and 900
    // stored, a 100-byte post is allowed and a 101-byte one is too_large.
    if (*total + std::int64_t(post.xml.size()) > max_bytes)
        return CreateResult::too_large;
    const std::int64_t change = add_change(account_id, "create", now_ms);
    const std::int64_t position = next_position(db_, account_id);
    // The id was just found absent, so keep_earlier_state records the did-not-exist state, and a
    // restore to before this change removes the post again.
    if (change > 0 && position > 0 && keep_earlier_state(change, account_id, post.paper_id) &&
        insert_post(account_id, post.paper_id, post.xml, digest, position) &&
        finish_change(account_id, change, 1) && transaction.commit())
        return CreateResult::created;
    failed("creating a post");
    return CreateResult::failed;
}

// The posts are read straight into the document, which takes its whole
// room first, so no post is held twice.
std::optional<std::string> SqliteStore::document(std::int64_t account_id) {
    std::lock_guard lock(mutex_);
    // A first pass collects each post's row id and byte length in document order, so the whole
    // document is sized before any text is read.
    Statement query(db_,
                    "SELECT id, LENGTH(xml) FROM posts WHERE account_id = ? ORDER BY position");
    std::vector<std::pair<std::int64_t, size_t>> rows;
    size_t total = 0;
    query.bind(1, account_id);
    int result = SQLITE_ROW;
    while ((result = query.step()) == SQLITE_ROW) {
        rows.emplace_back(query.integer(0), size_t(query.integer(1)));
        total += rows.back().second;
    }
    std::string out;
    // 11 is the 5 bytes of "<xml>" plus the 6 of "</xml>".
    out.reserve(total + 11);
    out = "<xml>";
    PostReader reader(db_);
    for (const auto& [row, size] : rows) {
        if (result != SQLITE_DONE)
            break;
        // The string grows by the post's size and the post is read straight into the new tail.
        out.resize(out.size() + size);
        if (!reader.read(row, out.data() + out.size() - size, size))
            result = SQLITE_ERROR;
    }
    // Covers both a query that ended in error and a read that failed or met a size other than
    // LENGTH(xml) gave.
    if (result != SQLITE_DONE) {
        failed("reading the posts");
        return std::nullopt;
    }
    out += "</xml>";
    return out;
}

// Takes no lock: submit and create_post call it with mutex_ already held, and account_bytes takes
// it first. An account with no posts sums to 0.
std::optional<std::int64_t> SqliteStore::bytes_of(std::int64_t account_id) {
    Statement total(db_, "SELECT COALESCE(SUM(LENGTH(xml)), 0) FROM posts WHERE account_id = ?");
    if (total.bind(1, account_id).step() != SQLITE_ROW)
        return std::nullopt;
    return total.integer(0);
}

std::optional<std::int64_t> SqliteStore::account_bytes(std::int64_t account_id) {
    std::lock_guard lock(mutex_);
    const auto bytes = bytes_of(account_id);
    if (!bytes)
        failed("reading the posts");
    return bytes;
}

std::optional<std::vector<StoredPost>> SqliteStore::posts(std::int64_t account_id) {
    std::lock_guard lock(mutex_);
    Statement query(db_, "SELECT paper_id, xml FROM posts WHERE account_id = ? ORDER BY position");
    std::vector<StoredPost> out;
    query.bind(1, account_id);
    int result = SQLITE_ROW;
    while ((result = query.step()) == SQLITE_ROW)
        out.push_back({query.text(0), query.text(1)});
    if (result != SQLITE_DONE) {
        failed("reading the posts");
        return std::nullopt;
    }
    return out;
}

bool SqliteStore::delete_posts(std::int64_t account_id, const std::vector<std::string>& paper_ids,
                               std::int64_t now_ms) {
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    // A transaction that did not begin leaves change 0, so ok starts false and nothing runs.
    const std::int64_t change = transaction.begun() ? add_change(account_id, "delete", now_ms) : 0;
    Statement remove(db_, "DELETE FROM posts WHERE account_id = ? AND paper_id = ?");
    std::int64_t deleted = 0;
    bool ok = change > 0;
    for (const std::string& id : paper_ids) {
        remove.reset();
        // Once ok is false the later ids are skipped. A repeated id removes its post the first
        // time; the second time it records a NULL state and removes nothing, so deleted counts it
        // once and the cleanup below drops that row.
        ok = ok && keep_earlier_state(change, account_id, id) &&
             remove.bind(1, account_id).bind(2, std::string_view(id)).run();
        deleted += ok ? sqlite3_changes(db_) : 0;
    }
    // Ids that named no post left a "did not exist" state behind.
    Statement unneeded(db_, "DELETE FROM earlier_posts WHERE change_id = ? AND xml IS NULL");
    ok = ok && unneeded.bind(1, change).run();
    // Deleting only unknown ids leaves deleted at 0, and finish_change then drops the change;
    // failed returns false.
    if (!ok || !finish_change(account_id, change, deleted) || !transaction.commit())
        return failed("deleting posts");
    return true;
}

std::optional<History> SqliteStore::history(std::int64_t account_id) {
    std::lock_guard lock(mutex_);
    History history;
    Statement from(db_, "SELECT history_from FROM accounts WHERE id = ?");
    // Newest first; id orders changes stamped in the same millisecond.
    Statement query(db_, "SELECT at, kind, posts FROM changes WHERE account_id = ? "
                         "ORDER BY at DESC, id DESC");
    if (from.bind(1, account_id).step() != SQLITE_ROW) {
        failed("reading the history");
        return std::nullopt;
    }
    history.restorable_from_ms = from.integer(0);
    query.bind(1, account_id);
    int result = SQLITE_ROW;
    while ((result = query.step()) == SQLITE_ROW)
        history.changes.push_back({query.integer(0), query.text(1), query.integer(2)});
    if (result != SQLITE_DONE) {
        failed("reading the history");
        return std::nullopt;
    }
    return history;
}

Store::RestoreResult SqliteStore::restore(std::int64_t account_id, std::int64_t at_ms,
                                          std::int64_t now_ms) {
    std::lock_guard lock(mutex_);
    Transaction transaction(db_);
    Statement from(db_, "SELECT history_from FROM accounts WHERE id = ?");
    if (!transaction.begun() || from.bind(1, account_id).step() != SQLITE_ROW) {
        failed("starting a restore");
        return RestoreResult::failed;
    }
    const std::int64_t history_from = from.integer(0);
    from.reset();
    // Earlier states from before history_from may have been pruned, so such a moment cannot be
    // reached; returning here rolls back the unused transaction.
    if (at_ms < history_from)
        return RestoreResult::too_old;
    // The restore's own change is added first: its id bounds the changes restore_target undoes,
    // and it receives the states the restore replaces.
    const std::int64_t change = add_change(account_id, "restore", now_ms);
    const bool ok = change > 0 && restore_target(account_id, at_ms, change);
    std::int64_t changed = 0;
    if (ok && undo_to_target(account_id, change, changed) &&
        finish_change(account_id, change, changed) && transaction.commit())
        return RestoreResult::restored;
    failed("restoring posts");
    return RestoreResult::failed;
}

// A temporary table of what each post touched after the moment goes back to:
// its state before the oldest of those changes.
bool SqliteStore::restore_target(std::int64_t account_id, std::int64_t at_ms,
                                 std::int64_t change_id) {
    // For each paper_id, the earlier state kept by the oldest change after at_ms is its state at
    // that moment. With post A changed by change 5 at 100 and change 7 at 200, restoring to 150
    // takes change 7's earlier state, the post as change 5 left it; restoring to 50 takes change
    // 5's. A change stamped exactly at_ms is not undone.
    Statement target(db_, R"(
        CREATE TEMP TABLE restore_target AS
        SELECT e.paper_id, e.xml, e.digest, e.position
        FROM earlier_posts e JOIN changes c ON c.id = e.change_id
        WHERE c.account_id = ?1 AND c.at > ?2 AND c.id < ?3 AND c.id = (
            SELECT MIN(c2.id) FROM earlier_posts e2 JOIN changes c2 ON c2.id = e2.change_id
            WHERE c2.account_id = ?1 AND c2.at > ?2 AND c2.id < ?3 AND e2.paper_id = e.paper_id))");
    return target.bind(1, account_id).bind(2, at_ms).bind(3, change_id).run();
}

// Puts the posts of restore_target in place, keeping the states they replace
// under the change; changed counts the posts that differed.
bool SqliteStore::undo_to_target(std::int64_t account_id, std::int64_t change_id,
                                 std::int64_t& changed) {
    // IS NOT compares NULLs as values: a post absent now whose target is also absent is not kept,
    // while absent-versus-present and differing digests are, so the rows inserted are exactly the
    // posts that differ.
    Statement keep(db_, R"(
        INSERT INTO earlier_posts(change_id, paper_id, xml, digest, position)
        SELECT ?1, t.paper_id, p.xml, p.digest, p.position
        FROM restore_target t LEFT JOIN posts p ON p.account_id = ?2 AND p.paper_id = t.paper_id
        WHERE p.digest IS NOT t.digest)");
    if (!keep.bind(1, change_id).bind(2, account_id).run())
        return false;
    changed = sqlite3_changes(db_);
    Statement remove(db_, "DELETE FROM posts WHERE account_id = ? AND paper_id IN "
                          "(SELECT paper_id FROM restore_target WHERE xml IS NULL)");
    // Posts that existed at the moment are inserted, or overwritten in place through the unique
    // account and paper_id pair.
    Statement put_back(db_, R"(
        INSERT INTO posts(account_id, paper_id, xml, digest, position)
        SELECT ?1, paper_id, xml, digest, position FROM restore_target WHERE xml IS NOT NULL
        ON CONFLICT(account_id, paper_id) DO UPDATE SET
            xml = excluded.xml, digest = excluded.digest, position = excluded.position)");
    const bool ok = remove.bind(1, account_id).run() && put_back.bind(1, account_id).run();
    // The table is dropped even when a step failed, because the next restore's CREATE TEMP TABLE
    // would fail while it still exists.
    return execute("DROP TABLE temp.restore_target") && ok;
}
