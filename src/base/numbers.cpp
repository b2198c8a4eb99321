/*
 * Parses integers, flags and reals from settings text and formats reals, always with '.' as the
 * decimal separator. parse_int rests on digits_value, parse_flag on parse_int, and the read_
 * functions add a fallback to the parse_ ones.
 */
#include "numbers.h"

#include <QString>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Only ASCII digits count, plus a to f in either case for base 16. Empty text or any other
// character gives nothing.
std::optional<qint64> digits_value(QStringView digits, int base) {
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (QChar c : digits) {
        const int digit = c.isDigit() && c.unicode() < 128 ? c.unicode() - '0'
                          : base == 16 && c.toLower() >= u'a' && c.toLower() <= u'f'
                              ? c.toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0 || digit >= base)
            return std::nullopt;
        value = value * base + digit;
        // The check after each digit keeps the value at or below 0xFFFFFFFF, so value * base can
        // never overflow a qint64.
        if (value > 0xFFFFFFFFLL)
            return std::nullopt;
    }
    return value;
}

} // namespace

std::optional<int> parse_int(QStringView text) {
    // Only text longer than "0x" takes this path; "0x" alone goes to the decimal path and fails at
    // the 'x'.
    if (text.size() > 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')) {
        // Hexadecimal values cover the whole 32 bits, as colours need.
        const auto value = digits_value(text.sliced(2), 16);
        if (!value)
            return std::nullopt;
        // The 32 bits are kept as they are: "0xFFFFFFFF" gives 4294967295, which becomes -1.
        return static_cast<int>(static_cast<quint32>(*value));
    }
    QStringView rest = text;
    // Leading spaces are skipped in decimal text, but a trailing space makes the digits invalid.
    while (!rest.isEmpty() && rest.front() == u' ')
        rest = rest.sliced(1);
    bool negative = false;
    if (!rest.isEmpty() && (rest.front() == u'-' || rest.front() == u'+')) {
        negative = rest.front() == u'-';
        rest = rest.sliced(1);
    }
    const auto value = digits_value(rest, 10);
    if (!value)
        return std::nullopt;
    const qint64 signed_value = negative ? -*value : *value;
    // "-2147483648" is accepted, while "2147483648" is out of range and gives nothing.
    if (signed_value < std::numeric_limits<int>::min() ||
        signed_value > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(signed_value);
}

int read_int(QStringView text, int fallback) {
    return parse_int(text).value_or(fallback);
}

int bounded(int value, IntRange range) {
    return std::clamp(value, range.min, range.max);
}

int within_or(int value, IntRange range, int fallback) {
    return value >= range.min && value <= range.max ? value : fallback;
}

std::optional<bool> parse_flag(QStringView text) {
    // The words match in any case; any integer works too, so "2" is true, "0" is false, and "yes"
    // gives nothing.
    if (text.compare(u"True", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"False", Qt::CaseInsensitive) == 0)
        return false;
    const auto value = parse_int(text);
    if (!value)
        return std::nullopt;
    return *value != 0;
}

bool read_flag(QStringView text, bool fallback) {
    return parse_flag(text).value_or(fallback);
}

std::optional<double> parse_real(QStringView text) {
    const QString trimmed = text.trimmed().toString();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Only plain decimal notation: digits, one full stop, an optional sign and
    // exponent. QString::toDouble is locale independent ("C" rules).
    for (QChar c : trimmed) {
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // Overflowing text such as "1e400" gives nothing here rather than an infinite value.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

QString format_real8(double value) {
    // QString::number never uses the C locale's decimal comma; eight decimals
    // already make the text wider than the minimum width of eight.
    return QString::number(value, 'f', 8);
}
