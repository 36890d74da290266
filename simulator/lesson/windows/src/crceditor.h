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

#include <cstdint>
#include <memory>
#include <vector>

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
    void ShowBars(bool show) const;
    void DeleteSelection(int undoKind);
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
    QPoint wireFrom_;
    QPoint wireTo_;
    bool selectionShown_ = true;
    bool pressedInPaste_ = false;
};
