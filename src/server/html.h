#pragma once
// Writing the server's HTML: escaping the values a page shows, links to
// paper ids, the frame every page shares, and the headers that keep a
// browser from running anything the server did not write itself.

#include <array>
#include <string>
#include <string_view>
#include <utility>

// Text made safe to place inside HTML, also within a quoted attribute.
std::string html_escape(std::string_view text);

// One path segment of a link: letters, digits and "-._~" stay, every other
// byte becomes "%XX", so that a paper id of any bytes stays one segment.
std::string path_segment(std::string_view text);

// A whole page: the title (escaped here), the body (HTML), and the style
// sheet and script that the server serves itself under the prefix.
std::string html_document(const std::string& prefix, const std::string& title,
                          const std::string& body);

// Sent with every reply. Scripts, styles, pictures and form targets only
// from the server itself (no inline script or style, so a value that
// slipped through unescaped still could not run), no framing, and no
// guessing of a reply's type beyond what it says.
inline constexpr std::array<std::pair<const char*, const char*>, 4> security_headers = {{
    {"Content-Security-Policy",
     "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
     "form-action 'self'; frame-ancestors 'none'; base-uri 'none'"},
    {"X-Content-Type-Options", "nosniff"},
    {"X-Frame-Options", "DENY"},
    {"Referrer-Policy", "same-origin"},
}};
