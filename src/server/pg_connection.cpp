/*
 * Builds the libpq helpers. Each statement turns its PgParam list into libpq's parallel arrays for
 * that call only. PgResult owns and frees a result and reads values from text or binary rows.
 * each_row streams rows in single-row mode, and PgTransaction rolls back in its destructor. PgPool
 * guards its idle list and count with a mutex: take blocks on a condition variable, and give_back
 * wakes one waiter.
 */
#include "pg_connection.h"

#include <cstring>
#include <endian.h>

namespace {

// The arrays libpq takes. Text values are copied, as libpq wants them ended
// by a zero byte, which a view into a larger text lacks; bytes go as they are.
struct Arrays {
    // The arrays line up with params index by index. Reserving ended first keeps it from
    // reallocating, so the c_str pointers already taken stay valid as the loop adds more. NULL
    // gets a null pointer, bytes point into the caller's view, and text points at its copy.
    explicit Arrays(const std::vector<PgParam>& params) {
        ended.reserve(params.size());
        for (const PgParam& param : params) {
            if (!param.binary && !param.is_null)
                ended.emplace_back(param.value);
            values.push_back(param.is_null  ? nullptr
                             : param.binary ? param.value.data()
                                            : ended.back().c_str());
            lengths.push_back(int(param.value.size()));
            formats.push_back(param.binary ? 1 : 0);
        }
    }
    std::vector<std::string> ended;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;
};

// Later entries win over what the connection string says, earlier ones only
// fill in what it leaves out.
PGconn* open_connection(const std::string& connection_string) {
    // With expand_dbname set to 1, the dbname value is read as a whole connection string. The
    // timeout and application name before it are defaults it may override; the encoding after it
    // is forced to UTF8.
    const char* const keywords[] = {"connect_timeout", "fallback_application_name", "dbname",
                                    "client_encoding", nullptr};
    const char* const values[] = {"10", "quillomatic-server", connection_string.c_str(), "UTF8",
                                  nullptr};
    PGconn* connection = PQconnectdbParams(keywords, values, 1);
    // What the database has to say goes with the failures it reports.
    PQsetNoticeProcessor(
        connection, [](void*, const char*) {}, nullptr);
    return connection;
}

} // namespace

PgResult& PgResult::operator=(PgResult&& other) noexcept {
    if (this != &other) {
        PQclear(result_);
        result_ = other.result_;
        other.result_ = nullptr;
    }
    return *this;
}

bool PgResult::ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_SINGLE_TUPLE;
}

std::string_view PgResult::view(int row, int column) const {
    return {PQgetvalue(result_, row, column), size_t(PQgetlength(result_, row, column))};
}

std::string PgResult::text(int row, int column) const {
    return std::string(view(row, column));
}

std::int64_t PgResult::integer(int row, int column) const {
    const std::string_view value = view(row, column);
    // Text results are parsed in base 10. Binary ones hold an 8-byte or 4-byte big-endian value,
    // and any other size yields 0; for example the four bytes 00 00 01 00 give 256.
    if (PQfformat(result_, column) == 0)
        return std::strtoll(std::string(value).c_str(), nullptr, 10);
    // Binary: big-endian, of the column's size.
    if (value.size() == 8) {
        std::uint64_t big = 0;
        std::memcpy(&big, value.data(), 8);
        return std::int64_t(be64toh(big));
    }
    if (value.size() == 4) {
        std::uint32_t big = 0;
        std::memcpy(&big, value.data(), 4);
        return std::int32_t(be32toh(big));
    }
    return 0;
}

double PgResult::real(int row, int column) const {
    return std::strtod(std::string(view(row, column)).c_str(), nullptr);
}

std::string PgResult::state() const {
    const char* state = PQresultErrorField(result_, PG_DIAG_SQLSTATE);
    return state ? state : "";
}

// number owns the text and value views it, so the value lives as long as the parameter.
PgParam::PgParam(double number) : number(std::to_string(number)), value(this->number) {}

PgParam::PgParam(const PgParam& other)
    : number(other.number), value(other.value), binary(other.binary), is_null(other.is_null) {
    // A copied number must view its own text, not the source's. Text and byte parameters keep
    // viewing the caller's memory.
    if (!other.number.empty() && other.value.data() == other.number.data())
        value = number;
}

PgParam PgParam::bytes(std::string_view bytes) {
    PgParam param(bytes);
    param.binary = true;
    return param;
}

PgParam PgParam::null() {
    PgParam param("");
    param.is_null = true;
    return param;
}

PgResult PgConnection::run(const char* sql, const std::vector<PgParam>& params, bool binary) {
    const Arrays arrays(params);
    return PgResult(PQexecParams(connection_, sql, int(params.size()), nullptr,
                                 arrays.values.data(), arrays.lengths.data(), arrays.formats.data(),
                                 binary ? 1 : 0));
}

bool PgConnection::execute(const char* sql) {
    return PgResult(PQexec(connection_, sql)).ok();
}

bool PgConnection::each_row(const char* sql, const std::vector<PgParam>& params, bool binary,
                            const std::function<bool(const PgResult&)>& row) {
    const Arrays arrays(params);
    if (!PQsendQueryParams(connection_, sql, int(params.size()), nullptr, arrays.values.data(),
                           arrays.lengths.data(), arrays.formats.data(), binary ? 1 : 0))
        return false;
    // In single-row mode each row comes as its own one-row result, and a last result holds none;
    // rows() == 1 picks out the real rows. Once ok is false, no more rows reach the callback, but
    // the loop still drains them.
    bool ok = PQsetSingleRowMode(connection_) == 1;
    // Every result is read, also after a failure, so the connection is ready
    // for the next statement.
    while (PGresult* next = PQgetResult(connection_)) {
        PgResult result(next);
        if (!result.ok())
            ok = false;
        else if (ok && result.rows() == 1 && !row(result))
            ok = false;
    }
    return ok;
}

std::string PgConnection::error() const {
    std::string message = PQerrorMessage(connection_);
    // Trailing newlines and spaces are dropped and inner newlines become spaces, so a multi-line
    // message logs as one line.
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    for (char& c : message) {
        if (c == '\n')
            c = ' ';
    }
    return message;
}

bool PgConnection::usable() {
    if (PQstatus(connection_) == CONNECTION_OK)
        return true;
    // A connection that is not OK is reset once, in place; the return says whether that brought it
    // back.
    PQreset(connection_);
    return PQstatus(connection_) == CONNECTION_OK;
}

PgTransaction::PgTransaction(PgConnection& connection, const char* begin)
    : connection_(connection) {
    // begun_ holds only if BEGIN worked, so after a failed BEGIN, commit returns false and the
    // destructor sends nothing.
    begun_ = connection_.execute(begin);
}

PgTransaction::~PgTransaction() {
    if (begun_)
        connection_.execute("ROLLBACK");
}

bool PgTransaction::commit() {
    if (!begun_)
        return false;
    // Cleared before COMMIT runs, so the destructor never sends ROLLBACK after a commit attempt,
    // even a failed one.
    begun_ = false;
    return connection_.execute("COMMIT");
}

// A limit of zero becomes one, so take can open at least one connection.
PgPool::PgPool(std::string connection_string, std::size_t limit)
    : connection_string_(std::move(connection_string)), limit_(std::max<std::size_t>(1, limit)) {}

std::unique_ptr<PgConnection> PgPool::connect(std::string& error) const {
    auto connection = std::make_unique<PgConnection>(open_connection(connection_string_));
    if (!connection->usable()) {
        error = connection->error();
        return nullptr;
    }
    return connection;
}

PgPool::Lease PgPool::take() {
    std::unique_lock lock(mutex_);
    // Waits until a connection is idle or fewer than limit_ are open; each give_back wakes one
    // waiter.
    returned_.wait(lock, [&] { return !idle_.empty() || open_ < limit_; });
    if (!idle_.empty()) {
        std::unique_ptr<PgConnection> connection = std::move(idle_.back());
        idle_.pop_back();
        lock.unlock();
        // A connection the database dropped (a restart, a failover) is made
        // anew; if that fails, the task fails and logs why.
        connection->usable();
        return Lease(*this, std::move(connection));
    }
    // Counted before unlocking, so concurrent takes cannot open more than limit_, while the slow
    // connect runs without the lock.
    ++open_;
    lock.unlock();
    return Lease(*this, std::make_unique<PgConnection>(open_connection(connection_string_)));
}

void PgPool::give_back(std::unique_ptr<PgConnection> connection) {
    {
        std::lock_guard lock(mutex_);
        idle_.push_back(std::move(connection));
    }
    returned_.notify_one();
}
