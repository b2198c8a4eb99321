#include "picture_reader.h"

#include "numbers.h"

#include <algorithm>

namespace rtf {
namespace {

// Sizes beyond this (about 1.4 metres in twips, or pixels) and scales beyond
// this many percent are no real picture's: they are cut back here so no
// arithmetic on them overflows.
constexpr int largest_dimension = 1'000'000;
constexpr int largest_scale = 10'000;

int scaled(int twips, int percent) {
    return static_cast<int>(qint64(twips) * percent / 100);
}

// A size is whole or none: a side missing or 0 leaves the picture without it,
// as writing it back would.
QSize whole(QSize size) {
    return size.width() > 0 && size.height() > 0 ? size : QSize();
}

} // namespace

void PictureReader::begin(qsizetype start) {
    *this = PictureReader();
    start_ = start;
}

void PictureReader::set(PictureWord word, int value) {
    const int dimension = std::clamp(value, 0, largest_dimension);
    switch (word) {
    case PictureWord::png:
        format_ = Picture::Format::png;
        return;
    case PictureWord::jpeg:
        format_ = Picture::Format::jpeg;
        return;
    case PictureWord::other_format:
        format_ = Picture::Format::other;
        return;
    case PictureWord::width:
        source_size_.setWidth(dimension);
        return;
    case PictureWord::height:
        source_size_.setHeight(dimension);
        return;
    case PictureWord::goal_width:
        goal_.setWidth(dimension);
        return;
    case PictureWord::goal_height:
        goal_.setHeight(dimension);
        return;
    case PictureWord::scale_x:
        scale_x_ = std::clamp(value, 1, largest_scale);
        return;
    case PictureWord::scale_y:
        scale_y_ = std::clamp(value, 1, largest_scale);
        return;
    }
}

void PictureReader::add_hex(QByteArrayView text) {
    for (const char c : text) {
        const int value = hex_digit_value(c);
        if (value < 0)
            continue;
        if (high_nibble_ < 0) {
            high_nibble_ = value;
        } else {
            data_.append(static_cast<char>(high_nibble_ * 16 + value));
            high_nibble_ = -1;
        }
    }
}

void PictureReader::add_binary(QByteArrayView bytes) {
    data_.append(bytes);
}

Picture PictureReader::finish(QByteArrayView from_word) {
    Picture picture;
    picture.format = format_;
    picture.data =
        format_ == Picture::Format::other ? "{" + from_word.toByteArray() : std::move(data_);
    picture.source_size = whole(source_size_);
    picture.goal_twips =
        whole(QSize(scaled(goal_.width(), scale_x_), scaled(goal_.height(), scale_y_)));
    begin(0);
    return picture;
}

} // namespace rtf
