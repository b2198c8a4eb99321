/*
 * Maps each method and path below the prefix to a handler and implements the account, login and
 * post handlers; find_route scans the routes table in order, and path_matches binds a "*" segment
 * to the paper id. Login and registration first check the form token, then read the credentials
 * and ask the login limiter for admission. They then return an Outcome whose hashing closure does
 * the slow password work and settles the limiter ticket, while not_hashed settles it without a
 * failure. Session forms carry a token derived from the session token; login forms carry a token
 * mirrored in a form cookie. ServerState holds the store, sessions, limiter, memory budget and
 * decoy hash that every handler shares.
 */
#include "routes.h"

#include "cookies.h"
#include "document.h"
#include "log.h"
#include "pages.h"
#include "passwords.h"

#include <chrono>

namespace {

// Names of the form fields read below; a posted form lacking the exact name is answered 400 by
// field.
const std::string user_field = "data[User][username]";
const std::string password_field = "data[User][password]";
const std::string document_field = "data[Param][xmldata]";
const std::string form_token_field = "token";
// Prefix of the field names that mark posts for deletion; the trailing space belongs to it, so a
// field "delete 42" yields the id "42".
const std::string delete_field = "delete ";

// Whole seconds, truncated, for account addresses and sessions; the limiter and store writes take
// now_ms instead.
std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A form field, or nothing after answering 400.
const std::string* field(const Request& req, const std::string& name, Outcome& outcome) {
    // The returned pointer points into req.form and lives only as long as req; on a miss, outcome
    // already holds the 400, so the caller can return it unchanged.
    const auto found = req.form.find(name);
    if (found != req.form.end())
        return &found->second;
    outcome.reply = text_reply(400, "missing field " + name);
    return nullptr;
}

// The answer to a login or registration the limiter does not admit.
Reply not_admitted(const LoginLimiter::Decision& decision) {
    // A limiter that could not decide gets a 503 asking for a retry, not the 429 of a refused
    // attempt.
    if (decision.result == LoginLimiter::Decision::Result::failed)
        return text_reply(503, "cannot check the login; try again");
    Reply reply = text_reply(429, "too many attempts; try again later");
    // The wait is rounded up to whole seconds: 1500 ms gives (1500+999)/1000 = 2, and 1 ms gives
    // 1.
    reply.headers.emplace_back("Retry-After", std::to_string((decision.wait_ms + 999) / 1000));
    return reply;
}

Outcome out_of_date_form() {
    return answer(text_reply(403, "the form is out of date; load the page again"));
}

bool has_token(const Request& req, const std::string& expected) {
    const auto token = req.form.find(form_token_field);
    // An empty expected token never matches, so a request without a session fails here even when
    // its form sends an empty token.
    return !expected.empty() && token != req.form.end() && token->second == expected;
}

// A form cookie of any other length counts as absent: browsers must resend a full one, and
// login_form_token replaces it.
constexpr std::size_t form_cookie_length = 64;

// A login or registration form that a browser posts must come from one of
// the server's own pages; the notes program posts its login without one.
bool login_form_accepted(const Request& req) {
    // The browser must send the same value in its form cookie and in the form's token field.
    return !req.from_browser ||
           (req.form_cookie.size() == form_cookie_length && has_token(req, req.form_cookie));
}

// The token of the login forms of a page: the browser's own, or a new one
// that the reply gives it.
std::string login_form_token(const ServerState& state, const std::string& form_cookie,
                             Reply& reply) {
    // Reusing a full-length cookie keeps valid the token already in any login page the browser
    // holds; otherwise a fresh random token goes out as a cookie on this reply.
    if (form_cookie.size() == form_cookie_length)
        return form_cookie;
    std::string token = random_token();
    reply.headers.emplace_back("Set-Cookie",
                               ::form_cookie(token, state.options.prefix, state.secure));
    return token;
}

// Both pointers point into req.form; both are null when either field was missing.
struct Credentials {
    const std::string* name = nullptr;
    const std::string* password = nullptr;
};

// The name and password of a login or registration form; neither after
// answering 400 for the first one missing.
Credentials credentials(const Request& req, Outcome& outcome) {
    const std::string* name = field(req, user_field, outcome);
    // The password is looked up only after the name is found, so the 400 left in outcome names the
    // first missing field and is not overwritten.
    const std::string* password = name ? field(req, password_field, outcome) : nullptr;
    return password ? Credentials{name, password} : Credentials{};
}

// What frees a login's attempts when its password is never checked.
std::function<void()> never_checked(ServerState& state, const LoginLimiter::Ticket& ticket) {
    // The lambda holds state by reference, so the ServerState must outlive the Outcome; it settles
    // the ticket as not failed.
    return [&state, ticket] { state.limiter.settle(ticket, false, now_ms()); };
}

Outcome login(ServerState& state, Request& req) {
    if (!login_form_accepted(req))
        return out_of_date_form();
    Outcome outcome;
    const auto [name, password] = credentials(req, outcome);
    if (!password)
        return outcome;
    const std::optional<Account> account = state.store.account(*name);
    // known is false when no account has the name, so an unknown name is admitted like an address
    // never seen before.
    const bool known = account && state.store.address_known(account->id, req.client, now_seconds());
    // A name no account can have needs no bucket of its own (and a long one
    // would only fill the limiter's table).
    const std::string bucket = user_name_problem(*name).empty() ? *name : std::string();
    const auto decision = state.limiter.admit(req.client, bucket, known, now_ms());
    if (!decision.allowed())
        return answer(not_admitted(decision));
    // The closure copies the name, password, client, cookie and ticket rather than referring to
    // req, so it does not depend on the request staying alive.
    outcome.hashing = [&state, account, name = *name, password = *password, client = req.client,
                       browser = req.from_browser, form_cookie = req.form_cookie,
                       ticket = decision.ticket] {
        // An oversize password is refused without hashing. Otherwise the password is always
        // verified, against the decoy hash when there is no account, and the account test comes
        // last so that an unknown name still costs a full verification.
        const bool matches =
            password.size() <= max_password_bytes &&
            verify_password(account ? account->password_hash : state.decoy_hash, password) &&
            account;
        // Settled before the reply is built: a mismatch counts as a failed attempt, a match as a
        // success.
        state.limiter.settle(ticket, !matches, now_ms());
        if (!matches) {
            log_line("login failed for " + quoted(name) + " from " + client);
            return login_reply(state, form_cookie, 200, "Wrong user name or password.");
        }
        // An empty token means the session could not be stored; the client is asked to retry.
        const std::string token = state.sessions.start(account->id, client, now_seconds());
        if (token.empty())
            return text_reply(503, "cannot start a session; try again");
        // A browser goes on to the papers; the notes program reads the
        // page for its "LOGOUT".
        Reply reply = browser ? see_other(state.options.prefix + "/")
                              : html_reply(200, logged_in_page(state.options.prefix, name,
                                                               session_form_token(token)));
        // no-store keeps the page, whose forms carry the session's form token, out of caches.
        reply.headers.emplace_back(
            "Set-Cookie",
            session_cookie(token, state.options.prefix, session_lifetime_seconds, state.secure));
        reply.headers.emplace_back("Cache-Control", "no-store");
        return reply;
    };
    outcome.not_hashed = never_checked(state, decision.ticket);
    return outcome;
}

Outcome logout(ServerState& state, Request& req) {
    // Only a browser with a logged-in account must show the session form token; other clients log
    // out without it. The reply always expires the cookie, even when there was no session to end.
    if (req.from_browser && req.account && !has_session_token(req))
        return out_of_date_form();
    if (!req.session_token.empty())
        state.sessions.end(req.session_token);
    Reply reply = login_reply(state, req.form_cookie, 200, "Logged out.");
    reply.headers.emplace_back("Set-Cookie",
                               expired_session_cookie(state.options.prefix, state.secure));
    return answer(std::move(reply));
}

Outcome registration_form(ServerState& state, Request& req) {
    const bool open = state.options.open_registration;
    // The reply is built first so that login_form_token can add its Set-Cookie before the body is
    // set; a closed registration gets a 403 page with no token and no cookie.
    Reply reply(html_reply(open ? 200 : 403, {}));
    reply.body = registration_page(state.options.prefix, open,
                                   open ? login_form_token(state, req.form_cookie, reply) : "");
    return answer(std::move(reply));
}

// Closed registration is refused before the form token is checked, and the name and password are
// validated before the limiter, so an invalid form costs no attempt.
Outcome add_account(ServerState& state, Request& req) {
    if (!state.options.open_registration)
        return answer(text_reply(403, "registration is closed"));
    if (!login_form_accepted(req))
        return out_of_date_form();
    Outcome outcome;
    const auto [name, password] = credentials(req, outcome);
    if (!password)
        return outcome;
    std::string problem = user_name_problem(*name);
    if (problem.empty())
        problem = new_password_problem(*password);
    if (!problem.empty())
        return answer(text_reply(400, problem));
    // An account costs a password hash, as a login does, and is rationed the
    // same way; only a refused one counts as a failure.
    const auto decision = state.limiter.admit(req.client, {}, true, now_ms());
    if (!decision.allowed())
        return answer(not_admitted(decision));
    outcome.hashing = [&state, name = *name, password = *password, form_cookie = req.form_cookie,
                       ticket = decision.ticket] {
        const std::string hash = hash_password(password);
        const auto added =
            hash.empty() ? Store::AddResult::failed : state.store.add_account(name, hash);
        // Only a taken name counts as a failure; a failed hash or a failed store write does not.
        state.limiter.settle(ticket, added == Store::AddResult::name_taken, now_ms());
        if (added == Store::AddResult::name_taken)
            return text_reply(409, "that user name is taken");
        if (added == Store::AddResult::failed)
            return text_reply(503, "cannot add the account; try again");
        return login_reply(state, form_cookie, 201, "Account " + name + " created.");
    };
    outcome.not_hashed = never_checked(state, decision.ticket);
    return outcome;
}

Outcome submit(ServerState& state, Request& req) {
    Outcome outcome;
    const std::string* document = field(req, document_field, outcome);
    if (!document)
        return outcome;
    // A non-empty problem from split_document is sent back as the 400 text.
    const SplitDocument split = split_document(*document);
    if (!split.problem.empty())
        return answer(text_reply(400, std::string(split.problem)));
    const std::size_t limit = state.options.max_body;
    // Any result other than stored or too_large is answered 503.
    switch (state.store.submit(*req.account, split.posts, std::int64_t(limit), now_ms())) {
    case Store::SubmitResult::stored:
        return answer(text_reply(200, "stored"));
    case Store::SubmitResult::too_large:
        return answer(
            text_reply(413, "Not stored: with these papers the account would hold more than " +
                                mebibytes(limit) +
                                ", the most this server keeps per account. Delete posts "
                                "you no longer need at " +
                                state.options.prefix +
                                "/posts, or ask the server's operator to raise --max-body."));
    default:
        return answer(text_reply(503, "cannot store the papers; try again"));
    }
}

Outcome fetch(ServerState& state, Request& req) {
    Reply reply;
    // The account's size is reserved from the shared budget in reply.share before the document is
    // read, so concurrent fetches stay within the budget; when the budget is full, the client is
    // told to retry after 5 seconds.
    const std::optional<std::int64_t> bytes = state.store.account_bytes(*req.account);
    if (!bytes)
        return answer(text_reply(503, "cannot read the papers; try again"));
    if (!reply.share.grow(state.budget, std::size_t(*bytes))) {
        reply = text_reply(503, "the server is busy; try again");
        reply.headers.emplace_back("Retry-After", "5");
        return answer(std::move(reply));
    }
    std::optional<std::string> document = state.store.document(*req.account);
    if (!document)
        return answer(text_reply(503, "cannot read the papers; try again"));
    reply.body = std::move(*document);
    reply.content_type = "text/xml; charset=utf-8";
    reply.headers.emplace_back("Cache-Control", "no-store");
    return answer(std::move(reply));
}

Outcome posts_list(ServerState& state, Request& req, const std::string& message) {
    if (!req.account)
        return answer(login_reply(state, req.form_cookie, 401, "Log in to see your posts."));
    const auto posts = state.store.posts(*req.account);
    if (!posts)
        return answer(text_reply(503, "cannot read the posts; try again"));
    // The message comes from delete_posts; it is empty on a plain GET.
    Reply reply = html_reply(200, posts_page(state.options.prefix, *posts,
                                             session_form_token(req.session_token), message));
    reply.headers.emplace_back("Cache-Control", "no-store");
    return answer(std::move(reply));
}

Outcome posts_page_route(ServerState& state, Request& req) {
    return posts_list(state, req, "");
}

Outcome delete_posts(ServerState& state, Request& req) {
    // Deletion needs the session form token; every field with the delete prefix adds one id, and
    // an empty list still reaches the store before "No post was ticked." is shown.
    if (!has_session_token(req))
        return out_of_date_form();
    std::vector<std::string> ids;
    for (const auto& [name, value] : req.form) {
        if (name.starts_with(delete_field))
            ids.push_back(name.substr(delete_field.size()));
    }
    if (!state.store.delete_posts(*req.account, ids, now_ms()))
        return answer(text_reply(503, "cannot delete the posts; try again"));
    return posts_list(state, req,
                      ids.empty() ? "No post was ticked." : "The ticked posts are deleted.");
}

Outcome about(ServerState& state, Request& req) {
    return answer(html_reply(200, about_page(state.options.prefix, req.host,
                                             state.options.open_registration, state.secure)));
}

Outcome show_login(ServerState& state, Request& req) {
    return answer(login_reply(state, req.form_cookie, 200, ""));
}

using Session = Route::Session;

const Route routes[] = {
    {"POST", "/users/login", login},
    {"GET", "/users/login", show_login},
    {"POST", "/users/logout", logout, Session::optional},
    {"GET", "/users/add", registration_form},
    {"POST", "/users/add", add_account},
    {"POST", "/posts/addquillomatic", submit, Session::required, true},
    {"GET", "/posts/getquillomatic", fetch, Session::required},
    {"GET", "/posts", posts_page_route, Session::optional},
    {"POST", "/posts/delete", delete_posts, Session::required},
    {"GET", "/pages/about", about},
    {"GET", "/", papers_route, Session::optional},
    {"GET", "", papers_route, Session::optional},
    {"GET", "/new", new_paper_route, Session::optional},
    {"POST", "/new", create_paper_route, Session::optional},
    {"GET", "/papers/*", paper_route, Session::optional},
    {"GET", "/papers/*/edit", edit_paper_route, Session::optional},
    {"POST", "/papers/*/edit", save_paper_route, Session::optional},
    {"POST", "/papers/*/delete", delete_paper_route, Session::optional},
    {"GET", "/static/*", web_file_route},
};

// Whether the path is the pattern's, a "*" standing for one path segment,
// which goes to segment.
bool path_matches(std::string_view pattern, std::string_view path, std::string& segment) {
    const size_t star = pattern.find('*');
    if (star == std::string_view::npos)
        return pattern == path;
    const std::string_view before = pattern.substr(0, star);
    const std::string_view after = pattern.substr(star + 1);
    // The size test rejects an empty segment: "/papers//edit" is 13 bytes, which is not more than
    // 8 + 5.
    if (path.size() <= before.size() + after.size() || !path.starts_with(before) ||
        !path.ends_with(after))
        return false;
    const std::string_view middle =
        path.substr(before.size(), path.size() - before.size() - after.size());
    if (middle.find('/') != std::string_view::npos)
        return false;
    segment = middle;
    return true;
}

} // namespace

std::int64_t now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string mebibytes(std::size_t bytes) {
    // Rounds up to whole mebibytes: 1 byte gives "1 MiB", and 0 gives "0 MiB".
    return std::to_string((bytes + mebibyte - 1) / mebibyte) + " MiB";
}

std::string session_form_token(const std::string& session_token) {
    // The digest stays the same for the whole life of the session; no session gives an empty
    // token, which has_token never accepts.
    return session_token.empty() ? std::string() : hex_digest("forms of " + session_token);
}

bool has_session_token(const Request& req) {
    return has_token(req, session_form_token(req.session_token));
}

Reply login_reply(const ServerState& state, const std::string& form_cookie, int status,
                  const std::string& message) {
    // The reply exists before the page so that login_form_token can set its cookie on it.
    Reply reply = html_reply(status, {});
    reply.body =
        login_page(state.options.prefix, message, login_form_token(state, form_cookie, reply),
                   state.options.open_registration);
    return reply;
}

// secure holds when a certificate file is given. Members are built in declaration order, so store
// is set before sessions and limiter use it; the budget allows four submits of the largest size;
// the decoy hash is of a random token hashed at start.
ServerState::ServerState(Store& store, const ServerOptions& options)
    : store(store), options(options), secure(!options.cert_file.empty()), sessions(store),
      limiter(store, options.login_attempts, 30 * 1000), budget(4 * options.max_body),
      decoy_hash(hash_password(random_token())) {}

const Route* find_route(std::string_view method, std::string_view path, int& refusal,
                        std::string& paper_id) {
    // refusal starts at 404 and becomes 405 once any route's path matched with another method,
    // e.g. a GET of "/posts/delete"; paper_id is set only on a match.
    refusal = 404;
    for (const Route& route : routes) {
        std::string segment;
        if (!path_matches(route.path, path, segment))
            continue;
        if (route.method == method) {
            paper_id = segment;
            return &route;
        }
        refusal = 405;
    }
    return nullptr;
}

std::size_t body_limit(const ServerState& state, const Route& route) {
    // Only submit routes take bodies up to --max-body.
    return route.submit ? state.options.max_body : small_form_bytes;
}

Reply too_large_reply(const ServerState& state, const Route& route) {
    // The text for submit routes names --max-body and explains why the papers grow in transit.
    if (!route.submit)
        return text_reply(413,
                          "request body too large (at most " + mebibytes(small_form_bytes) + ")");
    return text_reply(413, "Not stored: the papers sent are larger than the " +
                               mebibytes(state.options.max_body) +
                               " this server takes at once (each byte of paper text travels as "
                               "5). Ask the server's operator to raise --max-body.");
}
