/*
 * Bridges libmicrohttpd and the server's pages, keeping one Call per request across the library's
 * repeated calls to on_request. The first call runs begin, which handles routing, cookies,
 * session, header checks and reserving memory for the body. Later calls with upload data go to
 * read_body, which feeds the FormReader, and the last call goes to finish, which runs the page. A
 * page that needs a password hash goes through send_later: the connection is suspended, the job
 * runs on hashing_, and the job stores its reply in Call::ready and resumes the connection, so
 * finish runs again and sends it. The completion callback frees the Call.
 */
#include "http_server.h"

#include "certificates.h"
#include "client_address.h"
#include "cookies.h"
#include "html.h"
#include "log.h"

#include <microhttpd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstring>
#include <netdb.h>
#include <thread>

namespace {

// Serving threads, each with its own epoll set. Requests do their database
// work on them, so a few are kept even on one core.
int serving_threads() {
    // Gives at least 4 threads even on one core and at most 16; a hardware_concurrency of 0,
    // meaning unknown, also gives 4.
    return std::clamp<int>(int(std::thread::hardware_concurrency()), 4, 16);
}

// Each password hash takes 64 MiB and a core for a while: as many hashing
// workers as cores, and a queue that waits at most a few seconds.
int hashing_workers() {
    // Gives one worker per core between 1 and 16; an unknown count of 0 gives 1.
    return std::clamp<int>(int(std::thread::hardware_concurrency()), 1, 16);
}
// With 32 jobs waiting, push refuses the next one and the page gets a busy reply.
constexpr std::size_t hashing_queue_length = 32;

// Seconds a connection may stay silent before it is closed.
constexpr unsigned idle_seconds = 15;

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string header(MHD_Connection* connection, const char* name) {
    const char* value = MHD_lookup_connection_value(connection, MHD_HEADER_KIND, name);
    // A missing header reads as empty, the same as an empty one.
    return value ? std::string(value) : std::string();
}

// The last X-Forwarded-For header: the one the nearest proxy wrote.
std::string forwarded_for(MHD_Connection* connection) {
    std::string last;
    MHD_get_connection_values(
        connection, MHD_HEADER_KIND,
        [](void* out, MHD_ValueKind, const char* key, const char* value) {
            // Each matching header overwrites the one before, so the last one remains; names are
            // compared ignoring case.
            if (value && strcasecmp(key, "X-Forwarded-For") == 0)
                *static_cast<std::string*>(out) = value;
            return MHD_YES;
        },
        &last);
    return last;
}

std::string peer_address(MHD_Connection* connection) {
    const MHD_ConnectionInfo* info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
    char host[NI_MAXHOST] = {};
    if (!info || !info->client_addr)
        return {};
    // getnameinfo needs the length of the address family's own struct.
    const socklen_t length =
        info->client_addr->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    // NI_NUMERICHOST gives the numeric address with no name lookup; when that fails the address is
    // empty.
    if (getnameinfo(info->client_addr, length, host, sizeof host, nullptr, 0, NI_NUMERICHOST) != 0)
        return {};
    return host;
}

bool is_form(std::string type) {
    // Content-Type may come in any case and with "; charset=..." after it, hence the lowering and
    // the prefix match.
    std::transform(type.begin(), type.end(), type.begin(), ::tolower);
    return type.starts_with("application/x-www-form-urlencoded");
}

// The reply's body and its share of the memory budget, until the library
// has sent it.
struct SentBody {
    std::string text;
    MemoryBudget::Share share;
};

void log_from_library(void*, const char* format, va_list args) {
    char text[512];
    // vsnprintf cuts a longer message to 511 bytes.
    std::vsnprintf(text, sizeof text, format, args);
    std::string line(text);
    // Trailing line ends are dropped so each library message is one log line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    log_line("http: " + line);
}

// Any value other than MHD_YES becomes MHD_NO.
MHD_Result as_result(int value) {
    return value == MHD_YES ? MHD_YES : MHD_NO;
}

} // namespace

// One request's state across the library's calls, from the first header call to the completion
// callback.
struct HttpServer::Call {
    const Route* route = nullptr;
    Request request;
    FormReader form;
    std::size_t body_bytes = 0;
    MemoryBudget::Share share;
    // Guards ready and waiting, since ready is written on a hashing worker and read on a serving
    // thread.
    std::mutex mutex;
    std::optional<Reply> ready; // made on a hashing worker
    bool waiting = false;       // for the hashing queue
};

HttpServer::HttpServer(ServerState& state, Certificates* certificates)
    : state_(state), certificates_(certificates),
      hashing_(hashing_workers(), hashing_queue_length) {}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(std::string& error) {
    addrinfo hints{};
    hints.ai_flags = AI_PASSIVE;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(state_.options.port);
    // Only the first address found is used.
    if (getaddrinfo(state_.options.host.c_str(), port.c_str(), &hints, &found) != 0 || !found) {
        error = "cannot find the address " + state_.options.host;
        return false;
    }
    // Suspend and resume are needed by send_later to set a connection aside during hashing.
    unsigned flags = MHD_USE_EPOLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (found->ai_family == AF_INET6)
        flags |= MHD_USE_IPv6;
    if (certificates_)
        flags |= MHD_USE_TLS;
    // Behind a proxy every client comes from the proxy's address: the proxy
    // limits its clients' connections.
    const unsigned per_address =
        state_.options.trusted_proxies.empty() ? unsigned(state_.options.max_per_address) : 0;
    // The array ends in MHD_OPTION_END; without certificates, tls + 2 passes only that end, so no
    // TLS options are given.
    MHD_OptionItem tls[] = {
        {MHD_OPTION_HTTPS_CERT_CALLBACK, 0,
         certificates_ ? reinterpret_cast<void*>(Certificates::retrieve_function()) : nullptr},
        {MHD_OPTION_HTTPS_PRIORITIES, 0, const_cast<char*>(Certificates::priorities())},
        {MHD_OPTION_END, 0, nullptr}};
    daemon_ = MHD_start_daemon(
        flags, 0, nullptr, nullptr,
        [](void* self, MHD_Connection* connection, const char* url, const char* method, const char*,
           const char* upload_data, size_t* upload_size, void** call) {
            // The library keeps *call for the whole request; on_request takes it by reference so
            // the Call made on the first call is stored back.
            return as_result(static_cast<HttpServer*>(self)->on_request(
                connection, url, method, upload_data, upload_size,
                *reinterpret_cast<Call**>(call)));
        },
        this, MHD_OPTION_EXTERNAL_LOGGER, log_from_library, nullptr, MHD_OPTION_SOCK_ADDR,
        found->ai_addr, MHD_OPTION_THREAD_POOL_SIZE, unsigned(serving_threads()),
        MHD_OPTION_CONNECTION_LIMIT, unsigned(state_.options.max_connections),
        MHD_OPTION_PER_IP_CONNECTION_LIMIT, per_address, MHD_OPTION_CONNECTION_TIMEOUT,
        idle_seconds, MHD_OPTION_NOTIFY_COMPLETED,
        +[](void*, MHD_Connection*, void** call, MHD_RequestTerminationCode) {
            // Runs when the request ends for any reason, freeing the Call made in on_request.
            delete static_cast<Call*>(*call);
            *call = nullptr;
        },
        nullptr, MHD_OPTION_ARRAY, certificates_ ? tls : tls + 2, MHD_OPTION_END);
    freeaddrinfo(found);
    if (!daemon_) {
        error = "cannot listen on " + state_.options.host + ":" + port;
        return false;
    }
    return true;
}

int HttpServer::port() const {
    const MHD_DaemonInfo* info =
        daemon_ ? MHD_get_daemon_info(daemon_, MHD_DAEMON_INFO_BIND_PORT) : nullptr;
    // Gives the port actually bound, or 0 when not listening.
    return info ? info->port : 0;
}

void HttpServer::stop() {
    // Every connection set aside for hashing is taken up again before the
    // library closes them all.
    hashing_.stop();
    if (daemon_)
        MHD_stop_daemon(daemon_);
    // Cleared so that the destructor's stop after an explicit stop does not stop the daemon twice.
    daemon_ = nullptr;
}

int HttpServer::on_request(MHD_Connection* connection, const char* url, const char* method,
                           const char* upload_data, size_t* upload_size, Call*& call) {
    // The first call for a request carries only the headers; body data comes in later calls, and
    // the last call has an upload size of 0.
    if (!call) {
        call = new Call;
        return begin(connection, url, method, *call);
    }
    if (*upload_size > 0) {
        const int result = read_body(*call, upload_data, *upload_size);
        *upload_size = 0;
        return result;
    }
    return finish(connection, *call);
}

int HttpServer::begin(MHD_Connection* connection, const char* url, const char* method_text,
                      Call& call) {
    Request& request = call.request;
    // HEAD is routed and handled as a GET.
    request.method = std::strcmp(method_text, "HEAD") == 0 ? "GET" : method_text;
    request.client = client_address(peer_address(connection), forwarded_for(connection),
                                    state_.options.trusted_proxies);
    request.host = header(connection, "Host").substr(0, 255);
    const std::string path = url;
    const std::string& prefix = state_.options.prefix;
    int refusal = 404;
    // A prefix "/notes" matches "/notes" and "/notes/x" but not "/notesx".
    if (path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/')) {
        request.path = path.substr(prefix.size());
        // refusal stays 404 unless find_route changes it; a 405 gets its own text below.
        call.route = find_route(request.method, request.path, refusal, request.paper_id);
    } else {
        request.path = path;
    }
    if (!call.route)
        return send(connection, call,
                    text_reply(refusal, refusal == 405 ? "method not allowed" : "no such page"));
    const std::string cookies = header(connection, "Cookie");
    // Cookie values are cut to 128 bytes, whatever the browser sent.
    request.session_token = cookie_value(cookies, session_cookie_name).substr(0, 128);
    request.form_cookie = cookie_value(cookies, form_cookie_name).substr(0, 128);
    request.from_browser =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Origin") ||
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, "Sec-Fetch-Site");
    const char* search = MHD_lookup_connection_value(connection, MHD_GET_ARGUMENT_KIND, "q");
    request.search = search ? std::string(search).substr(0, 1000) : std::string();
    // The session is looked up only when the route uses one and a token came; a route that does
    // not require it goes on without an account.
    if (call.route->session != Route::Session::unused && !request.session_token.empty())
        request.account = state_.sessions.account(request.session_token, now_seconds());
    if (call.route->session == Route::Session::required && !request.account)
        return send(connection, call, text_reply(401, "not logged in"));
    // Only POST bodies are read. Other methods reach finish with the default FormReader, which
    // decodes to an empty form.
    if (request.method != "POST")
        return MHD_YES;
    if (!is_form(header(connection, "Content-Type")))
        return send(connection, call,
                    text_reply(415, "expected an application/x-www-form-urlencoded body"));
    const std::string encoding = header(connection, "Content-Encoding");
    if (!encoding.empty() && strcasecmp(encoding.c_str(), "identity") != 0)
        return send(connection, call, text_reply(415, "compressed bodies are not taken"));
    // Forms come with their length: a body of unknown length could only be
    // held by growing it, copy after copy.
    const std::string length = header(connection, "Content-Length");
    if (length.empty())
        return send(connection, call, text_reply(411, "a body needs a Content-Length"));
    // Text that is not a number reads as 0, and an overflow gives the largest value, which exceeds
    // any limit.
    const unsigned long long bytes = std::strtoull(length.c_str(), nullptr, 10);
    if (bytes > body_limit(state_, *call.route))
        return send(connection, call, too_large_reply(state_, *call.route));
    // The memory is reserved before any body byte is read, so bodies in flight together stay
    // within the budget.
    if (!call.share.grow(state_.budget, std::size_t(bytes))) {
        Reply busy = text_reply(503, "the server is busy; try again");
        busy.headers.emplace_back("Retry-After", "5");
        return send(connection, call, std::move(busy));
    }
    // The reader is given the announced length so a value reserves its room once.
    call.form = FormReader(std::size_t(bytes));
    return MHD_YES;
}

int HttpServer::read_body(Call& call, const char* data, size_t size) {
    // The library holds a body to its Content-Length, unless it is sent in
    // chunks all the same: past its length it ends the connection.
    call.body_bytes += size;
    // A body longer than what begin reserved from the Content-Length is refused.
    if (call.body_bytes > call.share.bytes()) {
        log_line("refused " + call.request.method + " " + quoted(call.request.path) + " from " +
                 call.request.client + ": body longer than its Content-Length");
        // MHD_NO ends the connection without a reply.
        return MHD_NO;
    }
    // A false from feed is not acted on here; finish reports the malformed body as a 400.
    call.form.feed(std::string_view(data, size));
    return MHD_YES;
}

int HttpServer::finish(MHD_Connection* connection, Call& call) {
    {
        std::lock_guard lock(call.mutex);
        // After the hashing worker resumes the connection, ready holds the page's reply; while
        // waiting with nothing ready there is nothing to send.
        if (call.ready)
            return send(connection, call, std::move(*call.ready));
        if (call.waiting)
            return MHD_YES;
    }
    // For requests without a body this decodes an empty form.
    std::optional<FormFields> fields = call.form.finish();
    if (!fields)
        return send(connection, call, text_reply(400, "malformed form body"));
    call.request.form = std::move(*fields);
    return send_later(connection, call, call.route->page(state_, call.request));
}

int HttpServer::send_later(MHD_Connection* connection, Call& call, Outcome outcome) {
    if (!outcome.hashing)
        return send(connection, call, std::move(outcome.reply));
    // The connection is set aside until its hash is done, so the serving
    // thread goes on with other connections meanwhile.
    auto set_ready = [connection, &call](Reply reply) {
        {
            std::lock_guard lock(call.mutex);
            call.ready = std::move(reply);
        }
        MHD_resume_connection(connection);
    };
    // Set before suspending and queueing, so a later finish call without a reply answers nothing.
    call.waiting = true;
    MHD_suspend_connection(connection);
    const bool queued =
        hashing_.push({[set_ready, hashing = std::move(outcome.hashing)] { set_ready(hashing()); },
                       [set_ready] { set_ready(text_reply(503, "the server is stopping")); }});
    if (!queued) {
        outcome.not_hashed();
        Reply busy = text_reply(503, "too many logins at once; try again");
        busy.headers.emplace_back("Retry-After", std::to_string(hashing_.retry_after().count()));
        // The busy reply also goes through set_ready, which resumes the connection suspended
        // above.
        set_ready(std::move(busy));
    }
    return MHD_YES;
}

int HttpServer::send(MHD_Connection* connection, Call& call, Reply reply) {
    if (!reply.log_reason.empty())
        log_line("refused " + std::to_string(reply.status) + " " + call.request.method + " " +
                 quoted(call.request.path) + " from " + call.request.client + ": " +
                 reply.log_reason);
    // The body and its memory share move into a heap object that the library frees through the
    // callback, so the budget is given back only after the body has been sent.
    auto* body = new SentBody{std::move(reply.body), std::move(reply.share)};
    MHD_Response* response = MHD_create_response_from_buffer_with_free_callback_cls(
        body->text.size(), body->text.data(),
        [](void* sent) { delete static_cast<SentBody*>(sent); }, body);
    if (!response) {
        // No response holds the body, so it is freed here.
        delete body;
        return MHD_NO;
    }
    // Content-Type comes first, then the security headers sent with every reply, then the reply's
    // own headers.
    MHD_add_response_header(response, "Content-Type", reply.content_type.c_str());
    for (const auto& [name, value] : security_headers)
        MHD_add_response_header(response, name, value);
    for (const auto& [name, value] : reply.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, unsigned(reply.status), response);
    // The queued response is held by the library, so this only drops the reference taken here.
    MHD_destroy_response(response);
    return queued;
}
