#pragma once
// Small helpers over libpq for the PostgreSQL back end: results freed on
// every way out, parameters as text or bytes, transactions rolled back unless
// committed, and a pool of connections shared by the serving threads.

#include <libpq-fe.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PgResult {
public:
    explicit PgResult(PGresult* result = nullptr) : result_(result) {}
    ~PgResult() { PQclear(result_); }
    PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    // A command that worked, or rows.
    bool ok() const;
    int rows() const { return PQntuples(result_); }
    bool is_null(int row, int column) const { return PQgetisnull(result_, row, column); }
    // The bytes of a value (of a bytea too, in a result asked for in binary).
    std::string text(int row, int column) const;
    std::string_view view(int row, int column) const;
    // A whole number, from a text or a binary result.
    std::int64_t integer(int row, int column) const;
    double real(int row, int column) const;
    // The rows a command changed.
    std::int64_t affected() const { return std::strtoll(PQcmdTuples(result_), nullptr, 10); }
    // The five-character SQLSTATE of a failure, empty when none.
    std::string state() const;

private:
    PGresult* result_;
};

// One parameter of a query: a text (typed by the statement), a number, the
// bytes of a bytea, or NULL.
struct PgParam {
    PgParam(std::string_view text) : value(text) {}
    PgParam(const std::string& text) : value(text) {}
    PgParam(const char* text) : value(text) {}
    PgParam(std::int64_t number) : number(std::to_string(number)), value(this->number) {}
    PgParam(int number) : PgParam(std::int64_t(number)) {}
    PgParam(double number);
    static PgParam bytes(std::string_view bytes);
    static PgParam null();

    PgParam(const PgParam& other);
    PgParam& operator=(const PgParam&) = delete;

    std::string number; // the text of a number, which value points into
    std::string_view value;
    bool binary = false;
    bool is_null = false;
};

class PgConnection {
public:
    explicit PgConnection(PGconn* connection) : connection_(connection) {}
    ~PgConnection() { PQfinish(connection_); }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // One statement; the rows in binary when asked (for bytea values).
    PgResult run(const char* sql, const std::vector<PgParam>& params = {}, bool binary = false);
    // Statements without parameters, several at once.
    bool execute(const char* sql);
    // One statement whose rows come one at a time, so that large values are
    // never all held at once; row returns false to stop (which fails).
    bool each_row(const char* sql, const std::vector<PgParam>& params, bool binary,
                  const std::function<bool(const PgResult&)>& row);
    // The connection's last error, on one line.
    std::string error() const;
    // Makes a broken connection anew; whether it works.
    bool usable();

private:
    PGconn* connection_;
};

// BEGIN ... COMMIT, rolled back unless committed.
class PgTransaction {
public:
    explicit PgTransaction(PgConnection& connection, const char* begin = "BEGIN");
    ~PgTransaction();
    PgTransaction(const PgTransaction&) = delete;
    PgTransaction& operator=(const PgTransaction&) = delete;

    bool begun() const { return begun_; }
    bool commit();

private:
    PgConnection& connection_;
    bool begun_ = false;
};

// Opens the connections on demand, up to a limit; a task waits for one when
// all are in use.
class PgPool {
public:
    PgPool(std::string connection_string, std::size_t limit);
    PgPool(const PgPool&) = delete;
    PgPool& operator=(const PgPool&) = delete;

    // A connection, at the pool's disposal again when the lease ends.
    class Lease {
    public:
        Lease(PgPool& pool, std::unique_ptr<PgConnection> connection)
            : pool_(pool), connection_(std::move(connection)) {}
        ~Lease() { pool_.give_back(std::move(connection_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        PgConnection& operator*() { return *connection_; }
        PgConnection* operator->() { return connection_.get(); }

    private:
        PgPool& pool_;
        std::unique_ptr<PgConnection> connection_;
    };
    Lease take();
    // Opens a connection; nothing, with the reason in error, when the
    // database cannot be reached.
    std::unique_ptr<PgConnection> connect(std::string& error) const;

private:
    void give_back(std::unique_ptr<PgConnection> connection);

    const std::string connection_string_;
    const std::size_t limit_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<PgConnection>> idle_;
    std::size_t open_ = 0;
};
