// Fuzz target of the picture entry reader: any text must read without a
// crash, every field of an entry read must lie within its range, and the
// entry built from it must read back to an entry that builds the same text.

#include "picture_entry.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool within(int value, int least, int most) {
    return value >= least && value <= most;
}

bool bounded(const PictureEntry& e) {
    const int styles = PictureEntry::bold | PictureEntry::italic | PictureEntry::underline |
                       PictureEntry::strike_out;
    return within(e.left, -32768, 32767) && within(e.top, -32768, 32767) &&
           within(e.max_size, 50, 2000) && within(e.font_size, 1, 1000) &&
           within(e.font_color, 0, 0xFFFFFF) && within(e.pen_color, 0, 0xFFFFFF) &&
           within(e.pin_color, 0, 3) && (e.font_style & ~styles) == 0 && std::isfinite(e.created);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    PictureEntry constructed;
    constructed.created = 46000.5;
    const auto entry = read_picture_entry(text, constructed);
    if (!entry)
        return 0;
    if (!bounded(*entry))
        std::abort();
    const QString built = build_picture_entry(*entry);
    const auto again = read_picture_entry(built, constructed);
    if (!again || !bounded(*again) || build_picture_entry(*again) != built)
        std::abort();
    return 0;
}
