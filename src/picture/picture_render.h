#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

// The size a decoded picture of `decoded` pixels is scaled to: its longer side
// brought down to max_size, the other side cut toward zero in proportion. A
// picture within max_size keeps its size; none is enlarged.
QSize fitted_picture_size(QSize decoded, int max_size);

// The width of the white mat around a framed picture: 2.8 % of its longer
// side, rounded to nearest with halves to even.
int frame_margin(QSize picture_size);

// Whether the path's extension is ".png", in any case.
bool has_png_extension(const QString& path);

// The colour type stored in a PNG file's IHDR chunk, read from the file's
// first bytes; -1 when they are no PNG signature followed by an IHDR chunk.
int png_color_type(const QByteArray& head);

struct Decorations {
    bool pin = true;
    int pin_color = 0; // 0 green, 1 yellow, 2 white, 3 red
    bool frame = false;
};

struct RenderedLayer {
    // 32 bits a pixel, premultiplied alpha (QImage::Format_ARGB32_Premultiplied).
    QImage layer;
    // The layer is a PNG with its own alpha (colour type 6), shown unchanged
    // at its own size, without border, frame or pin.
    bool has_alpha = false;
};

// Composes what a picture paper shows from its scaled picture (W x H, 24
// bits): the shadow border around it, the picture at (6, 15), the white mat
// when framed, the pin with its shadow at the top centre. The layer is
// (W + 12) x (H + 22); its top 10 rows are transparent except for the pin.
// When picture_path names a PNG file of colour type 6, the layer is that file
// drawn at its own size instead. A picture without pixels gets the shadow ring
// alone, 12 x 22 pixels plus its one non-zero side.
RenderedLayer render_base(const QImage& picture, const Decorations& decorations,
                          const QString& picture_path);

struct PictureLoad {
    enum Status {
        loaded,      // picture holds the fitted picture
        missing,     // no such file
        unsupported, // not .bmp, .gif, .jpg, .jpeg or .png
        unreadable,  // the decoder failed; error says why
    };
    Status status = missing;
    // In picture_format, fitted to max_size by resample(); null when the
    // fitted size has no pixels (900 x 1 fitted to 180 is 180 x 0).
    QImage picture;
    QString error;
};

// The open dialog's filter: every extension load_picture_file reads, in
// lower and in upper case, since file names are case-sensitive here.
QString picture_file_filter();

// Decodes the picture file by its extension, fits it to max_size and scales
// it with the Lanczos-3 filter.
PictureLoad load_picture_file(const QString& path, int max_size);
