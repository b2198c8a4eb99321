#pragma once

#include "decoded_text.h"
#include "document_tables.h"

namespace rtf {

// Reads the entries of {\fonttbl ...}: "\fN ... name;" each, with or without
// a group of its own. The name's bytes use the entry's own code page.
class FontTableReader {
public:
    FontTableReader(DocumentTables& tables, CodePageDecoder& decoder)
        : tables_(tables), name_(decoder) {}

    void begin_font(int number);
    void set_charset(int charset);
    void set_code_page(int code_page);
    void add_bytes(QByteArrayView bytes);
    void add_character(char16_t character);
    // Stores the entry being read, if any; a ';' or the next \f does the same.
    void finish_font();

private:
    int name_code_page() const;

    DocumentTables& tables_;
    DecodedText name_;
    int number_ = -1;
    int charset_code_page_ = 0;
    int code_page_ = 0;
};

// Reads the entries of {\colortbl ...}: "\redR\greenG\blueB;" each; an entry
// without components is the automatic colour.
class ColorTableReader {
public:
    explicit ColorTableReader(DocumentTables& tables) : tables_(tables) {}

    void set_red(int value) { set(red_, value); }
    void set_green(int value) { set(green_, value); }
    void set_blue(int value) { set(blue_, value); }
    void add_bytes(QByteArrayView bytes);
    // Stores an entry whose components were given but whose ';' is missing.
    void finish();

private:
    void set(int& component, int value);
    void finish_color();

    DocumentTables& tables_;
    int red_ = 0;
    int green_ = 0;
    int blue_ = 0;
    bool has_component_ = false;
};

} // namespace rtf
