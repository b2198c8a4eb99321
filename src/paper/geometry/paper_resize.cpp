/*
 * Decides which edge or corner a pointer position would resize, which cursor to show there, and
 * the rectangle a drag produces. resize_zone picks the zone at the press and also feeds
 * resize_pointer. resize_drag then combines that mode with the window and cursor recorded at the
 * press and each new cursor position.
 */
#include "paper_resize.h"

#include <algorithm>

namespace {

constexpr int min_width = 100;
constexpr int min_height_below_bar = 15;
// The corner zone is larger than the edge zones so the small grip is easy to hit.
constexpr int corner_zone = 6;
constexpr int edge_zone = 4;

DragMode zone_at(QPoint pos, QSize size, int bar_height) {
    const int x = pos.x();
    const int y = pos.y();
    const int w = size.width();
    const int h = size.height();
    const bool beside_text = y < h - edge_zone && y > bar_height;
    // Checked in this order, so the corner wins where zones overlap. For a 200 by 100 paper with a
    // bar of 17: corner when y >= 94 and x >= 194; right edge when x > 196 and 17 < y < 96; bottom
    // edge when y > 96. The bottom-left pixels fall to the bottom edge.
    if (y >= h - corner_zone && x >= w - corner_zone)
        return DragMode::corner;
    if (x > w - edge_zone && beside_text)
        return DragMode::right_edge;
    if (x < edge_zone && beside_text)
        return DragMode::left_edge;
    if (y > h - edge_zone)
        return DragMode::bottom_edge;
    return DragMode::none;
}

Qt::CursorShape zone_pointer(DragMode zone) {
    switch (zone) {
    case DragMode::corner:
        return Qt::SizeFDiagCursor;
    case DragMode::right_edge:
    case DragMode::left_edge:
        return Qt::SizeHorCursor;
    case DragMode::bottom_edge:
        return Qt::SizeVerCursor;
    case DragMode::none:
        break;
    }
    return Qt::ArrowCursor;
}

} // namespace

QSize paper_minimum_size(int bar_height) {
    // A bar of 17 gives a minimum of 100 by 32.
    return QSize(min_width, bar_height + min_height_below_bar);
}

DragMode resize_zone(QPoint pos, QSize size, int bar_height, bool locked, bool rolled) {
    if (locked || rolled)
        return DragMode::none;
    return zone_at(pos, size, bar_height);
}

Qt::CursorShape resize_pointer(QPoint pos, QSize size, int bar_height, bool locked, bool rolled) {
    return zone_pointer(resize_zone(pos, size, bar_height, locked, rolled));
}

std::optional<QRect> resize_drag(DragMode mode, const DragStart& start, const QRect& current,
                                 QPoint cursor, QSize minimum) {
    const QPoint moved = cursor - start.cursor;
    const int dragged_width = std::max(start.window.width() + moved.x(), minimum.width());
    const int dragged_height = std::max(start.window.height() + moved.y(), minimum.height());
    QRect next = current;
    switch (mode) {
    case DragMode::right_edge:
        next.setWidth(dragged_width);
        break;
    case DragMode::corner:
        next.setSize(QSize(dragged_width, dragged_height));
        break;
    case DragMode::bottom_edge:
        next.setHeight(dragged_height);
        break;
    case DragMode::left_edge: {
        // Past the minimum the window stays where it is instead of being
        // clamped, so this edge never pulls it narrower than min_width + 1.
        const int width = start.window.width() - moved.x();
        // With a start width of 150 and a minimum of 100, moving the cursor 49 pixels right gives
        // a width of 101; 50 pixels gives 100 and returns nothing.
        if (width <= minimum.width())
            return std::nullopt;
        next = QRect(start.window.x() + moved.x(), current.y(), width, current.height());
        break;
    }
    case DragMode::none:
        return std::nullopt;
    }
    // A result of the current size is dropped even when its position differs, so a drag that
    // changes no size returns nothing.
    if (next.size() == current.size())
        return std::nullopt;
    return next;
}
