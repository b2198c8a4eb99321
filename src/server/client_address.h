#pragma once
// Which address a request comes from, for the login limiter and the log,
// when a reverse proxy may stand in between.

#include <string>
#include <string_view>
#include <vector>

// The address in its usual text form ("::ffff:192.0.2.1" as "192.0.2.1"), or
// empty when the text is no IPv4 or IPv6 address.
std::string normalized_address(std::string_view text);

// The client of a request reaching us from `peer`: the peer itself, unless it
// is one of the trusted proxies; then the nearest address of X-Forwarded-For
// (read from its end) that is not a trusted proxy. Entries a client could
// have written itself before the first trusted proxy are never believed past
// an address that is not trusted, and a malformed entry stops the walk at the
// last trusted hop.
std::string client_address(std::string_view peer, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted);
