// The network's editing operations: new cells, the placement checks of
// wires and components, splitting a wire, the value dialog, duplicate wires,
// copy and paste, the hit tests under the mouse and deleting the selection.
#include "editgeom.h"

#include "voltaria/circuit/editrules.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/platform/messages.h"
#include "voltmdls/mex.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

namespace voltaria::circuit::edit {

// Counting stops at the first point with kIntMax in x or y, so a set point behind an unused one is
// not counted. With a model count of 3 and points[1] unused the result is 1. The count is tested
// before the point is read, which keeps the index within the model's points.
int UsedPoints(const CCompCell& cell) {
    const int count = cell.ConnectionPointCount();
    int used = 0;
    while (used < count && cell.draw.points[used].x != kIntMax &&
           cell.draw.points[used].y != kIntMax) {
        ++used;
    }
    return used;
}

// With `along` 5, a horizontal {10,10,50,30} becomes {5,12,55,28}. A negative `along` shortens the
// rectangle instead. The 2 taken off each side empties a rectangle 4 or less across, so callers
// test IsEmpty before they use the result. An orientation that is neither horizontal nor vertical
// takes the horizontal branch.
VRect AlongAcross(const VRect& r, int orientation, int along) {
    if (IsVertical(orientation)) {
        return VRect{r.left + 2, r.top - along, r.right - 2, r.bottom + along};
    }
    return VRect{r.left - along, r.top + 2, r.right + along, r.bottom - 2};
}

bool InPlacementArea(const CCompCell& cell, const EditView& view) {
    const VRect& r = cell.draw.cellRect;
    const VRect& a = view.cellArea;
    return r.left > a.left && r.top > a.top && r.right < a.right && r.bottom < a.bottom;
}

bool WirePassesCandidate(const CCompCell& w, const CCompCell& q, int mode, const CEditState& edit) {
    // A wire never refuses another wire here; how wires that meet are cut and connected is settled
    // afterwards by JoinCell.
    if (q.IsShort()) {
        return true;
    }
    const VRect& l = q.draw.labelRect;
    // Only the left and right sides of the label give way by 2, so a wire may graze them but not
    // cross the text.
    const VRect label{l.left + 2, l.top, l.right - 2, l.bottom};
    if (!IsEmpty(label) && w.HitTestRect(label)) {
        return false;
    }
    const int t = edit.WireTolX();
    // Mode 2 shortens the picture by the tolerance along its direction, any other mode lengthens
    // it by 1. In mode 1 a horizontal picture {100,100,140,120} gives r2 {99,102,141,118} and r3
    // {101,104,139,116}.
    const int g = mode == 2 ? -t : 1;
    const VRect r2 = AlongAcross(q.draw.bmpRect, q.draw.orientation, g);
    const VRect r3 = Grown(r2, mode == 2 ? -t - 1 : -2);
    if (IsEmpty(r2) || !w.HitTestRect(r2)) {
        return true;
    }
    // r3 is the core of the picture and r2 the core with its rim. A wire in the core is refused
    // outright, while one that reaches only the rim passes if it is connected to the part, as a
    // wire ending at a terminal is.
    if (!IsEmpty(r3) && w.HitTestRect(r3)) {
        return false;
    }
    return Touching(w, q);
}

// Both kinds of neighbour follow one scheme: a label hit refuses, and a picture hit is accepted
// only where the two cells are connected. For a wire neighbour the roles are swapped, and k's own
// label and picture are tested against the wire.
bool CellPassesCandidate(const CCompCell& k, const CCompCell& q, int componentMode,
                         const CEditState& edit) {
    const int u = edit.ComponentTol();
    // Both values shrink the tested rectangles, and the snapped mode shrinks them more. With a
    // tolerance of 4, a horizontal picture {100,100,140,120} gives r {104,102,136,118} and r2
    // {109,107,131,113} when snapped, but {101,102,139,118} and {103,104,137,116} otherwise.
    const int g = componentMode == kVerdictSnapped ? -u : -1;
    const int d = componentMode == kVerdictSnapped ? -u - 1 : -2;
    if (q.IsShort()) {
        if (!IsEmpty(k.draw.labelRect) && q.HitTestRect(k.draw.labelRect)) {
            return false;
        }
        const VRect r = AlongAcross(k.draw.bmpRect, k.draw.orientation, g);
        const VRect r2 = Grown(r, d);
        if (IsEmpty(r) || !q.HitTestRect(r)) {
            return true;
        }
        if (!IsEmpty(r2) && q.HitTestRect(r2)) {
            return false;
        }
        return Touching(k, q);
    }
    VRect l = q.draw.labelRect;
    VRect b = q.draw.bmpRect;
    const int ko = k.draw.orientation;
    const int qo = q.draw.orientation;
    // Parts that lie in the same direction give up 2 at each end only, so they can stand end to
    // end but not overlap sideways. Parts at right angles, or without a direction, are shrunk on
    // all sides by the mode's amount.
    if (SameDirection(ko, qo)) {
        if (IsVertical(qo)) {
            l = VRect{l.left, l.top + 2, l.right, l.bottom - 2};
            b = VRect{b.left, b.top + 2, b.right, b.bottom - 2};
        } else {
            l = VRect{l.left + 2, l.top, l.right - 2, l.bottom};
            b = VRect{b.left + 2, b.top, b.right - 2, b.bottom};
        }
    } else {
        l = Grown(l, g);
        b = Grown(b, g);
    }
    if (!IsEmpty(l) && k.HitTestRect(l)) {
        return false;
    }
    if (!IsEmpty(b) && k.HitTestRect(b)) {
        return Touching(k, q);
    }
    return true;
}

bool Touching(const CCompCell& a, const CCompCell& b) {
    return CCompCell::AreCellsConnected(a, b) == 1 || CCompCell::AreCellsConnected(b, a) == 1;
}

VPoint LevelPoint(const CCompCell& wire, const VPoint& p) {
    const VPoint& end = wire.draw.points[0];
    if (IsVertical(wire.draw.orientation)) {
        return VPoint{end.x, p.y};
    }
    return VPoint{p.x, end.y};
}

// The coordinates across the wire must match exactly. On a wire from (10,20) to (50,20) the point
// (49,20) is inside, while (50,20) and (30,21) are not. A slanted wire or one of zero length
// contains no point at all.
bool InsideWire(const CCompCell& wire, const VPoint& p) {
    const VPoint& a = wire.draw.points[0];
    const VPoint& b = wire.draw.points[1];
    if (a.y == b.y && p.y == a.y) {
        return p.x > std::min(a.x, b.x) && p.x < std::max(a.x, b.x);
    }
    if (a.x == b.x && p.x == a.x) {
        return p.y > std::min(a.y, b.y) && p.y < std::max(a.y, b.y);
    }
    return false;
}

} // namespace voltaria::circuit::edit

using namespace voltaria::circuit::edit;
using voltaria::circuit::ClipboardSource;
using voltaria::circuit::kCursorArrow;
using voltaria::circuit::kCursorMove;
using voltaria::circuit::kCursorStretch;
using voltaria::circuit::kModeDelete;
using voltaria::circuit::kModeFocus;
using voltaria::circuit::kModeMove;
using voltaria::circuit::kModeRebuild;
using voltaria::circuit::kModeSelect;
using voltaria::platform::MsgIcon;

namespace {

// The most characters a cell's name may have.
constexpr size_t kNameMax = 21;

} // namespace

// The base is tried as it stands, then with 1, 2, 3 and so on appended: with R and R1 taken the
// result is R2. The number takes its room from the base, so a 21-character base keeps 19
// characters before "10". The result is empty if the search gives up, and callers must be ready
// for that.
std::string CElnNetwork::FreeName(std::string_view base,
                                  const std::vector<std::string>* alsoTaken) const {
    // Names in `alsoTaken` belong to cells that are not in the circuit yet; without them two cells
    // prepared together could get the same name.
    auto taken = [this, alsoTaken](const std::string& name) {
        return circuit.GetCell(name) != nullptr ||
               (alsoTaken &&
                std::find(alsoTaken->begin(), alsoTaken->end(), name) != alsoTaken->end());
    };
    std::string candidate(base.substr(0, kNameMax));
    // A bound well beyond any circuit, so that the search always ends.
    for (int n = 1; taken(candidate); ++n) {
        if (n > 1000000) {
            return {};
        }
        const std::string number = std::to_string(n);
        candidate = std::string(base.substr(0, kNameMax - number.size())) + number;
    }
    return candidate;
}

// Without a template the edit state's template cell is used, and without that one the result is
// nullptr. The name comes from the model's label, not from the template's name. The returned
// pointer is the one the circuit holds, so the caller must not delete it.
CCompCell* CElnNetwork::NewCellFromTemplate(const CCompCell* templ, const EditState& edit,
                                            const EditView& view) {
    if (!templ) {
        templ = edit.TemplateCell();
    }
    if (!templ) {
        return nullptr;
    }
    const std::string name = FreeName(MExGetLabel(templ->modelIdx));
    auto cell = std::make_unique<CCompCell>(*templ);
    cell->SetName(name);
    // The copy starts with the template's state, so what belongs to that one cell is taken off
    // again: its viewer caption, its selection and, while no stopwatch is shown, the battery's
    // discharge flag.
    cell->viewerCaption.clear();
    cell->draw.flags &= ~kFlagSelected;
    if (cell->modelId == kModelBattery && !view.stopwatchShown) {
        cell->draw.flags &= ~kFlagBatteryDischarge;
    }
    // The unique_ptr lets go only after Add has returned, so the cell is still freed if Add
    // throws.
    circuit.Add(cell.get());
    return cell.release();
}

CCompCell* CElnNetwork::NewCellOfModel(uint32_t modelId) {
    auto cell = std::make_unique<CCompCell>(modelId);
    cell->SetName(FreeName(MExGetLabel(cell->modelIdx)));
    circuit.Add(cell.get());
    return cell.release();
}

// Returns 1 if the wire may stay and 0 if not. The wire may already be in the circuit, as it is
// when DrawWires asks, because it is left out of the comparison by its address.
int CElnNetwork::CheckShortPlace(int mode, CCompCell& w, const EditView& view,
                                 const EditState& edit) {
    if (!w.IsShort()) {
        voltaria::platform::ShowMessage("Internal error! -CheckShortPlace called for cell.");
        return 0;
    }
    // A wire reduced to a point (its layout may still call it horizontal)
    // is never placed.
    if (w.draw.orientation == 4 || Same(w.draw.points[0], w.draw.points[1]) ||
        !InPlacementArea(w, view)) {
        return 0;
    }
    const VRect reach = w.draw.cellRect;
    for (int i = 0; i < circuit.GetSize(); ++i) {
        const CCompCell* q = circuit.CellAt(i);
        if (!q || q == &w) {
            continue;
        }
        // A cheap first test: only cells whose rectangle, grown by the wire tolerances, overlaps
        // the wire's rectangle go on to the detailed check.
        if (!Meet(Grown(q->draw.cellRect, edit.WireTolX(), edit.WireTolY()), reach)) {
            continue;
        }
        if (!WirePassesCandidate(w, *q, mode, edit)) {
            return 0;
        }
    }
    return 1;
}

// The first parameter is ignored; only `componentMode` has an effect, and only kVerdictSnapped
// loosens the test. The neighbours are filtered with the component tolerance here, not with the
// wire tolerances that PlacementVerdict uses.
int CElnNetwork::CheckCellPlace(int /*mode*/, int componentMode, CCompCell& k, const EditView& view,
                                const EditState& edit) {
    if (k.IsShort()) {
        voltaria::platform::ShowMessage("Internal error! -CheckCellPlace called for short.");
        return 0;
    }
    if (!InPlacementArea(k, view)) {
        return 0;
    }
    for (int i = 0; i < circuit.GetSize(); ++i) {
        const CCompCell* q = circuit.CellAt(i);
        if (!q || q == &k) {
            continue;
        }
        if (!Meet(Grown(q->draw.cellRect, edit.ComponentTol()), k.draw.cellRect)) {
            continue;
        }
        if (!CellPassesCandidate(k, *q, componentMode, edit)) {
            return 0;
        }
    }
    return 1;
}

// Cuts w at p and returns the new second piece, already in the circuit, or nullptr with no piece
// made. Points at an end of the wire are refused because a cut there would leave a piece of zero
// length.
CCompCell* CElnNetwork::SplitWire(const EditView& view, VPoint p, CCompCell& w,
                                  const EditState& edit) {
    if (!w.IsShort() || Same(p, w.draw.points[0]) || Same(p, w.draw.points[1])) {
        return nullptr;
    }
    if (MExShortCorrect(w.modelIdx, &w, p, edit.PickTolerance()) != 1) {
        return nullptr;
    }
    // A point past the wire's ends would stretch it over its neighbour.
    if (!InsideWire(w, p)) {
        return nullptr;
    }
    const std::string name = FreeName(MExGetLabel(w.modelIdx));
    // The piece must be copied, and take w's far end as its point 0, before w is laid out again
    // with p. For a wire (10,20) to (50,20) cut at (30,20), the piece gets (50,20) as point 0, and
    // then both are laid out with (30,20).
    auto piece = std::make_unique<CCompCell>(w);
    piece->SetName(name);
    const QFont* font = display.drawingFont;
    piece->draw.points[0] = w.draw.points[1];
    w.MExSetDrawStruct(nullptr, view.grabOffset, font, p, CompSetCentre0);
    piece->MExSetDrawStruct(nullptr, view.grabOffset, font, p, CompSetCentre0);
    view.Invalidate(Grown(piece->draw.cellRect, 2));
    // This replaces the flags copied from w, so the piece does not inherit a selection or other
    // state of the wire it came from.
    piece->draw.flags = voltmdls::kFlagsFresh;
    circuit.Add(piece.get());
    return piece.release();
}

// Acts on the current cell only, and only while this network has the focus; wires and grounds are
// left alone. The model edits the cell directly here, unlike EditCurrentCell, which works on a
// copy.
void CElnNetwork::RightButtonAction(EditHost& host, const EditState& edit, VRect rect) {
    CCompCell* cell = currentCell;
    if (!cell || cell->IsShort() || cell->IsGround() || edit.focusedNetwork != this) {
        return;
    }
    MExRtBtnEditData(cell->modelIdx, rect, cell, nullptr, nullptr);
    host.MarkModified();
    if (anlz.pass == 1) {
        host.CircuitChanged(*this);
    }
}

// Returns 1 when everything was taken over and -1 when the new name belongs to another cell. In
// the second case the values, flags and pictures are taken all the same, and only the old name
// stays.
int CElnNetwork::TakeEditedCell(EditHost& host, CCompCell& cell, const CCompCell& edited) {
    // The bytes are copied into the cell's own block, so its data pointer does not change. The
    // smaller of the two sizes limits the copy, and blocks of different models are not mixed.
    if (cell.data && edited.data && cell.modelId == edited.modelId) {
        std::memcpy(cell.data, edited.data, std::min(cell.DataSize(), edited.DataSize()));
    }
    // What the dialog shows of the part goes with its values; whether it is
    // selected or has its viewer open stays the cell's own.
    const uint32_t own = kFlagSelected | kFlagViewerOpen;
    // The masks take the two own bits from the cell and the other bits from the edited copy. A
    // selected cell therefore stays selected even if the copy comes back without that flag.
    cell.draw.flags = (edited.draw.flags & ~own) | (cell.draw.flags & own) | voltmdls::kFlagEdited;
    // So does the picture chosen with the dialog's picture button; the part
    // is laid out again in place, as its picture may differ in size.
    if (cell.modelId == edited.modelId &&
        (cell.draw.frame1 != edited.draw.frame1 || cell.draw.frame2 != edited.draw.frame2)) {
        cell.draw.frame1 = edited.draw.frame1;
        cell.draw.frame2 = edited.draw.frame2;
        cell.MExSetDrawStruct(nullptr, VSize{0, 0}, display.drawingFont,
                              VPoint{display.screenClass.width, display.screenClass.height},
                              CompSetKeep);
    }
    host.MarkModified();
    int result = 1;
    if (edited.Name() != cell.Name()) {
        const CCompCell* other = circuit.GetCell(edited.Name());
        // Finding the cell itself under the new name is no conflict; only a different cell with
        // that name is.
        if (other && other != &cell) {
            voltaria::platform::ShowMessage(voltaria::circuit::DuplicateNameText(), {},
                                            MsgIcon::Error);
            result = -1;
        } else {
            cell.SetName(edited.Name());
        }
    }
    if (anlz.pass == 1) {
        host.CircuitChanged(*this);
    }
    return result;
}

// Returns 0 when there is nothing to edit or the dialog is not accepted, otherwise the result of
// TakeEditedCell. The checks come before the floating bars are hidden, and both ways out after
// that show them again.
int CElnNetwork::EditCurrentCell(EditHost& host, EditState& edit, VRect rect) {
    CCompCell* cell = currentCell;
    // A running circuit is edited too: the cell takes the values when the
    // dialog is accepted, and the circuit runs on with them.
    if (!cell || cell->IsShort() || cell->IsGround() ||
        (cell->draw.flags & voltmdls::kFlagEditable) == 0 || edit.focusedNetwork != this) {
        return 0;
    }
    host.ShowFloatingBars(false);
    // The dialog edits a copy; the cell takes its values only when accepted.
    CCompCell edited(*cell);
    char name[64] = {};
    std::strncpy(name, cell->Name().c_str(), sizeof name - 1);
    const int answer = MExEditData(edited.modelIdx, rect, &edited, name, nullptr);
    if (answer != 1) {
        host.ShowFloatingBars(true);
        return 0;
    }
    // The dialog works in this buffer, so its end is set again before the text is read. At most 21
    // characters of it become the name, the same limit that FreeName keeps.
    name[sizeof name - 1] = '\0';
    edited.SetName(std::string_view(name, strnlen(name, kNameMax)));
    const int result = TakeEditedCell(host, *cell, edited);
    // The marker is computed after the values are taken, because a newly chosen picture may have
    // changed the cell's rectangle.
    edit.markerRect = Grown(cell->draw.cellRect, edit.SelectionMargin());
    host.ShowFloatingBars(true);
    return result;
}

// The first of several equal wires in circuit order stays and the later ones are deleted. Pointers
// to a deleted wire are then dead, so code that goes on using a wire after this must first ask
// circuit.Contains, as DrawWires does.
int CElnNetwork::RemoveDuplicateWires() {
    CElnArray kept;
    for (int i = 0; i < circuit.GetSize(); ++i) {
        CCompCell* cell = circuit.CellAt(i);
        if (cell && cell->IsShort() && kept.FindWire(cell->draw.points[0], cell->draw.points[1])) {
            if (cell == currentCell) {
                currentCell = nullptr;
            }
            delete cell;
            continue;
        }
        kept.Add(circuit.GetAt(i));
    }
    // The circuit is emptied and filled again with the same pointers in the same order. This
    // relies on RemoveAll dropping the entries without deleting the cells.
    circuit.RemoveAll();
    for (int i = 0; i < kept.GetSize(); ++i) {
        circuit.Add(kept.GetAt(i));
    }
    return 1;
}

// An empty selection, or one in another network, returns before the clipboard is cleared, so an
// earlier copy survives.
void CElnNetwork::CopySelection(EditState& edit, const EditView& view, uint64_t lessonKey) {
    const std::vector<CCompCell*> selected = edit.Selection();
    if (selected.empty() || edit.SelectionNetwork() != this) {
        return;
    }
    edit.ClearClipboard();
    VRect bounds = selected.front()->draw.cellRect;
    for (const CCompCell* cell : selected) {
        bounds = Union(bounds, cell->draw.cellRect);
    }
    // The margin counts as part of the copied area. With bounds starting at x 105 and a margin of
    // 5 the corner is at 100, so a cell at x 130 is stored at 30.
    const VRect rect = Grown(bounds, edit.SelectionMargin());
    const QFont* font = display.drawingFont;
    for (const CCompCell* source : selected) {
        auto* copy = new CCompCell(*source);
        if (view.bare) {
            const uint32_t was = source->draw.flags;
            // Bit 0x200 chooses the starting set, and each listed bit that the source lacks is
            // then cleared. Bits are only taken away here, never carried over: one missing from
            // the starting set stays missing even if the source has it. 0x100000 survives only if
            // the source had 0x200000 as well, and 0x80000 is set in every case.
            uint32_t flags =
                (was & 0x200) ? voltmdls::kFlagsFresh : voltmdls::kFlagsFreshNoValueEdit;
            for (uint32_t bit : {0x10000u, 0x20000u, 0x40000u, 0x200000u, 0x400000u, 0x800000u,
                                 0x1000000u, 0x2000000u}) {
                if (!(was & bit)) {
                    flags &= ~bit;
                }
            }
            if (!((was & 0x100000) && (was & 0x200000))) {
                flags &= ~0x100000u;
            }
            flags |= 0x80000;
            copy->draw.flags = flags;
        } else {
            copy->draw.flags &= ~kFlagSelected;
        }
        // Kept relative to the selection's corner: a paste puts that corner
        // at the point it is given.
        copy->MExSetDrawStruct(nullptr, view.grabOffset, font, VPoint{-rect.left, -rect.top},
                               CompSetFromCellOrigin);
        edit.Clipboard().Add(copy);
    }
    edit.clipboardSize = VSize{rect.right - rect.left, rect.bottom - rect.top};
    edit.clipboardSource = ClipboardSource{lessonKey, view.circuitName, view.bare};
    // The mode is kModeRebuild only while the area is invalidated; the user's mode is put back
    // straight after.
    const int mode = edit.mode;
    edit.mode = kModeRebuild;
    view.Invalidate(rect);
    edit.mode = mode;
}

// Returns 1 after a paste and 0 with a beep when it is refused. All checks run on copies outside
// the circuit, so a refusal leaves the circuit as it was.
int CElnNetwork::PasteCells(const EditView& view, EditHost& host, EditState& edit, int x, int y) {
    CElnArray& clip = edit.Clipboard();
    if (clip.IsEmpty() || view.bare) {
        host.Beep();
        return 0;
    }
    const ClipboardSource& source = edit.clipboardSource;
    // The clipboard must come from this lesson and from a circuit that the host still has.
    // Otherwise, or when a bare view's cells would go back into the circuit of the same name, it
    // is cleared as well as refused.
    const bool fromHere = source.lessonKey == host.LessonKey() && host.HasCircuit(source.circuit);
    const bool paletteIntoItself = source.bare && source.circuit == view.circuitName;
    if (!fromHere || paletteIntoItself) {
        host.Beep();
        edit.ClearClipboard();
        return 0;
    }
    const QFont* font = display.drawingFont;
    std::vector<std::unique_ptr<CCompCell>> copies;
    std::vector<std::string> names;
    // Each copy is named before it is checked, so that its label is measured
    // as it will be shown.
    auto named = [&](const CCompCell& source) {
        auto copy = std::make_unique<CCompCell>(source);
        // The number is appended to the whole source name, so a copy of R1 becomes R11 while R1 is
        // in the circuit. If no name is free the copy keeps the source's name, and the check
        // before adding then leaves it out.
        const std::string name = FreeName(source.Name(), &names);
        copy->SetName(name.empty() ? source.Name() : name);
        names.push_back(copy->Name());
        copy->draw.presentation = view.presentation;
        copy->MExSetDrawStruct(nullptr, view.grabOffset, font, VPoint{0, 0}, CompSetKeep);
        return copy;
    };
    const CCompCell* single = clip.GetSize() == 1 ? clip.CellAt(0) : nullptr;
    if (single && !single->IsShort()) {
        auto copy = named(*single);
        copy->MExSetDrawStruct(nullptr, view.grabOffset, font, VPoint{x, y}, CompSetCentre0);
        bool found = CheckCellPlace(0, 4, *copy, view, edit) == 1;
        const VRect& b = copy->draw.bmpRect;
        // Half the picture's size, at least a pixel, so that the scan ends.
        const int stepX = std::max(1, (b.right - b.left) / 2);
        const int stepY = std::max(1, (b.bottom - b.top) / 2);
        const VRect& area = view.cellArea;
        // If the wanted point is taken, the area is searched row by row from its top left corner.
        // A 40 by 20 picture moves in steps of 20 and 10. Both loops stop as soon as a place fits,
        // which leaves the copy laid out there.
        for (int py = area.top; !found && py < area.bottom; py += stepY) {
            for (int px = area.left; !found && px < area.right; px += stepX) {
                copy->MExSetDrawStruct(nullptr, view.grabOffset, font, VPoint{px, py},
                                       CompSetCentre0);
                found = CheckCellPlace(0, 4, *copy, view, edit) == 1;
            }
        }
        if (!found) {
            host.Beep();
            return 0;
        }
        copies.push_back(std::move(copy));
    } else {
        // The stored positions are relative to the copied corner, so a cell that reaches more than
        // 2 beyond the clipboard's size is left out of the group.
        const VRect keep{0, 0, edit.clipboardSize.cx + 2, edit.clipboardSize.cy + 2};
        for (int i = 0; i < clip.GetSize(); ++i) {
            const CCompCell* cell = clip.CellAt(i);
            if (!cell || !Inside(cell->draw.cellRect, keep)) {
                continue;
            }
            auto copy = named(*cell);
            copy->MExSetDrawStruct(nullptr, view.grabOffset, font, VPoint{x, y},
                                   CompSetFromCellOrigin);
            copies.push_back(std::move(copy));
        }
        // The group is placed as a moved component is: a part that would
        // land on another one, or outside the area, refuses the whole paste.
        for (const auto& copy : copies) {
            // None of the copies is in the circuit yet, so parts of the group cannot refuse each
            // other although they touch. A component may come out free or snapped; only a refusal
            // counts against it.
            const bool fits =
                copy->IsShort()
                    ? CheckShortPlace(1, *copy, view, edit) == 1
                    : voltaria::circuit::PlacementVerdict(*this, edit, view, *copy).verdict !=
                          voltaria::circuit::kVerdictRefused;
            if (!fits) {
                host.Beep();
                return 0;
            }
        }
        if (copies.empty()) {
            host.Beep();
            return 0;
        }
    }
    // The undo step is recorded after the last possible refusal and before the first change, so a
    // refused paste leaves no empty step behind.
    host.RecordUndo(voltaria::circuit::kUndoKindPaste, false);
    edit.ClearSelection();
    std::vector<CCompCell*> pasted;
    for (auto& copy : copies) {
        if (circuit.GetCell(copy->Name())) {
            continue; // no free name was left for it
        }
        copy->viewerCaption.clear();
        copy->draw.flags &= ~(kFlagSelected | kFlagViewerOpen);
        copy->viewerOpen = 0;
        if (copy->modelId == kModelBattery && !view.stopwatchShown) {
            copy->draw.flags &= ~kFlagBatteryDischarge;
        }
        circuit.Add(copy.get());
        pasted.push_back(copy.release());
    }
    SetPresentation(view.presentation);
    // A pasted wire lying on one already there goes.
    RemoveDuplicateWires();
    edit.Select(*this, pasted);
    edit.focusedNetwork = this;
    if (!pasted.empty()) {
        VRect bounds = pasted.front()->draw.cellRect;
        for (const CCompCell* cell : pasted) {
            bounds = Union(bounds, cell->draw.cellRect);
        }
        edit.selectionRect = Grown(bounds, edit.SelectionMargin());
        view.Invalidate(edit.selectionRect);
    }
    if (pasted.size() == 1) {
        currentCell = pasted.front();
        edit.markerRect = edit.selectionRect;
        edit.mode = kModeFocus;
    } else {
        edit.mode = voltaria::circuit::kModeGroup;
    }
    // Cells copied from a bare view can be pasted once; other clipboards stay for further pastes.
    if (source.bare) {
        edit.ClearClipboard();
    }
    host.MarkModified();
    return 1;
}

// The scroll offsets turn the window position into a circuit position. In focus mode the current
// cell is asked first, with a margin around its picture, so it wins over cells that overlap it.
// After that the first hit in circuit order counts.
CCompCell* CElnNetwork::CellAtPoint(const EditState& edit, int x, int y, int scrollX, int scrollY) {
    const VPoint p{x + scrollX, y + scrollY};
    if (edit.mode == kModeFocus && currentCell) {
        if (Contains(Grown(currentCell->draw.bmpRect, edit.PickTolerance()), p) ||
            Contains(currentCell->draw.labelRect, p)) {
            return currentCell;
        }
    }
    for (int i = 0; i < circuit.GetSize(); ++i) {
        CCompCell* cell = circuit.CellAt(i);
        if (!cell) {
            continue;
        }
        if (cell->IsShort()
                ? Contains(cell->draw.cellRect, p)
                : Contains(cell->draw.bmpRect, p) || Contains(cell->draw.labelRect, p)) {
            return cell;
        }
    }
    return nullptr;
}

namespace {

// Only the left and top are held at 0. For the point (3,50) and a pick distance of 5 the square is
// {0,45,8,55}.
VRect PickSquare(const VPoint& p, int pick) {
    VRect r = Square(p, pick, pick);
    r.left = std::max(0, r.left);
    r.top = std::max(0, r.top);
    return r;
}

} // namespace

// The answer is also in edit.mode: it is set to kModeFocus at the start and becomes kModeMove if p
// hits the cell but no terminal. The point (0,0) stands for no terminal, so the caller needs the
// mode to tell a move from a miss.
VPoint CElnNetwork::TerminalAtPoint(EditState& edit, int x, int y, int scrollX, int scrollY) {
    edit.mode = kModeFocus;
    const VPoint p{x + scrollX, y + scrollY};
    CCompCell* cell = currentCell;
    if (!cell) {
        return VPoint{0, 0};
    }
    const VRect square = PickSquare(p, edit.PickTolerance());
    const int used = UsedPoints(*cell);
    for (int i = 0; i < used; ++i) {
        if (ContainsClosed(square, cell->draw.points[i])) {
            return cell->draw.points[i];
        }
    }
    // Away from its ends, a wire with orientation 0 or 1 answers with the point of its line level
    // with p. How far p lies from the line is not tested here.
    if (cell->IsShort() && cell->draw.orientation == 0) {
        return VPoint{p.x, cell->draw.points[0].y};
    }
    if (cell->IsShort() && cell->draw.orientation == 1) {
        return VPoint{cell->draw.points[0].x, p.y};
    }
    if (Contains(cell->draw.cellRect, p)) {
        edit.mode = kModeMove;
    }
    return VPoint{0, 0};
}

// No scroll offset is added, unlike in CellAtPoint, so x and y must already be circuit
// coordinates. Outside focus mode only the focused network's marker counts.
int CElnNetwork::CursorAt(const EditState& edit, int x, int y) {
    const VPoint p{x, y};
    if (edit.mode != kModeFocus) {
        if (edit.focusedNetwork == this &&
            Contains(Grown(edit.markerRect, edit.PickTolerance()), p)) {
            return kCursorMove;
        }
        return kCursorArrow;
    }
    CCompCell* cell = currentCell;
    if (!cell) {
        return kCursorArrow;
    }
    const VRect square = PickSquare(p, edit.PickTolerance());
    // In passes 1 to 3 nothing can be moved or stretched; the one thing to grab is the slider of a
    // variable resistor.
    if (anlz.pass >= 1 && anlz.pass <= 3) {
        if (cell->modelId == voltmdls::kModelVarResistor &&
            (cell->draw.flags & voltmdls::kFlagSlider)) {
            // The model gives the slider's rectangle first.
            int32_t r[12] = {};
            MExGetModelParam(cell->modelIdx, voltmdls::kPrmSliderRects, cell, r);
            const VRect knob{r[0], r[1], r[2], r[3]};
            if (Meet(knob, square)) {
                return kCursorMove;
            }
        }
        return kCursorArrow;
    }
    const int used = UsedPoints(*cell);
    // Terminals are tested before the movable flag, so a part that cannot be moved still shows the
    // stretch cursor at its terminals.
    for (int i = 0; i < used; ++i) {
        if (ContainsClosed(square, cell->draw.points[i])) {
            return kCursorStretch;
        }
    }
    if (!cell->IsShort() && (cell->draw.flags & voltmdls::kFlagMovable) == 0) {
        return kCursorArrow;
    }
    if (Contains(Grown(cell->draw.bmpRect, edit.PickTolerance()), p)) {
        return cell->IsShort() ? kCursorStretch : kCursorMove;
    }
    return Contains(cell->draw.labelRect, p) ? kCursorMove : kCursorArrow;
}

void CElnNetwork::DeleteSelection(EditHost& host, EditState& edit, const EditView& view,
                                  int commandId) {
    // The list is a copy, and the rectangle below is saved too, because ClearSelection runs before
    // the cells are deleted and the area is redrawn.
    const std::vector<CCompCell*> selected = edit.Selection();
    if (selected.empty() || edit.SelectionNetwork() != this) {
        return;
    }
    host.RecordUndo(commandId, false);
    const VRect rect = edit.selectionRect;
    edit.ClearSelection();
    for (CCompCell* cell : selected) {
        // An open viewer is closed while its cell still exists; after DeleteFromCircuit there
        // would be no cell to hand to the host.
        if (cell->draw.flags & kFlagViewerOpen) {
            host.CloseViewer(*cell);
            cell->draw.flags &= ~kFlagViewerOpen;
            cell->viewerOpen = 0;
        }
        DeleteFromCircuit(cell);
    }
    edit.mode = kModeDelete;
    view.Invalidate(rect);
    edit.mode = kModeSelect;
    host.MarkModified();
}
