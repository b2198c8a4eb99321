#pragma once
// The pages of the server: what each path under the prefix does.

#include "exchange.h"
#include "login_limiter.h"
#include "memory_budget.h"
#include "options.h"
#include "sessions.h"
#include "store.h"

#include <cstddef>
#include <string>
#include <string_view>

// The body of a form other than a submit: a login, a deletion.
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
    const char* path;
    Outcome (*page)(ServerState&, Request&);
    enum class Session { unused, optional, required } session = Session::unused;
    bool submit = false; // takes bodies up to --max-body; others take small forms
};

// The route of the method and the path below the prefix; nothing, with the
// status to refuse with (404, or 405 for a path of other methods), when none.
const Route* find_route(std::string_view method, std::string_view path, int& refusal);

// The largest body a route takes.
std::size_t body_limit(const ServerState& state, const Route& route);

// The 413 answer to a body above the route's limit.
Reply too_large_reply(const ServerState& state, const Route& route);
