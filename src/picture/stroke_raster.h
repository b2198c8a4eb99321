#pragma once

#include <QImage>
#include <QPointF>
#include <QRgb>

#include <span>
#include <vector>

// Draws pen strokes onto a 32-bit premultiplied image: a band two pixels
// wide along the points, round where it turns, with a triangular point half
// the pen's width beyond each end, anti-aliased and in an opaque colour.
//
// The cost follows the pixels a stroke covers, not the number of its points
// times the size of its shape: each piece of the stroke marks the coverage
// of the few pixels around it, and each pixel a stroke touched is blended
// once, with the largest coverage any piece gave it. A million points thus
// draw in a fraction of a second.
class StrokeRaster {
public:
    explicit StrokeRaster(QImage& target);

    // Draws one stroke. A stroke whose points all sit on one spot shows as
    // a dash one pixel long.
    void draw(std::span<const QPointF> points, QRgb color);

private:
    QImage& target_;
    int width_;
    int height_;
    // For each pixel: the number of the last stroke that touched it, and
    // the coverage that stroke gives it so far (0 to 255).
    std::vector<quint32> stroke_of_;
    std::vector<quint8> coverage_;
    std::vector<quint32> touched_; // pixel indexes the current stroke touched
    quint32 stroke_ = 0;

    template <typename SignedDistance> void mark(QRectF bounds, SignedDistance distance);
    void mark_segment(QPointF from, QPointF to, bool square_start, bool square_end);
    void mark_piece(QPointF from, QPointF to, bool square_start, bool square_end);
    void mark_cap(QPointF tip, QPointF direction);
    void blend(QRgb color);
};
