#pragma once
// Moments of the account history as operators read and type them: UTC,
// "2024-05-01T12:00:03.250Z", milliseconds since the epoch inside.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string format_moment(std::int64_t ms);

// What format_moment writes, and shorter forms of it: a space for the "T",
// no milliseconds, no "Z". Years 1970 to 9999. Nothing for anything else.
std::optional<std::int64_t> parse_moment(std::string_view text);
