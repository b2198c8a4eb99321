#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

enum class ArrangeSide { left, right };

// Places papers of the given sizes in columns down the work area: "right"
// builds the columns from the work area's right edge leftwards, each as wide
// as its widest paper with the papers aligned to its right edge; "left" from
// the left edge rightwards, aligned to the left edge. A paper that does not
// fit below the one before starts a new column at the top. Returns each
// paper's top-left corner, in the order of the sizes. Papers are never
// resized, so a paper taller than the work area reaches below it.
QList<QPoint> arrange_columns(const QList<QSize>& sizes, const QRect& work_area, ArrangeSide side);
