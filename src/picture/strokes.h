#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <vector>

// Pen strokes: a list of points in the paper's pixel coordinates. An entry
// whose x is end_marker_x closes the stroke made of the entries before it and
// holds that stroke's colour (red in the low byte, then green, then blue) in
// y. Entries after the last marker belong to the stroke being drawn.
struct StrokeEntry {
    qint32 x = 0;
    qint32 y = 0;
    friend bool operator==(const StrokeEntry&, const StrokeEntry&) = default;
};
using Strokes = std::vector<StrokeEntry>;

inline constexpr qint32 end_marker_x = -5000;

inline bool is_end_marker(const StrokeEntry& entry) {
    return entry.x == end_marker_x;
}

// The stroke file of a paper: "~" and the paper id, in the clip folder.
QString stroke_file_path(const QString& program_folder, const QString& paper_id);

// The file's bytes: every entry in order, x then y, each a little-endian
// 32-bit integer; no header.
QByteArray stroke_file_bytes(const Strokes& strokes);

// Reads the file's bytes back. A trailing piece shorter than one entry is
// dropped; points are bounded to the coordinates a paper can have and marker
// colours to 24 bits.
Strokes read_stroke_bytes(const QByteArray& bytes);

// The strokes in the file; none when it is missing or unreadable.
Strokes read_stroke_file(const QString& path);

// Replaces the file with the strokes. Returns an error text for the user,
// empty on success; on failure the old file stays as it was.
QString write_stroke_file(const QString& path, const Strokes& strokes);

// How many entries the finished strokes take: all up to the last end marker,
// that marker included; what follows is the stroke being drawn.
std::ptrdiff_t finished_entries(const Strokes& strokes);

// Takes the last stroke away, its end marker included; an unfinished stroke
// at the end goes as a whole. Nothing happens to an empty list.
void undo_last_stroke(Strokes& strokes);

// Draws every stroke onto the target with a 2-pixel anti-aliased opaque pen,
// triangular caps and round joins: finished strokes in their own colours, an
// unfinished one in pen_color. A single point is drawn as a dash one pixel
// long. A million points take well under a second.
void draw_strokes(QImage& target, const Strokes& strokes, quint32 pen_color);
