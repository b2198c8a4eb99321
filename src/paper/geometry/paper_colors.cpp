/*
 * Looks up the menu's colour sets by index, and mixes every colour of a set with a background
 * colour.
 */
#include "paper_colors.h"

#include <cmath>

std::optional<PaperColors> paper_color_set(int index) {
    if (index < 0 || index >= int(paper_color_sets.size()))
        return std::nullopt;
    return paper_color_sets[index].colors;
}

namespace {

quint32 blended(quint32 color, quint32 behind, double opacity) {
    quint32 mixed = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double front = (color >> shift) & 0xff;
        const double back = (behind >> shift) & 0xff;
        // Only the channels at shifts 0, 8 and 16 are mixed; higher bits become 0. At opacity 0.5,
        // 255 over 0 gives 127.5, which nearbyint rounds to 128.
        mixed |= quint32(std::nearbyint(front * opacity + back * (1 - opacity))) << shift;
    }
    return mixed;
}

} // namespace

PaperColors blended_colors(const PaperColors& colors, quint32 behind, double opacity) {
    return {blended(colors.paper_color, behind, opacity),
            blended(colors.bar_color, behind, opacity), blended(colors.font_color, behind, opacity),
            blended(colors.title_color, behind, opacity),
            blended(colors.edge_color, behind, opacity)};
}
