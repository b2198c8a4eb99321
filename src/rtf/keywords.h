#pragma once

#include <string_view>

namespace rtf {

// What a control word does in the reader.
enum class Action {
    ignore,
    // Groups whose content never shows: tables of styles, information,
    // headers and footers, pictures, objects and the like.
    skip_destination,
    font_table,
    color_table,
    field,
    field_instruction,
    field_result,
    // Pictures: \pict, the words that say what it holds and how large it
    // is (`character` holds a PictureWord), and \shppict, whose picture
    // shows in place of the \nonshppict one.
    picture,
    picture_word,
    shape_picture,
    // Character state
    bold,
    italic,
    underline,
    underline_none,
    strike,
    font,
    font_size,
    foreground,
    background,
    plain,
    unicode,
    unicode_skip_count,
    // Document and table settings
    ansi_code_page,
    document_code_page, // \mac, \pc, \pca: `character` holds the code page
    default_font,
    font_charset,
    font_code_page,
    red,
    green,
    blue,
    // Text
    character, // inserts `character`
    paragraph,
    cell,
    row,
};

// What a picture word of a \pict group says.
enum PictureWord : char16_t {
    png = 1,
    jpeg,
    other_format,
    width,
    height,
    goal_width,
    goal_height,
    scale_x,
    scale_y,
};

struct Keyword {
    std::string_view name;
    Action action = Action::ignore;
    char16_t character = 0;
};

// The reader's meaning of a control word; unknown words are ignored.
Keyword find_keyword(std::string_view name);

} // namespace rtf
