#pragma once
// Small helpers over SQLite's C interface for the SQLite back end.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

// One prepared statement, finalized on every way out.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value) {
        if (stmt_)
            sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& bind_real(int index, double value) {
        if (stmt_)
            sqlite3_bind_double(stmt_, index, value);
        return *this;
    }
    // The text must outlive the statement's steps: it is not copied, so a
    // large post is never held twice.
    Statement& bind(int index, std::string_view text) {
        if (stmt_)
            sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_STATIC);
        return *this;
    }
    // A temporary would be gone before the statement runs.
    Statement& bind(int index, std::string&& text) = delete;
    Statement& bind_blob(int index, std::string_view bytes) {
        if (stmt_)
            sqlite3_bind_blob(stmt_, index, bytes.empty() ? "" : bytes.data(), int(bytes.size()),
                              SQLITE_STATIC);
        return *this;
    }
    // Ready to run again with new values.
    void reset() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    // Runs to the end; whether that worked.
    bool run() { return step() == SQLITE_DONE; }
    std::int64_t integer(int column) { return sqlite3_column_int64(stmt_, column); }
    double real(int column) { return sqlite3_column_double(stmt_, column); }
    bool is_null(int column) { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
    std::string text(int column) {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        return data ? std::string(data, size_t(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE ... COMMIT, rolled back unless committed; a plain BEGIN
// for reading alone.
class Transaction {
public:
    explicit Transaction(sqlite3* db, const char* begin = "BEGIN IMMEDIATE") : db_(db) {
        begun_ = exec(begin);
    }
    ~Transaction() {
        if (begun_)
            exec("ROLLBACK");
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool begun() const { return begun_; }
    bool commit() {
        if (!begun_ || !exec("COMMIT"))
            return false;
        begun_ = false;
        return true;
    }

private:
    bool exec(const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3* db_;
    bool begun_ = false;
};
