#include "strokes.h"

#include "color_ref.h"
#include "regular_file.h"
#include "whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <span>

namespace {

constexpr int entry_bytes = 8;

// No paper is larger than this many pixels either way, so a point beyond it
// cannot be on any paper; bounding keeps the painter's arithmetic small. (The
// same limit bounds a text paper's size.)
constexpr qint32 max_coordinate = 16384;

// A stroke file of a million entries holds some hours of drawing; reading
// stops there, so a foreign or broken file of gigabytes cannot take all
// memory.
constexpr qsizetype max_entries = qsizetype(1) << 20;

constexpr qint32 colour_mask = 0xFFFFFF;

constexpr qreal pen_width = 2.0;

qint32 read_int32(const char* bytes) {
    return qFromLittleEndian<qint32>(bytes);
}

StrokeEntry bounded_entry(qint32 x, qint32 y) {
    if (x == end_marker_x)
        return {x, y & colour_mask};
    return {std::clamp(x, -max_coordinate, max_coordinate),
            std::clamp(y, -max_coordinate, max_coordinate)};
}

QString cannot_write(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
}

// The direction in which a stroke leaves its end `tip`, found from the first
// of the points [from, to) (walked toward the tip) that lies elsewhere; a null
// point when all of them sit on the tip.
template <typename Iterator> QPointF leaving_direction(Iterator from, Iterator to, QPointF tip) {
    for (; from != to; ++from) {
        const QPointF d = tip - *from;
        const qreal length = std::hypot(d.x(), d.y());
        if (length > 0)
            return d / length;
    }
    return {};
}

// A triangular cap: half the pen's width beyond the end, as wide as the pen.
// Its corners run the same way round as the stroker's outline does at that
// end, so that the filled union has no hole where the cap lies over the
// stroke itself.
void add_cap(QPainterPath& path, QPointF tip, QPointF direction) {
    const qreal half = pen_width / 2;
    const QPointF side(-direction.y() * half, direction.x() * half);
    path.moveTo(tip - side);
    path.lineTo(tip + direction * half);
    path.lineTo(tip + side);
    path.closeSubpath();
}

// The filled shape of one stroke: a flat-ended band with round joins, and a
// triangle on each end. Drawn as one fill, so no seam shows between the band
// and its caps.
QPainterPath stroke_shape(std::span<const QPointF> points) {
    QPainterPath line(points.front());
    for (const QPointF& point : points.subspan(1))
        line.lineTo(point);
    QPainterPathStroker stroker;
    stroker.setWidth(pen_width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    QPainterPath shape = stroker.createStroke(line);
    shape.setFillRule(Qt::WindingFill);
    add_cap(shape, points.back(), leaving_direction(points.rbegin(), points.rend(), points.back()));
    add_cap(shape, points.front(), leaving_direction(points.begin(), points.end(), points.front()));
    return shape;
}

// Draws the points collected for one stroke and empties the collection for
// the next.
void draw_stroke(QPainter& painter, std::vector<QPointF>& points, quint32 color) {
    if (points.empty())
        return;
    // A click without a move, or moves that never left the point, show as a
    // dash one pixel long.
    if (leaving_direction(points.begin(), points.end(), points.front()).isNull()) {
        const QPointF at = points.front();
        points = {at - QPointF(0.5, 0), at + QPointF(0.5, 0)};
    }
    painter.fillPath(stroke_shape(points), to_qcolor(color)); // opaque
    points.clear();
}

} // namespace

QString stroke_file_path(const QString& program_folder, const QString& paper_id) {
    return program_folder + QStringLiteral("/clip/~") + paper_id;
}

QByteArray stroke_file_bytes(const Strokes& strokes) {
    QByteArray bytes(qsizetype(strokes.size()) * entry_bytes, Qt::Uninitialized);
    char* out = bytes.data();
    for (const StrokeEntry& entry : strokes) {
        qToLittleEndian<qint32>(entry.x, out);
        qToLittleEndian<qint32>(entry.y, out + 4);
        out += entry_bytes;
    }
    return bytes;
}

Strokes read_stroke_bytes(const QByteArray& bytes) {
    const qsizetype count = std::min(bytes.size() / entry_bytes, max_entries);
    Strokes strokes;
    strokes.reserve(size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const char* record = bytes.constData() + i * entry_bytes;
        strokes.push_back(bounded_entry(read_int32(record), read_int32(record + 4)));
    }
    return strokes;
}

Strokes read_stroke_file(const QString& path) {
    return read_stroke_bytes(read_regular_file_start(path, max_entries * entry_bytes).bytes);
}

QString write_stroke_file(const QString& path, const Strokes& strokes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return cannot_write(path, QStringLiteral("its folder cannot be made"));
    return write_whole_file(path, stroke_file_bytes(strokes));
}

void undo_last_stroke(Strokes& strokes) {
    if (strokes.empty())
        return;
    strokes.pop_back();
    while (!strokes.empty() && !is_end_marker(strokes.back()))
        strokes.pop_back();
}

void draw_strokes(QImage& target, const Strokes& strokes, quint32 pen_color) {
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    std::vector<QPointF> points;
    for (const StrokeEntry& entry : strokes) {
        if (is_end_marker(entry))
            draw_stroke(painter, points, quint32(entry.y));
        else
            points.emplace_back(entry.x, entry.y);
    }
    // A stroke of any length is drawn whole, as one shape.
    draw_stroke(painter, points, pen_color);
}
