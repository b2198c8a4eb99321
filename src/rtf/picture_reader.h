#pragma once

#include "keywords.h"
#include "picture.h"

#include <QByteArrayView>

namespace rtf {

// Reads one {\pict ...} group: the words that say what it holds and how
// large it shows, and its data, written as hex digits or as \bin bytes.
class PictureReader {
public:
    // A picture begins with the word \pict at this offset of the document's
    // bytes.
    void begin(qsizetype start);
    qsizetype start() const { return start_; }
    void set(PictureWord word, int value);
    // Hex digits; blanks and anything else between them are skipped.
    void add_hex(QByteArrayView text);
    void add_binary(QByteArrayView bytes);
    // The picture read, given its bytes from the word \pict to the end of
    // its group, which make the group kept for formats we cannot show
    // (words before \pict in the group are no part of the picture). The
    // reader is ready for the next picture.
    Picture finish(QByteArrayView from_word);

private:
    Picture::Format format_ = Picture::Format::other;
    QByteArray data_;
    int high_nibble_ = -1;
    QSize source_size_;
    QSize goal_;
    int scale_x_ = 100;
    int scale_y_ = 100;
    qsizetype start_ = 0;
};

} // namespace rtf
