#include "paper_colors.h"

std::optional<PaperColors> paper_color_set(int index) {
    if (index < 0 || index >= int(paper_color_sets.size()))
        return std::nullopt;
    return paper_color_sets[index].colors;
}
