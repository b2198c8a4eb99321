#include "tokenizer.h"

#include "numbers.h"

#include <algorithm>

namespace rtf {
namespace {

bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Control words longer than this are no RTF words; they are read whole and
// then ignored as unknown.
constexpr qsizetype max_word_length = 32;
// Parameters beyond what any RTF word uses are clamped so no arithmetic overflows.
constexpr long long max_parameter = 2'000'000'000;

Token token_of(Token::Kind kind) {
    Token token;
    token.kind = kind;
    return token;
}

} // namespace

Token Tokenizer::next() {
    while (!at_end()) {
        const char c = peek();
        switch (c) {
        case '{':
            ++position_;
            return token_of(Token::Kind::group_start);
        case '}':
            ++position_;
            return token_of(Token::Kind::group_end);
        case '\\':
            return read_backslash();
        case '\r':
        case '\n':
        case '\0':
            // Line ends in the file are layout of the file, not text.
            ++position_;
            continue;
        default:
            return read_text();
        }
    }
    return token_of(Token::Kind::end);
}

Token Tokenizer::read_backslash() {
    ++position_;
    if (at_end())
        return token_of(Token::Kind::end);
    const char c = peek();
    if (is_letter(c))
        return read_control_word();
    ++position_;
    if (c == '\'')
        return read_hex_byte();
    Token token = token_of(Token::Kind::control_symbol);
    token.symbol = (c == '\r' || c == '\n') ? '\n' : c;
    return token;
}

Token Tokenizer::read_control_word() {
    const qsizetype start = position_;
    while (!at_end() && is_letter(peek()))
        ++position_;
    Token token = token_of(Token::Kind::control_word);
    const qsizetype length = std::min(position_ - start, max_word_length + 1);
    token.word = std::string_view(input_.data() + start, length);

    bool negative = false;
    if (!at_end() && peek() == '-' && position_ + 1 < input_.size() &&
        is_digit(input_[position_ + 1])) {
        negative = true;
        ++position_;
    }
    long long value = 0;
    while (!at_end() && is_digit(peek())) {
        token.has_parameter = true;
        value = std::min(value * 10 + (peek() - '0'), max_parameter);
        ++position_;
    }
    token.parameter = static_cast<int>(negative ? -value : value);
    if (!at_end() && peek() == ' ')
        ++position_;

    if (token.word == "bin" && token.parameter > 0)
        return read_binary(token.parameter);
    return token;
}

Token Tokenizer::read_hex_byte() {
    const int high = position_ < input_.size() ? hex_digit_value(input_[position_]) : -1;
    const int low = position_ + 1 < input_.size() ? hex_digit_value(input_[position_ + 1]) : -1;
    if (high < 0 || low < 0) {
        // A broken escape is dropped (as empty text); what follows it is read normally.
        if (high >= 0)
            ++position_;
        return token_of(Token::Kind::text);
    }
    position_ += 2;
    Token token = token_of(Token::Kind::hex_byte);
    token.byte = static_cast<unsigned char>(high * 16 + low);
    return token;
}

Token Tokenizer::read_binary(int length) {
    const qsizetype count = std::min<qsizetype>(length, input_.size() - position_);
    Token token = token_of(Token::Kind::binary);
    token.bytes = input_.sliced(position_, count);
    position_ += count;
    return token;
}

Token Tokenizer::read_text() {
    const qsizetype start = position_;
    while (!at_end()) {
        const char c = peek();
        if (c == '\\' || c == '{' || c == '}' || c == '\r' || c == '\n' || c == '\0')
            break;
        ++position_;
    }
    Token token = token_of(Token::Kind::text);
    token.bytes = input_.sliced(start, position_ - start);
    return token;
}

} // namespace rtf
