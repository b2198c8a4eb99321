#pragma once
// The server's log: one line per event on standard error, for journald and
// for tools like fail2ban that match lines.

#include <string>
#include <string_view>

// Writes "quillomatic-server: " and the text as one line.
void log_line(std::string_view text);

// Text from a request made safe for one log line: in double quotes, with
// control characters, quotes, backslashes and bytes that are not UTF-8
// written as \xNN escapes, and cut after 80 bytes.
std::string quoted(std::string_view text);
