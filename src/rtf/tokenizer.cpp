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
// Bytes that end a run of literal text.
bool is_text_byte(char c) {
    return c != '\\' && c != '{' && c != '}' && c != '\r' && c != '\n' && c != '\0';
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

// The scans below step a local index: bytes read through a char pointer
// could alias the member, which would then be stored at every byte.
Token Tokenizer::read_control_word() {
    const char* const data = input_.data();
    const qsizetype size = input_.size();
    qsizetype at = position_;
    while (at < size && is_letter(data[at]))
        ++at;
    Token token = token_of(Token::Kind::control_word);
    token.word = std::string_view(data + position_, std::min(at - position_, max_word_length + 1));

    const bool negative = at + 1 < size && data[at] == '-' && is_digit(data[at + 1]);
    if (negative)
        ++at;
    const qsizetype digits = at;
    long long value = 0;
    while (at < size && is_digit(data[at])) {
        value = std::min(value * 10 + (data[at] - '0'), max_parameter);
        ++at;
    }
    token.has_parameter = at > digits;
    token.parameter = static_cast<int>(negative ? -value : value);
    if (at < size && data[at] == ' ')
        ++at;
    position_ = at;

    // One token object only: the caller's is then filled in place.
    if (token.word == "bin" && token.parameter > 0)
        read_binary(token);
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

// \binN: the control word becomes the N raw bytes that follow it.
void Tokenizer::read_binary(Token& token) {
    const qsizetype count = std::min<qsizetype>(token.parameter, input_.size() - position_);
    token.kind = Token::Kind::binary;
    token.bytes = input_.sliced(position_, count);
    position_ += count;
}

Token Tokenizer::read_text() {
    const char* const data = input_.data();
    const qsizetype size = input_.size();
    qsizetype at = position_;
    while (at < size && is_text_byte(data[at]))
        ++at;
    Token token = token_of(Token::Kind::text);
    token.bytes = input_.sliced(position_, at - position_);
    position_ = at;
    return token;
}

} // namespace rtf
