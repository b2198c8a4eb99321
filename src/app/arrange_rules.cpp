#include "arrange_rules.h"

#include <algorithm>

QList<QPoint> arrange_columns(const QList<QSize>& sizes, const QRect& work_area, ArrangeSide side) {
    // Right and bottom edges lie just outside the area, as the desktop's
    // work area reports them.
    const int area_right = work_area.x() + work_area.width();
    const int area_bottom = work_area.y() + work_area.height();
    int right = area_right;
    int left = work_area.x();
    int y = work_area.y();
    int column_width = 0;

    QList<QPoint> places;
    places.reserve(sizes.size());
    for (const QSize& size : sizes) {
        if (y + size.height() >= area_bottom) {
            y = work_area.y();
            right -= column_width;
            left += column_width;
            column_width = 0;
        }
        int x = side == ArrangeSide::left ? left : right - size.width();
        const int top = y;
        y += size.height();
        column_width = std::max(column_width, size.width());
        x = std::max(0, x);
        // A column that starts beyond the right edge is pulled back so that
        // its papers end at the edge.
        if (side == ArrangeSide::left && x >= area_right)
            x = std::min(area_right - size.width(), x);
        places.append({x, top});
    }
    return places;
}
