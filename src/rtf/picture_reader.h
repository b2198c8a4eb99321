#pragma once

#include "keywords.h"
#include "picture.h"

#include <QByteArrayView>

namespace rtf {

// Reads one {\pict ...} group: the words that say what it holds and how
// large it shows, and its data, written as hex digits or as \bin bytes.
class PictureReader {
public:
    // A \pict group begins at this offset of the document's bytes.
    void begin(qsizetype group_start);
    qsizetype group_start() const { return group_start_; }
    void set(PictureWord word, int value);
    // Hex digits; blanks and anything else between them are skipped.
    void add_hex(QByteArrayView text);
    void add_binary(QByteArrayView bytes);
    // The picture read, given the group's own bytes (kept whole for formats
    // we cannot show). The reader is ready for the next group.
    Picture finish(QByteArrayView group);

private:
    Picture::Format format_ = Picture::Format::other;
    QByteArray data_;
    int high_nibble_ = -1;
    QSize source_size_;
    QSize goal_;
    int scale_x_ = 100;
    int scale_y_ = 100;
    qsizetype group_start_ = 0;
};

} // namespace rtf
