#pragma once

#include <QByteArrayView>
#include <QString>
#include <iconv.h>
#include <unordered_map>

namespace rtf {

// Windows' number for the encoding of symbol fonts (\fcharset2): each byte
// names a glyph of the font, a letter byte included, so its characters come
// from the Symbol font's table rather than from a code page.
constexpr int symbol_code_page = 42;

// The Windows code page of an RTF \fcharset value; 0 when the charset names no
// code page of its own (the document's \ansicpg applies then).
int code_page_of_charset(int charset);

// The code page \'xx bytes use when nothing more specific is known: the
// document's \ansicpg, unless that is no byte code page at all.
int document_code_page(int ansicpg);

// The code page of text that names things rather than showing glyphs (font
// names, field instructions): a symbol font's letters are letters there.
int naming_code_page(int code_page, int ansicpg);

// Decodes bytes of Windows code pages to UTF-16 with iconv, keeping one open
// converter per code page for the life of the decoder.
class CodePageDecoder {
public:
    CodePageDecoder() = default;
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;
    ~CodePageDecoder();

    // Appends the decoded bytes to `out`. Bytes that are not valid in the code
    // page become U+FFFD each; an unknown code page is read as Windows-1252,
    // symbol_code_page through the Symbol font's table.
    void decode(int code_page, QByteArrayView bytes, QString& out);

private:
    iconv_t converter(int code_page);

    std::unordered_map<int, iconv_t> converters_;
};

} // namespace rtf
