#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

#include <optional>

// Resizing a frameless paper with the mouse on its background: which edge the
// press grabbed, where the window goes as the mouse moves, and the pointer
// that tells the user what a press would do. There is no zone at the top, so
// the title bar stays free for moving.

// The mouse resize in progress; the values are those of drag_mode.
enum class DragMode { none = 0, right_edge = 1, left_edge = 2, corner = 3, bottom_edge = 4 };

// min_width and min_height of a paper created while the title bar is
// bar_height high; a later change of the bar height leaves them as they were.
QSize paper_minimum_size(int bar_height);

// The zone under pos (window coordinates) of a window of the given size. A
// locked or rolled-up paper has no zones: the mouse never resizes it.
DragMode resize_zone(QPoint pos, QSize size, int bar_height, bool locked, bool rolled);

// The pointer to show over pos: what a press there would resize, the arrow
// where it would resize nothing, and so everywhere on a locked or rolled-up
// paper.
Qt::CursorShape resize_pointer(QPoint pos, QSize size, int bar_height, bool locked, bool rolled);

// What the press remembered: the window's rectangle and the cursor's screen
// position.
struct DragStart {
    QRect window;
    QPoint cursor;
};

// The window's new rectangle for the cursor now at cursor (screen
// coordinates), current being its rectangle now, or nothing when the move
// would not change the size. The left edge moves the window and changes its
// width in one step, and only while the width stays above the minimum width.
std::optional<QRect> resize_drag(DragMode mode, const DragStart& start, const QRect& current,
                                 QPoint cursor, QSize minimum);
