// The circuit editor's moves: a component or a group dragged by its body,
// with the wires on its terminals following it (or left behind while Shift
// is held), dropped by the placement rules with one undo point.
#include "crceditor.h"

#include "crceditgeom.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editactions.h"
#include "voltaria/circuit/editrules.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/wirefollow.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/pagehost.h"

#include <QPainter>

namespace vc = voltaria::circuit;
using namespace crcedit;

// ---- Moving a component ----

// The document drops the page's selection while it takes its snapshot; the
// part or group being grabbed stays selected.
void CCrcEditor::RecordUndoKeepingSelection(int kind) {
    vc::CEditState* edit = State();
    const std::vector<CCompCell*> cells = edit->Selection();
    const VRect rect = edit->selectionRect;
    const VRect marker = edit->markerRect;
    const int mode = edit->mode;
    CCompCell* focused = win_.FocusedCell();
    Host()->RecordUndo(kind, true);
    if (focused) {
        win_.FocusComponent(focused);
        Net().currentCell = focused;
    }
    edit->Select(Net(), cells);
    edit->focusedNetwork = &Net();
    edit->selectionRect = rect;
    edit->markerRect = marker;
    edit->mode = mode;
}

void CCrcEditor::StartMove() {
    vc::CEditState* edit = State();
    CCompCell* cell = win_.FocusedCell();
    if (!cell) {
        drag_ = Drag::None;
        return;
    }
    RecordUndoKeepingSelection(vc::kUndoKindMove);
    edit->mode = vc::kModeMove;
    ShowBars(false);
    const VRect& r = cell->draw.cellRect;
    grab_ = VSize{pressAt_.x() - r.left, pressAt_.y() - r.top};
    movedFrom_ = std::make_unique<CCompCell>(*cell);
    moving_ = cell;
    const VRect before = cell->draw.cellRect;
    // The wires on its terminals follow it, unless Shift is held: then the
    // part leaves its wires, and only the stubs at it go.
    following_ = std::make_unique<vc::CFollowingWires>();
    if (shiftHeld_) {
        vc::RemoveStubs(Net(), *edit, *cell);
    } else {
        following_->Detach(Net(), {cell});
    }
    ShowMoveHint(!shiftHeld_);
    hidden_ = {cell->CellId()};
    Invalidate(ToQRect(before).adjusted(-edit->WireTolX(), -edit->WireTolY(), edit->WireTolX(),
                                        edit->WireTolY()));
    // Set before the outline begins: a background that cannot be made
    // settles the move as leaving does, the part back where it was.
    drag_ = Drag::Move;
    if (!BeginOutline()) {
        return;
    }
    outline_.SetCell(cell);
    TrackMove(last_);
}

void CCrcEditor::TrackMove(QPoint p) {
    vc::CEditState* edit = State();
    CCompCell* cell = moving_;
    if (!cell) {
        return;
    }
    const QRect before = outline_.Extent();
    vc::LayOutCell(Net(), View(), *cell, ToVPoint(p), CompSetMinusSize);
    // Dragged onto a docked bar: the move is abandoned.
    const QRect screen(
        win_.mapToGlobal(win_.ToWidget(ToClient(ToQRect(cell->draw.cellRect))).topLeft()),
        ToQRect(cell->draw.cellRect).size());
    if (win_.Host().OverlapsDockedBars(screen)) {
        Invalidate(before);
        Settle();
        return;
    }
    edit->placement = vc::PlacementVerdict(Net(), *edit, View(), *cell);
    outline_.SetMarks(vc::PlacementMarks(*edit, *cell, edit->placement));
    ShowFollowers(VPoint{0, 0});
    MoveOutline(before);
}

void CCrcEditor::ShowFollowers(VPoint shift) {
    std::vector<QPolygon> routes;
    if (following_) {
        for (const std::vector<VPoint>& route : following_->Routes(shift)) {
            routes.push_back(ToPolygon(route));
        }
    }
    outline_.SetFollowers(std::move(routes));
}

void CCrcEditor::ShowMoveHint(bool follow) const {
    win_.Host().ShowEditHint(QString::fromUtf8(
        follow ? "I fili seguono il componente; tieni premuto Maiusc per staccarlo dai fili"
               : "Con Maiusc il componente lascia i suoi fili"));
}

std::unique_ptr<vc::CFollowingWires> CCrcEditor::TakeFollowing() {
    win_.Host().ShowEditHint(QString());
    return following_ ? std::move(following_) : std::make_unique<vc::CFollowingWires>();
}

void CCrcEditor::FinishMove() {
    vc::CEditState* edit = State();
    CCompCell* cell = moving_;
    const QRect before = outline_.Extent();
    outline_.End();
    hidden_.clear();
    moving_ = nullptr;
    ShowBars(true);
    Invalidate(before);
    if (!cell || !movedFrom_) {
        return;
    }
    const VRect from = movedFrom_->draw.cellRect;
    movedFrom_.reset();
    const std::unique_ptr<vc::CFollowingWires> wires = TakeFollowing();
    const vc::EditOutcome outcome =
        vc::DropComponentWithWires(Net(), *edit, View(), *Host(), *cell, from, *wires);
    grab_ = VSize{0, 0};
    if (outcome == vc::EditOutcome::TakeBack) {
        edit->mode = vc::kModeFocus;
        win_.Host().PostUndo();
        win_.update();
        return;
    }
    ShowChangedCircuit();
}

// ---- Moving a group ----

// Cells drawn on nothing, in the rectangle (cell coordinates): the page
// shows through their white.
QPixmap CCrcEditor::PictureOf(const std::vector<CCompCell*>& cells, const QRect& rect) const {
    const double ratio = win_.devicePixelRatioF();
    QPixmap picture(rect.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    {
        QPainter dc(&picture);
        dc.translate(-rect.topLeft());
        win_.DrawCellList(dc, cells);
    }
    return picture;
}

void CCrcEditor::StartGroupMove() {
    vc::CEditState* edit = State();
    const std::vector<CCompCell*> cells = edit->Selection();
    if (cells.empty()) {
        drag_ = Drag::None;
        return;
    }
    RecordUndoKeepingSelection(vc::kUndoKindMove);
    edit->mode = vc::kModeMoveGroup;
    ShowBars(false);
    following_ = std::make_unique<vc::CFollowingWires>();
    if (!shiftHeld_) {
        following_->Detach(Net(), cells);
    }
    ShowMoveHint(!shiftHeld_);
    const VRect& r = edit->selectionRect;
    groupFrom_ = r;
    grab_ = VSize{pressAt_.x() - r.left, pressAt_.y() - r.top};
    const QRect rect = ToQRect(r);
    const QPixmap picture = PictureOf(cells, rect);
    hidden_.clear();
    for (const CCompCell* cell : cells) {
        hidden_.push_back(cell->CellId());
    }
    selectionShown_ = false;
    Invalidate(rect.adjusted(-edit->SelectionMargin(), -edit->SelectionMargin(),
                             edit->SelectionMargin(), edit->SelectionMargin()));
    drag_ = Drag::Group;
    if (!BeginOutline()) {
        return;
    }
    groupAt_ = rect;
    outline_.SetPicture(picture, rect.topLeft());
    TrackMove(last_);
}

void CCrcEditor::FinishGroup() {
    vc::CEditState* edit = State();
    const QRect before = outline_.Extent();
    outline_.End();
    hidden_.clear();
    selectionShown_ = true;
    ShowBars(true);
    Invalidate(before);
    grab_ = VSize{0, 0};
    const std::unique_ptr<vc::CFollowingWires> wires = TakeFollowing();
    const QRect at = groupAt_;
    const QRect area = win_.CellArea().adjusted(1, 1, -1, -1);
    // Inside the cell area shrunk by 1, edges excluded.
    const bool inside = at.left() > 0 && at.top() > area.top() && at.right() + 1 < area.right() &&
                        at.bottom() + 1 < area.bottom();
    if (win_.Circuit().bare || !inside) {
        // Back where its picture was taken, still selected, with its wires.
        wires->Restore(Net());
        edit->rememberedTool = edit->Tool();
        edit->rememberedMode = vc::kModeGroup;
        edit->mode = win_.Circuit().bare ? vc::kModeSelect : vc::kModeNone;
        win_.Host().SetEditCursor(vc::kCursorArrow);
        win_.update();
        EditChanged();
        return;
    }
    const QPoint delta = at.topLeft() - ToQRect(groupFrom_).topLeft();
    if (!delta.isNull()) {
        const vc::EditView view = View();
        for (CCompCell* cell : edit->Selection()) {
            vc::LayOutCell(Net(), view, *cell, VPoint{delta.x(), delta.y()}, CompSetFromCellOrigin);
        }
        edit->selectionRect = ToVRect(at);
        Host()->MarkModified();
    }
    if (!wires->Empty() && !wires->Reattach(Net(), *edit, View())) {
        Host()->Beep();
        edit->mode = vc::kModeGroup;
        win_.Host().PostUndo();
        win_.update();
        return;
    }
    edit->mode = vc::kModeGroup;
    win_.RecomputeBounds();
    win_.update();
    EditChanged();
}
