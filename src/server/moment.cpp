/*
 * Converts between milliseconds since the Unix epoch and UTC text using the C++20 chrono calendar
 * types. Parsing reads fixed-width digit fields at fixed positions and checks the separators
 * between them. It then checks that the calendar date is valid before converting it.
 */
#include "moment.h"

#include <chrono>
#include <cstdio>

namespace {

// Reads exactly `digits` decimal digits at text[at].
std::optional<int> number(std::string_view text, size_t at, size_t digits) {
    if (at + digits > text.size())
        return std::nullopt;
    int value = 0;
    // Each byte must be an ASCII digit, so signs and spaces fail; at most four digits keep the
    // value well inside int.
    for (size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

bool separator_at(std::string_view text, size_t at, std::string_view allowed) {
    return at < text.size() && allowed.find(text[at]) != std::string_view::npos;
}

} // namespace

std::string format_moment(std::int64_t ms) {
    using namespace std::chrono;
    const sys_time<milliseconds> time{milliseconds(ms)};
    // floor rather than a cast, so a moment before 1970 still falls in its own day with a time of
    // day that is not negative.
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss clock(time - day);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ldZ", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()),
                  long(clock.minutes().count()), long(clock.seconds().count()),
                  long(clock.subseconds().count()));
    return text;
}

std::optional<std::int64_t> parse_moment(std::string_view text) {
    // The Z is optional. Once it is removed, only 19 characters (whole seconds) or 23 (with .mmm)
    // are accepted.
    if (!text.empty() && text.back() == 'Z')
        text.remove_suffix(1);
    const auto year = number(text, 0, 4);
    const auto month = number(text, 5, 2);
    const auto day = number(text, 8, 2);
    const auto hour = number(text, 11, 2);
    const auto minute = number(text, 14, 2);
    const auto second = number(text, 17, 2);
    if (!year || !month || !day || !hour || !minute || !second || !separator_at(text, 4, "-") ||
        !separator_at(text, 7, "-") || !separator_at(text, 10, "T ") ||
        !separator_at(text, 13, ":") || !separator_at(text, 16, ":"))
        return std::nullopt;
    int millisecond = 0;
    if (text.size() != 19) {
        const auto fraction = number(text, 20, 3);
        if (text.size() != 23 || !separator_at(text, 19, ".") || !fraction)
            return std::nullopt;
        millisecond = *fraction;
    }
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(*year), std::chrono::month(unsigned(*month)),
                              std::chrono::day(unsigned(*day))};
    // date.ok() refuses days such as February 30. Years before 1970 are refused, and the
    // four-digit field keeps the year at most 9999.
    if (*year < 1970 || !date.ok() || *hour > 23 || *minute > 59 || *second > 59)
        return std::nullopt;
    const auto time = sys_days(date) + hours(*hour) + minutes(*minute) + seconds(*second) +
                      milliseconds(millisecond);
    return duration_cast<milliseconds>(time.time_since_epoch()).count();
}
