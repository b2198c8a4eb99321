#pragma once

#include "paper_colors.h"
#include "paper_layout.h"

class QPainter;

// Paints what lies under the buttons, the title and the text: body, title
// bar, corner grip and edge lines, in that order. The window and the pixel
// tests both paint through here, so what is tested is what the user sees.
void paint_paper_background(QPainter& painter, const PaperGeometry& geometry,
                            const PaperColors& colors);
