/*
 * Maps session tokens onto the store: each method passes the store only hex_digest of the token,
 * and start hands the caller a fresh random_token.
 */
#include "sessions.h"

#include "passwords.h"

std::string Sessions::start(std::int64_t account_id, const std::string& address, std::int64_t now) {
    const std::string token = random_token();
    return store_.start_session(account_id, hex_digest(token), address, now,
                                now + session_lifetime_seconds)
               ? token
               : std::string();
}

std::optional<std::int64_t> Sessions::account(const std::string& token, std::int64_t now) {
    // An empty cookie is refused without any query.
    if (token.empty())
        return std::nullopt;
    return store_.session_account(hex_digest(token), now);
}

void Sessions::end(const std::string& token) {
    store_.end_session(hex_digest(token));
}
