#pragma once

#include <QStringView>
#include <optional>

// Number reading shared by the settings file, paper headers, picture entries
// and command lines. Decimal separator is always "." whatever the locale.

// Decimal integer with an optional sign; or hexadecimal after "0x"/"0X" when
// the text is longer than two characters. Anything else (including trailing
// garbage such as "12abc" and values outside 32 bits) yields std::nullopt.
std::optional<int> parse_int(QStringView text);
int read_int(QStringView text, int fallback);

struct IntRange {
    int min;
    int max;
};

// The value brought into the range: below it the minimum, above it the maximum.
int bounded(int value, IntRange range);

// The value when it lies in the range, else the fallback: for numbers whose
// nearest allowed value would mean something else than what was stored.
int within_or(int value, IntRange range, int fallback);

// An integer flag (non-zero is true) or the words "True"/"False".
std::optional<bool> parse_flag(QStringView text);
bool read_flag(QStringView text, bool fallback);

// A real number with a full stop as the decimal separator.
std::optional<double> parse_real(QStringView text);

// The value of one hexadecimal digit, either case; -1 for any other byte.
int hex_digit_value(char c);

// "%8.8f" with a full stop: eight decimals, at least eight characters wide.
QString format_real8(double value);
