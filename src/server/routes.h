#pragma once
// The pages of the server: what each path under the prefix does.

#include "exchange.h"
#include "login_limiter.h"
#include "memory_budget.h"
#include "options.h"
#include "sessions.h"
#include "store.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The body of a form other than a submit: a login, a paper, a deletion.
inline constexpr std::size_t small_form_bytes = 1024 * 1024;

struct ServerState {
    ServerState(Store& store, const ServerOptions& options);

    Store& store;
    const ServerOptions& options;
    bool secure;
    Sessions sessions;
    LoginLimiter limiter;
    // Large bodies in memory at once: a few submits of the largest size.
    MemoryBudget budget;
    // Compared against when the user name is unknown, so that an unknown
    // name takes as long to refuse as a wrong password.
    std::string decoy_hash;
};

struct Route {
    const char* method;
    const char* path; // a "*" in it stands for one paper id
    Outcome (*page)(ServerState&, Request&);
    enum class Session { unused, optional, required } session = Session::unused;
    bool submit = false; // takes bodies up to --max-body; others take small forms
};

// The route of the method and the path below the prefix, with the paper id
// its path names; nothing, with the status to refuse with (404, or 405 for a
// path of other methods), when none.
const Route* find_route(std::string_view method, std::string_view path, int& refusal,
                        std::string& paper_id);

// The largest body a route takes.
std::size_t body_limit(const ServerState& state, const Route& route);

// The 413 answer to a body above the route's limit.
Reply too_large_reply(const ServerState& state, const Route& route);

// Milliseconds since 1970 (UTC).
std::int64_t now_ms();

// "3 MiB": bytes in whole mebibytes, rounded up.
std::string mebibytes(std::size_t bytes);

// The token that a session's forms carry back: only whoever holds the
// session knows it.
std::string session_form_token(const std::string& session_token);

// Whether the form carries its session's token.
bool has_session_token(const Request& req);

// The login page as a reply. Its form's token is the one the browser was
// given before, or a new one that the reply gives it.
Reply login_reply(const ServerState& state, const std::string& form_cookie, int status,
                  const std::string& message);

// The pages of the papers (paper_routes.cpp).
Outcome papers_route(ServerState& state, Request& req);
Outcome paper_route(ServerState& state, Request& req);
Outcome edit_paper_route(ServerState& state, Request& req);
Outcome save_paper_route(ServerState& state, Request& req);
Outcome delete_paper_route(ServerState& state, Request& req);
Outcome new_paper_route(ServerState& state, Request& req);
Outcome create_paper_route(ServerState& state, Request& req);
Outcome web_file_route(ServerState& state, Request& req);
