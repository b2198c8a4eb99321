#pragma once
// Sessions: the cookie carries a random token and the store keeps only its
// digest, so that the database never holds a usable cookie. A session
// started on one server process is valid on every other that shares the
// database.

#include "store.h"

#include <cstdint>
#include <optional>
#include <string>

// A session lasts this long after its login.
inline constexpr long session_lifetime_seconds = 14L * 24 * 3600;

class Sessions {
public:
    explicit Sessions(Store& store) : store_(store) {}

    // A new session of the account started from the address at now
    // (seconds since the epoch); its token, empty on failure.
    std::string start(std::int64_t account_id, const std::string& address, std::int64_t now);
    // The account of a live session.
    std::optional<std::int64_t> account(const std::string& token, std::int64_t now);
    void end(const std::string& token);

private:
    Store& store_;
};
