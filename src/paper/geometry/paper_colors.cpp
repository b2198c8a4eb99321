#include "paper_colors.h"

QColor to_qcolor(quint32 color) {
    return QColor(color & 0xff, color >> 8 & 0xff, color >> 16 & 0xff);
}

std::optional<PaperColors> paper_color_set(int index) {
    if (index < 0 || index >= int(paper_color_sets.size()))
        return std::nullopt;
    return paper_color_sets[index].colors;
}
