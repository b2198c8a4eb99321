#pragma once

#include <QByteArrayView>
#include <string_view>

namespace rtf {

struct Token {
    enum class Kind {
        group_start,
        group_end,
        control_word,   // `word`, with `parameter` when `has_parameter`
        control_symbol, // `symbol`; a backslash before a line end is the symbol '\n'
        hex_byte,       // \'xx: `byte`
        text,           // `bytes`: a run of literal text bytes without line ends
        binary,         // \binN: `bytes` are the N raw bytes that follow
        end,
    };
    Kind kind = Kind::end;
    std::string_view word;
    int parameter = 0;
    bool has_parameter = false;
    char symbol = 0;
    unsigned char byte = 0;
    QByteArrayView bytes;
};

// Splits RTF bytes into tokens. Every call consumes at least one byte until
// the end, so a caller's loop over next() is linear in the input size.
class Tokenizer {
public:
    explicit Tokenizer(QByteArrayView input) : input_(input) {}

    Token next();
    // The offset of the next byte to read.
    qsizetype position() const { return position_; }

private:
    Token read_backslash();
    Token read_control_word();
    Token read_hex_byte();
    void read_binary(Token& token);
    Token read_text();
    bool at_end() const { return position_ >= input_.size(); }
    char peek() const { return input_[position_]; }

    QByteArrayView input_;
    qsizetype position_ = 0;
};

} // namespace rtf
