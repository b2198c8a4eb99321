#include "paper_background.h"

#include <QPainter>

void paint_paper_background(QPainter& painter, const PaperGeometry& geometry,
                            const PaperColors& colors) {
    const QColor bar = to_qcolor(colors.bar_color);
    const QColor edge = to_qcolor(colors.edge_color);
    painter.fillRect(geometry.body, to_qcolor(colors.paper_color));
    painter.fillRect(geometry.title_bar, bar);
    for (const QRect& bar_piece : geometry.corner_grip)
        painter.fillRect(bar_piece, bar);
    // Filling the covered pixels rather than stroking a pen keeps the lines
    // exactly one logical pixel wide, with no end-point or anti-aliasing
    // guesswork, at any device pixel ratio.
    painter.fillRect(edge_line_pixels(geometry.bottom_edge), edge);
    painter.fillRect(edge_line_pixels(geometry.right_edge), edge);
}
