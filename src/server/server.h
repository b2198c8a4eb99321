#pragma once
// The pages of the server, wired onto a cpp-httplib server.

#include "login_limiter.h"
#include "options.h"
#include "store.h"

#include <mutex>
#include <semaphore>
#include <string>

namespace httplib {
class Server;
}

// A session lasts this long after its login.
inline constexpr long session_lifetime_seconds = 14L * 24 * 3600;

struct ServerState {
    ServerState(Store& store, const ServerOptions& options);

    Store& store;
    const ServerOptions& options;
    bool secure;

    // Ten failed logins in a row, then one more each half minute.
    std::mutex limiter_mutex;
    LoginLimiter limiter{10, std::chrono::seconds(30)};

    // Each password hash takes 64 MiB and a core for a while; running no
    // more at once than there are cores bounds both.
    std::counting_semaphore<256> hashing;
    // Compared against when the user name is unknown, so that an unknown
    // name takes as long to refuse as a wrong password.
    std::string decoy_hash;
};

void install_routes(httplib::Server& server, ServerState& state);
