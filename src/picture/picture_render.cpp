#include "picture_render.h"

#include "picture_sprites.h"
#include "regular_file.h"
#include "resample.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

QSize fitted_picture_size(QSize decoded, int max_size) {
    if (decoded.isEmpty())
        return decoded;
    const int w = decoded.width();
    const int h = decoded.height();
    const int m = max_size;
    if (w >= h && w > m)
        return {m, int(std::trunc(m / (double(w) / h)))};
    if (w < h && h > m)
        return {int(std::trunc(m / (double(h) / w))), m};
    return decoded;
}

int frame_margin(QSize picture_size) {
    // nearbyint rounds in the default mode: to nearest, halves to even.
    return int(std::nearbyint(std::max(picture_size.width(), picture_size.height()) * 0.028));
}

bool has_png_extension(const QString& path) {
    return path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive);
}

int png_color_type(const QByteArray& head) {
    static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
    // Signature, then the IHDR chunk: length, "IHDR", width, height, bit
    // depth, colour type.
    constexpr int type_offset = 8 + 4 + 4 + 4 + 4 + 1;
    if (head.size() <= type_offset || !head.startsWith(signature) ||
        head.mid(12, 4) != QByteArrayLiteral("IHDR"))
        return -1;
    return uchar(head[type_offset]);
}

namespace {

// Decoding stops short of pictures whose pixels alone would take gigabytes:
// a small file can claim a huge size.
constexpr int max_decoded_side = 20000;
constexpr qint64 max_decoded_pixels = 100'000'000;
// 100 megapixels at 4 bytes each, with room to spare.
constexpr int decode_allocation_limit_mb = 512;
// Far more than a camera's largest photo takes in any of the formats read.
constexpr qint64 max_picture_file_bytes = 256 * 1024 * 1024;

struct Decoded {
    QImage image;
    QString error;
};

QString cannot_read(const QString& path, const QString& why) {
    return QStringLiteral("Cannot read the picture %1: %2")
        .arg(QDir::toNativeSeparators(path), why);
}

Decoded decode_picture(const QString& path, const QByteArray& format) {
    // Read first, and only from a regular file of a sane size: a FIFO with a
    // picture's name must not hold up the program.
    FileRead file = read_regular_file(path, max_picture_file_bytes);
    if (!file.ok())
        return {{}, cannot_read(path, file.error)};
    QBuffer bytes(&file.bytes);
    QImageReader::setAllocationLimit(decode_allocation_limit_mb);
    // The extension names the decoder: a misnamed file is reported as one
    // that decoder cannot read, not guessed at.
    QImageReader reader(&bytes, format);
    const QSize size = reader.size();
    if (size.width() > max_decoded_side || size.height() > max_decoded_side ||
        qint64(size.width()) * size.height() > max_decoded_pixels)
        return {{},
                cannot_read(path, QStringLiteral("%1 x %2 pixels is more than %3 megapixels")
                                      .arg(size.width())
                                      .arg(size.height())
                                      .arg(max_decoded_pixels / 1'000'000))};
    QImage image;
    if (!reader.read(&image))
        return {{}, cannot_read(path, reader.errorString())};
    return {image, {}};
}

// The extensions of picture files, in lower case, with the decoder of each.
constexpr std::pair<const char*, const char*> picture_decoders[] = {
    {"bmp", "bmp"}, {"jpg", "jpeg"}, {"jpeg", "jpeg"}, {"gif", "gif"}, {"png", "png"}};

// The decoder that reads files of the path's extension; empty when the
// extension is not one of a picture paper's.
QByteArray decoder_for(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    for (const auto& [known, decoder] : picture_decoders) {
        if (extension == QLatin1String(known))
            return decoder;
    }
    return {};
}

constexpr int tile = 20;
constexpr int border_width = 12;     // 6 columns each side of the picture
constexpr QPoint picture_at(6, 5);   // within the bordered picture
constexpr int transparent_rows = 10; // above the border, for the pin

// Draws the sprite's rectangle `from` into `to` of the target, stretched by
// taking the nearest sprite pixel, clipped to the target. Both are 24-bit.
void stretch_tile(QImage& target, QRect to, const QImage& sprite, QRect from) {
    const int top = std::max(0, to.top());
    const int bottom = std::min(target.height(), to.top() + to.height());
    const int left = std::max(0, to.left());
    const int right = std::min(target.width(), to.left() + to.width());
    for (int y = top; y < bottom; ++y) {
        const uchar* in =
            sprite.constScanLine(from.top() + (y - to.top()) * from.height() / to.height());
        uchar* out = target.scanLine(y);
        for (int x = left; x < right; ++x) {
            const int sx = from.left() + (x - to.left()) * from.width() / to.width();
            std::memcpy(out + 3 * x, in + 3 * sx, 3);
        }
    }
}

// The shadow ring of a bordered picture of `size` from one half of the
// border sprite: the edge tiles stretched along the sides, then the corners.
QImage nine_slice(const QImage& sprite, int sprite_top, QSize size) {
    const int w = size.width();
    const int h = size.height();
    const auto from = [&](int x, int y) { return QRect(x, sprite_top + y, tile, tile); };
    QImage target(size, picture_format);
    target.fill(Qt::black);
    stretch_tile(target, {0, 0, w, tile}, sprite, from(tile, 0));
    stretch_tile(target, {0, h - tile, w, tile}, sprite, from(tile, 2 * tile));
    stretch_tile(target, {0, 0, tile, h}, sprite, from(0, tile));
    stretch_tile(target, {w - tile, 0, tile, h}, sprite, from(2 * tile, tile));
    stretch_tile(target, {0, 0, tile, tile}, sprite, from(0, 0));
    stretch_tile(target, {w - tile, 0, tile, tile}, sprite, from(2 * tile, 0));
    stretch_tile(target, {0, h - tile, tile, tile}, sprite, from(0, 2 * tile));
    stretch_tile(target, {w - tile, h - tile, tile, tile}, sprite, from(2 * tile, 2 * tile));
    return target;
}

// The picture with its shadow ring, premultiplied, below the transparent rows.
QImage bordered_layer(const QImage& picture) {
    const QImage& sprite = border_sprite();
    const QSize bordered = picture.size() + QSize(border_width, border_width);
    QImage colour = nine_slice(sprite, 0, bordered);
    QImage alpha = nine_slice(sprite, sprite.height() / 2, bordered);
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(colour.scanLine(picture_at.y() + y) + 3 * picture_at.x(),
                    picture.constScanLine(y), size_t(3 * picture.width()));
        std::memset(alpha.scanLine(picture_at.y() + y) + 3 * picture_at.x(), 255,
                    size_t(3 * picture.width()));
    }

    QImage layer(bordered.width(), bordered.height() + transparent_rows,
                 QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    for (int y = 0; y < bordered.height(); ++y) {
        const uchar* bgr = colour.constScanLine(y);
        const uchar* grey = alpha.constScanLine(y);
        auto* out = reinterpret_cast<QRgb*>(layer.scanLine(y + transparent_rows));
        for (int x = 0; x < bordered.width(); ++x) {
            const int a = grey[3 * x + 2];
            out[x] =
                qRgba(a * bgr[3 * x + 2] / 255, a * bgr[3 * x + 1] / 255, a * bgr[3 * x] / 255, a);
        }
    }
    return layer;
}

// The picture shrunk inside an off-white margin, over the picture's place.
void draw_white_mat(QImage& layer, const QImage& picture) {
    const int w = picture.width();
    const int h = picture.height();
    const int margin = frame_margin(picture.size());
    const QPoint at = picture_at + QPoint(0, transparent_rows);
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.fillRect(QRect(at, QSize(w, h)), QColor(253, 253, 251));
    const QRect inside(at.x() + margin, at.y() + margin, w - 2 * margin, h - 2 * margin);
    if (!inside.isEmpty())
        painter.drawImage(inside, picture);
}

// Round to nearest (halves to even), then the rest of the sum cut toward zero.
int shadowed(int c, double a, int tint) {
    return int(std::nearbyint(a * c * tint / 255) + (1 - a) * c);
}

int covered(int c, double a, int pin) {
    return int(std::nearbyint(a * pin) + (1 - a) * c);
}

// The pin at the top centre, rows 4 to 34: its shadow darkens what is there,
// the pin covers it, and the pin's alpha is added to the layer's.
void draw_pin(QImage& layer, int pin_color) {
    const QImage& pin = pin_sprite();
    const QImage& shadow = pin_shadow_sprite();
    const int pin_width = shadow.width();
    const int rows = pin.height() / 2;
    const int left = (layer.width() - pin_width) / 2;
    constexpr int top = 4;
    const int first = std::max(0, -left);
    const int last = std::min(pin_width, layer.width() - left);
    for (int i = 0; i < rows && top + i < layer.height(); ++i) {
        const uchar* tint = shadow.constScanLine(i);
        const uchar* shade = shadow.constScanLine(i + rows);
        const uchar* colour = pin.constScanLine(i) + 3 * pin_width * pin_color;
        const uchar* cover = pin.constScanLine(i + rows); // the first pin's alpha
        auto* out = reinterpret_cast<QRgb*>(layer.scanLine(top + i));
        for (int j = first; j < last; ++j) {
            const double s = shade[3 * j + 2] / 255.0;
            QRgb& target = out[left + j];
            const QRgb under = target;
            const int r = shadowed(qRed(under), s, tint[3 * j + 2]);
            const int g = shadowed(qGreen(under), s, tint[3 * j + 1]);
            const int b = shadowed(qBlue(under), s, tint[3 * j]);
            const int pin_alpha = cover[3 * j + 2];
            const double p = pin_alpha / 255.0;
            target = qRgba(covered(r, p, colour[3 * j + 2]), covered(g, p, colour[3 * j + 1]),
                           covered(b, p, colour[3 * j]), std::min(255, qAlpha(under) + pin_alpha));
        }
    }
}

// A PNG with an alpha channel (colour type 6) is shown as it is, at its own
// size; null for any other file.
QImage png_with_alpha(const QString& path) {
    if (!has_png_extension(path))
        return {};
    if (png_color_type(read_regular_file_start(path, 64).bytes) != 6)
        return {};
    return decode_picture(path, "png").image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

RenderedLayer render_base(const QImage& picture, const Decorations& decorations,
                          const QString& picture_path) {
    if (QImage own = png_with_alpha(picture_path); !own.isNull())
        return {own, true};
    const QImage source = picture.convertToFormat(picture_format);
    QImage layer = bordered_layer(source);
    if (decorations.frame)
        draw_white_mat(layer, source);
    if (decorations.pin)
        draw_pin(layer, std::clamp(decorations.pin_color, 0, 3));
    return {layer, false};
}

QString picture_file_filter() {
    QStringList patterns;
    for (const auto& [extension, decoder] : picture_decoders) {
        const QString lower = QStringLiteral("*.") + QLatin1String(extension);
        patterns << lower << lower.toUpper();
    }
    return QStringLiteral("picture (%1)").arg(patterns.join(QLatin1Char(' ')));
}

PictureLoad load_picture_file(const QString& path, int max_size) {
    PictureLoad load;
    if (!QFileInfo(path).isFile())
        return load;
    const QByteArray format = decoder_for(path);
    if (format.isEmpty()) {
        load.status = PictureLoad::unsupported;
        return load;
    }
    const Decoded decoded = decode_picture(path, format);
    if (decoded.image.isNull()) {
        load.status = PictureLoad::unreadable;
        load.error = decoded.error;
        return load;
    }
    // Converting to 24 bits keeps the colour channels as stored and drops
    // any alpha channel.
    const QImage& image = decoded.image;
    ResampleResult scaled = resample(image, fitted_picture_size(image.size(), max_size));
    if (!scaled.error.isEmpty()) {
        load.status = PictureLoad::unreadable;
        load.error = cannot_read(path, scaled.error);
        return load;
    }
    load.status = PictureLoad::loaded;
    load.picture = scaled.image;
    return load;
}
