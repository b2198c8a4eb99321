#pragma once

#include <QRect>

#include <span>

// Snapping a moving paper to the edges of the other papers, while the setting
// snap is on. Nothing is cached: the caller passes the other papers' current
// rectangles each time, in the order of the paper registry.
//
// current is the window's rectangle now and proposed the one it is about to
// take. A change that keeps the position (a pure resize) is returned as it
// is. resizing tells that a mouse resize is in progress (drag_mode not 0): the
// edges then stay where the user drags them and only the width or height
// still matches a neighbour's. Edges closer than snap_distance pixels meet.
inline constexpr int snap_distance = 6;

QRect snap_to_papers(const QRect& current, const QRect& proposed, std::span<const QRect> others,
                     bool resizing);
