#pragma once

#include "document_builder.h"
#include "keywords.h"
#include "picture_reader.h"
#include "rtf.h"
#include "table_readers.h"
#include "tokenizer.h"

#include <vector>

namespace rtf {

// Whether the bytes start like an RTF document ("{\rtf", after blanks).
bool looks_like_rtf(QByteArrayView bytes);

// One pass over an RTF document: keeps the stack of groups with their
// character state and destination, and sends the body text to the builder.
class Reader {
public:
    Reader(QByteArrayView bytes, QTextDocument& document);
    ReadStatus run();

private:
    enum class Destination { body, skip, font_table, color_table, field_instruction, picture };
    struct Group {
        CharState chars;
        Destination destination = Destination::body;
        int fallback_length = 1; // \ucN: characters after \uN meant for other readers
    };
    struct Field {
        size_t depth; // the size of the group stack when the field began
        DecodedText instruction;
    };

    void handle(const Token& token);
    bool skip_fallback(const Token& token);
    void open_group();
    void close_group();
    void leave_destination(Destination left);
    void handle_symbol(char symbol);
    void handle_word(const Token& token);
    void handle_ignorable_word(const Keyword& keyword);
    bool handle_destination_word(Action action);
    void handle_format_word(Action action, const Token& token);
    void handle_table_word(Action action, int parameter);
    void handle_unicode(int parameter);
    void begin_picture();
    void add_bytes(QByteArrayView bytes);
    void add_character(char16_t character);
    void add_pending_high_surrogate();
    void begin_field_result();

    Group& group() { return stack_.back(); }

    QByteArrayView input_;
    Tokenizer tokenizer_;
    CodePageDecoder decoder_;
    DocumentTables tables_;
    DocumentBuilder builder_;
    FontTableReader font_table_;
    ColorTableReader color_table_;
    PictureReader picture_;
    std::vector<Group> stack_;
    std::vector<Field> fields_;
    size_t groups_over_limit_ = 0;
    qsizetype token_start_ = 0; // where the token being handled begins
    int fallback_left_ = 0;
    char16_t pending_high_surrogate_ = 0;
    bool at_group_start_ = false;
    bool ignorable_ = false;
    bool finished_ = false;
};

} // namespace rtf
