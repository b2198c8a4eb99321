#pragma once
// Where a sync server under test keeps its data: a fresh folder of its own
// (for the SQLite database, logs and copies) and, when a PostgreSQL
// database is named, a fresh schema of its own in that database. Both are
// removed at the end.

#include <string>
#include <vector>

class ServerData {
public:
    // PostgreSQL when the environment's QUILLOMATIC_TEST_POSTGRESQL names a
    // database (a "key=value" connection string), else SQLite.
    ServerData();
    // A "key=value" connection string to a PostgreSQL database, or empty.
    explicit ServerData(const std::string& postgresql);
    ~ServerData();
    ServerData(const ServerData&) = delete;
    ServerData& operator=(const ServerData&) = delete;

    // Whether the folder (and the schema) could be made; why not in error().
    bool ready() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    bool postgresql() const { return !connection_.empty(); }
    const std::string& folder() const { return folder_; }
    // The server's arguments that point it at the data (--data or
    // --database), followed by more.
    std::vector<std::string> args(const std::vector<std::string>& more = {}) const;
    // The connection string into the schema, for PostgreSQL.
    const std::string& connection() const { return connection_; }
    // Runs SQL on the database and gives the first value of its first row
    // (empty when none), for tests that look inside.
    std::string query(const std::string& sql) const;

private:
    std::string folder_;
    std::string schema_;
    std::string database_; // the connection string without the schema
    std::string connection_;
    std::string error_;
};

// The environment's QUILLOMATIC_TEST_POSTGRESQL, or empty.
std::string test_postgresql();
