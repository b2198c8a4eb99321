#include "compositing.h"

#include <QBitmap>
#include <QImage>
#include <QRegion>

QRegion visible_region(const QImage& image) {
    QImage mask(image.size(), QImage::Format_MonoLSB);
    // A bitmap's black pixels belong to the region, its white ones do not.
    mask.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    mask.fill(0);
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixel = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        uchar* bits = mask.scanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(pixel[x]) > 0)
                bits[x >> 3] |= uchar(1 << (x & 7));
        }
    }
    return QRegion(QBitmap::fromImage(mask));
}
