/*
 * Percent-decoding of form bodies, and the matching encoder. FormReader::feed is a byte-at-a-time
 * state machine over name_, value_ and any escape in progress, so an escape or a pair may span
 * pieces. end_pair files each pair into the map, and finish closes the last pair.
 */
#include "form.h"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool stays_unencoded(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

bool FormReader::feed(std::string_view piece) {
    for (const char c : piece) {
        if (malformed_)
            return false;
        // left_ counts down without going below zero, so when no length was given it stays 0 and
        // reserve asks for nothing.
        left_ -= left_ > 0 ? 1 : 0;
        std::string& text = in_value_ ? value_ : name_;
        if (escape_digits_ >= 0) {
            const int digit = hex_digit(c);
            malformed_ = digit < 0;
            escape_value_ = escape_value_ * 16 + digit;
            if (++escape_digits_ == 2) {
                // Example: "%41" gives 4 * 16 + 1 = 65, which is "A". Any byte value is stored as
                // it is, UTF-8 or not.
                text += static_cast<char>(escape_value_);
                escape_digits_ = -1;
            }
        } else if (c == '%') {
            escape_digits_ = 0;
            escape_value_ = 0;
        } else if (c == '&') {
            malformed_ = !end_pair();
        } else if (c == '=' && !in_value_) {
            in_value_ = true;
            value_.reserve(left_);
        } else {
            text += c == '+' ? ' ' : c;
        }
    }
    return !malformed_;
}

bool FormReader::end_pair() {
    // A short value keeps no room meant for the rest of the body.
    if (value_.capacity() > 2 * value_.size() + 4096)
        value_.shrink_to_fit();
    // "a&&b" holds an empty pair, which is skipped. A lone "=" has in_value_ set, so it adds an
    // empty name with an empty value.
    const bool empty_pair = name_.empty() && value_.empty() && !in_value_;
    // emplace fails on a repeated name, and that makes the body malformed.
    const bool added = empty_pair || fields_.emplace(std::move(name_), std::move(value_)).second;
    name_.clear();
    value_.clear();
    in_value_ = false;
    return added;
}

std::optional<FormFields> FormReader::finish() {
    // A body that ends mid-escape, such as "a=%4", is malformed. end_pair closes the last pair,
    // which has no "&" after it.
    if (malformed_ || escape_digits_ >= 0 || !end_pair())
        return std::nullopt;
    return std::move(fields_);
}

std::optional<FormFields> decode_form(std::string_view body) {
    FormReader reader;
    reader.feed(body);
    return reader.finish();
}

std::string form_encode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (stays_unencoded(byte)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    }
    return out;
}
