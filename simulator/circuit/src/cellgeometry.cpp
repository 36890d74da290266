// The geometric tests of a cell that the editor and the solver use.
#include "voltaria/circuit/compcell.h"

#include "voltaria/circuit/elnarray.h"
#include "voltaria/platform/messages.h"
#include "voltmdls/mex.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace {

bool Same(const VPoint& a, const VPoint& b) {
    return a.x == b.x && a.y == b.y;
}

// Orientations 0 to 3 fall on two axes. Any other value is neither horizontal nor vertical, and
// the wire tests below handle it as a case of its own.
bool IsHorizontal(int orientation) {
    return orientation == 0 || orientation == 2;
}
bool IsVertical(int orientation) {
    return orientation == 1 || orientation == 3;
}

// Lets callers pass a rectangle with its corners in either order: left 10 and right 2 become 2 and
// 10.
VRect Normalised(VRect r) {
    if (r.left > r.right) {
        std::swap(r.left, r.right);
    }
    if (r.top > r.bottom) {
        std::swap(r.top, r.bottom);
    }
    return r;
}

// Two rectangles share an area (right and bottom edges excluded).
bool Intersect(const VRect& a, const VRect& b) {
    // The strict comparison means that spans 0 to 10 and 10 to 20 do not intersect, and that a
    // rectangle without width or height intersects nothing.
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The box of a wire's two ends, edges belonging to it.
VRect EndsBox(const CCompCell& wire) {
    const VPoint& p = wire.draw.points[0];
    const VPoint& q = wire.draw.points[1];
    // A horizontal or vertical wire gives a box with no height or no width, so such boxes are
    // compared with ClosedMeet and not with Intersect.
    return VRect{std::min(p.x, q.x), std::min(p.y, q.y), std::max(p.x, q.x), std::max(p.y, q.y)};
}

// Edges count here: spans 0 to 10 and 10 to 20 meet.
bool ClosedMeet(const VRect& a, const VRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

bool SameRect(const VRect& a, const VRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The point lies on the wire's segment, ends included.
bool OnSegment(const VPoint& p, const CCompCell& wire) {
    const VPoint& a = wire.draw.points[0];
    const VPoint& b = wire.draw.points[1];
    // The cross product is zero when p is on the line through both ends, and the box then limits
    // it to the segment. For a wire from (0,0) to (10,10), (5,6) gives 100 - 90 in the swapped
    // order of terms, that is 10 * 6 - 10 * 5 = 10, and fails; (12,12) gives 0 but lies outside
    // the box. The products are widened to keep long wires from overflowing.
    const long long cross = static_cast<long long>(b.x - a.x) * (p.y - a.y) -
                            static_cast<long long>(b.y - a.y) * (p.x - a.x);
    const VRect box = EndsBox(wire);
    return cross == 0 && p.x >= box.left && p.x <= box.right && p.y >= box.top && p.y <= box.bottom;
}

} // namespace

// labelHit may be null. It becomes true only when the label was hit and the body was not, since
// the body is tested first. A wire is tested by the box of its ends alone, so for a slanted wire
// the whole box reacts.
bool CCompCell::HitTestRect(VRect rect, bool* labelHit) const {
    if (labelHit) {
        *labelHit = false;
    }
    rect = Normalised(rect);
    if (IsShort()) {
        return ClosedMeet(rect, EndsBox(*this));
    }
    if (Intersect(rect, draw.bmpRect)) {
        return true;
    }
    if (Intersect(rect, draw.labelRect)) {
        if (labelHit) {
            *labelHit = true;
        }
        return true;
    }
    return false;
}

// Returns 1 when the cells may stay as they are and 0 when they overlap. Cells on different axes
// pass without a look at their rectangles. The label of the other cell counts as part of it, but
// the label of this one does not.
int CCompCell::OverlapTest(const CCompCell& other) const {
    const int a = draw.orientation;
    const int b = other.draw.orientation;
    if ((IsHorizontal(a) && IsVertical(b)) || (IsVertical(a) && IsHorizontal(b))) {
        return 1;
    }
    // Taking 2 off each side tolerates slight overlaps: a body from 0 to 20 is tested as 2 to 18,
    // so another body starting at 18 is still clear of it.
    const VRect shrunk{draw.bmpRect.left + 2, draw.bmpRect.top + 2, draw.bmpRect.right - 2,
                       draw.bmpRect.bottom - 2};
    return other.HitTestRect(shrunk) ? 0 : 1;
}

// Tests each connection point of p against q and, if lists is given, adds q to the list of every
// point that meets it; lists needs an entry for each point of p. Only the points of p are tried,
// so contact in the middle of a wire is found only when the wire is q. Two wires are rejected, as
// WireRelation compares those.
int CCompCell::AreCellsConnected(const CCompCell& p, const CCompCell& q, CElnArray* lists) {
    if (p.IsShort() && q.IsShort()) {
        voltaria::platform::ShowMessage(
            "Internal error! - AreCellsConnected called for short to short connection.");
        return 0;
    }
    const VRect& box = q.draw.cellRect;
    const int pCount = p.ConnectionPointCount();
    const int qCount = q.ConnectionPointCount();
    bool connected = false;
    for (int i = 0; i < pCount; ++i) {
        const VPoint& pt = p.draw.points[i];
        // An x of kIntMax marks an unused point, and the points after it are not looked at.
        if (pt.x == kIntMax) {
            break;
        }
        // The right and bottom edges are outside, so the cellRect of q has to reach past its
        // outermost connection points or they would be missed.
        if (pt.x < box.left || pt.x >= box.right || pt.y < box.top || pt.y >= box.bottom) {
            continue;
        }
        if (q.IsShort()) {
            if (Same(pt, q.draw.points[0]) || Same(pt, q.draw.points[1])) {
                connected = true;
                if (lists) {
                    lists[i].Add(const_cast<CCompCell*>(&q));
                }
                continue;
            }
            const int qo = q.draw.orientation;
            const int po = p.draw.orientation;
            // Away from its ends, a wire connects only to a cell that is not on the same axis; a
            // slanted wire accepts any orientation.
            const bool cross = (IsHorizontal(qo) && !IsHorizontal(po)) ||
                               (IsVertical(qo) && !IsVertical(po)) ||
                               (!IsHorizontal(qo) && !IsVertical(qo));
            if (cross && OnSegment(pt, q)) {
                if (lists) {
                    lists[i].Add(const_cast<CCompCell*>(&q));
                }
                // Contact within the wire settles the result at once, so the remaining points of p
                // are not entered in lists.
                return 1;
            }
            continue;
        }
        for (int j = 0; j < qCount; ++j) {
            if (Same(pt, q.draw.points[j])) {
                connected = true;
                if (lists) {
                    lists[i].Add(const_cast<CCompCell*>(&q));
                }
                // Leaves only the loop over q, so q is listed once for this point and the other
                // points of p are still tried.
                break;
            }
        }
    }
    return connected ? 1 : 0;
}

// Classifies two wires: 0 apart, 1 same box, 8 a shared end on different axes, 9 a crossing. For
// parallel wires, 5 is a shared end only, 6 and 7 a shared end with b inside a or a inside b, 3 a
// inside b, 4 b inside a, and 2 the remaining cases. point is meaningful from 5 upwards and
// otherwise stays (0,0).
int CCompCell::WireRelation(const CCompCell& a, const CCompCell& b, WireEnds& ends, VPoint& point) {
    ends = WireEnds{};
    point = VPoint{0, 0};
    const VRect boxA = EndsBox(a);
    const VRect boxB = EndsBox(b);
    // Comparing boxes makes the order of the ends irrelevant: (0,0) to (10,0) equals (10,0) to
    // (0,0).
    if (SameRect(boxA, boxB)) {
        return 1;
    }
    if (!ClosedMeet(boxA, boxB)) {
        return 0;
    }
    const VPoint& a1 = a.draw.points[0];
    const VPoint& a2 = a.draw.points[1];
    const VPoint& b1 = b.draw.points[0];
    const VPoint& b2 = b.draw.points[1];
    const int oa = a.draw.orientation;
    const int ob = b.draw.orientation;
    const bool regular = oa >= 0 && oa <= 3;
    const bool parallel = (IsHorizontal(oa) && IsHorizontal(ob)) ||
                          (IsVertical(oa) && IsVertical(ob)) || (!regular && oa == ob);

    if (!parallel) {
        const bool a1Common = Same(a1, b1) || Same(a1, b2);
        const bool a2Common = Same(a2, b1) || Same(a2, b2);
        if (a1Common || a2Common) {
            point = a1Common ? a1 : a2;
            ends.a1 = a1Common;
            ends.a2 = a2Common;
            ends.b1 = Same(b1, a1) || Same(b1, a2);
            ends.b2 = Same(b2, a1) || Same(b2, a2);
            return 8;
        }
        // The crossing takes x from the vertical wire and y from the other: a at x = 5 and b at y
        // = 3 give (5,3).
        point = IsVertical(oa) ? VPoint{a1.x, b1.y} : VPoint{b1.x, a1.y};
        return 9;
    }

    // Coordinate along the common direction, and whether it lies within a
    // wire's extent (ends included).
    const bool vertical = IsVertical(oa);
    // One coordinate is enough, because parallel wires along an axis whose boxes meet lie on the
    // same line.
    auto along = [vertical](const VPoint& p) { return vertical ? p.y : p.x; };
    auto within = [&](const VPoint& p, const VPoint& e1, const VPoint& e2) {
        const int c = along(p);
        return c >= std::min(along(e1), along(e2)) && c <= std::max(along(e1), along(e2));
    };

    // The common end, looked for in this order.
    int commonA = -1; // 0 for a1, 1 for a2
    int commonB = -1;
    if (Same(b1, a1)) {
        commonA = 0, commonB = 0;
    } else if (Same(b2, a2)) {
        commonA = 1, commonB = 1;
    } else if (Same(b2, a1)) {
        commonA = 0, commonB = 1;
    } else if (Same(b1, a2)) {
        commonA = 1, commonB = 0;
    }

    if (commonA >= 0) {
        point = commonA == 0 ? a1 : a2;
        (commonA == 0 ? ends.a1 : ends.a2) = true;
        (commonB == 0 ? ends.b1 : ends.b2) = true;
        if (!regular) {
            return 5;
        }
        // The ends that are not shared decide between 5, 6 and 7. With a from 0 to 10 and b from 0
        // to 4, the far end 4 lies within a, giving 6; with b from 0 to -5 neither far end is
        // inside the other wire, giving 5.
        const VPoint& aFar = commonA == 0 ? a2 : a1;
        const VPoint& bFar = commonB == 0 ? b2 : b1;
        if (within(bFar, a1, a2)) {
            (commonB == 0 ? ends.b2 : ends.b1) = true;
            return 6;
        }
        if (within(aFar, b1, b2)) {
            (commonA == 0 ? ends.a2 : ends.a1) = true;
            return 7;
        }
        return 5;
    }

    if (!regular) {
        return 2;
    }
    // No common end: the ends that lie within the other wire's extent.
    ends.a1 = within(a1, b1, b2);
    ends.a2 = within(a2, b1, b2);
    ends.b1 = within(b1, a1, a2);
    ends.b2 = within(b2, a1, a2);
    // With a from 2 to 5 and b from 0 to 10, both ends of a are inside and the result is 3. With a
    // from 0 to 6 and b from 4 to 10, only a2 and b1 are marked and the result is 2.
    if (ends.a1 && ends.a2) {
        ends.b1 = ends.b2 = false;
        return 3;
    }
    if (ends.b1 && ends.b2) {
        ends.a1 = ends.a2 = false;
        return 4;
    }
    return 2;
}

// Chooses the arrow image and its place from the orientation and the sign. It returns false, with
// both outputs untouched, for an orientation outside 0 to 3.
bool CCompCell::DirectionArrow(int& bitmap, VPoint& topLeft) const {
    const int o = draw.orientation;
    if (o < 0 || o > 3) {
        return false;
    }
    int s = sign;
    if (OnePortType() == kPortCurrentSource) {
        s = -s;
    }
    // A sign of -1 turns the arrow by half a turn: orientation 3 gives (3 + 2) % 4 = 1. For a
    // current source the sign was reversed first, so there it is a sign of 1 that turns it.
    bitmap = s == -1 ? (o + 2) % 4 : o;
    const VRect& r = draw.cellRect;
    if (IsVertical(o)) {
        topLeft = VPoint{r.left + (r.right - r.left) / 2, r.top + 2};
    } else {
        topLeft = VPoint{r.left + 2, r.top + (r.bottom - r.top) / 2};
    }
    return true;
}

void CCompCell::DrawDirectionArrow(QPainter* dc, const std::vector<QImage>& arrows, int row) const {
    int bitmap = 0;
    VPoint at{};
    if (!dc || row < 0 || !DirectionArrow(bitmap, at)) {
        return;
    }
    // arrows is laid out in rows of four, one image per orientation, so row 1 with bitmap 2 is
    // entry 6. A missing or null image draws nothing.
    const size_t index = static_cast<size_t>(row) * 4 + static_cast<size_t>(bitmap);
    if (index >= arrows.size() || arrows[index].isNull()) {
        return;
    }
    const QImage& image = arrows[index];
    // The device independent size keeps an image with a higher pixel ratio at its intended size in
    // painter coordinates.
    const QSize size = image.deviceIndependentSize().toSize();
    if (dc->device() && dc->device()->devType() == QInternal::Printer) {
        VRect rect{at.x, at.y, at.x + size.width() + 1, at.y + size.height() + 1};
        MExPrintBitmap(rect, dc, &image);
        return;
    }
    // The white pass clears the arrow's square, the AND pass puts the arrow on it.
    dc->fillRect(QRect(QPoint(at.x, at.y), size), Qt::white);
    dc->drawImage(QPoint(at.x, at.y), image);
}
