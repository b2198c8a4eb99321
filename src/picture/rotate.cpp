/*
 * Turns a bitmap a quarter turn clockwise by copying each pixel's bytes into a new image whose
 * width and height are swapped; 24- and 32-bit images keep their format.
 */
#include "rotate.h"

#include "resample.h"

#include <cstring>

QImage rotate_clockwise(const QImage& source) {
    if (source.isNull())
        return {};
    const QImage in = source.depth() == 24 || source.depth() == 32
                          ? source
                          : source.convertToFormat(picture_format);
    const int w = in.width();
    const int h = in.height();
    QImage out(h, w, in.format());
    if (out.isNull())
        return {};
    const int bytes = in.depth() / 8;
    for (int y = 0; y < h; ++y) {
        const uchar* row = in.constScanLine(y);
        // Source row y becomes target column h - 1 - y: with h = 4, row 0 lands in column 3.
        const int target_x = h - 1 - y;
        for (int x = 0; x < w; ++x)
            std::memcpy(out.scanLine(x) + target_x * bytes, row + x * bytes, bytes);
    }
    return out;
}
