#pragma once
// The session cookie: reading it from a request's "Cookie" header and the
// "Set-Cookie" values that hand it out and take it back; header and HTML
// text helpers.

#include <string>
#include <string_view>

inline constexpr std::string_view session_cookie_name = "quillomatic_session";

// A header value without the spaces and tabs around it.
std::string_view trimmed(std::string_view text);

// The value of the named cookie in a "Cookie" header ("a=1; b=2"), or empty.
std::string cookie_value(std::string_view header, std::string_view name);

// A session cookie for the path, kept max_age_seconds, never readable by
// page scripts, and only sent over TLS when the server speaks TLS.
std::string session_cookie(std::string_view token, std::string_view path, long max_age_seconds,
                           bool secure);

// The value that makes a browser drop the session cookie.
std::string expired_session_cookie(std::string_view path, bool secure);

// Text made safe to place inside HTML.
std::string html_escape(std::string_view text);
