/*
 * Carries out the edits of a circuit drawing: placing, moving and turning components, drawing
 * wires and splitting them. A component is laid out first and judged where it lies; the verdict is
 * kept in the edit state, and an accepted cell is snapped, joined to its neighbours, wired and
 * focused, in that order. Undo is recorded before the network changes. Refused turns a request
 * down, whereas TakeBack reports that an edit failed after its undo step was recorded and may have
 * left changes behind.
 */
#include "voltaria/circuit/editactions.h"

#include "editgeom.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editrules.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/wirefollow.h"
#include "voltmdls/mex.h"

namespace voltaria::circuit {

using namespace edit;

namespace {

// Lays a cell out; a resistor keeps the view its state word asks for
// (colour bands or value), which the plain layout would overwrite.
void LayOut(CElnNetwork& net, const EditView& view, CCompCell& cell, VPoint p, CompSet mode) {
    const QFont* font = net.display.drawingFont;
    if (cell.modelId == kModelResistor) {
        cell.MExSetResistorView(cell.draw.StateWord(), nullptr, view.grabOffset, font, p, mode);
    } else {
        cell.MExSetDrawStruct(nullptr, view.grabOffset, font, p, mode);
    }
}

// The layout of a dropped component: a snapped point onto the last point it
// snaps to, else where it was drawn.
void LayOutForVerdict(CElnNetwork& net, const EditView& view, CCompCell& cell,
                      const PlacementRecord& record, VPoint drawnAt) {
    if (record.verdict != kVerdictSnapped) {
        return;
    }
    // The highest snap set decides alone. With snaps 0 and 1 both set, the second terminal is put
    // on its target and the first goes where the layout takes it; a snap from 2 to 4 moves
    // nothing, even if a lower one is set too.
    for (int i = 4; i >= 0; --i) {
        if (record.snaps[i]) {
            if (i < 2) {
                LayOut(net, view, cell, record.snapTo[i],
                       i == 0 ? CompSetFirstTerminal : CompSetSecondTerminal);
            }
            break;
        }
    }
    // A snap of a few pixels must not carry the part out of the area: it
    // stays where it was drawn, which the verdict accepted.
    if (!Inside(cell.draw.cellRect, view.cellArea)) {
        LayOut(net, view, cell, drawnAt, CompSetFirstTerminal);
    }
}

// Moves a cell by (dx, dy), turned by quarter turns about the middle of its
// picture.
void TurnInPlace(CElnNetwork& net, const EditView& view, CCompCell& cell, int quarterTurns, int dx,
                 int dy) {
    // The double remainder brings negative turns into 0 to 3: -1 becomes 3, and -4 becomes 0 and
    // so a plain shift.
    const int turns = ((quarterTurns % 4) + 4) % 4;
    if (turns == 0) {
        const VPoint first = cell.draw.points[0];
        LayOut(net, view, cell, VPoint{first.x + dx, first.y + dy}, CompSetFirstTerminal);
    } else {
        const VRect& b = cell.draw.bmpRect;
        // Worked out before LayOut, because b refers to the cell's live rectangle. With left 10,
        // right 50 and dx 5 the middle is at 10 + 20 + 5 = 35.
        const VPoint middle{b.left + (b.right - b.left) / 2 + dx, b.top + (b.bottom - b.top) / 2 + dy};
        cell.draw.orientation = (cell.draw.orientation + turns) % 4;
        LayOut(net, view, cell, middle, CompSetCentre0);
    }
}

// Makes the cell the current one and the sole selection. The rectangles are taken from cellRect,
// so call this after the last layout of the cell.
void Focus(CElnNetwork& net, CEditState& edit, CCompCell& cell) {
    net.currentCell = &cell;
    edit.focusedNetwork = &net;
    edit.Select(net, {&cell});
    edit.selectionRect = Grown(cell.draw.cellRect, edit.SelectionMargin());
    edit.markerRect = edit.selectionRect;
    edit.mode = kModeFocus;
}

} // namespace

void LayOutTemplateAt(CElnNetwork& net, CEditState& edit, const EditView& view, VPoint at,
                      std::string_view name) {
    CCompCell* templ = edit.TemplateCell();
    if (!templ) {
        return;
    }
    // The name the new cell will carry, so that the verdict sees its label.
    templ->SetName(name.empty() ? net.FreeName(MExGetLabel(templ->modelIdx)) : name);
    templ->draw.presentation = view.presentation;
    if (templ->modelId == kModelResistor) {
        templ->draw.StateWord() =
            view.colourCode == kColourCodeMarker ? kColourCodeMarker : kNormalStateMarker;
    }
    LayOut(net, view, *templ, at, CompSetFirstTerminal);
}

EditOutcome PlaceFromTemplate(CElnNetwork& net, CEditState& edit, const EditView& view,
                              CEditHost& host, CCompCell** placed) {
    if (placed) {
        *placed = nullptr;
    }
    CCompCell* templ = edit.TemplateCell();
    if (!templ || view.bare) {
        return EditOutcome::Refused;
    }
    // Judged on the template before anything is recorded or created, so a refused place leaves no
    // undo step.
    const PlacementRecord record = PlacementVerdict(net, edit, view, *templ);
    edit.placement = record;
    if (record.verdict == kVerdictRefused) {
        return EditOutcome::Refused;
    }
    host.RecordUndo(kUndoKindCreate, false);
    CCompCell* cell = net.NewCellFromTemplate(templ, edit, view);
    if (!cell) {
        return EditOutcome::Refused;
    }
    // The template's name was chosen when it was laid out and may have been taken since; the new
    // cell then keeps the name it was created with.
    if (!templ->Name().empty() && !net.circuit.GetCell(templ->Name())) {
        cell->SetName(templ->Name());
    }
    LayOut(net, view, *cell, templ->draw.points[0], CompSetFirstTerminal);
    LayOutForVerdict(net, view, *cell, record, templ->draw.points[0]);
    JoinCell(net, edit, view, *cell);
    AutoWireComponent(net, edit, view, *cell);
    Focus(net, edit, *cell);
    edit.SetTool(kModelShort);
    view.Invalidate(Grown(CellBounds(net), 2));
    host.MarkModified();
    if (placed) {
        *placed = cell;
    }
    return EditOutcome::Done;
}

EditOutcome MoveComponent(CElnNetwork& net, CEditState& edit, const EditView& view,
                          CEditHost& host, CCompCell& cell, int dx, int dy, int quarterTurns,
                          bool wiresFollow) {
    if (cell.IsShort() || view.bare || (cell.draw.flags & voltmdls::kFlagMovable) == 0) {
        return EditOutcome::Refused;
    }
    host.RecordUndo(kUndoKindMove, true);
    // Kept from before the move so that DropComponent can also redraw the place the cell leaves.
    const VRect before = cell.draw.cellRect;
    CFollowingWires wires;
    // Either way the old connections are dealt with before the cell moves. Without following wires
    // the collection stays as constructed, and the shared drop path below has none to reattach.
    if (wiresFollow) {
        wires.Detach(net, {&cell});
    } else {
        RemoveStubs(net, edit, cell);
    }
    TurnInPlace(net, view, cell, quarterTurns, dx, dy);
    return DropComponentWithWires(net, edit, view, host, cell, before, wires);
}

// Tries a single quarter turn and puts everything back, with no undo step and without storing the
// verdict in the edit state. The marks must be taken while the cell is still turned; the drawing
// is restored before the wires, which were detached before it was saved.
PlacementRecord TurnVerdict(CElnNetwork& net, CEditState& edit, const EditView& view,
                            CCompCell& cell, std::vector<PlacementMark>* marks) {
    CFollowingWires wires;
    wires.Detach(net, {&cell});
    const auto laidOut = cell.draw;
    TurnInPlace(net, view, cell, 1, 0, 0);
    const PlacementRecord record = PlacementVerdict(net, edit, view, cell);
    if (marks) {
        *marks = PlacementMarks(edit, cell, record);
    }
    cell.draw = laidOut;
    wires.Restore(net);
    return record;
}

EditOutcome DropComponentWithWires(CElnNetwork& net, CEditState& edit, const EditView& view,
                                   CEditHost& host, CCompCell& cell, const VRect& before,
                                   CFollowingWires& wires) {
    // The component has to settle first, snap included, because the wires are reattached to its
    // final position.
    const EditOutcome outcome = DropComponent(net, edit, view, host, cell, before);
    if (outcome != EditOutcome::Done) {
        wires.Restore(net);
        return outcome;
    }
    if (wires.Empty()) {
        return outcome;
    }
    // By now DropComponent has already joined and focused the cell, so a failure here is reported
    // as TakeBack and not as Refused.
    if (!wires.Reattach(net, edit, view)) {
        edit.mode = kModeFocus;
        return EditOutcome::TakeBack;
    }
    // Reattaching comes after the focus and redraw done in DropComponent, so both are repeated for
    // the final state.
    Focus(net, edit, cell);
    view.Invalidate(Grown(CellBounds(net), 2));
    return EditOutcome::Done;
}

EditOutcome DropComponent(CElnNetwork& net, CEditState& edit, const EditView& view,
                          CEditHost& host, CCompCell& cell, const VRect& before) {
    const PlacementRecord record = PlacementVerdict(net, edit, view, cell);
    edit.placement = record;
    // The cell stays where it was dropped: neither this method nor its callers here move it back,
    // they only pass TakeBack on.
    if (record.verdict == kVerdictRefused) {
        edit.mode = kModeFocus;
        return EditOutcome::TakeBack;
    }
    // The point is passed by value, so the fallback in LayOutForVerdict still has the position
    // before the snap after the cell has been laid out anew.
    LayOutForVerdict(net, view, cell, record, cell.draw.points[0]);
    JoinCell(net, edit, view, cell);
    AutoWireComponent(net, edit, view, cell);
    Focus(net, edit, cell);
    view.Invalidate(Grown(Union(before, CellBounds(net)), 2));
    host.MarkModified();
    return EditOutcome::Done;
}

EditOutcome DrawWire(CElnNetwork& net, CEditState& edit, const EditView& view, CEditHost& host,
                     VPoint from, VPoint to) {
    if (view.bare) {
        return EditOutcome::Refused;
    }
    host.RecordUndo(kUndoKindCreate, true);
    std::vector<CCompCell*> made;
    // Any result other than 1 counts as failure. The undo step exists by then, hence TakeBack.
    if (DrawWires(net, edit, view, from, to, &made) != 1) {
        edit.mode = kModeFocus;
        return EditOutcome::TakeBack;
    }
    AutoWireWires(net, edit, view, made);
    if (net.currentCell) {
        Focus(net, edit, *net.currentCell);
    }
    view.Invalidate(Grown(CellBounds(net), 2));
    host.MarkModified();
    return EditOutcome::Done;
}

EditOutcome SplitWireAt(CElnNetwork& net, CEditState& edit, const EditView& view, CEditHost& host,
                        CCompCell& wire, VPoint p) {
    if (!wire.IsShort() || view.bare) {
        return EditOutcome::Refused;
    }
    // The same checks as the split itself, so that a refusal records nothing.
    VPoint at = p;
    if (Same(at, wire.draw.points[0]) || Same(at, wire.draw.points[1]) ||
        MExShortCorrect(wire.modelIdx, &wire, at, edit.PickTolerance()) != 1 ||
        !InsideWire(wire, at)) {
        return EditOutcome::Refused;
    }
    host.RecordUndo(kUndoKindCreate, true);
    // The checks above ran on the copy; the split gets the point as the caller gave it.
    net.SplitWire(view, p, wire, edit);
    Focus(net, edit, wire);
    host.MarkModified();
    return EditOutcome::Done;
}

void LayOutCell(CElnNetwork& net, const EditView& view, CCompCell& cell, VPoint p, int mode) {
    LayOut(net, view, cell, p, static_cast<CompSet>(mode));
}

VRect CellBounds(const CElnNetwork& net) {
    // Starts inside out, so that the first cell's rectangle replaces every side in the union.
    // Without cells this starting value is returned as it is.
    VRect b{kIntMax, kIntMax, -kIntMax - 1, -kIntMax - 1};
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        if (const CCompCell* cell = net.circuit.CellAt(i)) {
            b = Union(b, cell->draw.cellRect);
        }
    }
    return b;
}

} // namespace voltaria::circuit
