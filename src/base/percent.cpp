/*
 * Percent-encodes bytes for transfer and decodes them, turning '+' into a space. It also scrambles
 * stored passwords with a byte-wise map that is its own inverse.
 */
#include "percent.h"

#include "numbers.h"

namespace {

// Space and every other byte are encoded, so the output never contains '+'.
bool is_unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

} // namespace

QByteArray percent_encode(const QByteArray& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (char c : bytes) {
        if (is_unreserved(c)) {
            out.append(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            // The high nibble is written first: a space becomes "%20".
            out.append('%').append(digits[byte >> 4]).append(digits[byte & 15]);
        }
    }
    return out;
}

QByteArray percent_decode(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.append(' ');
        } else if (c == '%') {
            // Both hex digits must lie inside the text: "%4" at the end returns the input
            // unchanged.
            if (i + 2 >= text.size())
                return text;
            const int high = hex_digit_value(text[i + 1]);
            const int low = hex_digit_value(text[i + 2]);
            if (high < 0 || low < 0)
                return text;
            out.append(static_cast<char>(high * 16 + low));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return out;
}

QByteArray scramble_password(const QByteArray& bytes, int key) {
    QByteArray out(bytes.size(), '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int c = static_cast<unsigned char>(bytes[i]);
        // The double modulo keeps the result between 0 and 255 for negative values. With key 0 and
        // byte 0, -1 gives 255; with key 10, byte 3 gives 6 and byte 6 gives 3.
        out[i] = static_cast<char>(((key - c - 1) % 256 + 256) % 256);
    }
    return out;
}
