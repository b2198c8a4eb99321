// Fuzz target of the stroke file reader: any bytes must read into entries
// within the bounds a paper can have, draw without a crash, and write back to
// bytes that read to the same entries; undoing strokes must leave whole
// strokes only.

#include "strokes.h"

#include <QImage>

#include <cstdint>
#include <cstdlib>

namespace {

bool bounded(const StrokeEntry& entry) {
    if (is_end_marker(entry))
        return entry.y >= 0 && entry.y <= 0xFFFFFF;
    return qAbs(entry.x) <= 16384 && qAbs(entry.y) <= 16384;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Strokes strokes = read_stroke_bytes(bytes);
    if (qsizetype(strokes.size()) != bytes.size() / 8)
        std::abort();
    for (const StrokeEntry& entry : strokes)
        if (!bounded(entry))
            std::abort();
    if (read_stroke_bytes(stroke_file_bytes(strokes)) != strokes)
        std::abort();

    QImage image(48, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    draw_strokes(image, strokes, 0x123456);

    const size_t before = strokes.size();
    undo_last_stroke(strokes);
    if (before > 0 && strokes.size() >= before)
        std::abort();
    if (!strokes.empty() && !is_end_marker(strokes.back()))
        std::abort();
    return 0;
}
