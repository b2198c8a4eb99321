/*
 * Draws the program's paper icon with QPainter at several pixel sizes and packs them into one
 * QIcon, which program_icon falls back on when the icon theme has no "quillomatic" icon.
 */
#include "tray_icon_image.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

namespace {

const QColor paper_colour(255, 247, 171);
const QColor bar_colour(255, 198, 75);
const QColor fold_colour(232, 211, 106);
const QColor text_colour(56, 57, 58);
const QColor outline_colour(59, 50, 20);

// Whole pixels and no smoothing, so the small sizes stay sharp.
QPixmap paper_pixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // Everything scales from the size. At 16: margin 1, paper 14×14 at (1,1), bar max(2, 3) = 3,
    // fold max(3, 3) = 3, step max(3, 2) = 3.
    const int margin = size / 10;
    const QRect paper(margin, margin, size - 2 * margin, size - 2 * margin);
    const int bar = qMax(2, paper.height() / 4);
    const int fold = qMax(3, paper.width() / 4);
    const QPoint fold_top(paper.right(), paper.bottom() - fold);
    const QPoint fold_left(paper.right() - fold, paper.bottom());
    const QPolygon outline(
        {paper.topLeft(), paper.topRight(), fold_top, fold_left, paper.bottomLeft()});
    const QPolygon flap({fold_top, QPoint(fold_left.x(), fold_top.y()), fold_left});

    painter.setPen(Qt::NoPen);
    painter.setBrush(paper_colour);
    painter.drawPolygon(outline);
    painter.fillRect(QRect(paper.topLeft(), QSize(paper.width(), bar)), bar_colour);
    painter.setPen(text_colour);
    const int step = qMax(3, size / 6);
    for (int y = paper.top() + bar + step / 2 + 1; y < paper.bottom() - 1; y += step) {
        // Lines above the fold end one double margin from the right edge; lower lines stop a
        // margin short of the flap.
        const int right =
            y < fold_top.y() - 1 ? paper.right() - 2 * margin : fold_left.x() - margin;
        painter.drawLine(paper.left() + 2 * margin, y, right, y);
    }
    painter.setPen(outline_colour);
    painter.setBrush(fold_colour);
    painter.drawPolygon(flap);
    // The outline goes last so it sits over the bar, the text lines and the flap.
    painter.setPen(QPen(outline_colour, qMax(1, size / 24)));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolygon(outline);
    return pixmap;
}

} // namespace

QIcon built_in_tray_icon() {
    QIcon icon;
    // Each size is its own pixmap, so a tray gets one drawn for its size and not a scaled one.
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(paper_pixmap(size));
    return icon;
}

QIcon program_icon() {
    return QIcon::fromTheme(QStringLiteral("quillomatic"), built_in_tray_icon());
}
