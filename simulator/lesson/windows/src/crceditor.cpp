/*
 * Turns one circuit window's pointer events and edit commands into selecting, placing, wiring,
 * pasting, turning and deleting parts. Press picks a gesture and notes it in drag_, Move starts it
 * once the pointer has gone far enough and redraws an outline over a saved background, and Release
 * hands it to the matching Finish method, which changes the circuit through the circuit library.
 * What a press means depends on the mode in the edit state, which the library reads and writes
 * too. Settle breaks a gesture off and remembers the tool and mode; Resume takes them up again
 * from kModeNone.
 */
#include "crceditor.h"

#include "crceditgeom.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editactions.h"
#include "voltaria/circuit/editrules.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/wirefollow.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/pagehost.h"
#include "voltaria/platform/messages.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QPainter>

#include <algorithm>

namespace vc = voltaria::circuit;
using namespace crcedit;

namespace {

// Command ids of the edit commands.
constexpr uint32_t kCmdDelete = 32771;
constexpr uint32_t kCmdSelectAll = 32772;
constexpr uint32_t kCmdProperties = 32773;
constexpr uint32_t kCmdCopy = 57634;
constexpr uint32_t kCmdCut = 57635;
constexpr uint32_t kCmdPaste = 57637;
constexpr uint32_t kCmdRotate = 32793;

// A press and a release closer than this are a click, not a drag: a click
// on the focused component neither moves it nor records an undo point.
constexpr int kDragStart = 3;

const char* const kCantCreateSaver = "Can't Create CSaver Object!";
const char* const kPasteHint = "Fai clic dove incollare";

} // namespace

CCrcEditor::CCrcEditor(COutCrcCtlWin& window) : win_(window) {}

// Defined here, where CFollowingWires and CCompCell are complete types: the unique_ptr members
// that hold them need that to delete them.
CCrcEditor::~CCrcEditor() = default;

// May be null, as may Host(): the entry points test them before use, and the helpers behind those
// rely on that test.
vc::CEditState* CCrcEditor::State() const {
    return win_.Host().EditState();
}

vc::CEditHost* CCrcEditor::Host() const {
    return win_.Host().EditHost();
}

CElnNetwork& CCrcEditor::Net() const {
    return win_.Network();
}

// A bare circuit passes this test, so commands and wire splitting check for it separately.
bool CCrcEditor::CanEdit() const {
    return State() && Host() && !win_.IsRunning() && !win_.Circuit().locked;
}

// Built afresh on each call from the window's present size, scroll and grab. The grab is copied
// in, so after changing grab_ a new view is needed for the library to see it. The invalidate
// callback holds this editor's pointer, so a view must not outlive the editor.
vc::EditView CCrcEditor::View() const {
    vc::EditView view;
    const QRect client = win_.ClientRect();
    view.client = VRect{0, 0, client.width(), client.height()};
    view.cellArea = ToVRect(win_.CellArea());
    view.scroll = ToVPoint(win_.scroll_);
    view.grabOffset = grab_;
    view.invalidate = [this](const VRect& r) { Invalidate(ToQRect(r)); };
    const COUT_VW_CrcCtl& circuit = win_.Circuit();
    view.circuitName = circuit.Name();
    view.bare = circuit.bare != 0;
    view.stopwatchShown = circuit.stopwatchShown != 0;
    view.presentation = circuit.presentation;
    view.colourCode = circuit.colourCode;
    return view;
}

// With the circuit scrolled by (100, 0), the client point (10, 20) is the cell point (110, 20).
// ToClient is the inverse, for rectangles.
QPoint CCrcEditor::ToCells(QPoint client) const {
    return client + win_.scroll_;
}

QRect CCrcEditor::ToClient(const QRect& cells) const {
    return cells.translated(-win_.scroll_);
}

void CCrcEditor::Invalidate(const QRect& cells) const {
    // Tested before the growth below, which would turn an empty rectangle into a small real one
    // and repaint a spot for nothing.
    if (cells.isEmpty()) {
        return;
    }
    // One pixel more on each side takes in lines drawn on the rectangle's very edge; the repaint
    // is then cut to the cell area.
    const QRect r = ToClient(cells).adjusted(-1, -1, 1, 1);
    win_.update(win_.ToWidget(r).intersected(win_.ToWidget(win_.CellArea())));
}

void CCrcEditor::EditChanged() const {
    win_.Host().EditStateChanged();
}

// The window's focused component follows the network's current cell, and
// the tables of the circuit their row.
void CCrcEditor::SyncFocus() {
    // Callers set the network's currentCell and the mode to kModeFocus first. In another mode, or
    // with a current cell the circuit no longer contains, the window's focus is taken away
    // instead.
    vc::CEditState* edit = State();
    CCompCell* current = Net().currentCell;
    const bool focused = edit && edit->mode == vc::kModeFocus && current &&
                         Net().circuit.Contains(current);
    win_.FocusComponent(focused ? current : nullptr);
    if (edit && focused) {
        edit->Select(Net(), {current});
        // The frame lies one selection margin outside the part: with a margin of 4, a part from
        // 100 to 140 across gets a frame from 96 to 144.
        edit->selectionRect = VRect{current->draw.cellRect.left - edit->SelectionMargin(),
                                    current->draw.cellRect.top - edit->SelectionMargin(),
                                    current->draw.cellRect.right + edit->SelectionMargin(),
                                    current->draw.cellRect.bottom + edit->SelectionMargin()};
        edit->markerRect = edit->selectionRect;
        edit->mode = vc::kModeFocus;
    }
    EditChanged();
}

bool CCrcEditor::HasSelection() const {
    const vc::CEditState* edit = State();
    // The edit state can hold the selection of another circuit's network, which does not count as
    // one here.
    return edit && edit->SelectionNetwork() == &Net() && !edit->Selection().empty();
}

// Parts are hidden by their ids while they are being dragged, so that they do not show at their
// old place beside the outline. The list is filled when a move starts and emptied when it finishes
// or is settled.
bool CCrcEditor::IsHidden(const CCompCell& cell) const {
    return !hidden_.empty() &&
           std::find(hidden_.begin(), hidden_.end(), cell.CellId()) != hidden_.end();
}

bool CCrcEditor::InGesture() const {
    return drag_ != Drag::None;
}

// Red marks of a refused turn stay until the next press or command.
void CCrcEditor::ForgetRefusal() {
    if (refusedMarks_.empty()) {
        return;
    }
    // The boxes are invalidated while the list still has them; once it is cleared nothing would
    // tell where the red has to be wiped off.
    for (const vc::PlacementMark& mark : refusedMarks_) {
        Invalidate(ToQRect(mark.box).adjusted(-1, -1, 1, 1));
    }
    refusedMarks_.clear();
}

// ---- Presses ----

void CCrcEditor::Press(QPoint client) {
    vc::CEditState* edit = State();
    if (!edit || !Host()) {
        return;
    }
    const QPoint p = ToCells(client);
    // pressAt_ stays put for the whole gesture, as the origin of the drag distance, the grab and
    // the band; last_ follows the pointer.
    pressAt_ = last_ = p;
    pressedInPaste_ = false;
    ForgetRefusal();
    // An editor that was left in the middle of something gets its mode back first, so that this
    // same press already acts in it.
    if (edit->mode == vc::kModeNone) {
        Resume();
    }
    if (edit->mode == vc::kModePaste) {
        pressedInPaste_ = true;
        return; // the release pastes
    }
    const bool bare = win_.Circuit().bare != 0;
    // A tool above kModelShort is a part to be placed, and it takes the press before any part
    // lying under the pointer does.
    if (edit->Tool() > kModelShort && !bare) {
        StartPlacing(p);
        return;
    }
    CElnNetwork& net = Net();
    // Connection points are tried before bodies, since a point also lies on its part and the press
    // would otherwise only select that part.
    if (PressOnConnectionPoint(p)) {
        return;
    }
    CCompCell* cell = net.CellAtPoint(*edit, client.x(), client.y(), win_.scroll_.x(),
                                      win_.scroll_.y());
    switch (edit->mode) {
    case vc::kModeGroup:
        // The group stays as it is until the pointer has really moved, so a plain click inside its
        // frame changes nothing.
        if (edit->SelectionNetwork() == &net && Contains(edit->selectionRect, p)) {
            drag_ = Drag::PendingGroup;
            return;
        }
        win_.ClearSelection();
        edit->ClearSelection();
        edit->mode = vc::kModeSelect;
        EditChanged();
        return;
    case vc::kModeFocus:
        // Only a second press on the part that already has the focus can move it or draw a wire
        // from its terminals; the first press, in PressSelecting, just focuses it.
        if (cell && cell == win_.FocusedCell() && net.currentCell == cell) {
            if (bare) {
                StartPaletteCopy(*cell);
                return;
            }
            // The call is handed the edit state, and the mode is read again after it: this case
            // was entered in kModeFocus, so the move branch below is taken only if the mode has
            // become kModeMove since.
            const VPoint terminal = net.TerminalAtPoint(*edit, client.x(), client.y(),
                                                        win_.scroll_.x(), win_.scroll_.y());
            // The point (0, 0) stands for no terminal under the pointer.
            if (terminal.x != 0 || terminal.y != 0) {
                wireFrom_ = wireTo_ = QPoint(terminal.x, terminal.y);
                drag_ = Drag::PendingWire;
            } else if (edit->mode == vc::kModeMove && !cell->IsShort() &&
                       (cell->draw.flags & voltmdls::kFlagMovable)) {
                drag_ = Drag::PendingMove;
            }
            // The mode stays 4 until the drag really begins.
            edit->mode = vc::kModeFocus;
            return;
        }
        PressSelecting(p, cell);
        return;
    default:
        PressSelecting(p, cell);
        return;
    }
}

// A press on a connection point of any part, selected or not, starts a
// wire from it (the focused part's own points and the middle of a focused
// wire are left to the focused part's press). The part takes the focus,
// as a click on it would give it.
bool CCrcEditor::PressOnConnectionPoint(QPoint p) {
    vc::CEditState* edit = State();
    CElnNetwork& net = Net();
    // A press inside a selected group's frame belongs to the group, even on a connection point, so
    // that the group can be grabbed anywhere.
    if (win_.Circuit().bare ||
        (edit->mode == vc::kModeGroup && edit->SelectionNetwork() == &net &&
         Contains(edit->selectionRect, p))) {
        return false;
    }
    const vc::PointHit hit = vc::ConnectionPointAt(net, *edit, ToVPoint(p));
    if (!hit.cell || (edit->mode == vc::kModeFocus && hit.cell == win_.FocusedCell() &&
                      net.currentCell == hit.cell)) {
        return false;
    }
    // The current cell and the mode must be set before SyncFocus, which reads both. If the button
    // comes up before the drag distance is reached, this focus is all that remains of the press.
    net.currentCell = hit.cell;
    edit->focusedNetwork = &net;
    edit->mode = vc::kModeFocus;
    SyncFocus();
    wireFrom_ = wireTo_ = QPoint(hit.at.x, hit.at.y);
    drag_ = Drag::PendingWire;
    return true;
}

void CCrcEditor::PressSelecting(QPoint p, CCompCell* cell) {
    vc::CEditState* edit = State();
    if (cell) {
        if (win_.Circuit().bare) {
            StartPaletteCopy(*cell);
            return;
        }
        Net().currentCell = cell;
        edit->focusedNetwork = &Net();
        edit->mode = vc::kModeFocus;
        SyncFocus();
        return;
    }
    // The old frame is invalidated first, while selectionRect still tells where it was drawn.
    if (HasSelection() || win_.FocusedCell()) {
        Invalidate(ToQRect(edit->selectionRect));
    }
    // A selection held by another circuit's network is left alone here.
    if (edit->SelectionNetwork() == &Net()) {
        edit->ClearSelection();
    }
    win_.FocusComponent(nullptr);
    edit->mode = vc::kModeSelect;
    if (!win_.Circuit().bare) {
        // A press on empty ground starts a band at once, without a pending stage. A bare circuit
        // gets none, as its parts are only copied one at a time.
        drag_ = Drag::Band;
        last_ = p;
    }
    EditChanged();
}

// A component of a bare circuit goes to the clipboard and paste mode
// starts: the palette itself is never changed.
void CCrcEditor::StartPaletteCopy(CCompCell& cell) {
    vc::CEditState* edit = State();
    // The part is selected only for the moment of the copy, because CopySelection works on the
    // selection; it is cleared again right after.
    edit->Select(Net(), {&cell});
    edit->selectionRect = VRect{cell.draw.cellRect.left, cell.draw.cellRect.top,
                                cell.draw.cellRect.right, cell.draw.cellRect.bottom};
    Net().CopySelection(*edit, View(), Host()->LessonKey());
    edit->ClearSelection();
    win_.FocusComponent(nullptr);
    // Press has cleared pressedInPaste_ by now, so the release of this click finds paste mode with
    // the flag down and leaves the pasting to the next click.
    edit->mode = vc::kModePaste;
    win_.Host().SetEditCursor(vc::kCursorPaste);
    win_.update();
    EditChanged();
}

// ---- The outline over a saved background ----

bool CCrcEditor::BeginOutline() {
    // The window comes above its siblings while the picture is taken; the
    // texts that lie over it are put back on top of it afterwards.
    std::vector<COutControlWin*> texts;
    // Collected before the window is raised, then raised again in the same order once the
    // background has been taken, whether that worked or not.
    win_.Host().TextControlsIn(win_.geometry(), texts);
    win_.raise();
    const bool begun = outline_.Begin(win_.MakeSavedBackground());
    for (COutControlWin* text : texts) {
        text->raise();
    }
    if (begun) {
        return true;
    }
    // The gesture is already over when this returns false, so a caller must return at once and not
    // set drag_ or the mode afterwards.
    AbandonForSaver();
    return false;
}

// An outline that cannot be shown ends the gesture as leaving does, with
// the message; the student's work stays as it was.
void CCrcEditor::AbandonForSaver() {
    // Settled before the message appears, so that no drag is still running while it is up.
    Settle();
    voltaria::platform::ShowMessage(kCantCreateSaver, {}, voltaria::platform::MsgIcon::Error);
}

void CCrcEditor::MoveOutline(const QRect& before) {
    // Both places need a repaint, the one left and the one reached. The caller must therefore read
    // the extent before it moves anything.
    Invalidate(before);
    Invalidate(outline_.Extent());
}

// ---- Placing ----

void CCrcEditor::StartPlacing(QPoint p) {
    vc::CEditState* edit = State();
    edit->mode = vc::kModePlace;
    if (edit->SelectionNetwork() == &Net()) {
        edit->ClearSelection();
    }
    win_.FocusComponent(nullptr);
    edit->mode = vc::kModePlace;
    // drag_ is not yet set here, so a failure is settled by mode alone: kModePlace and the tool
    // are remembered, and the next press can resume placing.
    if (!BeginOutline()) {
        return;
    }
    drag_ = Drag::Place;
    outline_.SetCell(edit->TemplateCell());
    const QRect before = outline_.Extent();
    LayOutTemplate(p);
    MoveOutline(before);
}

// The template centred on the pointer, its verdict and its marks.
void CCrcEditor::LayOutTemplate(QPoint p) {
    vc::CEditState* edit = State();
    CCompCell* templ = edit->TemplateCell();
    if (!templ) {
        return;
    }
    const vc::EditView view = View();
    CElnNetwork& net = Net();
    // Laid out twice: the first pass shows how far the picture's centre falls from the pointer,
    // the second starts that much the other way. With the pointer at (100, 80) and the centre at
    // (120, 90), the second pass starts from (80, 70).
    vc::LayOutTemplateAt(net, *edit, view, ToVPoint(p));
    const VRect& b = templ->draw.bmpRect;
    const QPoint centre((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    const QPoint first = p + (p - centre);
    vc::LayOutTemplateAt(net, *edit, view, ToVPoint(first), templ->Name());
    edit->placement = vc::PlacementVerdict(net, *edit, view, *templ);
    outline_.SetMarks(vc::PlacementMarks(*edit, *templ, edit->placement));
}

void CCrcEditor::FinishPlacing() {
    vc::CEditState* edit = State();
    const QRect before = outline_.Extent();
    outline_.End();
    Invalidate(before);
    if (win_.Circuit().bare) {
        edit->mode = vc::kModeSelect;
        return;
    }
    CCompCell* placed = nullptr;
    // Any outcome other than Done beeps and leaves the focus and the tables as they were; the
    // repaint below happens either way.
    if (vc::PlaceFromTemplate(Net(), *edit, View(), *Host(), &placed) == vc::EditOutcome::Done) {
        win_.RecomputeBounds();
        SyncFocus();
        win_.Host().RefreshRelated(win_.Circuit());
    } else {
        Host()->Beep();
    }
    win_.update();
    EditChanged();
}

// ---- Wires and bands ----

void CCrcEditor::TrackWire(QPoint p) {
    vc::CEditState* edit = State();
    const QRect before = outline_.Extent();
    // The end joins only what lies within the tolerance of the pointer; off
    // the straight line the wire runs as the L it will be laid as.
    const vc::WireEnd end = vc::SnapWireEnd(Net(), *edit, ToVPoint(wireFrom_), ToVPoint(p));
    // The joined end is kept, not the raw pointer position. FinishWire lays the wire to this
    // point, so what is laid is what the outline last showed, wherever the button came up.
    wireTo_ = QPoint(end.at.x, end.at.y);
    outline_.SetWire(ToPolygon(vc::WireRoute(ToVPoint(wireFrom_), end.at)), end.joins);
    MoveOutline(before);
}

void CCrcEditor::FinishWire() {
    vc::CEditState* edit = State();
    const QRect before = outline_.Extent();
    outline_.End();
    Invalidate(before);
    edit->mode = vc::kModeFocus;
    if (win_.Circuit().bare) {
        edit->mode = vc::kModeSelect;
        return;
    }
    // The wire was drawn back onto its start: there is nothing to lay, and DrawWire is not called.
    if (wireTo_ == wireFrom_) {
        return;
    }
    const vc::EditOutcome outcome = vc::DrawWire(Net(), *edit, View(), *Host(),
                                                 ToVPoint(wireFrom_), ToVPoint(wireTo_));
    // Set again after DrawWire, because SyncFocus inside ShowChangedCircuit gives the focus only
    // in this mode.
    edit->mode = vc::kModeFocus;
    if (outcome == vc::EditOutcome::TakeBack) {
        win_.Host().PostUndo();
        return;
    }
    ShowChangedCircuit();
}

// After a step that changed the circuit: its bounds, the focus on the
// network's current cell, the circuit's tables, and the window.
void CCrcEditor::ShowChangedCircuit() {
    win_.RecomputeBounds();
    SyncFocus();
    win_.Host().RefreshRelated(win_.Circuit());
    win_.update();
}

void CCrcEditor::FinishBand() {
    vc::CEditState* edit = State();
    // Normalized because the band may be drawn up or to the left. A click without movement still
    // makes a band of one pixel, since QRect counts both corner points.
    const QRect band = QRect(pressAt_, last_).normalized();
    Invalidate(band);
    // The cell area is in client coordinates and the band in cell coordinates, so the area is
    // moved by the scroll before the two are intersected.
    const QRect area = win_.CellArea().adjusted(2, 2, -2, -2).translated(win_.scroll_);
    const QRect clipped = band & area;
    if (clipped.isEmpty()) {
        return;
    }
    // A single part caught by the band is focused as if clicked. Otherwise the window's focus
    // goes, and the other windows repaint if something was selected.
    const int n = vc::SelectInRect(Net(), *edit, View(), *Host(), ToVRect(clipped));
    if (n == 1 && edit->mode == vc::kModeFocus) {
        const std::vector<CCompCell*> selected = edit->Selection();
        Net().currentCell = selected.front();
        SyncFocus();
    } else {
        win_.FocusComponent(nullptr);
        if (n > 0) {
            win_.Host().MarkSelectionRepaintOthers(&win_);
        }
    }
    win_.update();
    EditChanged();
}

// What will be pasted shows under the pointer until the click that pastes
// it: a single part centred on the pointer, a group with its corner there.
void CCrcEditor::ShowPasteOutline(QPoint p) {
    vc::CEditState* edit = State();
    const CElnArray& clip = edit->Clipboard();
    if (clip.IsEmpty() || win_.Circuit().bare) {
        return;
    }
    // The picture is made once, on the first call; while the outline is active, later calls only
    // move it.
    if (!outline_.Active()) {
        std::vector<CCompCell*> cells;
        VRect bounds = clip.CellAt(0)->draw.cellRect;
        for (int i = 0; i < clip.GetSize(); ++i) {
            cells.push_back(clip.CellAt(i));
            const VRect& r = clip.CellAt(i)->draw.cellRect;
            bounds = VRect{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                           std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
        }
        // ToQRect allows for the exclusive right and bottom edges of a VRect, and the extra pixel
        // keeps lines on the border inside the picture.
        const QRect rect = ToQRect(bounds).adjusted(-1, -1, 1, 1);
        const QPixmap picture = PictureOf(cells, rect);
        const CCompCell* single = clip.GetSize() == 1 && !clip.CellAt(0)->IsShort()
                                      ? clip.CellAt(0)
                                      : nullptr;
        // Where the pointer holds the picture.
        pasteGrab_ = single ? QPoint((single->draw.bmpRect.left + single->draw.bmpRect.right) / 2,
                                     (single->draw.bmpRect.top + single->draw.bmpRect.bottom) / 2) -
                                  rect.topLeft()
                            : -rect.topLeft();
        std::vector<COutControlWin*> texts;
        win_.Host().TextControlsIn(win_.geometry(), texts);
        // Unlike BeginOutline, a failure here gives no message and ends nothing: paste mode goes
        // on without a picture, and the click still pastes.
        if (!outline_.Begin(win_.MakeSavedBackground())) {
            return;
        }
        for (COutControlWin* text : texts) {
            text->raise();
        }
        outline_.SetPicture(picture, p - pasteGrab_);
    }
    const QRect before = outline_.Extent();
    outline_.SetPicture(outline_.Picture(), p - pasteGrab_);
    MoveOutline(before);
}

// The pointer in cell coordinates, or the middle of the circuit when it
// lies elsewhere.
QPoint CCrcEditor::PointerInCells() const {
    const QPoint client = win_.ToClient(win_.mapFromGlobal(QCursor::pos()));
    // The area is compared in client coordinates; the point chosen is converted only at the end.
    const QRect area = win_.CellArea();
    return ToCells(area.contains(client) ? client : area.center());
}

void CCrcEditor::FinishPaste(QPoint p) {
    vc::CEditState* edit = State();
    if (outline_.Active()) {
        const QRect shown = outline_.Extent();
        outline_.End();
        Invalidate(shown);
    }
    win_.Host().ShowEditHint(QString());
    if (edit->SelectionNetwork()) {
        edit->ClearSelection();
    }
    // Paste mode ends before the checks below, so a paste that is refused still ends it. With a
    // part tool chosen the editor goes back to placing, otherwise to selecting.
    edit->mode = edit->Tool() > kModelShort ? vc::kModePlace : vc::kModeSelect;
    win_.Host().SetEditCursor(edit->Tool() > kModelShort ? vc::kCursorPlace
                                                             : vc::kCursorArrow);
    if (!CanEdit()) {
        Host()->Beep();
        EditChanged();
        return;
    }
    // One is the result that counts as pasted. The focus then follows the mode PasteCells left:
    // kModeFocus focuses the current cell, any other mode clears the window's focus.
    if (Net().PasteCells(View(), *Host(), *edit, p.x(), p.y()) == 1) {
        win_.RecomputeBounds();
        if (edit->mode == vc::kModeFocus) {
            SyncFocus();
        } else {
            win_.FocusComponent(nullptr);
        }
        win_.Host().RefreshRelated(win_.Circuit());
    }
    win_.update();
    EditChanged();
}

// ---- Pointer moves and releases ----

void CCrcEditor::Move(QPoint client, bool leftHeld) {
    vc::CEditState* edit = State();
    if (!edit || !Host()) {
        return;
    }
    const QPoint p = ToCells(client);
    // With no button held, only the paste outline follows the pointer.
    if (!leftHeld) {
        if (edit->mode == vc::kModePaste && CanEdit()) {
            ShowPasteOutline(p);
        }
        return;
    }
    last_ = p;
    // Measured as the sum of both axes from the press: (2, 1) makes 3 and starts the drag, (1, 1)
    // makes 2 and does not.
    const bool far = (p - pressAt_).manhattanLength() >= kDragStart;
    switch (drag_) {
    case Drag::PendingMove:
        if (far) {
            StartMove();
        }
        break;
    case Drag::PendingGroup:
        if (far) {
            StartGroupMove();
        }
        break;
    case Drag::PendingWire:
        // drag_ changes only after the outline has begun. If it fails, Settle has already cleared
        // drag_, and writing Wire over that would revive a dead gesture.
        if (far && BeginOutline()) {
            drag_ = Drag::Wire;
            edit->mode = vc::kModeWire;
            TrackWire(p);
        }
        break;
    case Drag::Band: {
        Invalidate(QRect(pressAt_, p).normalized().adjusted(-30, -30, 30, 30));
        break;
    }
    case Drag::Place: {
        const QRect before = outline_.Extent();
        LayOutTemplate(p);
        MoveOutline(before);
        break;
    }
    case Drag::Wire:
        TrackWire(p);
        break;
    case Drag::Move:
        TrackMove(p);
        break;
    case Drag::Group: {
        const QRect before = outline_.Extent();
        // The picture's corner stays at the grab distance from the pointer; the parts themselves
        // are not laid out anew until FinishGroup.
        groupAt_.moveTopLeft(QPoint(p.x() - grab_.cx, p.y() - grab_.cy));
        outline_.SetPicture(outline_.Picture(), groupAt_.topLeft());
        // The whole way from where the group started, not the step since the last move, because
        // the followers' routes are asked for with the total shift.
        const QPoint shift = groupAt_.topLeft() - ToQRect(groupFrom_).topLeft();
        ShowFollowers(ToVPoint(shift));
        MoveOutline(before);
        break;
    }
    case Drag::None:
        break;
    }
}

void CCrcEditor::Release(QPoint client) {
    vc::CEditState* edit = State();
    if (!edit || !Host()) {
        return;
    }
    const QPoint p = ToCells(client);
    const Drag drag = drag_;
    // Cleared before the Finish methods run, so that their repaints no longer draw the band and a
    // Settle from inside them finds no gesture to undo.
    drag_ = Drag::None;
    // The release of the click that started pasting does not paste.
    if (edit->mode == vc::kModePaste && pressedInPaste_) {
        pressedInPaste_ = false;
        FinishPaste(p);
        return;
    }
    pressedInPaste_ = false;
    switch (drag) {
    case Drag::Place:
        FinishPlacing();
        break;
    case Drag::Move:
        FinishMove();
        break;
    case Drag::Group:
        FinishGroup();
        break;
    case Drag::Wire:
        FinishWire();
        break;
    case Drag::Band:
        last_ = p;
        FinishBand();
        break;
    // A pending gesture that never went far enough was a click; Press has already done what a
    // click does.
    default:
        break;
    }
}

void CCrcEditor::RightPress(QPoint client, bool leftHeld) {
    vc::CEditState* edit = State();
    if (!edit || !Host()) {
        return;
    }
    const QPoint p = ToCells(client);
    if (leftHeld && drag_ == Drag::Place) {
        CCompCell* templ = edit->TemplateCell();
        if (templ) {
            const QRect before = outline_.Extent();
            // A quarter turn at a time, with 3 going back to 0.
            templ->draw.orientation = (templ->draw.orientation + 1) % 4;
            LayOutTemplate(p);
            MoveOutline(before);
            Host()->MarkModified();
        }
        return;
    }
    if (leftHeld && drag_ == Drag::Move && moving_) {
        CCompCell& cell = *moving_;
        const QRect before = outline_.Extent();
        cell.draw.orientation = (cell.draw.orientation + 1) % 4;
        vc::LayOutCell(Net(), View(), cell, ToVPoint(p), CompSetMinusSize);
        // The grab turns with the part.
        grab_ = VSize{p.y() - cell.draw.cellRect.top, cell.draw.cellRect.right - p.x() + 1};
        // The area from before the turn has to be invalidated here, since TrackMove reads its own
        // starting extent only after the part has turned.
        Invalidate(before);
        TrackMove(p);
        Host()->MarkModified();
        return;
    }
    if (drag_ != Drag::None || win_.Circuit().bare) {
        return;
    }
    if (edit->mode == vc::kModeSelect || edit->mode == vc::kModeFocus ||
        edit->mode == vc::kModeNone) {
        CCompCell* cell = Net().CellAtPoint(*edit, client.x(), client.y(), win_.scroll_.x(),
                                            win_.scroll_.y());
        // Selects what lies under the pointer, so that the context menu fits it. On empty ground
        // this would also start a band, so the drag is dropped right after.
        PressSelecting(p, cell);
        drag_ = Drag::None;
    }
}

int CCrcEditor::ContextMenuId() const {
    // Zero means no menu. In an editable circuit at rest it is 132 with a focused part and 131
    // without; a focused wire has none, running or not.
    const vc::CEditState* edit = State();
    if (!edit || win_.Circuit().bare || win_.Circuit().locked) {
        return 0;
    }
    const CCompCell* focused = win_.FocusedCell();
    if (focused && focused->IsShort()) {
        return 0;
    }
    if (win_.IsRunning()) {
        // A running component's own viewer belongs to the right click
        // itself; the menu is for the circuit.
        return focused ? 0 : 134;
    }
    if (drag_ != Drag::None) {
        return 0;
    }
    switch (edit->mode) {
    case vc::kModeSelect:
    case vc::kModeGroup:
    case vc::kModeFocus:
        return focused ? 132 : 131;
    default:
        return 0;
    }
}

bool CCrcEditor::SplitWireAt(CCompCell& wire, QPoint client) {
    vc::CEditState* edit = State();
    // False tells the caller that the part is not a wire. For a wire the answer is true even where
    // nothing is split, so the click counts as dealt with.
    if (!wire.IsShort()) {
        return false;
    }
    if (!CanEdit() || win_.Circuit().bare || !edit || edit->mode == vc::kModePaste) {
        return true;
    }
    // A press on the wire may have left a drag pending, which the next pointer move would
    // otherwise start.
    drag_ = Drag::None;
    if (vc::SplitWireAt(Net(), *edit, View(), *Host(), wire, ToVPoint(ToCells(client))) ==
        vc::EditOutcome::Done) {
        win_.RecomputeBounds();
        SyncFocus();
        win_.Host().RefreshRelated(win_.Circuit());
        win_.update();
    }
    return true;
}

// ---- Leaving and coming back ----

void CCrcEditor::Settle() {
    vc::CEditState* edit = State();
    if (!edit) {
        return;
    }
    const QRect shown = outline_.Extent();
    outline_.End();
    Invalidate(shown);
    const Drag drag = drag_;
    drag_ = Drag::None;
    grab_ = VSize{0, 0};
    win_.Host().SetEditCursor(vc::kCursorArrow);
    // Leaves the mode at kModeNone, the one mode from which Resume acts. The tool is stored with
    // it so that placing can go on with the same part.
    auto remember = [edit](int mode) {
        edit->rememberedTool = edit->Tool();
        edit->rememberedMode = mode;
        edit->mode = vc::kModeNone;
    };
    // The detached wires go back to the network in both kinds of move. After a finished move there
    // are none here, as TakeFollowing has taken them away.
    if (following_) {
        following_->Restore(Net());
        following_.reset();
        win_.Host().ShowEditHint(QString());
    }
    if (drag == Drag::Group) {
        // The group's parts kept their places during the drag, only the picture moved, so showing
        // them again is enough.
        hidden_.clear();
        selectionShown_ = true;
        ShowBars(true);
        remember(vc::kModeGroup);
    } else if (drag == Drag::Move) {
        if (moving_ && movedFrom_) {
            // TrackMove lays out the real part at each step, so its drawing data must be copied
            // back from the copy made at the start.
            moving_->draw = movedFrom_->draw;
        }
        hidden_.clear();
        moving_ = nullptr;
        movedFrom_.reset();
        ShowBars(true);
        SyncFocus();
        remember(vc::kModeFocus);
    } else if (drag == Drag::Wire) {
        win_.ClearSelection();
        // A half-drawn wire is simply dropped, with the selection; nothing is remembered for
        // Resume.
        edit->mode = vc::kModeSelect;
    } else {
        // Pending drags end up here too, and their focus or group mode is remembered. Paste mode
        // is not listed, so it survives: the outline goes, but the next click still pastes.
        switch (edit->mode) {
        case vc::kModeGroup:
        case vc::kModeFocus:
        case vc::kModePlace:
            remember(edit->mode);
            break;
        default:
            break;
        }
    }
    win_.update();
    EditChanged();
}

void CCrcEditor::Resume() {
    vc::CEditState* edit = State();
    if (!edit || !CanEdit() || edit->mode != vc::kModeNone) {
        return;
    }
    // The tool chosen now comes first, then a placing that was interrupted, and last the
    // remembered mode, which makes sense only while this network still has a selection.
    if (edit->Tool() > kModelShort) {
        edit->mode = vc::kModePlace;
    } else if (edit->rememberedTool > kModelShort && edit->rememberedMode == vc::kModePlace) {
        edit->SetTool(edit->rememberedTool);
        edit->mode = vc::kModePlace;
    } else {
        edit->mode = HasSelection() ? edit->rememberedMode : vc::kModeSelect;
    }
    EditChanged();
}

int CCrcEditor::CursorAt(QPoint client) const {
    const vc::CEditState* edit = State();
    if (!edit || !CanEdit()) {
        // Paste mode keeps its cursor even where editing is not allowed; the click then ends the
        // mode with a beep.
        return edit && edit->mode == vc::kModePaste ? vc::kCursorPaste : vc::kCursorArrow;
    }
    if (edit->mode == vc::kModePaste) {
        return vc::kCursorPaste;
    }
    if (edit->Tool() > kModelShort && !win_.Circuit().bare) {
        return vc::kCursorPlace;
    }
    switch (edit->mode) {
    case vc::kModeMoveGroup:
    case vc::kModeMove:
        return vc::kCursorMove;
    case vc::kModeWire:
        return vc::kCursorStretch;
    case vc::kModeGroup:
    case vc::kModeFocus:
        if (edit->focusedNetwork != &Net() && edit->SelectionNetwork() != &Net()) {
            return vc::kCursorArrow;
        }
        // This call takes cell coordinates, unlike CellAtPoint, which takes the client point and
        // the scroll apart.
        return Net().CursorAt(*edit, client.x() + win_.scroll_.x(), client.y() + win_.scroll_.y());
    default:
        return vc::kCursorArrow;
    }
}

void CCrcEditor::ShowBars(bool show) const {
    if (Host()) {
        Host()->ShowFloatingBars(show);
    }
}

// ---- Commands ----

bool CCrcEditor::Command(uint32_t id) {
    vc::CEditState* edit = State();
    // False means that the command was not carried out: not allowed here, unknown, or with nothing
    // to act on.
    if (!CanEdit() || win_.Circuit().bare) {
        return false;
    }
    // A command in the middle of a drag ends the drag first, so that it works on parts at their
    // settled places.
    if (InGesture()) {
        Settle();
    }
    ForgetRefusal();
    CElnNetwork& net = Net();
    switch (id) {
    case kCmdCopy:
    case kCmdCut: {
        if (!HasSelection()) {
            return false;
        }
        net.CopySelection(*edit, View(), Host()->LessonKey());
        // A picture of the selection, as it shows without its focus
        // rectangle, for other programs.
        const QRect r = ToClient(ToQRect(edit->selectionRect)).adjusted(0, 0, 1, 1) &
                        win_.CellArea();
        if (!r.isEmpty()) {
            // PaintSelection reads this flag, and grab() paints the window before it returns, so
            // the frame is off for just that one painting.
            selectionShown_ = false;
            const QPixmap picture = win_.grab(win_.ToWidget(r));
            selectionShown_ = true;
            if (QClipboard* clipboard = QApplication::clipboard()) {
                clipboard->setImage(picture.toImage());
            }
        }
        // Deleted last, since both the copy and the picture need the parts still in place.
        if (id == kCmdCut) {
            DeleteSelection(vc::kUndoKindCut);
        }
        break;
    }
    case kCmdDelete:
        if (!HasSelection()) {
            return false;
        }
        DeleteSelection(vc::kUndoKindDelete);
        break;
    case kCmdPaste:
        if (edit->Clipboard().IsEmpty()) {
            return false;
        }
        // Nothing is pasted yet: a press in this mode sets pressedInPaste_, and its release calls
        // FinishPaste.
        edit->mode = vc::kModePaste;
        win_.Host().SetEditCursor(vc::kCursorPaste);
        win_.Host().ShowEditHint(QString::fromUtf8(kPasteHint));
        ShowPasteOutline(PointerInCells());
        break;
    case kCmdRotate:
        if (!HasSelection()) {
            return false;
        }
        RotateSelection();
        break;
    case kCmdSelectAll:
        vc::SelectAll(net, *edit, View(), *Host());
        if (edit->mode == vc::kModeFocus && !edit->Selection().empty()) {
            net.currentCell = edit->Selection().front();
            SyncFocus();
        } else {
            win_.FocusComponent(nullptr);
            if (!edit->Selection().empty()) {
                win_.Host().MarkSelectionRepaintOthers(&win_);
            }
        }
        break;
    case kCmdProperties: {
        CCompCell* cell = win_.FocusedCell();
        if (!cell || cell->IsShort()) {
            return false;
        }
        win_.EditCellValues(*cell);
        break;
    }
    default:
        return false;
    }
    win_.update();
    EditChanged();
    return true;
}

// The focused part turns a quarter turn about the middle of its picture,
// its wires following. Where it would not fit the beep sounds, and the
// red marks show its points as they would have lain until the next press.
void CCrcEditor::RotateSelection() {
    vc::CEditState* edit = State();
    CCompCell* cell = win_.FocusedCell();
    const std::vector<CCompCell*> selected = edit->Selection();
    // Without a focused part, a selection of exactly one part is turned instead; larger groups
    // only beep.
    if (!cell && selected.size() == 1) {
        cell = selected.front();
    }
    if (!cell || cell->IsShort() || (cell->draw.flags & voltmdls::kFlagMovable) == 0) {
        Host()->Beep();
        return;
    }
    // Tried first, so that a turn that does not fit records no undo point
    // and its marks stay on the page.
    std::vector<vc::PlacementMark> marks;
    if (vc::TurnVerdict(Net(), *edit, View(), *cell, &marks).verdict == vc::kVerdictRefused) {
        Host()->Beep();
        // Kept for PaintSelection to draw. Command has already called ForgetRefusal, so no older
        // marks are overwritten without being wiped.
        refusedMarks_ = std::move(marks);
        for (const vc::PlacementMark& mark : refusedMarks_) {
            Invalidate(ToQRect(mark.box).adjusted(-1, -1, 1, 1));
        }
        return;
    }
    const vc::EditOutcome outcome =
        vc::MoveComponent(Net(), *edit, View(), *Host(), *cell, 0, 0, 1, true);
    // The step is undone through the host, so the focus and the tables are not refreshed here.
    if (outcome == vc::EditOutcome::TakeBack) {
        Host()->Beep();
        win_.Host().PostUndo();
        return;
    }
    ShowChangedCircuit();
}

// The selection goes; the tables of the circuit are refilled while the
// frame is still in its deleting mode, so that they drop the rows of the
// deleted components.
void CCrcEditor::DeleteSelection(int undoKind) {
    vc::CEditState* edit = State();
    Net().DeleteSelection(*Host(), *edit, View(), undoKind);
    win_.FocusComponent(nullptr);
    win_.RecomputeBounds();
    // Read after the deletion, so the mode put back at the end is the one the deletion left, not
    // the one before it.
    const int mode = edit->mode;
    edit->mode = vc::kModeDelete;
    win_.Host().RefreshRelated(win_.Circuit());
    edit->mode = mode;
}

// ---- Drawing ----

void CCrcEditor::PaintSelection(QPainter& dc) const {
    const vc::CEditState* edit = State();
    // Drawn ahead of the other tests, so the marks show whatever the mode or selection is. They
    // are in cell coordinates, hence the shift by the scroll.
    if (!refusedMarks_.empty()) {
        dc.save();
        dc.translate(-win_.scroll_);
        for (const vc::PlacementMark& mark : refusedMarks_) {
            dc.setPen(QColor(0xFF, 0x00, 0x00));
            dc.setBrush(QColor(0xFF, 0x00, 0x00));
            // Qt draws a one-pixel outline one pixel past the rectangle's size, so the ellipse is
            // made one smaller to stay within the box.
            dc.drawEllipse(ToQRect(mark.box).adjusted(0, 0, -1, -1));
        }
        dc.restore();
    }
    if (drag_ == Drag::Band) {
        dc.save();
        dc.translate(-win_.scroll_);
        dc.setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc.setBrush(Qt::NoBrush);
        dc.drawRect(QRect(pressAt_, last_).normalized());
        dc.restore();
        return;
    }
    // Only a group of two or more parts in this network gets the dotted frame, and not while it is
    // dragged or its picture is being taken for the clipboard.
    if (!edit || !selectionShown_ || edit->SelectionNetwork() != &Net() ||
        edit->mode != vc::kModeGroup || edit->Selection().size() < 2) {
        return;
    }
    dc.save();
    dc.translate(-win_.scroll_);
    QPen pen(Qt::black, 1, Qt::DotLine);
    dc.setPen(pen);
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(ToQRect(edit->selectionRect));
    dc.restore();
}
