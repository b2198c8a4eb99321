/*
 * Sizes a picture to fit a paper's text width and recognises which dropped files count as
 * pictures.
 */
#include "paper_pictures.h"

#include <QImageReader>

#include <algorithm>

QSize picture_size_in_text(QSize image, int text_width) {
    const int width = std::max(text_width, 1);
    if (image.isEmpty() || image.width() <= width)
        return image;
    // For example, 800 x 600 shown in a text 400 wide gives 600 * 400 / 800 = 300. The 64-bit
    // product keeps large images from overflowing.
    const int height = int(qint64(image.height()) * width / image.width());
    return {width, std::max(height, 1)};
}

QByteArray picture_file_format(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QByteArray format = reader.format();
    // The format is decided from the file's content, so a renamed file is judged by its bytes.
    for (const char* taken : {"png", "jpeg", "gif", "bmp"}) {
        if (format == taken)
            return format;
    }
    return {};
}
