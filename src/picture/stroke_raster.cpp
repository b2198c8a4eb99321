#include "stroke_raster.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qreal half_width = 1.0; // of a pen two pixels wide

// Pixel centres this far from a band's middle line are not covered at all,
// and those this near are covered wholly.
constexpr qreal outside = half_width + 0.5;
constexpr qreal inside = half_width - 0.5;

// Long segments are marked in pieces of at most this length, so that the
// pixels looked at stay close to the band.
constexpr qreal piece_length = 8.0;

qreal dot(QPointF a, QPointF b) {
    return a.x() * b.x() + a.y() * b.y();
}

qreal length_of(QPointF d) {
    return std::sqrt(dot(d, d));
}

// The unit vector a quarter turn from the direction.
QPointF across(QPointF direction) {
    return {-direction.y(), direction.x()};
}

// The direction in which a stroke leaves its end `tip`, found from the first
// of the points [from, to) (walked toward the tip) that lies elsewhere; a null
// point when all of them sit on the tip.
template <typename Iterator> QPointF leaving_direction(Iterator from, Iterator to, QPointF tip) {
    for (; from != to; ++from) {
        const QPointF d = tip - *from;
        if (const qreal length = length_of(d); length > 0)
            return d / length;
    }
    return {};
}

quint8 coverage_of(qreal signed_distance) {
    // A pixel whose centre lies on the edge is half covered.
    return quint8(std::clamp(0.5 - signed_distance, 0.0, 1.0) * 255 + 0.5);
}

quint32 mix(quint32 below, quint32 above, quint32 coverage) {
    return (above * coverage + below * (255 - coverage) + 127) / 255;
}

} // namespace

StrokeRaster::StrokeRaster(QImage& target)
    : target_(target), width_(target.width()), height_(target.height()),
      stroke_of_(size_t(width_) * size_t(height_), 0), coverage_(stroke_of_.size(), 0) {
    Q_ASSERT(target.format() == QImage::Format_ARGB32_Premultiplied);
}

void StrokeRaster::draw(std::span<const QPointF> points, QRgb color) {
    if (points.empty())
        return;
    std::vector<QPointF> dash;
    if (leaving_direction(points.begin(), points.end(), points.front()).isNull()) {
        const QPointF at = points.front();
        dash = {at - QPointF(0.5, 0), at + QPointF(0.5, 0)};
        points = dash;
    }
    ++stroke_;
    touched_.clear();
    // The ends are cut square where the stroke's first and last segments of
    // any length meet them; points repeated at an end make no segment.
    const auto moves = [&](size_t i) { return points[i] != points[i - 1]; };
    size_t first = 1;
    while (!moves(first))
        ++first;
    size_t last = points.size() - 1;
    while (!moves(last))
        --last;
    for (size_t i = first; i <= last; ++i)
        mark_segment(points[i - 1], points[i], i == first, i == last);
    mark_cap(points.back(), leaving_direction(points.rbegin(), points.rend(), points.back()));
    mark_cap(points.front(), leaving_direction(points.begin(), points.end(), points.front()));
    blend(color);
}

// Gives every pixel whose centre lies within the bounds the coverage the
// shape's signed distance (negative inside) says, unless the stroke already
// covers it more.
template <typename SignedDistance> void StrokeRaster::mark(QRectF bounds, SignedDistance distance) {
    const int left = std::max(0, int(std::floor(bounds.left())));
    const int right = std::min(width_ - 1, int(std::ceil(bounds.right())));
    const int top = std::max(0, int(std::floor(bounds.top())));
    const int bottom = std::min(height_ - 1, int(std::ceil(bounds.bottom())));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const quint8 coverage = coverage_of(distance(QPointF(x + 0.5, y + 0.5)));
            if (coverage == 0)
                continue;
            const size_t pixel = size_t(y) * size_t(width_) + size_t(x);
            if (stroke_of_[pixel] != stroke_) {
                stroke_of_[pixel] = stroke_;
                coverage_[pixel] = coverage;
                touched_.push_back(quint32(pixel));
            } else {
                coverage_[pixel] = std::max(coverage_[pixel], coverage);
            }
        }
    }
}

// The band from one point to the next, rounded at its ends (which makes the
// round turns where segments meet) unless it is an end of the whole stroke,
// which is cut square for its triangular point. Long segments go in pieces.
void StrokeRaster::mark_segment(QPointF from, QPointF to, bool square_start, bool square_end) {
    const int pieces = int(std::ceil(length_of(to - from) / piece_length));
    const QPointF step = (to - from) / std::max(pieces, 1);
    for (int piece = 0; piece < pieces; ++piece)
        mark_piece(from + step * piece, from + step * (piece + 1), square_start && piece == 0,
                   square_end && piece == pieces - 1);
}

void StrokeRaster::mark_piece(QPointF from, QPointF to, bool square_start, bool square_end) {
    const qreal length = length_of(to - from);
    const QPointF along = (to - from) / length;
    const QPointF side = across(along);
    const qreal reach = half_width + 1;
    const QRectF bounds = QRectF(from, to).normalized().adjusted(-reach, -reach, reach, reach);
    mark(bounds, [&](QPointF p) {
        const QPointF q = p - from;
        const qreal forward = dot(q, along);
        const qreal sideways = std::abs(dot(q, side));
        const qreal before = -forward;
        const qreal after = forward - length;
        if ((before > 0 && square_start) || (after > 0 && square_end))
            return std::max(sideways - half_width, std::max(before, after));
        const qreal beyond = std::max<qreal>({before, after, 0});
        const qreal squared = beyond * beyond + sideways * sideways;
        // Most pixels are wholly in or out: no root for them.
        if (squared >= outside * outside)
            return outside;
        if (squared <= inside * inside)
            return -inside;
        return std::sqrt(squared) - half_width;
    });
}

// The triangular point beyond an end: as wide as the pen at the end, its tip
// half the pen's width further on. It reaches a pixel back into the band, so
// that the pixels on the end line are covered by one shape and not cut in two
// half-covered ones.
void StrokeRaster::mark_cap(QPointF tip, QPointF direction) {
    const QPointF side = across(direction);
    const qreal reach = half_width + 2;
    mark(QRectF(tip.x() - reach, tip.y() - reach, 2 * reach, 2 * reach), [&](QPointF p) {
        const QPointF q = p - tip;
        const qreal forward = dot(q, direction);
        const qreal sideways = std::abs(dot(q, side));
        return std::max({-forward - 1, sideways - half_width,
                         (sideways + forward - half_width) / std::sqrt(2.0)});
    });
}

void StrokeRaster::blend(QRgb color) {
    const quint32 above[4] = {quint32(qBlue(color)), quint32(qGreen(color)), quint32(qRed(color)),
                              255};
    auto* pixels = reinterpret_cast<quint32*>(target_.bits());
    const qsizetype stride = target_.bytesPerLine() / 4;
    for (const quint32 pixel : touched_) {
        quint32& value =
            pixels[qsizetype(pixel / quint32(width_)) * stride + pixel % quint32(width_)];
        const quint32 coverage = coverage_[pixel];
        const quint32 below[4] = {value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff,
                                  value >> 24};
        value = mix(below[0], above[0], coverage) | mix(below[1], above[1], coverage) << 8 |
                mix(below[2], above[2], coverage) << 16 | mix(below[3], above[3], coverage) << 24;
    }
}
