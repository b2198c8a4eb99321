#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QSize>
#include <QTextDocument>
#include <QTextImageFormat>

#include <optional>

namespace rtf {

// A picture in rich text, kept as RTF keeps it, so that what was read is
// written back.
struct Picture {
    enum class Format { png, jpeg, other };
    Format format = Format::other;
    // png and jpeg: the image file's bytes. other (metafiles, device
    // independent bitmaps and whatever else we cannot show): the whole
    // {\pict ...} group as read, written back unchanged.
    QByteArray data;
    // \picw, \pich: the picture's own size (pixels for png and jpeg).
    QSize source_size;
    // The size it shows at, in twips (1/1440 inch), with \picscalex and
    // \picscaley applied; empty when nothing says.
    QSize goal_twips;

    bool operator==(const Picture&) const = default;
};

// Screen pixels at 96 dots per inch.
constexpr int twips_per_pixel = 15;

// A picture larger than this, in bytes or pixels, stays as bytes and shows a
// placeholder: decoding it would cost memory and time out of proportion to
// a note.
constexpr qsizetype max_picture_bytes = 64 * 1024 * 1024;
constexpr qint64 max_picture_pixels = 50'000'000;
bool within_picture_bounds(qsizetype bytes, QSize pixels);

// The size, in pixels, at which a picture shows: its goal size, else the
// image's own size, else a placeholder's; each side within 1 … 4096.
QSize display_size(const Picture& picture);

// What the picture shows: the decoded image at its display size, or a
// placeholder when it cannot be decoded, is too large, or is no PNG or JPEG.
QImage display_image(const Picture& picture);

// Makes the picture one of the document's resources and returns the format
// of a character that shows it. `image`, when given, is what the picture
// shows (the image it was made from), which spares decoding it again.
QTextImageFormat add_picture(QTextDocument& document, const Picture& picture,
                             const QImage& image = {});

// The picture a character with this format shows: as read or added, or made
// from the document's image when nothing else put it there (PNG then);
// nothing when the document has neither.
std::optional<Picture> picture_at(const QTextDocument& document, const QTextImageFormat& format);

// Gives `to` the pictures its text shows from `from`'s resources, for text
// copied from one document to the other.
void copy_pictures(const QTextDocument& from, QTextDocument& to);

// A picture of an image the user pasted or dropped, shown at `shown` pixels.
// A file's own PNG or JPEG bytes are kept as they are; other images are
// stored as PNG, or as JPEG when that is much smaller for an opaque image
// (photographs).
Picture picture_of_image(const QImage& image, QSize shown, const QByteArray& file_bytes = {});

} // namespace rtf

Q_DECLARE_METATYPE(rtf::Picture)
