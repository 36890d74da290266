// Whole editing steps, as a circuit window completes them when the mouse
// button is released: place a component, move or turn one, draw a wire,
// split a wire. Each records its undo point through the host, applies the
// editing rules and marks the document modified. The window and the
// command-line tool both call these.
#pragma once

#include "voltaria/circuit/editstate.h"

#include <string_view>
#include <vector>

class CCompCell;
class CElnNetwork;

namespace voltaria::circuit {

class CFollowingWires;

enum class EditOutcome {
    Done,
    Refused,  // nothing changed, no undo point recorded
    TakeBack, // an undo point was recorded and the change must be undone
              // (the caller posts Undo: the document is reloaded from it)
};

// Lays a cell out at `p` by a CompSet mode with the view's grab offset, as
// every editing step does (a resistor keeps its colour bands or value).
void LayOutCell(CElnNetwork& net, const EditView& view, CCompCell& cell, VPoint p, int mode);

// Lays the tool's template out with its first terminal at `at` (CompSet 6),
// in the template's orientation and the circuit's presentation, named as
// the new cell will be (`name`, or the next free name of its model) so that
// the placement verdict sees its label.
void LayOutTemplateAt(CElnNetwork& net, CEditState& edit, const EditView& view, VPoint at,
                      std::string_view name = {});

// Places a new component from the template where it is laid out now: the
// placement verdict decides (refused: nothing placed), a snapped point goes
// onto its snap point, then the cell is joined and wired automatically. The
// new cell gets the focus and the tool returns to wires. `placed` receives
// the new cell.
EditOutcome PlaceFromTemplate(CElnNetwork& net, CEditState& edit, const EditView& view,
                              CEditHost& host, CCompCell** placed = nullptr);

// Moves a component by (dx, dy), turned by a number of quarter turns about
// the middle of its picture: the stubs at it go first (or, when its wires
// follow, the wires on its terminals are taken out and laid again to its new
// place), then the placement verdict decides; a refused place is taken back.
EditOutcome MoveComponent(CElnNetwork& net, CEditState& edit, const EditView& view,
                          CEditHost& host, CCompCell& cell, int dx, int dy, int quarterTurns,
                          bool wiresFollow = false);

// Finishes a move whose component was dragged to where it lies now (its
// undo point recorded and its stubs removed when the drag began): the
// placement verdict decides (refused: taken back), a snapped point goes
// onto its snap point, then the component is joined and wired automatically.
// `before` is its cell rectangle before the move, repainted with the new one.
EditOutcome DropComponent(CElnNetwork& net, CEditState& edit, const EditView& view,
                          CEditHost& host, CCompCell& cell, const VRect& before);

// The verdict a component would have turned a quarter turn about the middle
// of its picture with its wires following, and its marks there; nothing
// changes (the component and its wires are left as they were).
PlacementRecord TurnVerdict(CElnNetwork& net, CEditState& edit, const EditView& view,
                            CCompCell& cell, std::vector<PlacementMark>* marks = nullptr);

// DropComponent for a component whose wires follow it (taken out when the
// move began): on a refused place they are put back and the move is taken
// back; else they are laid again to its terminals, and a route that cannot
// be laid takes the whole move back.
EditOutcome DropComponentWithWires(CElnNetwork& net, CEditState& edit, const EditView& view,
                                   CEditHost& host, CCompCell& cell, const VRect& before,
                                   CFollowingWires& wires);

// Draws wires from one point to another and wires their ends automatically;
// a route that cannot be laid is taken back.
EditOutcome DrawWire(CElnNetwork& net, CEditState& edit, const EditView& view, CEditHost& host,
                     VPoint from, VPoint to);

// Cuts a wire in two at a point (corrected onto the wire within the pick
// tolerance); refused at an end or off the wire.
EditOutcome SplitWireAt(CElnNetwork& net, CEditState& edit, const EditView& view, CEditHost& host,
                        CCompCell& wire, VPoint p);

// The bounds of every cell (the empty bounds when there is none).
VRect CellBounds(const CElnNetwork& net);

} // namespace voltaria::circuit
