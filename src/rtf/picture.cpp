#include "picture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QUrl>

#include <algorithm>

namespace rtf {
namespace {

constexpr int largest_side = 4096;
// A decoded picture is kept no larger than this: drawing scales it up when
// it shows larger, which only a huge goal size asks for.
constexpr int largest_kept_side = 2048;
const QSize placeholder_size(96, 72);

// A PNG kept this large while JPEG would be a quarter of it is a photograph.
constexpr qsizetype png_large = 4 * 1024 * 1024;
constexpr int jpeg_quality = 90;
// Qt's quick PNG compression: a 1920 × 1080 screenshot takes a third of the
// time of its default and comes out no larger.
constexpr int png_quality = 80;

QSize bounded(QSize size) {
    return {std::clamp(size.width(), 1, largest_side), std::clamp(size.height(), 1, largest_side)};
}

QSize kept_size(QSize shown) {
    return shown.width() <= largest_kept_side && shown.height() <= largest_kept_side
               ? shown
               : shown.scaled(largest_kept_side, largest_kept_side, Qt::KeepAspectRatio);
}

// A grey frame with a small landscape: drawn with lines only, so it needs no
// fonts (the codec also runs in tools without a screen).
QImage placeholder(QSize shown) {
    QImage image(kept_size(shown).boundedTo(QSize(1024, 1024)), QImage::Format_RGB32);
    image.fill(QColor(236, 236, 236));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(image.rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QColor(160, 160, 160));
    painter.drawRect(frame);
    const qreal side = std::min(frame.width(), frame.height()) / 3;
    if (side >= 6) {
        const QRectF icon(frame.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
        QPainterPath hills(icon.bottomLeft());
        hills.lineTo(icon.left() + side * 0.35, icon.top() + side * 0.45);
        hills.lineTo(icon.left() + side * 0.6, icon.top() + side * 0.75);
        hills.lineTo(icon.left() + side * 0.75, icon.top() + side * 0.6);
        hills.lineTo(icon.bottomRight());
        hills.closeSubpath();
        painter.fillPath(hills, QColor(175, 175, 175));
        painter.setBrush(QColor(175, 175, 175));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(QPointF(icon.left() + side * 0.78, icon.top() + side * 0.22),
                            side * 0.1, side * 0.1);
    }
    return image;
}

bool is_shown_format(const QByteArray& format) {
    return format == "png" || format == "jpeg" || format == "jpg";
}

// A picture's image and its data are two resources of the document, which
// keeps resources by name alone, whatever their type.
QUrl image_name(const Picture& picture) {
    return QUrl(QStringLiteral("picture:") +
                QString::fromLatin1(
                    QCryptographicHash::hash(picture.data, QCryptographicHash::Sha1).toHex()));
}

QUrl data_name(const QUrl& image_name) {
    return QUrl(QStringLiteral("picture-data:") + image_name.path());
}

std::optional<Picture::Format> format_of_bytes(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return Picture::Format::png;
    if (bytes.startsWith("\xff\xd8\xff"))
        return Picture::Format::jpeg;
    return std::nullopt;
}

QByteArray encoded(const QImage& image, const char* format, int quality = -1) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    return writer.write(image) ? bytes : QByteArray();
}

// A reader of an image held in memory.
class ImageBytes {
public:
    explicit ImageBytes(const QByteArray& bytes) {
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
    }
    QImageReader& reader() { return reader_; }

private:
    QBuffer buffer_;
    QImageReader reader_{&buffer_};
};

// The pixel size of a PNG or JPEG picture within bounds, from its header;
// empty for a picture that will not be decoded.
QSize decodable_pixels(const Picture& picture) {
    if (picture.format == Picture::Format::other || picture.data.size() > max_picture_bytes)
        return {};
    ImageBytes image(picture.data);
    const QSize pixels = image.reader().size();
    if (!is_shown_format(image.reader().format()) || pixels.isEmpty() ||
        !within_picture_bounds(picture.data.size(), pixels))
        return {};
    return pixels;
}

QSize shown_size(const Picture& picture, QSize pixels) {
    if (!picture.goal_twips.isEmpty()) {
        return bounded({qRound(picture.goal_twips.width() / double(twips_per_pixel)),
                        qRound(picture.goal_twips.height() / double(twips_per_pixel))});
    }
    if (!pixels.isEmpty())
        return bounded(pixels);
    if (picture.format != Picture::Format::other && !picture.source_size.isEmpty())
        return bounded(picture.source_size);
    return placeholder_size;
}

} // namespace

bool within_picture_bounds(qsizetype bytes, QSize pixels) {
    return bytes <= max_picture_bytes && pixels.width() >= 0 && pixels.height() >= 0 &&
           qint64(pixels.width()) * pixels.height() <= max_picture_pixels;
}

QSize display_size(const Picture& picture) {
    return shown_size(picture, decodable_pixels(picture));
}

QImage display_image(const Picture& picture) {
    const QSize pixels = decodable_pixels(picture);
    const QSize shown = shown_size(picture, pixels);
    if (pixels.isEmpty())
        return placeholder(shown);
    ImageBytes bytes(picture.data);
    // Decoding straight to the size it shows at spares a full-size copy.
    const QSize kept = kept_size(shown);
    if (kept.width() < pixels.width() || kept.height() < pixels.height())
        bytes.reader().setScaledSize(kept);
    const QImage image = bytes.reader().read();
    return image.isNull() ? placeholder(shown) : image;
}

QTextImageFormat add_picture(QTextDocument& document, const Picture& picture, const QImage& image) {
    const QUrl name = image_name(picture);
    // The same picture twice is decoded once.
    const QVariant known = document.resource(QTextDocument::UserResource, data_name(name));
    if (!known.canConvert<Picture>() || !(known.value<Picture>() == picture)) {
        const QSize kept = kept_size(display_size(picture));
        document.addResource(QTextDocument::ImageResource, name,
                             image.isNull()
                                 ? display_image(picture)
                                 : image.scaled(kept.boundedTo(image.size()), Qt::KeepAspectRatio,
                                                Qt::SmoothTransformation));
        document.addResource(QTextDocument::UserResource, data_name(name),
                             QVariant::fromValue(picture));
    }
    const QSize shown = display_size(picture);
    QTextImageFormat format;
    format.setName(name.toString());
    format.setWidth(shown.width());
    format.setHeight(shown.height());
    return format;
}

std::optional<Picture> picture_at(const QTextDocument& document, const QTextImageFormat& format) {
    const QUrl name(format.name());
    const QVariant kept = document.resource(QTextDocument::UserResource, data_name(name));
    if (kept.canConvert<Picture>())
        return kept.value<Picture>();
    const QVariant shown = document.resource(QTextDocument::ImageResource, name);
    QImage image = shown.value<QImage>();
    if (image.isNull() && shown.canConvert<QPixmap>())
        image = shown.value<QPixmap>().toImage();
    if (image.isNull())
        return std::nullopt;
    const QSize size(qRound(format.width()), qRound(format.height()));
    return picture_of_image(image, size.isEmpty() ? image.size() : size);
}

void copy_pictures(const QTextDocument& from, QTextDocument& to) {
    for (QTextBlock block = to.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            // By the name the text uses, and without decoding anything again.
            const QUrl name(format.toImageFormat().name());
            for (const auto& [type, url] :
                 {std::pair{QTextDocument::ImageResource, name},
                  std::pair{QTextDocument::UserResource, data_name(name)}}) {
                const QVariant resource = from.resource(type, url);
                if (resource.isValid())
                    to.addResource(type, url, resource);
            }
        }
    }
}

Picture picture_of_image(const QImage& image, QSize shown, const QByteArray& file_bytes) {
    Picture picture;
    picture.source_size = image.size();
    picture.goal_twips = shown * twips_per_pixel;
    if (const auto format = format_of_bytes(file_bytes)) {
        picture.format = *format;
        picture.data = file_bytes;
        return picture;
    }
    picture.format = Picture::Format::png;
    picture.data = encoded(image, "png", png_quality);
    if (picture.data.size() > png_large && !image.hasAlphaChannel()) {
        QByteArray jpeg = encoded(image, "jpeg", jpeg_quality);
        if (!jpeg.isEmpty() && jpeg.size() < picture.data.size() / 4) {
            picture.format = Picture::Format::jpeg;
            picture.data = std::move(jpeg);
        }
    }
    return picture;
}

} // namespace rtf
