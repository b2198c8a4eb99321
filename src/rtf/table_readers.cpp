/*
 * Collects the font and color tables into the shared document tables while the reader is inside
 * them. A font entry opens with begin_font; charset and code page words set its code page; its
 * name is decoded with that code page until ';', the next font or the end of the table;
 * finish_font then stores it. Colors gather red, green and blue, and each ';' adds one color, or
 * none when the entry gave no components.
 */
#include "table_readers.h"

#include "code_page.h"

#include <algorithm>

namespace rtf {

// number_ is -1 while no entry is open, and then name bytes and characters are dropped.
void FontTableReader::begin_font(int number) {
    finish_font();
    number_ = number;
}

void FontTableReader::set_charset(int charset) {
    charset_code_page_ = code_page_of_charset(charset);
}

void FontTableReader::set_code_page(int code_page) {
    code_page_ = code_page;
}

int FontTableReader::name_code_page() const {
    // An explicit \cpg code page wins over the one implied by the charset.
    return naming_code_page(code_page_ != 0 ? code_page_ : charset_code_page_,
                            tables_.ansi_code_page);
}

void FontTableReader::add_bytes(QByteArrayView bytes) {
    if (number_ < 0)
        return;
    // Bytes after ';' in the same text are dropped, since the entry ends there.
    const qsizetype end = bytes.indexOf(';');
    name_.add_bytes(end < 0 ? bytes : bytes.first(end), name_code_page());
    if (end >= 0)
        finish_font();
}

void FontTableReader::add_character(char16_t character) {
    if (number_ >= 0)
        name_.add_character(character);
}

void FontTableReader::finish_font() {
    if (number_ < 0)
        return;
    FontEntry entry;
    entry.family = name_.take().trimmed();
    entry.code_page = code_page_ != 0 ? code_page_ : charset_code_page_;
    // The first entry of a number wins, as in the programs that write duplicates.
    tables_.fonts.emplace(number_, entry);
    number_ = -1;
    charset_code_page_ = 0;
    code_page_ = 0;
}

void ColorTableReader::set(int& component, int value) {
    component = std::clamp(value, 0, 255);
    has_component_ = true;
}

void ColorTableReader::add_bytes(QByteArrayView bytes) {
    for (char c : bytes) {
        if (c == ';')
            finish_color();
    }
}

void ColorTableReader::finish() {
    // A last entry without a closing ';' is kept only when it set a component.
    if (has_component_)
        finish_color();
}

void ColorTableReader::finish_color() {
    if (has_component_)
        tables_.colors.emplace_back(QColor(red_, green_, blue_));
    else
        tables_.colors.emplace_back(std::nullopt);
    red_ = green_ = blue_ = 0;
    has_component_ = false;
}

} // namespace rtf
