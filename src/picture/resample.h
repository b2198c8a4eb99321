#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

// Pictures are scaled and turned as 24-bit bitmaps: three bytes a pixel,
// blue, green, red, rows top to bottom.
inline constexpr QImage::Format picture_format = QImage::Format_BGR888;

// The Lanczos-3 kernel: sinc(x) * sinc(x / 3) inside |x| < 3, else 0.
inline constexpr double lanczos_radius = 3.0;
double lanczos3(double x);

// One source column (or row) and how much it adds to a target column (or row).
struct Tap {
    int index = 0;
    float weight = 0;
};

// The taps of every target position along one axis, built once and used for
// every row (or column) of the picture.
struct AxisTaps {
    double scale = 0;  // target length per source length, as the filter sees it
    double window = 0; // source positions taken on each side of a centre
    std::vector<std::vector<Tap>> taps;
};

// Maps target positions 0 .. target_length - 1 onto the source so that both
// ends meet (scale (target - 1) / (source - 1)); a source of length 1 uses
// scale target_length. When shrinking, the kernel is stretched by 1 / scale
// and scaled down by the same factor. Weights are not normalised. Positions
// outside the source are mirrored back into it: -j for j < 0,
// 2 * length - 1 - j past the end, repeated while still outside (a source
// narrower than the window). Weights that come out exactly 0 are left out.
//
// A single target position from a longer source has no scale by that rule;
// it takes the scale 1 / source_length and is centred on the middle of the
// source, so it gets a blurred average of the whole line. A target length of
// 0 or less gives no taps.
AxisTaps lanczos_taps(int source_length, int target_length);

struct ResampleResult {
    QImage image;  // in picture_format; null when the target has no pixels
    QString error; // empty on success
};

// Which passes do the work. Both give the same bytes; plain exists for
// processors without AVX2 and is chosen by tests to check exactly that.
enum class ResampleCode { fastest, plain };

// Scales the picture to target_size with the Lanczos-3 filter, in two passes
// (columns into an intermediate bitmap of target width by source height, then
// rows), each sum clamped to 0 .. 255 and rounded halves to even. A source
// without pixels fails with "Source bitmap too small". A target with no
// pixels (a width or height of 0 or less) gives a null image and no error.
ResampleResult resample(const QImage& source, QSize target_size,
                        ResampleCode code = ResampleCode::fastest);
