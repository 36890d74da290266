// What the control windows of a lesson page need from the view and the frame
// that host them, and how a view builds them.
//
// The student view and the main frame implement CPageHost; a headless page
// (CPageWidget, used to render lessons to images and by the tests) has its
// own simple implementation. The windows never own their profiles; the host
// outlives its windows.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <vector>

class CElnFrame;
class CLessonApp;
class COUT_VW_Control;
class CVL32EDoc;
class COUT_VW_CrcCtl;
class COutControlWin;
class COutCrcCtlWin;
class QPoint;
class QRect;
class QWidget;

namespace voltaria::circuit {
class CEditHost;
class CEditState;
} // namespace voltaria::circuit

class CPageHost {
public:
    virtual ~CPageHost();

    // The application's lesson side: the drawing font, the pending go-to-file
    // command that a button sets.
    virtual CLessonApp& App() = 0;
    // The main window as the circuit networks see it while they run; null
    // when there is none (the networks then ask nothing of a main window).
    virtual CElnFrame* Frame() { return nullptr; }

    // A circuit started (stopped): the frame counts it in its running
    // circuits and starts the animation timers at the first (stops them at
    // the last).
    virtual void StartAnimation() = 0;
    virtual void StopAnimation() = 0;
    // 0 or 1, flipped by the frame's arrows timer every 500 ms: the row of
    // current-direction arrow pictures that running circuits draw.
    virtual int BlinkPhase() const = 0;

    // The circuit started, stopped or has a new solution: the view repaints
    // the circuit's window and refills and repaints the windows of its
    // related controls (its tables). CPageOps::RefreshRelated does exactly
    // that over a list of windows.
    virtual void RefreshRelated(const COUT_VW_CrcCtl& circuit) = 0;

    // The control takes the focus (the frame's focused window, hovered
    // window and focused circuit become it); the previous focused window, if
    // any, repaints its caption.
    virtual void FocusControl(COutControlWin* window) = 0;
    // The frame's focused control window, or null.
    virtual COutControlWin* FocusedControl() const = 0;

    // A single circuit started (`started`) or stopped by its own button or
    // command: when no circuit of the view is stopped (runs) any more while
    // the document's all-running flag is 0 (1), the frame inverts the flag
    // as for command 32785 (Start/stop all) from message 1027.
    virtual void AllRunningChanged(bool started) = 0;

    // A button's command set the application's pending command: the frame
    // acts on it later (message 1028, posted, never sent).
    virtual void PostPendingCommand() = 0;

    // The frame's editing mode (0 no operation, 4 a component focused, 12 a
    // slider being dragged, ...).
    virtual int EditMode() const = 0;
    virtual void SetEditMode(int mode) = 0;

    // The window that shows a profile, or null. Tables and circuits use it to
    // follow each other's focused component; the default finds none, and
    // then they simply do not follow. CPageOps::WindowOf answers it over a
    // list of windows.
    virtual COutControlWin* WindowOf(const COUT_VW_Control& /*profile*/) const { return nullptr; }

    // The clock of running circuits in whole seconds. The program uses the
    // wall clock; a headless page may use its own to run deterministically.
    virtual qint64 NowSeconds() const;
    // Whether circuit windows start their own one-second network timers.
    // A headless page returns false and calls COutCrcCtlWin::NetworkTick
    // itself.
    virtual bool RealTimers() const { return true; }
    // The system's simple beep (bells); the program lets Qt sound it.
    virtual void Beep();

    // Editing. The editing state that every circuit control of the page
    // shares, and the document's side of an edit; a host without them
    // (null) offers no editing and its circuits only run.
    virtual voltaria::circuit::CEditState* EditState() { return nullptr; }
    virtual voltaria::circuit::CEditHost* EditHost() { return nullptr; }
    // The application cursor for a cursor resource (148 arrow, 149 placing,
    // 150 moving, 151 pasting, 152 drawing a wire).
    virtual void SetEditCursor(int /*cursorId*/) {}
    // Whether a screen rectangle meets a docked tool bar or component bar.
    virtual bool OverlapsDockedBars(const QRect& /*screenRect*/) const { return false; }
    // Posts Undo to the frame (message 1027): a step that recorded its undo
    // point and was then refused is taken back after the event has ended.
    virtual void PostUndo() {}
    // The selection, the clipboard or the mode changed: the frame updates
    // its commands.
    virtual void EditStateChanged() {}
    // A hint on the status bar while a gesture lasts (an empty text clears
    // it): what the drag does, or what the next click will do.
    virtual void ShowEditHint(const QString& /*text*/) {}
    // The circuit's right-click menu (131, 132 or 134) at a screen point.
    virtual void ShowCircuitMenu(int /*menuId*/, const QPoint& /*globalPos*/) {}
    // The view shows the frame's selection: its cells take the selected
    // mark and every circuit and table window but `control` repaints (a
    // selection elsewhere has just been dropped).
    virtual void MarkSelectionRepaintOthers(COutControlWin* /*control*/) {}
    // Appends to `list` every text window whose rectangle (in the page's
    // coordinates, as the windows' geometry) meets `rect`.
    virtual void TextControlsIn(const QRect& /*rect*/,
                                std::vector<COutControlWin*>& /*list*/) const {}
};

// Builds one window per text, circuit, table and button profile of the
// document, in the order of its control list, as children of `parent`
// (the view's page widget). Graph profiles get no window. Each window is
// visible, at its profile's rectangle (an empty rectangle of a circuit or
// table gives (10 i, 10 i, 10 i + 100, 10 i + 150) for its position i), with
// the profile's name as window title and its global id as object id. Raises
// the document's count of shown circuits for every circuit window.
std::vector<std::unique_ptr<COutControlWin>> BuildControlWindows(CVL32EDoc& doc, QWidget* parent,
                                                                 CPageHost& host);

// The page-wide operations of a view over its control windows, shared by the
// student view and the headless page.
namespace CPageOps {
using Windows = std::vector<std::unique_ptr<COutControlWin>>;

// The circuit windows among them (the view's activeControls holds these and
// the tables).
std::vector<COutCrcCtlWin*> CircuitWindows(const Windows& windows);
// The window whose child id is the profile's global id, or null.
COutControlWin* WindowOf(const Windows& windows, const COUT_VW_Control& profile);
// Repaints the circuit's window and refills and repaints its related tables.
void RefreshRelated(const Windows& windows, const COUT_VW_CrcCtl& circuit);
// Timer 900 (every 500 ms): every running circuit redraws its arrows and
// steps its run button picture. The caller flips its blink phase afterwards.
void AdvanceTick(const Windows& windows);
// Timer 901 (every 450 ms): true when a running circuit holds a sounding bell.
bool AnyBellSounding(const Windows& windows);
// Timer 902 (every 10 ms): every running circuit turns its fans one step.
void Animate(const Windows& windows);
// Start/stop all for the view: with `allRunning` stops every running circuit
// that is not excluded, otherwise starts every stopped one. Returns whether
// any circuit was visited. The caller inverts the document's flag.
bool StartStopAll(const Windows& windows, bool allRunning);
// A run-circuits button: the circuits it names (global ids, -1 for none)
// start when any of them is stopped, and stop when all of them run. Returns
// whether it named a circuit window.
bool StartStopCircuits(CPageHost& host, CVL32EDoc& doc, const std::vector<int32_t>& circuitIds);
// The view's MarkSelectionRepaintOthers over its circuit and table windows.
void MarkSelectionRepaintOthers(const std::vector<COutControlWin*>& active,
                                voltaria::circuit::CEditState& edit, COutControlWin* control);
// The view's TextControlsIn over its windows.
void TextControlsIn(const Windows& windows, const QRect& rect, std::vector<COutControlWin*>& list);
// Resets the stopwatch of every circuit that is not excluded and has one.
void ResetAllStopwatches(const Windows& windows);
// Whether some (not excluded) circuit runs / is stopped.
bool AnyRunning(const Windows& windows);
bool AnyStopped(const Windows& windows);
} // namespace CPageOps
