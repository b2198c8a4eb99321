#pragma once

#include "code_page.h"

#include <QByteArray>
#include <QString>

namespace rtf {

// Text collected from literal bytes, \'xx bytes and \uN characters. Bytes wait
// until the code page changes or the text is taken, so a double-byte character
// whose two bytes arrive as two separate \'xx escapes is decoded whole.
class DecodedText {
public:
    explicit DecodedText(CodePageDecoder& decoder) : decoder_(decoder) {}

    void add_bytes(QByteArrayView bytes, int code_page);
    void add_character(char16_t character);
    bool is_empty() const { return text_.isEmpty() && pending_.isEmpty(); }
    // The text so far, leaving the collector empty.
    QString take();
    // Appends the text so far to `out`, leaving the collector empty (and
    // keeping its buffer).
    void append_to(QString& out);

private:
    void decode_pending();

    CodePageDecoder& decoder_;
    QString text_;
    QByteArray pending_;
    int pending_code_page_ = 0;
};

} // namespace rtf
