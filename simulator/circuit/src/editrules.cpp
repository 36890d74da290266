// The geometric editing rules: placement verdict and marks, wire routing,
// joining, automatic wiring, stub removal and band selection.
#include "voltaria/circuit/editrules.h"

#include "editgeom.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnarray.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltmdls/mex.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace voltaria::circuit {

using namespace edit;

namespace {

// The other cells whose rectangle, grown by (dx, dy), meets the rectangle.
std::vector<CCompCell*> CellsNear(const CElnNetwork& net, const CCompCell& self, const VRect& rect,
                                  int dx, int dy) {
    // The result is a snapshot in circuit order. JoinCell depends on that, because it splits
    // wires, and so adds cells to the circuit, while it walks the list.
    std::vector<CCompCell*> near;
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        CCompCell* q = net.circuit.CellAt(i);
        if (q && q != &self && Meet(Grown(q->draw.cellRect, dx, dy), rect)) {
            near.push_back(q);
        }
    }
    return near;
}

// The squared distance is enough for comparing and needs no root. The differences are widened
// first, since 60000 squared is 3,600,000,000 and would overflow a 32-bit int.
long long Distance2(const VPoint& a, const VPoint& b) {
    const long long dx = static_cast<long long>(a.x) - b.x;
    const long long dy = static_cast<long long>(a.y) - b.y;
    return dx * dx + dy * dy;
}

// The snap square of a point, its left and top not below 0.
VRect SnapSquare(const VPoint& p, const CEditState& edit) {
    VRect r = Square(p, edit.WireTolX(), edit.WireTolY());
    r.left = std::max(0, r.left);
    r.top = std::max(0, r.top);
    return r;
}

// A wire and the pieces split off it so far: a point is cut on the piece
// that holds it.
class WirePieces {
public:
    explicit WirePieces(CCompCell* wire) { pieces_.push_back(wire); }
    void Cut(CElnNetwork& net, const CEditState& edit, const EditView& view, VPoint p) {
        for (CCompCell* piece : pieces_) {
            // Points at an end of a piece, or off all of them, cut nothing, so callers may pass
            // the same point twice. A wire from x 0 to 100 cut at 30 is then cut at 70 on
            // whichever piece holds 70.
            if (InsideWire(*piece, p)) {
                if (CCompCell* made = net.SplitWire(view, p, *piece, edit)) {
                    pieces_.push_back(made);
                }
                // Returning at once is required: push_back may move the vector's storage, and the
                // loop must not go on with the old iterators.
                return;
            }
        }
    }

private:
    std::vector<CCompCell*> pieces_;
};

// The wire enters the circuit unchecked, so a caller that refuses it has to remove it with
// DeleteCell. The two layouts set its ends one after the other, a first and then b.
CCompCell* NewWire(CElnNetwork& net, const EditView& view, VPoint a, VPoint b) {
    auto wire = std::make_unique<CCompCell>(kModelShort);
    wire->SetName(net.FreeName(MExGetLabel(wire->modelIdx)));
    const QFont* font = net.display.drawingFont;
    wire->MExSetDrawStruct(nullptr, view.grabOffset, font, a, CompSetCentre1);
    wire->MExSetDrawStruct(nullptr, view.grabOffset, font, b, CompSetCentre2);
    net.circuit.Add(wire.get());
    return wire.release();
}

void DeleteCell(CElnNetwork& net, CCompCell* cell) {
    // The current cell is let go first, so the network does not keep pointing at a cell that has
    // left its circuit.
    if (net.currentCell == cell) {
        net.currentCell = nullptr;
    }
    net.circuit.RemoveCell(cell);
}

} // namespace

// Works in two rounds: first each terminal of k looks for points to snap to, then the near cells
// that did not snap are tested for overlap. The component is not moved; the record only says where
// its terminals would go.
PlacementRecord PlacementVerdict(CElnNetwork& net, const CEditState& edit, const EditView& view,
                                 const CCompCell& k) {
    PlacementRecord record;
    // This border is one unit stricter than InPlacementArea. With an area starting at 0, a cell at
    // 2 passes here and one at 1 does not, although 1 is enough there.
    const VRect area = Grown(view.cellArea, -2);
    if (!Inside(k.draw.cellRect, area)) {
        record.verdict = kVerdictRefused;
        return record;
    }
    const std::vector<CCompCell*> near =
        CellsNear(net, k, k.draw.cellRect, edit.WireTolX(), edit.WireTolY());
    if (near.empty()) {
        record.verdict = kVerdictFree;
        return record;
    }
    std::vector<const CCompCell*> snapped;
    const int used = UsedPoints(k);
    for (int i = 0; i < used; ++i) {
        const VPoint& p = k.draw.points[i];
        const VRect ps = SnapSquare(p, edit);
        for (const CCompCell* q : near) {
            // A cell is taken by the first terminal that reaches it, and the later terminals pass
            // it over.
            if (std::find(snapped.begin(), snapped.end(), q) != snapped.end()) {
                continue;
            }
            std::vector<VPoint> candidates;
            const int qUsed = UsedPoints(*q);
            for (int j = 0; j < qUsed; ++j) {
                // Both points carry a square, so the reach is twice the tolerance: with a
                // tolerance of 5, points 9 apart in x still meet and points 10 apart do not.
                if (Meet(Square(q->draw.points[j], edit.WireTolX(), edit.WireTolY()), ps)) {
                    candidates.push_back(q->draw.points[j]);
                }
            }
            // A straight wire with no end within reach can still be joined along its length, at
            // the point level with the terminal.
            if (candidates.empty() && q->IsShort() &&
                (q->draw.orientation == 0 || q->draw.orientation == 1) &&
                Meet(ps, q->draw.cellRect)) {
                candidates.push_back(LevelPoint(*q, p));
            }
            if (candidates.empty()) {
                continue;
            }
            // A neighbour within snapping reach that overlaps k in a way the test rejects refuses
            // the whole placement, whatever the other terminals have found.
            if (k.OverlapTest(*q) == 0) {
                record.verdict = kVerdictRefused;
                return record;
            }
            for (const VPoint& c : candidates) {
                // With several candidates for one terminal the nearest wins; at equal distance the
                // first one found stays.
                if (!record.snaps[i] || Distance2(c, p) < Distance2(record.snapTo[i], p)) {
                    record.snapTo[i] = c;
                    record.snaps[i] = true;
                }
            }
            record.verdict = kVerdictSnapped;
            snapped.push_back(q);
        }
    }
    // One snapped terminal is enough to test all the remaining neighbours with the loosened rule.
    const int soFar = snapped.empty() ? kVerdictFree : kVerdictSnapped;
    for (const CCompCell* q : near) {
        if (std::find(snapped.begin(), snapped.end(), q) != snapped.end()) {
            continue;
        }
        if (!CellPassesCandidate(k, *q, soFar, edit)) {
            // Snap points found earlier stay in the record after a refusal, so readers must look
            // at the verdict before the snaps, as PlacementMarks does.
            record.verdict = kVerdictRefused;
            return record;
        }
    }
    record.verdict = soFar;
    return record;
}

// Gives one mark for each used terminal. A refusal turns them all red, including those that had
// found a snap point; otherwise a snapped terminal gets a bright green square and the others are
// dark green.
std::vector<PlacementMark> PlacementMarks(const CEditState& edit, const CCompCell& k,
                                          const PlacementRecord& record) {
    std::vector<PlacementMark> marks;
    const int used = UsedPoints(k);
    for (int i = 0; i < used; ++i) {
        PlacementMark mark;
        mark.box = Square(k.draw.points[i], edit.WireTolX(), edit.WireTolY());
        if (record.verdict == kVerdictRefused) {
            mark.rgb = 0xFF0000;
        } else if (record.verdict == kVerdictSnapped && record.snaps[i]) {
            mark.shape = PlacementMark::Square;
            mark.rgb = 0x00FF00;
        } else {
            mark.rgb = 0x008000;
        }
        marks.push_back(mark);
    }
    return marks;
}

// Returns 1 when a route was accepted and 0 when none was, in which case `made` is left untouched.
// Equal end points give a wire of zero length, which is refused.
int DrawWires(CElnNetwork& net, const CEditState& edit, const EditView& view, VPoint from,
              VPoint to, std::vector<CCompCell*>* made) {
    std::vector<std::vector<VPoint>> routes;
    if (from.x == to.x || from.y == to.y) {
        routes.push_back({from, to});
    } else {
        // The route that starts horizontally is tried first. From (10,10) to (50,40) the corner is
        // (50,10), and only if that route is refused is it (10,40).
        routes.push_back({from, VPoint{to.x, from.y}, to});
        routes.push_back({from, VPoint{from.x, to.y}, to});
    }
    for (const auto& route : routes) {
        std::vector<CCompCell*> wires;
        // All legs are in the circuit before the first is checked. They do not block each other,
        // because a wire always passes against another wire.
        for (size_t i = 0; i + 1 < route.size(); ++i) {
            wires.push_back(NewWire(net, view, route[i], route[i + 1]));
        }
        bool accepted = true;
        for (CCompCell* w : wires) {
            if (Same(w->draw.points[0], w->draw.points[1]) ||
                net.CheckShortPlace(1, *w, view, edit) != 1) {
                accepted = false;
                break;
            }
        }
        if (!accepted) {
            // One bad leg refuses the route, so the legs that passed are removed as well before
            // the next route is tried.
            for (CCompCell* w : wires) {
                DeleteCell(net, w);
            }
            continue;
        }
        for (CCompCell* w : wires) {
            // A duplicate removed by an earlier join is gone from the circuit.
            if (net.circuit.Contains(w)) {
                JoinCell(net, edit, view, *w);
            }
        }
        // Only the legs drawn here are listed, not the pieces that joining cut off them. The list
        // can be empty if every leg was a duplicate, and the result is still 1.
        std::vector<CCompCell*> kept;
        for (CCompCell* w : wires) {
            if (net.circuit.Contains(w)) {
                kept.push_back(w);
            }
        }
        if (!kept.empty()) {
            net.currentCell = kept.front();
        }
        if (made) {
            *made = kept;
        }
        return 1;
    }
    return 0;
}

// The tolerance is a square with its edges included, and within it the nearest point wins. Wires
// are searched only if no component terminal was in reach, even when a wire end lies closer.
// Without a hit the returned cell is null.
PointHit ConnectionPointAt(const CElnNetwork& net, const CEditState& edit, VPoint p) {
    const int tol = edit.PickTolerance();
    PointHit hit;
    long long best = 0;
    // Components first: a terminal where a wire ends is the component's.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            CCompCell* cell = net.circuit.CellAt(i);
            if (!cell || cell->IsShort() != (pass == 1)) {
                continue;
            }
            const int used = UsedPoints(*cell);
            for (int k = 0; k < used; ++k) {
                const VPoint& c = cell->draw.points[k];
                const long long d = Distance2(c, p);
                if (std::abs(c.x - p.x) <= tol && std::abs(c.y - p.y) <= tol &&
                    (!hit.cell || d < best)) {
                    hit = PointHit{cell, c};
                    best = d;
                }
            }
        }
        if (hit.cell) {
            return hit;
        }
    }
    return hit;
}

// The pointer itself is the answer, with `joins` false, unless something is in reach. Connection
// points of all cells come first, and the lines of wires are looked at only when no such point was
// found.
WireEnd SnapWireEnd(const CElnNetwork& net, const CEditState& edit, VPoint from, VPoint pointer) {
    const int tx = edit.WireTolX();
    const int ty = edit.WireTolY();
    WireEnd end{pointer, false};
    long long best = 0;
    auto consider = [&](const VPoint& c) {
        // The start point is left out, since a wire snapped back onto it would have no length.
        if (Same(c, from) || std::abs(c.x - pointer.x) > tx || std::abs(c.y - pointer.y) > ty) {
            return;
        }
        const long long d = Distance2(c, pointer);
        if (!end.joins || d < best) {
            end = WireEnd{c, true};
            best = d;
        }
    };
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        const CCompCell* cell = net.circuit.CellAt(i);
        if (!cell) {
            continue;
        }
        const int used = UsedPoints(*cell);
        for (int k = 0; k < used; ++k) {
            consider(cell->draw.points[k]);
        }
    }
    if (end.joins) {
        return end;
    }
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        const CCompCell* wire = net.circuit.CellAt(i);
        if (!wire || !wire->IsShort()) {
            continue;
        }
        const VPoint& a = wire->draw.points[0];
        const VPoint& b = wire->draw.points[1];
        // The candidate is level with the pointer, so only the distance across the wire matters.
        // For a wire at y 50 from x 10 to 90, the pointer (40,53) with a tolerance of 5 snaps to
        // (40,50).
        if (a.y == b.y && pointer.x > std::min(a.x, b.x) && pointer.x < std::max(a.x, b.x)) {
            consider(VPoint{pointer.x, a.y});
        } else if (a.x == b.x && pointer.y > std::min(a.y, b.y) &&
                   pointer.y < std::max(a.y, b.y)) {
            consider(VPoint{a.x, pointer.y});
        }
    }
    return end;
}

// Cuts wires so that connections lie at wire ends: the neighbours are cut where n meets them, and
// n where they meet it. Two components are never joined here. n may itself be deleted as a
// duplicate at the end, so callers must check circuit.Contains before using it again.
void JoinCell(CElnNetwork& net, const CEditState& edit, const EditView& view, CCompCell& n) {
    std::vector<CCompCell*> gathered;
    for (CCompCell* q : CellsNear(net, n, n.draw.cellRect, edit.WireTolX(), edit.WireTolY())) {
        if (n.IsShort() || q->IsShort()) {
            gathered.push_back(q);
        }
    }
    // Cuts of n are only collected in the loop and made after it, so that every neighbour is
    // compared with the whole wire and not with a shortened piece.
    std::vector<VPoint> cutsOfN;
    for (CCompCell* q : gathered) {
        WirePieces pieces(q);
        if (!n.IsShort()) {
            CElnArray lists[5];
            // The lists are indexed by the connection points of the first cell passed, so a filled
            // lists[i] means that q is cut at n's point i. If q already ends there, Cut does
            // nothing.
            CCompCell::AreCellsConnected(n, *q, lists);
            for (int i = 0; i < 5; ++i) {
                if (!lists[i].IsEmpty()) {
                    pieces.Cut(net, edit, view, n.draw.points[i]);
                }
            }
            continue;
        }
        if (q->IsShort()) {
            WireEnds ends;
            VPoint point{};
            const VPoint a1 = n.draw.points[0];
            const VPoint a2 = n.draw.points[1];
            const VPoint b1 = q->draw.points[0];
            const VPoint b2 = q->draw.points[1];
            // Result 3 cuts q at both ends of n, 4 cuts n at both ends of q, and 9 cuts both wires
            // at the returned point. Results 6 and 7 cut one wire at an end of the other that is
            // not flagged, and 2 cuts at flagged ends, at most once for each wire.
            switch (CCompCell::WireRelation(n, *q, ends, point)) {
            case 2:
                if (ends.b1) {
                    cutsOfN.push_back(b1);
                } else if (ends.b2) {
                    cutsOfN.push_back(b2);
                }
                if (ends.a1) {
                    pieces.Cut(net, edit, view, a1);
                } else if (ends.a2) {
                    pieces.Cut(net, edit, view, a2);
                }
                break;
            case 3:
                pieces.Cut(net, edit, view, a2);
                pieces.Cut(net, edit, view, a1);
                break;
            case 4:
                cutsOfN.push_back(b1);
                cutsOfN.push_back(b2);
                break;
            case 6:
                if (ends.b1 && !ends.b2) {
                    cutsOfN.push_back(b2);
                } else if (!ends.b1) {
                    cutsOfN.push_back(b1);
                }
                break;
            case 7:
                if (!ends.a1) {
                    pieces.Cut(net, edit, view, a1);
                } else if (!ends.a2) {
                    pieces.Cut(net, edit, view, a2);
                }
                break;
            case 9:
                cutsOfN.push_back(point);
                pieces.Cut(net, edit, view, point);
                break;
            default:
                break;
            }
            continue;
        }
        // If the wire already meets the component with one of its own ends there is nothing to
        // cut. Otherwise the question is asked the other way round, and each terminal of the
        // component that lies on the wire becomes a cut.
        if (CCompCell::AreCellsConnected(n, *q) == 1) {
            continue;
        }
        CElnArray lists[5];
        CCompCell::AreCellsConnected(*q, n, lists);
        for (int i = 0; i < 5; ++i) {
            if (!lists[i].IsEmpty()) {
                cutsOfN.push_back(q->draw.points[i]);
            }
        }
    }
    if (n.IsShort()) {
        WirePieces pieces(&n);
        for (const VPoint& p : cutsOfN) {
            pieces.Cut(net, edit, view, p);
        }
    }
    net.RemoveDuplicateWires();
}

// The pairs are collected as plain points before the first wire is drawn, because DrawWires adds,
// cuts and deletes cells and would upset the walk through the circuit.
void AutoWireComponent(CElnNetwork& net, const CEditState& edit, const EditView& view,
                       CCompCell& component) {
    const int u = edit.ComponentTol();
    std::vector<std::pair<VPoint, VPoint>> collected;
    // Each target is wired once, from the first terminal that reaches it, so two terminals near
    // the same point do not both get a wire to it.
    auto seen = [&collected](const VPoint& q) {
        for (const auto& [from, to] : collected) {
            if (Same(to, q)) {
                return true;
            }
        }
        return false;
    };
    const int used = UsedPoints(component);
    for (int i = 0; i < used; ++i) {
        const VPoint p = component.draw.points[i];
        const VRect square = Square(p, u, u);
        for (int c = 0; c < net.circuit.GetSize(); ++c) {
            const CCompCell* q = net.circuit.CellAt(c);
            if (!q || q == &component) {
                continue;
            }
            const int qUsed = UsedPoints(*q);
            for (int j = 0; j < qUsed; ++j) {
                const VPoint& qp = q->draw.points[j];
                if (ContainsClosed(square, qp) && !seen(qp)) {
                    // This also runs for a wire whose end is out of reach or already taken. Wires
                    // in the component's own direction are left out, so only crossing ones are met
                    // at their level point.
                    collected.emplace_back(p, qp);
                } else if (q->IsShort() && (q->draw.orientation == 0 || q->draw.orientation == 1) &&
                           !SameDirection(q->draw.orientation, component.draw.orientation) &&
                           Meet(Grown(q->draw.cellRect, u), square)) {
                    const VPoint level = LevelPoint(*q, p);
                    if (!seen(level)) {
                        collected.emplace_back(p, level);
                    }
                }
            }
        }
    }
    for (const auto& [from, to] : collected) {
        // Equal points already touch and need no wire. With a tolerance of 20, a terminal at
        // (100,100) and a point at (115,108) get an angled pair of wires if a route is free.
        if (!Same(from, to)) {
            DrawWires(net, edit, view, from, to);
        }
    }
}

void AutoWireWires(CElnNetwork& net, const CEditState& edit, const EditView& view,
                   const std::vector<CCompCell*>& wires) {
    const int u = edit.ComponentTol();
    for (CCompCell* w : wires) {
        // The order of the tests matters: an earlier wire's joining may have deleted w, so it must
        // be found in the circuit before its fields are read.
        if (!net.circuit.Contains(w) || (w->draw.orientation != 0 && w->draw.orientation != 1)) {
            continue;
        }
        const VRect reach = Grown(Normalised(w->draw.cellRect), u);
        std::vector<VPoint> collected;
        for (int c = 0; c < net.circuit.GetSize(); ++c) {
            const CCompCell* q = net.circuit.CellAt(c);
            // Wires parallel to w are skipped, which leaves crossing wires and components as
            // targets.
            if (!q || q == w || (q->IsShort() && SameDirection(q->draw.orientation, w->draw.orientation))) {
                continue;
            }
            const int qUsed = UsedPoints(*q);
            for (int j = 0; j < qUsed; ++j) {
                const VPoint& qp = q->draw.points[j];
                if (!ContainsClosed(reach, qp)) {
                    continue;
                }
                if (j < 2 && (qp.x == w->draw.points[j].x || qp.y == w->draw.points[j].y)) {
                    continue;
                }
                bool again = false;
                for (const VPoint& seen : collected) {
                    again = again || Same(seen, qp);
                }
                if (!again) {
                    collected.push_back(qp);
                }
            }
        }
        for (const VPoint& qp : collected) {
            // The wire may have been cut meanwhile; its line stays the same.
            const VPoint level = LevelPoint(*w, qp);
            // A point already on the line of w needs no connection; any other gets a straight wire
            // at right angles to w.
            if (!Same(level, qp)) {
                DrawWires(net, edit, view, qp, level);
            }
            // Drawing the connection can remove w as a duplicate, and the next round would read it
            // through LevelPoint.
            if (!net.circuit.Contains(w)) {
                break;
            }
        }
    }
}

// Only wires shorter than the horizontal wire tolerance can go, in either direction: with a
// tolerance of 5 a length of 4 qualifies and 5 does not. Returns how many were removed.
int RemoveStubs(CElnNetwork& net, const CEditState& edit, CCompCell& component) {
    const int t = edit.WireTolX();
    const VRect reach = Grown(component.draw.cellRect, edit.WireTolX(), edit.WireTolY());
    std::vector<CCompCell*> candidates;
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        CCompCell* w = net.circuit.CellAt(i);
        if (!w || w == &component || !w->IsShort() || !Meet(w->draw.cellRect, reach)) {
            continue;
        }
        const VPoint& a = w->draw.points[0];
        const VPoint& b = w->draw.points[1];
        // A wire reduced to a point is the shortest stub of all.
        const int length = IsVertical(w->draw.orientation) ? std::abs(b.y - a.y)
                           : IsHorizontal(w->draw.orientation)
                               ? std::abs(b.x - a.x)
                               : std::max(std::abs(b.x - a.x), std::abs(b.y - a.y));
        if (length < t) {
            candidates.push_back(w);
        }
    }
    int removed = 0;
    bool again = true;
    // Removing a stub can leave the next short wire with a free end, so the passes repeat until
    // one removes nothing. A chain of short wires is eaten up this way from its loose end.
    while (again) {
        again = false;
        for (auto it = candidates.begin(); it != candidates.end();) {
            CCompCell* w = *it;
            CElnArray lists[5];
            net.circuit.Neighbours(*w, lists);
            bool stub = false;
            for (int e = 0; e < 2 && !stub; ++e) {
                // An end with no neighbour makes the wire a stub, and so does an end on the
                // component itself.
                if (lists[e].IsEmpty()) {
                    stub = true;
                }
                for (int k = 0; k < lists[e].GetSize() && !stub; ++k) {
                    const CCompCell* other = lists[e].CellAt(k);
                    // The component is recognised by its name, which relies on names being unique
                    // in the circuit, as FreeName and TakeEditedCell keep them.
                    stub = other && other->Name() == component.Name();
                }
            }
            if (stub) {
                DeleteCell(net, w);
                it = candidates.erase(it);
                ++removed;
                again = true;
            } else {
                ++it;
            }
        }
    }
    return removed;
}

// The old selection goes even when nothing new is found. A band no larger than the small unit in
// either direction selects nothing. Returns the number of cells selected.
int SelectInRect(CElnNetwork& net, CEditState& edit, const EditView& view, CEditHost& host,
                 VRect band) {
    band = Normalised(band);
    edit.ClearSelection();
    std::vector<CCompCell*> chosen;
    if (band.right - band.left > edit.SmallUnit() && band.bottom - band.top > edit.SmallUnit()) {
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            CCompCell* cell = net.circuit.CellAt(i);
            // A cell must lie wholly inside the band, edges included, and must be movable; one
            // that is only partly covered is left out.
            if (cell && (cell->draw.flags & voltmdls::kFlagMovable) &&
                Inside(cell->draw.cellRect, band)) {
                chosen.push_back(cell);
            }
        }
    }
    if (chosen.empty()) {
        edit.mode = kModeSelect;
        return 0;
    }
    edit.Select(net, chosen);
    edit.focusedNetwork = &net;
    VRect bounds = chosen.front()->draw.cellRect;
    for (const CCompCell* cell : chosen) {
        bounds = Union(bounds, cell->draw.cellRect);
    }
    edit.selectionRect = Grown(bounds, edit.SelectionMargin());
    // A single cell becomes the current one with its marker, just as after pasting one cell, while
    // several are handled as a group and leave the current cell unchanged.
    if (chosen.size() == 1) {
        edit.mode = kModeFocus;
        net.currentCell = chosen.front();
        edit.markerRect = edit.selectionRect;
    } else {
        edit.mode = kModeGroup;
    }
    host.Beep();
    view.Invalidate(edit.selectionRect);
    return static_cast<int>(chosen.size());
}

// Uses the whole cell area as the band, so cells that are not movable stay out here too. A bare
// view only loses its selection.
int SelectAll(CElnNetwork& net, CEditState& edit, const EditView& view, CEditHost& host) {
    if (view.bare) {
        edit.ClearSelection();
        edit.mode = kModeSelect;
        return 0;
    }
    return SelectInRect(net, edit, view, host, view.cellArea);
}

} // namespace voltaria::circuit
