#pragma once

#include "paper_colors.h"

// The paper the hue picker recolours. A text paper implements it; the picker
// knows nothing else of papers.
class HueTarget {
public:
    virtual ~HueTarget() = default;
    virtual const PaperColors& colors() const = 0;
    // Takes the colours and lays the paper out again at its current size.
    virtual void apply_colors(const PaperColors& colors) = 0;
};
