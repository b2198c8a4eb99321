/*
 * Saves, loads, edits and draws pen strokes kept as a flat list of 8-byte entries. Writing turns
 * each entry into two little-endian 32-bit integers. Reading takes whole entries up to a fixed
 * count and bounds each one, so coordinates stay within the paper limit and end-marker colours
 * within 24 bits. Editing is done through the end markers: finished_entries finds where the
 * unfinished stroke begins, and undo_last_stroke cuts back to the previous marker. draw_strokes
 * passes the points between markers to a StrokeRaster, one stroke at a time.
 */
#include "strokes.h"

#include "color_ref.h"
#include "regular_file.h"
#include "stroke_raster.h"
#include "whole_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>

namespace {

// Each entry is x at offset 0 and y at offset 4, each a little-endian qint32.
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

qint32 read_int32(const char* bytes) {
    return qFromLittleEndian<qint32>(bytes);
}

// An end marker keeps its x so is_end_marker still knows it, and its colour in y loses the bits
// above the low 24. An ordinary point is clamped on each axis, so x = 20000 becomes 16384.
StrokeEntry bounded_entry(qint32 x, qint32 y) {
    if (x == end_marker_x)
        return {x, y & colour_mask};
    return {std::clamp(x, -max_coordinate, max_coordinate),
            std::clamp(y, -max_coordinate, max_coordinate)};
}

QString cannot_write(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot write \"%1\": %2").arg(QDir::toNativeSeparators(path), reason);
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
    // Integer division drops a trailing partial entry: 20 bytes give 2 entries, and the last 4
    // bytes are ignored.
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
    // Asks for no more bytes than max_entries entries take, so the reading limit also bounds what
    // is loaded.
    return read_stroke_bytes(read_regular_file_start(path, max_entries * entry_bytes).bytes);
}

QString write_stroke_file(const QString& path, const Strokes& strokes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return cannot_write(path, QStringLiteral("its folder cannot be made"));
    return write_whole_file(path, stroke_file_bytes(strokes));
}

std::ptrdiff_t finished_entries(const Strokes& strokes) {
    // rend() - last_marker counts the entries from the front through the last marker, inclusive. A
    // marker at index k gives k + 1. With no marker, find_if returns rend() and the result is 0.
    const auto last_marker = std::find_if(strokes.rbegin(), strokes.rend(), is_end_marker);
    return strokes.rend() - last_marker;
}

void undo_last_stroke(Strokes& strokes) {
    if (strokes.empty())
        return;
    // The first pop takes the last stroke's end marker, or the last point of an unfinished stroke.
    // The loop then removes points back to the previous marker, which stays.
    strokes.pop_back();
    while (!strokes.empty() && !is_end_marker(strokes.back()))
        strokes.pop_back();
}

void draw_strokes(QImage& target, const Strokes& strokes, quint32 pen_color) {
    if (strokes.empty())
        return;
    const QImage::Format format = target.format();
    // StrokeRaster accepts only premultiplied ARGB32, so any other format is converted for the
    // drawing and converted back afterwards.
    if (format != QImage::Format_ARGB32_Premultiplied)
        target.convertTo(QImage::Format_ARGB32_Premultiplied);
    StrokeRaster raster(target);
    std::vector<QPointF> points;
    // Each marker closes the points collected since the previous marker and gives them its colour.
    const auto draw_collected = [&](quint32 color) {
        raster.draw(points, to_qcolor(color).rgb());
        points.clear();
    };
    for (const StrokeEntry& entry : strokes) {
        if (is_end_marker(entry))
            draw_collected(quint32(entry.y));
        else
            points.emplace_back(entry.x, entry.y);
    }
    // The points after the last marker make the unfinished stroke, drawn in pen_color. When the
    // list ends with a marker, points is empty here and draw returns at once.
    draw_collected(pen_color);
    if (format != QImage::Format_ARGB32_Premultiplied)
        target.convertTo(format);
}
