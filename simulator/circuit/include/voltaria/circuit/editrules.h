// The geometric rules of circuit editing: whether and how a component being
// dragged may lie where it is (the placement verdict and its marks), how a
// wire is routed, how touching wires are cut so that every junction lies at a
// wire end (joining), which nearby points are wired without the student
// drawing the wire (automatic wiring), which dangling stubs go when a
// component starts to move, and which cells a band selects.
//
// They work on a network with the frame's editing state and a description of
// the circuit window; none of them draws. The window calls them and paints
// what they decide.
#pragma once

#include "voltaria/circuit/editstate.h"

#include <vector>

class CCompCell;
class CElnNetwork;

namespace voltaria::circuit {

// The verdict for component k at its current layout (k may be a cell of the
// circuit being moved: it is never compared with itself).
PlacementRecord PlacementVerdict(CElnNetwork& net, const CEditState& edit, const EditView& view,
                                 const CCompCell& k);

// The marks at each connection point of k for that verdict: red circles when
// refused, dark green circles when free, green squares where a point snaps.
std::vector<PlacementMark> PlacementMarks(const CEditState& edit, const CCompCell& k,
                                          const PlacementRecord& record);

// Draws wires from `from` to `to`: one straight wire, or an L through
// (to.x, from.y) and else through (from.x, to.y). 1 when a route was
// accepted (its wires joined to what they touch; `made` receives them), 0
// when every route was refused (nothing added).
int DrawWires(CElnNetwork& net, const CEditState& edit, const EditView& view, VPoint from,
              VPoint to, std::vector<CCompCell*>* made = nullptr);

// A connection point under the pointer: the nearest terminal of a
// component or end of a wire within the pick square around `p`, and its
// cell (none when the press is not on one).
struct PointHit {
    CCompCell* cell = nullptr;
    VPoint at{};
};
PointHit ConnectionPointAt(const CElnNetwork& net, const CEditState& edit, VPoint p);

// Where a wire being drawn from `from` ends with the pointer at `pointer`:
// the nearest connection point within the wire tolerance of the pointer,
// else the nearest point of a straight wire passing that close, else the
// pointer itself. Nothing further from the pointer than the tolerance is
// ever joined. `joins` tells whether the end lies on something.
struct WireEnd {
    VPoint at{};
    bool joins = false;
};
WireEnd SnapWireEnd(const CElnNetwork& net, const CEditState& edit, VPoint from, VPoint pointer);

// Cuts the wires that touch cell n (a new or moved component or wire) and n
// itself so that every junction lies at a wire end, then removes duplicate
// wires.
void JoinCell(CElnNetwork& net, const CEditState& edit, const EditView& view, CCompCell& n);

// Wires each connection point of a placed or moved component to the points
// within the component tolerance.
void AutoWireComponent(CElnNetwork& net, const CEditState& edit, const EditView& view,
                       CCompCell& component);
// Wires the connection points lying near new wires to them.
void AutoWireWires(CElnNetwork& net, const CEditState& edit, const EditView& view,
                   const std::vector<CCompCell*>& wires);

// Deletes the short wires that only dangle from the component or join it to
// the rest, as it starts to move. Returns how many went.
int RemoveStubs(CElnNetwork& net, const CEditState& edit, CCompCell& component);

// Selects every movable cell lying wholly inside the band (normalised; a
// band no wider or taller than the pick tolerance selects nothing). The
// mode becomes 1 (none), 4 (one, focused) or 2 (a group); the host beeps
// when anything was selected. Returns the number selected.
int SelectInRect(CElnNetwork& net, CEditState& edit, const EditView& view, CEditHost& host,
                 VRect band);
// The same over the whole cell area (nothing in a bare circuit).
int SelectAll(CElnNetwork& net, CEditState& edit, const EditView& view, CEditHost& host);

} // namespace voltaria::circuit
