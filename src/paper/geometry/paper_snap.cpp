#include "paper_snap.h"

#include <cstdlib>

namespace {

// Edges with right and bottom exclusive; QRect's own right() and bottom() are
// one pixel short of that.
struct Edges {
    int left, top, right, bottom;
};

Edges edges_of(int x, int y, int w, int h) {
    return {x, y, x + w, y + h};
}

bool near(int a, int b) {
    return std::abs(a - b) < snap_distance;
}

// Whether value lies strictly inside [low, high] widened by the snap distance.
bool within_reach(int value, int low, int high) {
    return low - snap_distance < value && value < high + snap_distance;
}

// A paper nearly as wide (or high) as its neighbour and aligned with one of
// its edges takes the neighbour's extent, so stacked papers line up exactly.
void match_extent(int& pos, int& size, int other_start, int other_end) {
    const int other_size = other_end - other_start;
    if (near(size, other_size) && (pos == other_start || pos + size == other_end)) {
        pos = other_start;
        size = other_size;
    }
}

// Each test works on x as the previous one left it, so against a narrow
// neighbour the last matching test wins.
void snap_horizontally(int& x, int& w, const Edges& r, bool resizing) {
    if (!resizing) {
        if (near(r.right, x))
            x = r.right;
        if (near(r.right, x + w))
            x = r.right - w;
        if (near(r.left, x + w))
            x = r.left - w;
        if (near(r.left, x))
            x = r.left;
    }
    match_extent(x, w, r.left, r.right);
}

void snap_vertically(int& y, int& h, const Edges& r, bool resizing) {
    if (!resizing) {
        if (near(r.top, y))
            y = r.top;
        if (near(r.bottom, y))
            y = r.bottom;
        if (near(r.top, y + h))
            y = r.top - h;
        if (near(r.bottom, y + h))
            y = r.bottom - h;
    }
    match_extent(y, h, r.top, r.bottom);
}

} // namespace

QRect snap_to_papers(const QRect& current, const QRect& proposed, std::span<const QRect> others,
                     bool resizing) {
    if (proposed.topLeft() == current.topLeft())
        return proposed;
    int x = proposed.x();
    int y = proposed.y();
    int w = proposed.width();
    int h = proposed.height();
    // Later papers see what earlier ones left, so the last adjustment wins.
    for (const QRect& other : others) {
        const Edges r = edges_of(other.x(), other.y(), other.width(), other.height());
        // The closeness tests of both axes look at the rectangle as it was
        // when this paper's turn began, even after x has moved.
        const Edges p = edges_of(x, y, w, h);
        if (within_reach(y, r.top, r.bottom) || within_reach(r.top, p.top, p.bottom))
            snap_horizontally(x, w, r, resizing);
        if (within_reach(x, r.left, r.right) || within_reach(r.left, p.left, p.right))
            snap_vertically(y, h, r, resizing);
    }
    return QRect(x, y, w, h);
}
