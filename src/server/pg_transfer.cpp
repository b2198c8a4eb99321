// Moving whole accounts into and out of the PostgreSQL back end.

#include "pg_store.h"

namespace {

// Writes a whole import inside one transaction, on a leased connection held for the object's
// lifetime. Each write returns 0 or false on failure and leaves its reason in error. Nothing
// becomes visible until commit.
class PgImport : public Import {
public:
    explicit PgImport(PgPool& pool) : connection_(pool.take()), transaction_(*connection_) {
        if (!transaction_.begun())
            error = connection_->error();
    }

    // RETURNING id hands back the new account's id for its posts and changes. bigserial ids start
    // at 1, so the 0 from failed cannot be mistaken for an account.
    std::int64_t account(const std::string& name, const std::string& password_hash,
                         std::int64_t history_from_ms) override {
        const PgResult added = connection_->run(
            "INSERT INTO accounts(name, password_hash, history_from) VALUES($1, $2, $3) "
            "RETURNING id",
            {name, password_hash, history_from_ms});
        if (!added.ok())
            return failed(added, name);
        ++accounts_added;
        return added.integer(0, 0);
    }

    bool post(std::int64_t account_id, const ArchivedPost& post) override {
        return connection_
                   ->run("INSERT INTO posts(account_id, paper_id, xml, digest, position) "
                         "VALUES($1, $2, $3, $4, $5)",
                         {account_id, post.paper_id, PgParam::bytes(post.xml.value_or("")),
                          post.digest, post.position})
                   .ok() ||
               failed(PgResult(), {});
    }

    std::int64_t change(std::int64_t account_id, const Change& change) override {
        const PgResult added = connection_->run(
            "INSERT INTO changes(account_id, at, kind, posts) VALUES($1, $2, $3, $4) RETURNING id",
            {account_id, change.at_ms, change.kind, change.posts});
        // The new change id links its earlier posts; 0 on failure.
        return added.ok() ? added.integer(0, 0) : failed(added, {});
    }

    bool earlier_post(std::int64_t change_id, const ArchivedPost& post) override {
        // A post without xml records that the paper did not exist before the change, so xml,
        // digest and position are all stored as NULL.
        const bool existed = post.xml.has_value();
        return connection_
                   ->run("INSERT INTO earlier_posts(change_id, paper_id, xml, digest, position) "
                         "VALUES($1, $2, $3, $4, $5)",
                         {change_id, post.paper_id,
                          existed ? PgParam::bytes(*post.xml) : PgParam::null(),
                          existed ? PgParam(post.digest) : PgParam::null(),
                          existed ? PgParam(post.position) : PgParam::null()})
                   .ok() ||
               failed(PgResult(), {});
    }

    bool commit() override { return transaction_.commit() || failed(PgResult(), {}); }

private:
    // Notes why; 0.
    int failed(const PgResult& result, const std::string& name) {
        // Only a duplicate account name gets its own message; any other failure takes the
        // connection's error text.
        error = result.state() == "23505" && !name.empty()
                    ? "an account named " + name + " exists already"
                    : connection_->error();
        return 0;
    }

    PgPool::Lease connection_;
    PgTransaction transaction_;
};

} // namespace

std::unique_ptr<Import> PgStore::begin_import() {
    return std::make_unique<PgImport>(pool_);
}

// Everything is read from one snapshot of the database, large values one
// row at a time.
bool PgStore::export_to(Import& import) {
    auto connection = pool_.take();
    // Repeatable read gives every query below the same snapshot, so posts and changes written
    // meanwhile cannot mix in. Read only guards against writes.
    PgTransaction transaction(*connection, "BEGIN ISOLATION LEVEL REPEATABLE READ, READ ONLY");
    const PgResult accounts =
        connection->run("SELECT id, name, password_hash, history_from FROM accounts ORDER BY id");
    // A failure on the reading side is logged; one of the import says why
    // in its error.
    auto stop = [&] {
        // When the import already set error, the failure came from the writing side and is not
        // logged again.
        return import.error.empty() ? failed(*connection, "exporting accounts") : false;
    };
    if (!transaction.begun() || !accounts.ok())
        return stop();
    auto archived = [](const PgResult& row) {
        // Columns are paper_id, xml, digest and position. A NULL xml becomes nullopt, so an
        // earlier post marking absence stays absent.
        ArchivedPost post{row.text(0, 0), std::nullopt, row.text(0, 2), row.integer(0, 3)};
        if (!row.is_null(0, 1))
            post.xml = row.text(0, 1);
        return post;
    };
    for (int a = 0; a < accounts.rows(); ++a) {
        const std::int64_t id =
            import.account(accounts.text(a, 1), accounts.text(a, 2), accounts.integer(a, 3));
        const PgResult changes = connection->run(
            "SELECT id, at, kind, posts FROM changes WHERE account_id = $1 ORDER BY id",
            {accounts.integer(a, 0)});
        // The source account id is used for reading and the new id for writing. Posts go out in
        // position order, so the importer receives the list as it stands.
        if (id == 0 || !changes.ok() ||
            !connection->each_row("SELECT paper_id, xml, digest, position FROM posts "
                                  "WHERE account_id = $1 ORDER BY position",
                                  {accounts.integer(a, 0)}, true, [&](const PgResult& row) {
                                      return import.post(id, archived(row));
                                  }))
            return stop();
        // Changes go in creation order, each followed at once by its earlier posts under the id
        // the import assigned.
        for (int c = 0; c < changes.rows(); ++c) {
            const std::int64_t change = import.change(
                id, {changes.integer(c, 1), changes.text(c, 2), changes.integer(c, 3)});
            if (change == 0 ||
                !connection->each_row("SELECT paper_id, xml, digest, position FROM "
                                      "earlier_posts WHERE change_id = $1",
                                      {changes.integer(c, 0)}, true, [&](const PgResult& row) {
                                          return import.earlier_post(change, archived(row));
                                      }))
                return stop();
        }
    }
    return true;
}
