// The window of a circuit control: a caption bar with the title, the
// stopwatch and the run button, and below it the circuit's cells drawn by
// their models. While the circuit runs the window ticks once a second,
// shows current-direction arrows and node marks, and lets the student act on
// switches, push buttons and variable resistors.
#pragma once

#include "voltaria/lessonwnd/outcontrolwin.h"
#include "voltmdls/records.h"

#include <QImage>
#include <QPixmap>

#include <functional>
#include <memory>
#include <vector>

class CCompCell;
class CCrcEditor;
class CCompViewerWnd;
class CElnNetwork;
class COUT_VW_CrcCtl;
class CRunButton;
class CStopwatchWnd;
class QTimer;

class COutCrcCtlWin : public COutControlWin {
    Q_OBJECT
public:
    // Editing modes of the frame that a running circuit uses.
    static constexpr int kModeFocused = 4;
    static constexpr int kModeSlider = 12;
    // The window's dialog-like edge, in pixels on every side.
    static constexpr int kEdge = 2;

    COutCrcCtlWin(CVL32EDoc& doc, COUT_VW_CrcCtl& profile, CPageHost& host, QWidget* parent);
    ~COutCrcCtlWin() override;

    COUT_VW_CrcCtl& Circuit() const;
    CElnNetwork& Network() const;

    // Layout, in client coordinates (inside the edge).
    QRect ClientRect() const;
    QRect CaptionRect() const { return caption_; }
    QRect RunButtonRect() const { return runRect_; }
    QRect StopwatchRect() const { return watchRect_; }
    // The client area below the caption bar.
    QRect CellArea() const;
    CRunButton* RunButton() const { return runButton_; }
    CStopwatchWnd* Stopwatch() const { return stopwatch_; }
    // The union of the cell rectangles; the empty bounds when there is none.
    VRect Bounds() const { return bounds_; }
    void RecomputeBounds();

    // Running.
    bool IsRunning() const { return running_; }
    // Not started or stopped by the page's Start/stop all (a bare circuit).
    bool IsExcluded() const;
    void Start(bool fromAll = false);
    void Stop(bool fromAll = false);
    // The Start/stop command and the run button: focus, then stop when
    // running, else start.
    void StartStop();
    // The one-second network timer.
    void NetworkTick();
    // The frame's arrows timer: the run button steps its picture and, with
    // the arrows shown, the arrows are drawn again in the blink phase.
    void AdvanceTick();
    // The frame's fan timer: every visible fan turns one step.
    void Animate();
    // A bell of this running circuit is ringing.
    bool HasSoundingBell() const;
    // The stopwatch's reset: elapsed time 0, counting from now (a running
    // circuit is stopped and started again).
    void ResetStopwatch();
    // Every battery back to its initial charge, then a repaint.
    void ResetSources();
    // The circuit solved again (a press, a slider step, a battery run down):
    // its related controls follow.
    void Resolve();
    int StartTime() const { return static_cast<int>(startTime_); }

    // The cell under a point of the client area (wires by their cell
    // rectangle, components by picture or label, right and bottom edges
    // excluded); with a focused component in mode 4 it answers first.
    CCompCell* CellAtPoint(QPoint clientPoint) const;
    // Left button on a running circuit at a client point, and its release.
    void PressRunning(QPoint clientPoint);
    void ReleaseRunning();
    void MoveRunning(QPoint clientPoint);
    // The focused component of this circuit, or null.
    CCompCell* FocusedCell() const;
    // Focuses a component of this circuit (none: drops the focus): it is
    // marked selected and every table of the circuit selects its row.
    void FocusComponent(CCompCell* cell);
    // The component of that name, or null.
    CCompCell* CellNamed(const std::string& name) const;

    void RepaintPart(const QRect* area, bool erase) override;
    void ClearSelection() override;
    void Draw(QPainter& dc) override;
    void Refresh() override;
    // Repaints one cell's rectangle grown by 2.
    void RepaintCell(const CCompCell& cell);

    // Opens the value dialog of a component of this (stopped) circuit; the
    // dialog's answer: 1 taken, 0 cancelled or not editable.
    int EditCellValues(CCompCell& cell);

    // Editing (crceditor.cpp). The edit commands that act on this circuit's
    // selection (Copy, Cut, Paste, Delete, Select all, Properties): false
    // when the command does nothing here.
    bool EditCommand(uint32_t id);
    // A component or a group of this circuit is selected.
    bool HasSelection() const;
    // A drag is under way in this window.
    bool InGesture() const;
    // What makes the saved background a drag moves over: by default a
    // picture of the cell area without the dragged cells. A null pixmap
    // means it could not be made (no memory for it); the gesture is then
    // abandoned with a message. Null restores the default.
    using BackgroundSaver = std::function<QPixmap(COutCrcCtlWin&)>;
    void SetBackgroundSaver(BackgroundSaver saver) { saver_ = std::move(saver); }
    QPixmap MakeSavedBackground();
    // The operation in progress is abandoned as when the pointer leaves it
    // for another control, and the window repainted.
    void SettleGesture();

    // ---- Component viewers (crcviewers.cpp) ----
    // The Component viewer command (32782) on the focused component: with
    // the circuit stopped the definition dialog opens first where the cell
    // allows it. The right button on a running circuit's component asks the
    // same without the dialog (`define` false).
    void ComponentViewer();
    void ComponentViewer(CCompCell& cell, bool define);
    // The open viewer of a cell of this circuit, or null.
    CCompViewerWnd* ViewerOf(const CCompCell& cell) const;
    std::vector<CCompViewerWnd*> Viewers() const;
    // Opens (or raises) the viewer of a cell that has quantities to show.
    CCompViewerWnd* OpenViewer(CCompCell& cell);
    // Closes a cell's viewer (the cell is about to be deleted).
    void CloseViewerOf(const CCompCell& cell);
    // Hides (while parts are moved) or shows again every viewer.
    void ShowViewers(bool show);
    void RefreshViewers();
    // Opens the viewers that the cells of a lesson just read keep open.
    void OpenSavedViewers();
    // A viewer's Modify (message 1030): later, focus the component and show
    // the definition dialog again.
    void PostViewerDefinition(int32_t cellId);
    void DefineViewer(int32_t cellId);
    // A viewer closed by the student leaves the circuit's list.
    void ForgetViewer(CCompViewerWnd* viewer);
    // The lower right corner of a component's cell rectangle, on the screen.
    QPoint CellCornerOnScreen(const CCompCell& cell) const;
    // The right button on a running circuit: the viewer of the component
    // under the point.
    void RightPressRunning(QPoint clientPoint);

    // The circuit properties dialog (32786): 1 accepted, 0 cancelled.
    int EditProperties();

    // The eight arrow pictures in rows of four (row 0 and row 1 alternate).
    static const std::vector<QImage>& ArrowBitmaps(double devicePixelRatio);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    friend class CCrcEditor;

    void Layout();
    // The cell area as it shows now without the cells being dragged: the
    // background a drag outline moves over. Null when it cannot be made.
    QPixmap SavedBackground();
    void DrawCellList(QPainter& dc, const std::vector<CCompCell*>& cells);
    void DrawCaption(QPainter& dc);
    void DrawCells(QPainter& dc, const QRect& area);
    void DrawFigures(QPainter& dc, const QRect& visible);
    // Gives every battery its discharge step for the tick; true when a
    // model asked for a new solution.
    bool TickSources();
    void ReleasePushButton();
    QPoint ToClient(QPoint widgetPoint) const;
    QRect ToWidget(const QRect& clientRect) const;
    void Focus();

    QRect caption_;
    QRect runRect_;
    QRect watchRect_;
    CRunButton* runButton_ = nullptr;
    CStopwatchWnd* stopwatch_ = nullptr;
    QPoint scroll_{0, 0};
    VRect bounds_{kIntMax, kIntMax, -kIntMax - 1, -kIntMax - 1};
    QTimer* timer_ = nullptr;
    qint64 startTime_ = 0;
    bool running_ = false;
    CCompCell* focused_ = nullptr;
    CCompCell* pressedButton_ = nullptr;
    std::unique_ptr<CCrcEditor> editor_;
    BackgroundSaver saver_;
};
