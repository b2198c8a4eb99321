/*
 * Finds the address a request really comes from: the peer's address, normalized, or, while that is
 * a trusted proxy, the next X-Forwarded-For entry taken from the end of the header.
 */
#include "client_address.h"

#include "cookies.h"

#include <algorithm>
#include <arpa/inet.h>

namespace {

// An exact text match, so trusted addresses must be in normalized form.
bool is_trusted(const std::string& address, const std::vector<std::string>& trusted) {
    return std::find(trusted.begin(), trusted.end(), address) != trusted.end();
}

} // namespace

std::string normalized_address(std::string_view text) {
    // A null-terminated copy for inet_pton, cut at 64 characters, more than any address text
    // needs.
    const std::string copy(text.substr(0, 64));
    char out[INET6_ADDRSTRLEN] = {};
    in_addr v4{};
    if (inet_pton(AF_INET, copy.c_str(), &v4) == 1)
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    in6_addr v6{};
    if (inet_pton(AF_INET6, copy.c_str(), &v6) != 1)
        return {};
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::copy_n(v6.s6_addr + 12, 4, reinterpret_cast<unsigned char*>(&v4));
        return inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    return inet_ntop(AF_INET6, &v6, out, sizeof out);
}

std::string client_address(std::string_view peer, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted) {
    std::string client = normalized_address(peer);
    while (is_trusted(client, trusted) && !forwarded_for.empty()) {
        const size_t comma = forwarded_for.rfind(',');
        const std::string_view entry = trimmed(
            comma == std::string_view::npos ? forwarded_for : forwarded_for.substr(comma + 1));
        forwarded_for =
            comma == std::string_view::npos ? std::string_view{} : forwarded_for.substr(0, comma);
        const std::string address = normalized_address(entry);
        // A malformed entry stops the walk, keeping the last trusted hop.
        if (address.empty())
            break;
        client = address;
    }
    return client;
}
