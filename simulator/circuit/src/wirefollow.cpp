/*
 * Lets wires follow components that are being moved. Detach takes the wires touching the moving
 * cells out of the circuit and remembers, for each end, either a fixed place or a connection point
 * of a moving cell. While the move goes on, Routes works out where the wires would run. The move
 * then ends in one of two ways: Reattach draws new wires along the routes, or Restore puts the old
 * ones back. The moving cells must stay alive until then, since the ends point to them.
 */
#include "voltaria/circuit/wirefollow.h"

#include "editgeom.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editrules.h"
#include "voltaria/circuit/elnnetwork.h"

#include <algorithm>

namespace voltaria::circuit {

using namespace edit;

CFollowingWires::CFollowingWires() = default;
CFollowingWires::~CFollowingWires() = default;

int CFollowingWires::Detach(CElnNetwork& net, const std::vector<CCompCell*>& moving) {
    auto isMoving = [&moving](const CCompCell* cell) {
        return std::find(moving.begin(), moving.end(), cell) != moving.end();
    };
    // The first moving connection point at a place.
    auto movingPointAt = [&](const VPoint& p, End& end) {
        for (const CCompCell* cell : moving) {
            const int used = UsedPoints(*cell);
            for (int k = 0; k < used; ++k) {
                if (Same(cell->draw.points[k], p)) {
                    end.cell = cell;
                    end.point = k;
                    return true;
                }
            }
        }
        return false;
    };
    int taken = 0;
    // The index advances only past cells that stay; after a removal the next cell has slid into
    // the same place.
    for (int i = 0; i < net.circuit.GetSize();) {
        CCompCell* w = net.circuit.CellAt(i);
        if (!w || !w->IsShort() || isMoving(w)) {
            ++i;
            continue;
        }
        Wire wire;
        bool attached = false;
        for (int e = 0; e < 2; ++e) {
            wire.ends[e].fixed = w->draw.points[e];
            // The lookup stands before the "or" so that it also runs for the second end when the
            // first is attached.
            attached = movingPointAt(w->draw.points[e], wire.ends[e]) || attached;
        }
        if (!attached) {
            ++i;
            continue;
        }
        if (net.currentCell == w) {
            net.currentCell = nullptr;
        }
        net.circuit.RemoveAt(i);
        // Adding the number already taken gives the index before any removal: of wires at 2 and 3,
        // the second is found at 2 with one taken, hence 3.
        wire.index = i + taken;
        wire.cell.reset(w);
        wires_.push_back(std::move(wire));
        ++taken;
    }
    return taken;
}

std::vector<int32_t> CFollowingWires::Ids() const {
    std::vector<int32_t> ids;
    for (const Wire& wire : wires_) {
        ids.push_back(wire.cell->CellId());
    }
    return ids;
}

VPoint CFollowingWires::Where(const End& end) {
    return end.cell ? end.cell->draw.points[end.point] : end.fixed;
}

// The shift is added only to ends on moving cells, so a route can be worked out for a move not yet
// made.
std::vector<std::vector<VPoint>> CFollowingWires::Routes(VPoint shift) const {
    std::vector<std::vector<VPoint>> routes;
    auto where = [shift](const End& end) {
        VPoint p = Where(end);
        if (end.cell) {
            p.x += shift.x;
            p.y += shift.y;
        }
        return p;
    };
    for (const Wire& wire : wires_) {
        // From the fixed end, so that the L bends where a drawn wire would.
        const bool firstFixed = wire.ends[0].cell == nullptr;
        const VPoint from = where(wire.ends[firstFixed ? 0 : 1]);
        const VPoint to = where(wire.ends[firstFixed ? 1 : 0]);
        routes.push_back(WireRoute(from, to));
    }
    return routes;
}

bool CFollowingWires::Reattach(CElnNetwork& net, const CEditState& edit, const EditView& view) {
    // Every route is read before any is laid: laying one may cut the others'
    // cells.
    const std::vector<std::vector<VPoint>> routes = Routes();
    // Deletes the old wires, so Restore has nothing to put back from here on.
    wires_.clear();
    bool laid = true;
    for (const std::vector<VPoint>& route : routes) {
        const VPoint from = route.front();
        const VPoint to = route.back();
        if (Same(from, to)) {
            continue; // the terminal came to lie on the wire's other end
        }
        std::vector<CCompCell*> made;
        // A route that cannot be drawn makes the result false, but the remaining ones are still
        // laid.
        if (DrawWires(net, edit, view, from, to, &made) != 1) {
            laid = false;
            continue;
        }
        AutoWireWires(net, edit, view, made);
    }
    return laid;
}

// Goes in the order of removal, lowest index first, so each stored index is right again when its
// turn comes. If the circuit has become shorter than that, the wire goes to the end.
void CFollowingWires::Restore(CElnNetwork& net) {
    for (Wire& wire : wires_) {
        if (wire.index <= net.circuit.GetSize()) {
            net.circuit.InsertAt(wire.index, wire.cell.release());
        } else {
            net.circuit.Add(wire.cell.release());
        }
    }
    wires_.clear();
}

// Gives a straight line where the ends share a coordinate, otherwise an L that runs horizontally
// first: (2,1) to (5,4) bends at (5,1).
std::vector<VPoint> WireRoute(VPoint from, VPoint to) {
    if (from.x == to.x || from.y == to.y) {
        return {from, to};
    }
    return {from, VPoint{to.x, from.y}, to};
}

} // namespace voltaria::circuit
