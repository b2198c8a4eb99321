/*
 * Collects text as raw bytes and single UTF-16 characters. Bytes of one code page wait in pending_
 * so that decoder_ converts them in one call. Changing the code page, adding a character, take or
 * append_to first flushes the pending bytes, which keeps the text in order.
 */
#include "decoded_text.h"

#include <algorithm>

namespace rtf {
namespace {

bool is_ascii(QByteArrayView bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

} // namespace

void DecodedText::add_bytes(QByteArrayView bytes, int code_page) {
    // Flushing before the switch makes each code page's bytes decode with their own page.
    if (!pending_.isEmpty() && code_page != pending_code_page_)
        decode_pending();
    // The shortcut needs nothing pending, or these bytes would land ahead of earlier pending ones.
    if (pending_.isEmpty() && code_page != symbol_code_page && is_ascii(bytes)) {
        // ASCII reads the same in every code page we decode but a symbol
        // font's; skip iconv for it.
        text_ += QLatin1StringView(bytes.data(), bytes.size());
        return;
    }
    pending_code_page_ = code_page;
    pending_.append(bytes.data(), bytes.size());
}

void DecodedText::add_character(char16_t character) {
    decode_pending();
    text_ += QChar(character);
}

QString DecodedText::take() {
    decode_pending();
    QString text;
    text.swap(text_);
    return text;
}

void DecodedText::append_to(QString& out) {
    decode_pending();
    out += text_;
    // resize(0) empties text_ but keeps its capacity, where take's swap hands the buffer away.
    text_.resize(0);
}

void DecodedText::decode_pending() {
    if (pending_.isEmpty())
        return;
    decoder_.decode(pending_code_page_, pending_, text_);
    pending_.clear();
}

} // namespace rtf
