#pragma once
// The session cookie and the login forms' cookie: reading them from a
// request's "Cookie" header and the "Set-Cookie" values that hand them out
// and take them back. Neither is readable by page scripts or sent along
// with a request that another site starts, and both travel only over TLS
// when the server speaks TLS.

#include <string>
#include <string_view>

inline constexpr std::string_view session_cookie_name = "quillomatic_session";
inline constexpr std::string_view form_cookie_name = "quillomatic_form";

// A header value without the spaces and tabs around it.
std::string_view trimmed(std::string_view text);

// The value of the named cookie in a "Cookie" header ("a=1; b=2"), or empty.
std::string cookie_value(std::string_view header, std::string_view name);

// A session cookie for the path, kept max_age_seconds.
std::string session_cookie(std::string_view token, std::string_view path, long max_age_seconds,
                           bool secure);

// The value that makes a browser drop the session cookie.
std::string expired_session_cookie(std::string_view path, bool secure);

// The login forms' cookie for the path, kept until the browser closes.
std::string form_cookie(std::string_view token, std::string_view path, bool secure);
