#include "tray_icon_image.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap paper_pixmap(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int margin = size / 8;
    const QRect paper(margin, margin, size - 2 * margin, size - 2 * margin);
    const int bar = qMax(2, paper.height() / 4);
    painter.fillRect(paper, QColor(255, 247, 171));
    painter.fillRect(QRect(paper.topLeft(), QSize(paper.width(), bar)), QColor(255, 198, 75));
    painter.setPen(QColor(157, 157, 155));
    painter.drawLine(paper.bottomLeft(), paper.bottomRight());
    painter.drawLine(paper.topRight(), paper.bottomRight());
    painter.setPen(QColor(56, 57, 56, 160));
    for (int y = paper.top() + bar + size / 6; y < paper.bottom() - 1; y += qMax(2, size / 6))
        painter.drawLine(paper.left() + margin, y, paper.right() - margin, y);
    return pixmap;
}

} // namespace

QIcon built_in_tray_icon() {
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64})
        icon.addPixmap(paper_pixmap(size));
    return icon;
}
