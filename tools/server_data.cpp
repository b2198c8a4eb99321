/*
 * Gives a sync server under test a private temporary folder and, when a PostgreSQL connection
 * string is given, a private schema. The constructor makes both and keeps the first failure in
 * error_, and the destructor removes what was made. Each query opens its own connection for a
 * single statement.
 */
#include "server_data.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

// The first value of the first row of the SQL, run on a new connection.
std::string postgresql_value(const std::string& connection, const std::string& sql,
                             std::string* error = nullptr) {
    PGconn* db = PQconnectdb(connection.c_str());
    // An empty notice processor keeps server notices off standard error.
    PQsetNoticeProcessor(
        db, [](void*, const char*) {}, nullptr);
    PGresult* result = PQexec(db, sql.c_str());
    const ExecStatusType status = PQresultStatus(result);
    std::string value;
    if (status == PGRES_TUPLES_OK && PQntuples(result) > 0)
        value = PQgetvalue(result, 0, 0);
    // Only a failure fills error; CREATE SCHEMA ends in PGRES_COMMAND_OK, so error_ stays empty
    // and ready() stays true.
    if (error && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        *error = PQerrorMessage(db);
    PQclear(result);
    PQfinish(db);
    return value;
}

std::string sqlite_value(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a database the server has not made yet is not created here; no
    // row or a NULL first column gives an empty string.
    sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr);
    std::string value;
    if (sqlite3_step(statement) == SQLITE_ROW && sqlite3_column_text(statement, 0))
        value = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

} // namespace

std::string test_postgresql() {
    const char* database = std::getenv("QUILLOMATIC_TEST_POSTGRESQL");
    return database ? database : "";
}

ServerData::ServerData() : ServerData(test_postgresql()) {}

ServerData::ServerData(const std::string& postgresql) : database_(postgresql) {
    char folder[] = "/tmp/quillomatic-server-test-XXXXXX";
    if (!mkdtemp(folder)) {
        error_ = "cannot make a folder in /tmp";
        return;
    }
    folder_ = folder;
    if (database_.empty())
        return;
    static std::atomic<int> made = 0;
    // The process id and a process-wide counter keep names apart across parallel test processes
    // and across several instances in one process: the second instance in pid 4321 gets
    // test_4321_2.
    schema_ = "test_" + std::to_string(getpid()) + "_" + std::to_string(++made);
    postgresql_value(database_, "CREATE SCHEMA " + schema_, &error_);
    // connection_ is set only after the schema exists, so postgresql() and the destructor's DROP
    // both depend on that. search_path puts the server's unqualified tables into the schema.
    if (ready())
        connection_ = database_ + " options='-c search_path=" + schema_ + "'";
}

ServerData::~ServerData() {
    if (!connection_.empty())
        postgresql_value(database_, "DROP SCHEMA " + schema_ + " CASCADE");
    std::error_code ec;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_, ec);
}

std::vector<std::string> ServerData::args(const std::vector<std::string>& more) const {
    std::vector<std::string> all = postgresql()
                                       ? std::vector<std::string>{"--database", connection_}
                                       : std::vector<std::string>{"--data", folder_};
    all.insert(all.end(), more.begin(), more.end());
    return all;
}

std::string ServerData::query(const std::string& sql) const {
    return postgresql() ? postgresql_value(connection_, sql)
                        : sqlite_value(folder_ + "/quillomatic-server.db", sql);
}
