// The editing interaction of a circuit window: what a press, a drag, a
// release, a right click or a double click does to a stopped circuit in each
// editing mode, the commands that act on its selection, leaving a control in
// the middle of a gesture and coming back. The decisions are the circuit
// library's editing operations and rules; this class turns the window's
// events into those calls and keeps the drag outline they paint.
#pragma once

#include "dragoutline.h"

#include "voltaria/circuit/editstate.h"

#include <QPoint>
#include <qnamespace.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace voltaria::circuit {
class CFollowingWires;
}
class CCompCell;
class CElnNetwork;
class COutCrcCtlWin;
class QPainter;

class CCrcEditor {
public:
    explicit CCrcEditor(COutCrcCtlWin& window);
    ~CCrcEditor();
    CCrcEditor(const CCrcEditor&) = delete;
    CCrcEditor& operator=(const CCrcEditor&) = delete;

    // The window describes itself to the editing operations.
    voltaria::circuit::EditView View() const;
    // The frame's editing state and the document's side, when the page
    // offers editing at all.
    voltaria::circuit::CEditState* State() const;
    voltaria::circuit::CEditHost* Host() const;
    // Editing is possible: the page edits, the circuit is stopped and not
    // locked (a bare circuit only hands out copies).
    bool CanEdit() const;

    // The keys held with the mouse event about to be handed on (Shift keeps
    // a moved part away from its wires).
    void SetModifiers(Qt::KeyboardModifiers modifiers) {
        shiftHeld_ = (modifiers & Qt::ShiftModifier) != 0;
    }
    // Mouse events on a stopped circuit, in client coordinates.
    void Press(QPoint client);
    void Move(QPoint client, bool leftHeld);
    void Release(QPoint client);
    // A right button press while the left one may be held (turning a part).
    void RightPress(QPoint client, bool leftHeld);
    // The menu a right click opens: 131, 132, 134 or 0 for none.
    int ContextMenuId() const;
    // A double click on a wire cuts it at the point; true when it was one.
    bool SplitWireAt(CCompCell& wire, QPoint client);
    // The pointer came over the window: a gesture left behind resumes.
    void Resume();
    // An operation in progress is abandoned as the pointer left for good.
    void Settle();
    // A drag is under way (an outline is shown or a drag is about to begin).
    bool InGesture() const;

    // The edit commands that act on this circuit: Copy, Cut, Paste, Delete,
    // Select all and Properties. False when the command does nothing here.
    bool Command(uint32_t id);
    bool HasSelection() const;

    // Whether a cell is left out of the normal drawing (it is being dragged).
    bool IsHidden(const CCompCell& cell) const;
    const CDragOutline& Outline() const { return outline_; }
    // The selection rectangle of a group, or the marker of the focused
    // component, as a dotted focus rectangle (not in pictures of the
    // selection).
    void PaintSelection(QPainter& dc) const;
    void SetSelectionShown(bool shown) { selectionShown_ = shown; }

    // The cursor for a point under the pointer.
    int CursorAt(QPoint client) const;

private:
    enum class Drag { None, PendingMove, PendingWire, PendingGroup, Band, Place, Wire, Move, Group };

    CElnNetwork& Net() const;
    QPoint ToCells(QPoint client) const;
    QRect ToClient(const QRect& cells) const;
    void Invalidate(const QRect& cells) const;
    void SyncFocus();
    void EditChanged() const;

    void PressSelecting(QPoint cells, CCompCell* cell);
    bool PressOnConnectionPoint(QPoint cells);
    void StartPaletteCopy(CCompCell& cell);
    bool BeginOutline();
    void AbandonForSaver();
    void MoveOutline(const QRect& before);

    void StartPlacing(QPoint cells);
    void LayOutTemplate(QPoint cells);
    void StartMove();
    void StartGroupMove();
    void TrackMove(QPoint cells);
    void TrackWire(QPoint cells);
    void FinishPlacing();
    void FinishMove();
    void FinishGroup();
    void FinishWire();
    void FinishBand();
    void FinishPaste(QPoint cells);
    void ShowPasteOutline(QPoint cells);
    QPoint PointerInCells() const;
    void ShowBars(bool show) const;
    void ShowFollowers(VPoint shift);
    void ShowMoveHint(bool follow) const;
    std::unique_ptr<voltaria::circuit::CFollowingWires> TakeFollowing();
    void DeleteSelection(int undoKind);
    void RotateSelection();
    void ShowChangedCircuit();
    QPixmap PictureOf(const std::vector<CCompCell*>& cells, const QRect& rect) const;
    void ForgetRefusal();
    void RecordUndoKeepingSelection(int kind);

    COutCrcCtlWin& win_;
    CDragOutline outline_;
    Drag drag_ = Drag::None;
    QPoint pressAt_;
    QPoint last_;
    VSize grab_{0, 0};
    // The moved component, and how it was when the move began.
    CCompCell* moving_ = nullptr;
    std::unique_ptr<CCompCell> movedFrom_;
    std::vector<int32_t> hidden_;
    VRect groupFrom_{};
    QRect groupAt_;
    // Where the pointer holds the outline of what is pasted.
    QPoint pasteGrab_;
    QPoint wireFrom_;
    QPoint wireTo_;
    // The wires that follow the part or group being moved.
    std::unique_ptr<voltaria::circuit::CFollowingWires> following_;
    bool shiftHeld_ = false;
    bool selectionShown_ = true;
    // Where a refused turn would have put the part's points.
    std::vector<voltaria::circuit::PlacementMark> refusedMarks_;
    bool pressedInPaste_ = false;
};
