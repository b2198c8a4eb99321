// The posts of the PostgreSQL back end and their history, kept the way the
// SQLite back end keeps them: every change to a post keeps the post's
// earlier state under a "change" of the account, and a restore undoes
// changes from the newest back to a moment.

#include "pg_store.h"

#include "passwords.h"
#include "posts.h"

#include <utility>

// FOR UPDATE holds the account's row until the transaction ends, so changes to one account run one
// after another. Returns false when the query fails or the account does not exist, and reads
// history_from only when a pointer is given.
bool PgStore::lock_account(PgConnection& connection, std::int64_t account_id,
                           std::int64_t* history_from) {
    const PgResult locked =
        connection.run("SELECT history_from FROM accounts WHERE id = $1 FOR UPDATE", {account_id});
    if (!locked.ok() || locked.rows() == 0)
        return false;
    if (history_from)
        *history_from = locked.integer(0, 0);
    return true;
}

std::int64_t PgStore::add_change(PgConnection& connection, std::int64_t account_id,
                                 const char* kind, std::int64_t now_ms) {
    const PgResult added =
        connection.run("INSERT INTO changes(account_id, at, kind) VALUES($1, $2, $3) RETURNING id",
                       {account_id, now_ms, kind});
    // Returns 0 when the insert fails; callers test change > 0.
    return added.ok() && added.rows() == 1 ? added.integer(0, 0) : 0;
}

// Records how many posts the change changed, drops it when none, and prunes
// what the history no longer needs to keep.
bool PgStore::finish_change(PgConnection& connection, std::int64_t account_id,
                            std::int64_t change_id, std::int64_t at_ms, std::int64_t posts) {
    // A change that touched no post is removed rather than left as an empty entry.
    if (posts == 0)
        return connection.run("DELETE FROM changes WHERE id = $1", {change_id}).ok();
    if (!connection.run("UPDATE changes SET posts = $1 WHERE id = $2", {posts, change_id}).ok())
        return false;
    // A restore can no longer reach behind the newest change dropped here.
    const std::string old_changes = R"(
        FROM changes WHERE account_id = $1 AND at < $2 AND id NOT IN (
            SELECT id FROM changes WHERE account_id = $1 ORDER BY id DESC LIMIT $3))";
    // A change is pruned only when it is both older than history_kept_ms before at_ms and outside
    // the account's newest history_kept_changes. Meeting just one of these keeps it.
    const std::int64_t limit = at_ms - history_kept_ms;
    const std::int64_t kept = history_kept_changes;
    // history_from is raised to the newest pruned change's time before those changes are deleted,
    // because the subquery needs them. GREATEST keeps it from moving back, and COALESCE gives 0
    // when nothing is pruned.
    return connection
               .run(("UPDATE accounts SET history_from = GREATEST(history_from, "
                     "(SELECT COALESCE(MAX(at), 0)" +
                     old_changes + ")) WHERE id = $1")
                        .c_str(),
                    {account_id, limit, kept})
               .ok() &&
           connection.run(("DELETE" + old_changes).c_str(), {account_id, limit, kept}).ok();
}

int PgStore::set_aside(PgConnection& connection, std::int64_t change_id, std::int64_t account_id,
                       std::string_view paper_id, bool keep_absence) {
    // Moves the post's current row into earlier_posts under the change, in one statement. With
    // keep_absence, a paper with no row gets a row of NULLs instead, so a later restore knows to
    // delete it. The casts type the UNION's constant columns.
    const std::string sql = std::string(R"(
        WITH gone AS (DELETE FROM posts WHERE account_id = $2 AND paper_id = $3
                      RETURNING xml, digest, position)
        INSERT INTO earlier_posts(change_id, paper_id, xml, digest, position)
        SELECT $1::bigint, $3::text, xml, digest, position FROM gone)") +
                            (keep_absence ? R"(
        UNION ALL SELECT $1::bigint, $3::text, NULL, NULL, NULL WHERE NOT EXISTS (SELECT 1 FROM gone))"
                                          : "");
    const PgResult kept = connection.run(sql.c_str(), {change_id, account_id, paper_id});
    if (!kept.ok())
        return -1;
    // With keep_absence exactly one earlier row is written either way, so the result is 1.
    // Otherwise it is the number of rows moved, 0 when the paper had none, and -1 on failure.
    return keep_absence ? 1 : int(kept.affected());
}

Store::SubmitResult PgStore::submit(std::int64_t account_id, const std::vector<PostText>& posts,
                                    std::int64_t max_bytes, std::int64_t now_ms) {
    std::vector<IncomingPost> incoming;
    incoming.reserve(posts.size());
    // Digests are computed before a pooled connection is taken, so hashing does not hold one.
    for (const PostText& post : posts)
        incoming.push_back({post.paper_id, post.xml, hex_digest(post.xml)});
    auto connection = pool_.take();
    // Every return below that does not commit rolls back through this object's destructor.
    PgTransaction transaction(*connection);
    const bool locked = transaction.begun() && lock_account(*connection, account_id);
    const PgResult stored_rows =
        connection->run("SELECT paper_id, digest, octet_length(xml), position FROM posts "
                        "WHERE account_id = $1",
                        {account_id});
    if (!locked || !stored_rows.ok()) {
        failed(*connection, "reading a submit's posts");
        return SubmitResult::failed;
    }
    StoredPosts stored;
    std::int64_t total = 0;
    std::int64_t position = 0;
    // stored maps each paper id to its digest and size. total is the account's bytes now, and
    // position is the highest position in use.
    for (int row = 0; row < stored_rows.rows(); ++row) {
        const std::int64_t bytes = stored_rows.integer(row, 2);
        stored[stored_rows.text(row, 0)] = {stored_rows.text(row, 1), bytes};
        total += bytes;
        position = std::max(position, stored_rows.integer(row, 3));
    }
    // The plan gives the updates in their order and the account's size after them; a too-large
    // result stores nothing.
    const SubmitPlan plan = plan_submit(incoming, stored, total);
    if (plan.account_bytes > max_bytes)
        return SubmitResult::too_large;

    const std::int64_t change = add_change(*connection, account_id, "submit", now_ms);
    std::int64_t changed = 0;
    bool ok = change > 0;
    for (const PostUpdate& update : plan.updates) {
        if (!ok)
            break;
        // Each update takes the next position after the highest, so the submitted posts follow all
        // others in submit order. For example, with positions up to 4, three updates get 5, 6 and
        // 7.
        ++position;
        // A changed post has its old row, or its absence, kept under the change before the new row
        // goes in. An unchanged post only moves.
        if (update.changed) {
            ++changed;
            ok = set_aside(*connection, change, account_id, update.paper_id, true) == 1 &&
                 connection
                     ->run("INSERT INTO posts(account_id, paper_id, xml, digest, position) "
                           "VALUES($1, $2, $3, $4, $5)",
                           {account_id, update.paper_id, PgParam::bytes(update.xml), update.digest,
                            position})
                     .ok();
        } else {
            ok = connection
                     ->run("UPDATE posts SET position = $1 WHERE account_id = $2 AND "
                           "paper_id = $3",
                           {position, account_id, update.paper_id})
                     .ok();
        }
    }
    // Only changed posts are counted, so a submit that merely reorders posts leaves no change in
    // the history.
    if (!ok || !finish_change(*connection, account_id, change, now_ms, changed) ||
        !transaction.commit()) {
        failed(*connection, "storing a submit");
        return SubmitResult::failed;
    }
    return SubmitResult::stored;
}

Store::CreateResult PgStore::create_post(std::int64_t account_id, const PostText& post,
                                         std::int64_t max_bytes, std::int64_t now_ms) {
    const std::string digest = hex_digest(post.xml);
    auto connection = pool_.take();
    PgTransaction transaction(*connection);
    // The account's row stays locked until the commit, so no other process
    // takes the id between the look and the insert.
    const bool locked = transaction.begun() && lock_account(*connection, account_id);
    // One query gives the account's bytes, its highest position and whether the id is in use.
    // COALESCE makes the first two 0 for an empty account.
    const PgResult stored = connection->run(
        "SELECT COALESCE(SUM(octet_length(xml)), 0)::bigint, COALESCE(MAX(position), 0), "
        "COUNT(*) FILTER (WHERE paper_id = $2) FROM posts WHERE account_id = $1",
        {account_id, post.paper_id});
    if (!locked || !stored.ok()) {
        failed(*connection, "starting to create a post");
        return CreateResult::failed;
    }
    // taken rolls back, so the caller can try another id.
    if (stored.integer(0, 2) > 0)
        return CreateResult::taken;
    // For example, 900 stored bytes plus a 200-byte post against a 1000-byte limit is too large.
    if (stored.integer(0, 0) + std::int64_t(post.xml.size()) > max_bytes)
        return CreateResult::too_large;
    const std::int64_t change = add_change(*connection, account_id, "create", now_ms);
    // keep_absence records that the paper did not exist, so a restore to before this moment
    // deletes it again. The post goes after the highest position, at the end.
    if (change > 0 && set_aside(*connection, change, account_id, post.paper_id, true) == 1 &&
        connection
            ->run("INSERT INTO posts(account_id, paper_id, xml, digest, position) "
                  "VALUES($1, $2, $3, $4, $5)",
                  {account_id, post.paper_id, PgParam::bytes(post.xml), digest,
                   stored.integer(0, 1) + 1})
            .ok() &&
        finish_change(*connection, account_id, change, now_ms, 1) && transaction.commit())
        return CreateResult::created;
    failed(*connection, "creating a post");
    return CreateResult::failed;
}

// The posts come one by one straight into the document, which takes its
// whole room at the first, so no post is held twice.
std::optional<std::string> PgStore::document(std::int64_t account_id) {
    std::string out = "<xml>";
    bool first = true;
    auto connection = pool_.take();
    if (!connection->each_row(
            "SELECT xml, (SELECT SUM(octet_length(xml))::bigint FROM posts WHERE account_id = $1) "
            "FROM posts WHERE account_id = $1 ORDER BY position",
            {account_id}, true, [&](const PgResult& row) {
                // The second column holds the same total on every row. It is read at the first row
                // to reserve room for all posts plus 11 bytes: five for "<xml>" and six for
                // "</xml>". With no posts the callback never runs, and the result is
                // "<xml></xml>".
                if (std::exchange(first, false))
                    out.reserve(size_t(row.integer(0, 1)) + 11);
                out += row.view(0, 0);
                return true;
            })) {
        failed(*connection, "reading the posts");
        return std::nullopt;
    }
    out += "</xml>";
    return out;
}

std::optional<std::int64_t> PgStore::account_bytes(std::int64_t account_id) {
    auto connection = pool_.take();
    const PgResult total = connection->run(
        "SELECT COALESCE(SUM(octet_length(xml)), 0)::bigint FROM posts WHERE account_id = $1",
        {account_id});
    if (!total.ok()) {
        failed(*connection, "reading the posts");
        return std::nullopt;
    }
    return total.integer(0, 0);
}

std::optional<std::vector<StoredPost>> PgStore::posts(std::int64_t account_id) {
    auto connection = pool_.take();
    std::vector<StoredPost> out;
    // Rows arrive one at a time in position order, in binary, so each xml value is its raw bytes.
    if (!connection->each_row(
            "SELECT paper_id, xml FROM posts WHERE account_id = $1 ORDER BY position", {account_id},
            true, [&](const PgResult& row) {
                out.push_back({row.text(0, 0), row.text(0, 1)});
                return true;
            })) {
        failed(*connection, "reading the posts");
        return std::nullopt;
    }
    return out;
}

bool PgStore::delete_posts(std::int64_t account_id, const std::vector<std::string>& paper_ids,
                           std::int64_t now_ms) {
    auto connection = pool_.take();
    PgTransaction transaction(*connection);
    // change stays 0 when BEGIN or the lock fails, which makes ok false before any post is
    // touched.
    const std::int64_t change = transaction.begun() && lock_account(*connection, account_id)
                                    ? add_change(*connection, account_id, "delete", now_ms)
                                    : 0;
    std::int64_t deleted = 0;
    bool ok = change > 0;
    for (const std::string& id : paper_ids) {
        // Without keep_absence, an id with no post moves nothing and counts 0; when none existed,
        // finish_change drops the empty change. After a failure, ok stays false for the rest.
        const int removed = ok ? set_aside(*connection, change, account_id, id, false) : -1;
        ok = removed >= 0;
        deleted += removed;
    }
    if (!ok || !finish_change(*connection, account_id, change, now_ms, deleted) ||
        !transaction.commit())
        return failed(*connection, "deleting posts");
    return true;
}

std::optional<History> PgStore::history(std::int64_t account_id) {
    auto connection = pool_.take();
    const PgResult from =
        connection->run("SELECT history_from FROM accounts WHERE id = $1", {account_id});
    // Newest first; the id orders changes made in the same millisecond.
    const PgResult changes = connection->run(
        "SELECT at, kind, posts FROM changes WHERE account_id = $1 ORDER BY at DESC, id DESC",
        {account_id});
    if (!from.ok() || from.rows() == 0 || !changes.ok()) {
        failed(*connection, "reading the history");
        return std::nullopt;
    }
    History history;
    history.restorable_from_ms = from.integer(0, 0);
    for (int row = 0; row < changes.rows(); ++row)
        history.changes.push_back(
            {changes.integer(row, 0), changes.text(row, 1), changes.integer(row, 2)});
    return history;
}

Store::RestoreResult PgStore::restore(std::int64_t account_id, std::int64_t at_ms,
                                      std::int64_t now_ms) {
    auto connection = pool_.take();
    PgTransaction transaction(*connection);
    std::int64_t history_from = 0;
    if (!transaction.begun() || !lock_account(*connection, account_id, &history_from)) {
        failed(*connection, "starting a restore");
        return RestoreResult::failed;
    }
    // For example, with history_from at 5000 a restore to 4000 is too_old, since changes at or
    // before 5000 may already be deleted.
    if (at_ms < history_from)
        return RestoreResult::too_old;
    // The restore is itself a change with kept earlier states, so a later restore can undo it.
    const std::int64_t change = add_change(*connection, account_id, "restore", now_ms);
    std::int64_t changed = 0;
    if (change > 0 && undo_to(*connection, account_id, at_ms, change, changed) &&
        finish_change(*connection, account_id, change, now_ms, changed) && transaction.commit())
        return RestoreResult::restored;
    failed(*connection, "restoring posts");
    return RestoreResult::failed;
}

// Each post that a change after the moment touched goes back to its state
// before the oldest of those changes; the states it replaces are kept under
// the change, and changed counts the posts that differed.
bool PgStore::undo_to(PgConnection& connection, std::int64_t account_id, std::int64_t at_ms,
                      std::int64_t change_id, std::int64_t& changed) {
    // restore_target holds, for each paper, the state to go back to; it goes when the transaction
    // ends. COLLATE "C" compares paper ids byte by byte. Each paper touched by a change after
    // at_ms, other than this restore's own change, takes the state saved by the oldest such
    // change, which is its state at at_ms. For example, if changes 7 (at 100) and 9 (at 200) saved
    // paper P, a restore to 50 takes P's row from change 7. Changes made exactly at at_ms stay.
    if (!connection.execute(R"(
            CREATE TEMP TABLE restore_target (paper_id text COLLATE "C", xml bytea,
                                              digest text, position bigint) ON COMMIT DROP)") ||
        !connection
             .run(R"(
            INSERT INTO restore_target
            SELECT e.paper_id, e.xml, e.digest, e.position
            FROM earlier_posts e JOIN changes c ON c.id = e.change_id
            WHERE c.account_id = $1 AND c.at > $2 AND c.id < $3 AND c.id = (
                SELECT MIN(c2.id) FROM earlier_posts e2 JOIN changes c2 ON c2.id = e2.change_id
                WHERE c2.account_id = $1 AND c2.at > $2 AND c2.id < $3
                      AND e2.paper_id = e.paper_id))",
                  {account_id, at_ms, change_id})
             .ok())
        return false;
    // Before anything is overwritten, each target paper's current state that will differ is kept
    // under the restore's change. The LEFT JOIN gives NULLs for a paper absent now, and IS
    // DISTINCT FROM treats two absences as equal, so those are neither kept nor counted.
    const PgResult kept = connection.run(R"(
        INSERT INTO earlier_posts(change_id, paper_id, xml, digest, position)
        SELECT $1::bigint, t.paper_id, p.xml, p.digest, p.position
        FROM restore_target t LEFT JOIN posts p ON p.account_id = $2 AND p.paper_id = t.paper_id
        WHERE p.digest IS DISTINCT FROM t.digest)",
                                         {change_id, account_id});
    if (!kept.ok())
        return false;
    changed = kept.affected();
    // Targets that were absent at the moment are deleted; the rest are inserted or overwritten in
    // place, position included.
    return connection
               .run("DELETE FROM posts WHERE account_id = $1 AND paper_id IN "
                    "(SELECT paper_id FROM restore_target WHERE xml IS NULL)",
                    {account_id})
               .ok() &&
           connection
               .run(R"(
        INSERT INTO posts(account_id, paper_id, xml, digest, position)
        SELECT $1::bigint, paper_id, xml, digest, position FROM restore_target WHERE xml IS NOT NULL
        ON CONFLICT (account_id, paper_id) DO UPDATE SET
            xml = excluded.xml, digest = excluded.digest, position = excluded.position)",
                    {account_id})
               .ok();
}
