/*
 * Sets up the handlers of a cpp-httplib server for login, logout, registration, and storing and
 * fetching one XML document per account. Each POST handler is wrapped by with_body, which checks
 * the content type, reads the body itself and then calls the handler. Login and registration pass
 * admit_attempt, where the limiter is used under a mutex, before their form is parsed. Password
 * hashing runs inside a HashingSlot, a counting semaphore that limits how many hashes run at once.
 * ServerState holds the store, limiter, semaphore and decoy hash that all handlers share. Error
 * and exception handlers give short plain-text refusals.
 */
#include "server.h"

#include "cookies.h"
#include "document.h"
#include "form.h"
#include "passwords.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

namespace {

// Names of the form fields read below and written into the account forms.
const std::string user_field = "data[User][username]";
const std::string password_field = "data[User][password]";
const std::string document_field = "data[Param][xmldata]";

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The prefix becomes part of httplib path patterns, which are regular expressions; escaping makes
// "/v1.0" match only literally, as "/v1\.0".
std::string regex_escape(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (std::string_view("\\^$.|?*+()[]{}").find(c) != std::string_view::npos)
            out += '\\';
        out += c;
    }
    return out;
}

// Codes not listed get "server error" from 500 up, "request refused" below.
std::string refusal_text(int status) {
    switch (status) {
    case 400:
        return "bad request";
    case 404:
        return "no such page";
    case 405:
        return "method not allowed";
    case 413:
        return "request body too large (at most 8 MiB)";
    case 414:
        return "request line too long";
    default:
        return status >= 500 ? "server error" : "request refused";
    }
}

void reply_text(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

// Only the title is escaped; body goes in as is, so callers must escape any text they put into it.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + html_escape(title) +
           "</title></head>\n<body>\n" + body + "</body></html>\n";
}

std::string account_form(const ServerState& state, const std::string& action,
                         const std::string& button) {
    return "<form method=\"post\" action=\"" + html_escape(state.options.prefix + action) +
           "\">\n<label>User name <input name=\"" + user_field +
           "\"></label>\n<label>Password <input type=\"password\" name=\"" + password_field +
           "\"></label>\n<button>" + button + "</button>\n</form>\n";
}

void reply_login_page(httplib::Response& res, const ServerState& state,
                      const std::string& message) {
    // The message is escaped, since it can hold a user name.
    std::string body = message.empty() ? "" : "<p>" + html_escape(message) + "</p>\n";
    res.set_content(page("Log in", body + account_form(state, "/users/login", "Log in")),
                    "text/html; charset=utf-8");
}

// The form fields of a POST, or nothing after answering a 4xx.
bool is_form(const httplib::Request& req) {
    std::string type = req.get_header_value("Content-Type");
    // Lowercasing lets "Application/X-WWW-Form-Urlencoded" match, and starts_with allows
    // parameters such as "; charset=utf-8".
    std::transform(type.begin(), type.end(), type.begin(), ::tolower);
    return type.starts_with("application/x-www-form-urlencoded");
}

// The form fields of a POST body, or nothing after answering 400.
std::optional<FormFields> read_form(const std::string& body, httplib::Response& res) {
    // A body that decode_form cannot parse is answered 400 here.
    auto fields = decode_form(body);
    if (!fields)
        reply_text(res, 400, "malformed form body");
    return fields;
}

const std::string* field(const FormFields& fields, const std::string& name,
                         httplib::Response& res) {
    // The returned pointer points into fields; on a miss the 400 has already been written to res.
    const auto found = fields.find(name);
    if (found != fields.end())
        return &found->second;
    reply_text(res, 400, "missing field " + name);
    return nullptr;
}

// Whether the address may try a password now; answers 429 when not.
bool admit_attempt(ServerState& state, const httplib::Request& req, httplib::Response& res) {
    // The mutex serializes limiter use across server threads and is held through wait_time, so the
    // check and the wait see the same state. Retry-After is rounded up and kept at least 1: 200 ms
    // gives 1, and 2.3 s gives 3.
    std::lock_guard lock(state.limiter_mutex);
    const auto now = LoginLimiter::Clock::now();
    if (state.limiter.allows(req.remote_addr, now))
        return true;
    const auto wait =
        std::chrono::ceil<std::chrono::seconds>(state.limiter.wait_time(req.remote_addr, now));
    res.set_header("Retry-After", std::to_string(std::max<long>(1, wait.count())));
    reply_text(res, 429, "too many attempts from this address; try again later");
    return false;
}

void count_attempt(ServerState& state, const httplib::Request& req) {
    std::lock_guard lock(state.limiter_mutex);
    state.limiter.record_failure(req.remote_addr, LoginLimiter::Clock::now());
}

// Holds one hashing permit for its lifetime: the constructor blocks until a permit is free, and
// the destructor returns it even on an exception; copying is deleted so the permit is returned
// only once.
class HashingSlot {
public:
    explicit HashingSlot(ServerState& state) : state_(state) { state_.hashing.acquire(); }
    ~HashingSlot() { state_.hashing.release(); }
    HashingSlot(const HashingSlot&) = delete;
    HashingSlot& operator=(const HashingSlot&) = delete;

private:
    ServerState& state_;
};

std::optional<std::int64_t> check_password(ServerState& state, const std::string& name,
                                           const std::string& password) {
    // An oversize password is refused before any lookup or hash.
    if (password.size() > max_password_bytes)
        return std::nullopt;
    const std::optional<Account> account = state.store.account(name);
    // The permit is taken only after the lookup, so store access does not hold a hashing slot.
    HashingSlot slot(state);
    const bool matches =
        verify_password(account ? account->password_hash : state.decoy_hash, password);
    // Both tests come after verification, so an unknown name costs as much time as a wrong
    // password.
    if (!account || !matches)
        return std::nullopt;
    return account->id;
}

// The user name and password of a login or registration form, once the
// address may try a password; answers the request itself when not.
std::optional<std::pair<std::string, std::string>> read_credentials(ServerState& state,
                                                                    const httplib::Request& req,
                                                                    const std::string& body,
                                                                    httplib::Response& res) {
    // The address is admitted before the body is parsed, so a refused address gets its 429 without
    // parsing; a missing name means the password field is not looked up, so the 400 names the name
    // field.
    if (!admit_attempt(state, req, res))
        return std::nullopt;
    const auto fields = read_form(body, res);
    if (!fields)
        return std::nullopt;
    const std::string* name = field(*fields, user_field, res);
    const std::string* password = name ? field(*fields, password_field, res) : nullptr;
    if (!password)
        return std::nullopt;
    return std::pair(*name, *password);
}

// Only a failed check counts as an attempt. A success starts a store session for the lifetime, or
// answers 503 when none could be stored, and replies with a page holding a LOGOUT form.
void login(ServerState& state, const httplib::Request& req, const std::string& body,
           httplib::Response& res) {
    const auto credentials = read_credentials(state, req, body, res);
    if (!credentials)
        return;
    const auto& [name, password] = *credentials;
    const auto account = check_password(state, name, password);
    if (!account) {
        count_attempt(state, req);
        reply_login_page(res, state, "Wrong user name or password.");
        return;
    }
    const std::string token =
        state.store.start_session(*account, now_seconds(), session_lifetime_seconds);
    if (token.empty()) {
        reply_text(res, 503, "cannot start a session; try again");
        return;
    }
    res.set_header("Set-Cookie", session_cookie(token, state.options.prefix,
                                                session_lifetime_seconds, state.secure));
    res.set_header("Cache-Control", "no-store");
    const std::string logout =
        "<p>Logged in as " + html_escape(name) + ".</p>\n<form method=\"post\" action=\"" +
        html_escape(state.options.prefix + "/users/logout") + "\"><button>LOGOUT</button></form>\n";
    res.set_content(page("Logged in", logout), "text/html; charset=utf-8");
}

void logout(ServerState& state, const httplib::Request& req, const std::string&,
            httplib::Response& res) {
    // Logout needs no admission and no form fields; it ends the cookie's session if any and always
    // sends an expired cookie.
    const std::string token = cookie_value(req.get_header_value("Cookie"), session_cookie_name);
    if (!token.empty())
        state.store.end_session(token);
    res.set_header("Set-Cookie", expired_session_cookie(state.options.prefix, state.secure));
    reply_login_page(res, state, "Logged out.");
}

void add_account(ServerState& state, const httplib::Request& req, const std::string& body,
                 httplib::Response& res) {
    if (!state.options.open_registration) {
        reply_text(res, 403, "registration is closed");
        return;
    }
    // An account costs a password hash, as a failed login does, and is
    // rationed the same way.
    const auto credentials = read_credentials(state, req, body, res);
    if (!credentials)
        return;
    const auto& [name, password] = *credentials;
    std::string problem = user_name_problem(name);
    if (problem.empty())
        problem = new_password_problem(password);
    if (!problem.empty()) {
        reply_text(res, 400, problem);
        return;
    }
    // Every registration that passes validation counts as an attempt before hashing, whatever the
    // outcome.
    count_attempt(state, req);
    std::string hash;
    {
        HashingSlot slot(state);
        hash = hash_password(password);
    }
    const auto added =
        hash.empty() ? Store::AddResult::failed : state.store.add_account(name, hash);
    if (added == Store::AddResult::name_taken) {
        reply_text(res, 409, "that user name is taken");
    } else if (added == Store::AddResult::failed) {
        reply_text(res, 503, "cannot add the account; try again");
    } else {
        res.status = 201;
        reply_login_page(res, state, "Account " + name + " created.");
    }
}

// The account of the request's session, or nothing after answering 401.
std::optional<std::int64_t> session_account(ServerState& state, const httplib::Request& req,
                                            httplib::Response& res) {
    const std::string token = cookie_value(req.get_header_value("Cookie"), session_cookie_name);
    // Answers 401 when the store finds no session for the token at the current second.
    auto account = state.store.session_account(token, now_seconds());
    if (!account)
        reply_text(res, 401, "not logged in");
    return account;
}

void store_document(ServerState& state, const httplib::Request& req, const std::string& body,
                    httplib::Response& res) {
    // The session is checked first, so a client that is not logged in gets 401 before its body is
    // parsed.
    const auto account = session_account(state, req, res);
    if (!account)
        return;
    const auto fields = read_form(body, res);
    if (!fields)
        return;
    const std::string* document = field(*fields, document_field, res);
    if (!document)
        return;
    // A document problem is sent back as the 400 text.
    if (const std::string_view problem = document_problem(*document); !problem.empty()) {
        reply_text(res, 400, std::string(problem));
        return;
    }
    if (!state.store.put_document(*account, *document)) {
        reply_text(res, 503, "cannot store the document; try again");
        return;
    }
    reply_text(res, 200, "stored");
}

void fetch_document(ServerState& state, const httplib::Request& req, httplib::Response& res) {
    const auto account = session_account(state, req, res);
    if (!account)
        return;
    const auto document = state.store.document(*account);
    if (!document) {
        reply_text(res, 503, "cannot read the document; try again");
        return;
    }
    res.set_header("Cache-Control", "no-store");
    res.set_content(*document, "text/xml; charset=utf-8");
}

} // namespace

ServerState::ServerState(Store& store, const ServerOptions& options)
    : store(store), options(options), secure(!options.cert_file.empty()),
      hashing(std::clamp<std::ptrdiff_t>(std::thread::hardware_concurrency(), 1, 256)),
      decoy_hash(hash_password(random_token())) {}

void install_routes(httplib::Server& server, ServerState& state) {
    // Every route path below is built on the escaped prefix.
    const std::string base = regex_escape(state.options.prefix);
    using FormHandler =
        void (*)(ServerState&, const httplib::Request&, const std::string&, httplib::Response&);
    // Bodies are read here rather than by the library, whose own reading
    // refuses form bodies above 8 KiB; the payload limit still applies.
    auto with_body = [&state](FormHandler handler) {
        // The returned lambda has the content-reader shape that httplib hands the unread body to.
        return [&state, handler](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& read) {
            if (!is_form(req)) {
                // The body stays unread, so the connection cannot carry
                // another request.
                res.set_header("Connection", "close");
                reply_text(res, 415, "expected an application/x-www-form-urlencoded body");
                return;
            }
            std::string body;
            // Each chunk is appended, and returning true asks for the next one.
            if (!read([&](const char* data, size_t size) {
                    body.append(data, size);
                    return true;
                })) {
                // When reading fails, httplib may have set 413 for a body over the payload limit;
                // any other failure is answered 400.
                reply_text(res, res.status == 413 ? 413 : 400, refusal_text(res.status));
                return;
            }
            handler(state, req, body, res);
        };
    };
    server.Post(base + "/users/login", with_body(login));
    server.Post(base + "/users/logout", with_body(logout));
    server.Post(base + "/users/add", with_body(add_account));
    server.Post(base + "/posts/addquillomatic", with_body(store_document));
    server.Get(base + "/posts/getquillomatic",
               [&state](const httplib::Request& req, httplib::Response& res) {
                   fetch_document(state, req, res);
               });
    // The login page is served without the limiter; only posting the form is rationed.
    server.Get(base + "/users/login", [&state](const httplib::Request&, httplib::Response& res) {
        reply_login_page(res, state, "");
    });
    server.Get(base + "/users/add", [&state](const httplib::Request&, httplib::Response& res) {
        // Closed registration gets a 403 instead of the form.
        if (!state.options.open_registration)
            return reply_text(res, 403, "registration is closed");
        res.set_content(page("New account", account_form(state, "/users/add", "Create account")),
                        "text/html; charset=utf-8");
    });
    // Every refusal says in a few words what went wrong.
    using Outcome = httplib::Server::HandlerResponse;
    server.set_error_handler(
        httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
            // A response that already has a body keeps it; an empty refusal gets the short text
            // for its status.
            if (!res.body.empty())
                return Outcome::Unhandled;
            reply_text(res, res.status, refusal_text(res.status));
            return Outcome::Handled;
        }));
    server.set_exception_handler(
        [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
            // Any exception from a handler becomes a plain 500, whatever was already written to
            // the response.
            reply_text(res, 500, "internal error");
        });
}
