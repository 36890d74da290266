// Rectangle arithmetic and the one-candidate placement tests that the
// network's editing operations and the editing rules share.
#pragma once

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editstate.h"
#include "voltmdls/records.h"

#include <algorithm>

namespace voltaria::circuit::edit {

inline bool IsHorizontal(int orientation) {
    return orientation == 0 || orientation == 2;
}
inline bool IsVertical(int orientation) {
    return orientation == 1 || orientation == 3;
}
// Both horizontal or both vertical.
inline bool SameDirection(int a, int b) {
    return (IsHorizontal(a) && IsHorizontal(b)) || (IsVertical(a) && IsVertical(b));
}

inline VRect Grown(const VRect& r, int dx, int dy) {
    return VRect{r.left - dx, r.top - dy, r.right + dx, r.bottom + dy};
}
inline VRect Grown(const VRect& r, int d) {
    return Grown(r, d, d);
}
inline bool IsEmpty(const VRect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}
// Two rectangles share an area (right and bottom edges excluded).
inline bool Meet(const VRect& a, const VRect& b) {
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}
// Edges included: a point rectangle meets what it touches.
inline bool MeetClosed(const VRect& a, const VRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}
inline bool Contains(const VRect& r, const VPoint& p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}
inline bool ContainsClosed(const VRect& r, const VPoint& p) {
    return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom;
}
inline bool Inside(const VRect& inner, const VRect& outer) {
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}
inline bool Same(const VPoint& a, const VPoint& b) {
    return a.x == b.x && a.y == b.y;
}
inline VRect Square(const VPoint& p, int hx, int hy) {
    return VRect{p.x - hx, p.y - hy, p.x + hx, p.y + hy};
}
inline VRect Normalised(VRect r) {
    if (r.left > r.right) {
        std::swap(r.left, r.right);
    }
    if (r.top > r.bottom) {
        std::swap(r.top, r.bottom);
    }
    return r;
}
inline VRect Union(const VRect& a, const VRect& b) {
    return VRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
}

// The connection points a cell really has (its model's count, up to the
// first unused one).
int UsedPoints(const CCompCell& cell);

// The rectangle grown by `along` in the direction of a cell of that
// orientation and shrunk by 2 across it.
VRect AlongAcross(const VRect& r, int orientation, int along);

// Whether a cell may lie in the window at all: strictly inside the area where
// cells lie.
bool InPlacementArea(const CCompCell& cell, const EditView& view);

// Step 4 of the wire check: whether wire w may lie beside cell q.
bool WirePassesCandidate(const CCompCell& w, const CCompCell& q, int mode, const CEditState& edit);
// Step 4 of the component check: whether component k may lie beside q, for
// a component mode (5: loosened by the component tolerance).
bool CellPassesCandidate(const CCompCell& k, const CCompCell& q, int componentMode,
                         const CEditState& edit);

// Whether two cells (not both wires) are connected, asked both ways: the
// test counts a rectangle's right and bottom edges out, and a part's second
// terminal lies on its picture's right or bottom edge.
bool Touching(const CCompCell& a, const CCompCell& b);

// The point of a wire's line level with p: the wire's x and p's y for a
// vertical wire, p's x and the wire's y otherwise.
VPoint LevelPoint(const CCompCell& wire, const VPoint& p);

// Whether p lies on the wire strictly between its ends.
bool InsideWire(const CCompCell& wire, const VPoint& p);

} // namespace voltaria::circuit::edit
