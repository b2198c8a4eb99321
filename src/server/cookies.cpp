/*
 * Builds and reads the two cookies: every Set-Cookie value ends with the same attributes from
 * cookie_attributes, and cookie_value finds one cookie in a request's header.
 */
#include "cookies.h"

namespace {

std::string cookie_attributes(std::string_view path, bool secure) {
    // An empty path becomes "/", the whole site.
    std::string out = "; Path=" + std::string(path.empty() ? "/" : path);
    out += "; HttpOnly; SameSite=Strict";
    if (secure)
        out += "; Secure";
    return out;
}

} // namespace

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string cookie_value(std::string_view header, std::string_view name) {
    // The header is split at each ';'; a pair without '=' is skipped. For "a=1; b=2" and name "b"
    // the result is "2". A missing cookie and an empty value both give empty.
    while (!header.empty()) {
        const size_t end = header.find(';');
        const std::string_view pair = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && trimmed(pair.substr(0, equals)) == name)
            return std::string(trimmed(pair.substr(equals + 1)));
    }
    return {};
}

std::string session_cookie(std::string_view token, std::string_view path, long max_age_seconds,
                           bool secure) {
    // Such as "quillomatic_session=TOKEN; Max-Age=3600; Path=/; HttpOnly; SameSite=Strict".
    return std::string(session_cookie_name) + "=" + std::string(token) +
           "; Max-Age=" + std::to_string(max_age_seconds) + cookie_attributes(path, secure);
}

std::string expired_session_cookie(std::string_view path, bool secure) {
    // A browser drops the cookie only when the path matches the one it was set with, so the same
    // path must be passed.
    return std::string(session_cookie_name) + "=; Max-Age=0" + cookie_attributes(path, secure);
}

std::string form_cookie(std::string_view token, std::string_view path, bool secure) {
    // No Max-Age, so the browser keeps it only for its session.
    return std::string(form_cookie_name) + "=" + std::string(token) +
           cookie_attributes(path, secure);
}
