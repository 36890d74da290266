// The main window: menu, command tool bar, model bar, status bar, the
// animation timers of running circuits and the resolution watch, history and
// go-to-file (through the application), and the private messages 1027 and
// 1028, which are queued calls here.
#pragma once

#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lessonwnd/outcontrolwin.h"
#include "voltaria/platform/screen.h"

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QToolBar>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CAnRptDlg;
class CFrameEditHost;
class COutCrcCtlWin;
class CGuideWnd;
class CVL32EApp;
class CVL32EDoc;
class CStudVw;
class QAction;
class QLabel;
class QMenu;
class QTimer;

// The command tool bar: remembers the picture numbers of its image strip.
class CCmdToolBar : public QToolBar {
    Q_OBJECT
public:
    explicit CCmdToolBar(const QString& title, QWidget* parent = nullptr);

    // Builds the strip from pictures, left to right, at the bar's image size.
    void BuildStrip(const std::vector<unsigned>& pictures);
    // Position of a picture in the strip; 0 when absent.
    int ImageIndexOf(unsigned picture) const;
    const std::vector<unsigned>& StripPictures() const { return strip_; }
    QIcon ImageAt(int index) const;

private:
    std::vector<unsigned> strip_;
    std::vector<QIcon> images_;
};

// The component bar; its buttons come from the model library and their
// commands are model type codes.
class CModelToolBar : public CCmdToolBar {
    Q_OBJECT
public:
    explicit CModelToolBar(const QString& title, QWidget* parent = nullptr);
    // The model type codes of the buttons, in bar order.
    const std::vector<unsigned>& ModelIds() const { return ids_; }
    bool Build(const std::vector<unsigned>& modelIds);

signals:
    void EndGestureRequested();

protected:
    void enterEvent(QEnterEvent* event) override;

private:
    std::vector<unsigned> ids_;
};

class CMainFrame : public QMainWindow, public CElnFrame, public CDocShell {
    Q_OBJECT
public:
    // One entry of the tool bar table; command 0 is a separator.
    struct ToolEntry {
        uint32_t command;
        unsigned picture;
    };
    static const std::vector<ToolEntry>& ToolbarTable();

    explicit CMainFrame(CVL32EApp& app);
    ~CMainFrame() override;

    // Window creation: the resolution timer, the status bar; false when the
    // frame cannot be made.
    bool Create();

    // Shows a document: menu and bars for it, a new student view. Null
    // forgets the shown one.
    void ShowDocument(CVL32EDoc* doc);
    CVL32EDoc* CurrentDocument() const { return doc_; }
    CStudVw* CurrentStudentView() const { return view_; }
    void SetCurrentStudentView(CStudVw* view) { view_ = view; }

    // Bars.
    void RebuildBars();
    // The shown lesson's restrictions changed (the teacher link): the menu
    // and the bars are made again for them.
    void RestrictionsChanged();
    CCmdToolBar* ToolBar() const { return toolBar_; }
    CModelToolBar* ModelBar() const { return modelBar_; }
    void UpdateStartStopButton(bool stopping);
    void ShowFloatingBars(bool show) override;
    bool OverlapsDockedBars(const QRect& screenRect) const;

    // Commands by id, as the menu, the tool bars and the accelerators send
    // them; false when the command is unknown or disabled.
    bool OnCommand(uint32_t id);
    // The enabled state, check mark and text of every command.
    void UpdateCommandUI();
    // Circuit properties (32786) may be chosen: the focused circuit window
    // is stopped and neither bare nor locked.
    bool CircuitPropertiesEnabled() const;
    QAction* Action(uint32_t id) const;
    // True when the shown lesson withholds the command.
    bool IsRestricted(uint32_t id) const;

    // The analysis report window, when it is open.
    CAnRptDlg* ReportWindow() const;
    // Command 59411: closes the report window when it is open, opens it
    // otherwise.
    void ToggleReportWindow();

    // The user guide, opened at a page of it ("avvio.html",
    // "componenti.html#lampada"); empty: its first page.
    void OpenGuide(const QString& page = {});
    CGuideWnd* Guide() const;
    // Shift+F1: the guide at the topic of the window under the pointer.
    void OpenContextHelp();

    // Private messages: 1027 carries a document command, 1028 runs the
    // pending go-to-file. Both are queued, never run in the caller.
    void PostDocumentCommand(uint32_t id);
    void PostGotoFile();
    // The document's command dispatch: Start/stop all, reset stopwatches and
    // Undo; other ids are ignored.
    void DispatchDocumentCommand(uint32_t id);

    // Start/stop all (32785) and reset stopwatches (32791) over the
    // document's student view.
    void StartStopAll();
    void ResetAllStopwatches();

    // Animation reference counting.
    void StartAnimation();
    void StopAnimation();
    int RunningCircuits() const { return runningCircuits_; }
    int BlinkPhase() const { return blinkPhase_; }
    bool AnimationTimersActive() const;
    bool ResolutionTimerActive() const;
    const std::vector<QImage>& AnimationBitmaps() const { return animationBitmaps_; }
    // Timer ticks (the timers call these; tests may call them directly).
    void OnArrowsTimer();
    void OnBellTimer();
    void OnVentTimer();
    void OnResolutionTimer();
    voltaria::platform::ScreenSize CreationScreenClass() const { return creationScreenClass_; }

    // Editing state shared by the circuit controls (frameediting.cpp).
    int EditMode() const { return edit_.mode; }
    void SetEditMode(int mode);
    void EndGesture();
    uint32_t SelectedTool() const { return edit_.Tool(); }
    void SelectTool(uint32_t tool);
    voltaria::circuit::CEditState& EditState() { return edit_; }
    voltaria::circuit::CEditHost* EditHost();
    // Escape over the page: a component tool gives way to the drawing tool.
    void EscapeTool();
    // The edit commands act on the focused circuit: it exists, is stopped,
    // not bare and not locked, in the student view.
    bool EditCommandsEnabled() const;
    // The focused circuit's parts take new values: editable, or running
    // and neither bare nor locked.
    bool ValuesEditable() const;
    // The focused circuit's right-click menu (131, 132 or 134), shaped by
    // the lesson's restrictions; an empty menu is not shown.
    void ShowCircuitMenu(int menuId, const QPoint& globalPos);
    // The items of such a menu: command ids, 0 for a separator.
    std::vector<uint32_t> CircuitMenuItems(int menuId) const;
    COutControlWin* FocusedControl() const { return focused_; }
    void SetFocusedControl(COutControlWin* window);

    // Brings the window to the front (another instance asked for it).
    void Activate();
    // The window title: the lesson's file name (or its title) and the
    // program's; called whenever the document's name may have changed.
    void UpdateTitle();
    CVL32EApp& App() const { return app_; }
    // The File menu's recent lessons, newest first, by file name with the
    // folder in a tool tip.
    void UpdateRecentFiles();
    // Says in the status bar that a file was saved ("Salvato: NAME").
    void ShowSaved(const std::filesystem::path& file);
    // How many times the system's simple beep sounded (bells).
    int Beeps() const { return beeps_; }
    void Beep();

    // CElnFrame.
    QWidget* CurrentCircuitWindow(VSize* grabOffset) override;
    void NetworkDestroyed(const CElnNetwork* network) override;
    uint32_t ComponentTool() const override { return edit_.Tool(); }
    void SetComponentTool(uint32_t modelId) override;
    int MouseMode() const override { return edit_.mode; }
    void SetMouseMode(int mode) override { SetEditMode(mode); }
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void ShowReport(bool open) override;
    void CloseReportWindow() override;

    // CDocShell.
    bool HasStudentView() override { return view_ != nullptr; }
    void ClearSelection() override;
    std::optional<VPoint> ViewScrollPosition() override;
    void SetViewScrollPosition(VPoint position) override;
    std::string FocusedCircuitName() override;
    void FocusCircuitByName(const std::string& name) override;
    void DocumentRestored() override;
    std::optional<std::filesystem::path> AskSavePath(const std::string& proposal) override;
    void DocumentSaved(const std::filesystem::path& file) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void ApplyMenuRestrictions();
    void ToggleBar(uint16_t flag);
    void ApplyCursor();
    void UpdateEditCommandUI();
    COutCrcCtlWin* FocusedCircuit() const;
    // The editing state forgets the circuits of a page that is going.
    void ForgetCircuits();

    CVL32EApp& app_;
    CVL32EDoc* doc_ = nullptr;
    CStudVw* view_ = nullptr;
    CCmdToolBar* toolBar_ = nullptr;
    CModelToolBar* modelBar_ = nullptr;
    std::map<uint32_t, QAction*> actions_;
    std::vector<QAction*> recentActions_;
    std::vector<QMenu*> menus_;
    QAction* recentSeparator_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QPointer<CAnRptDlg> reportWindow_;
    QPointer<CGuideWnd> guide_;
    QLabel* messagePane_ = nullptr;
    voltaria::circuit::CEditState edit_;
    std::unique_ptr<CFrameEditHost> editHost_;
    int runningCircuits_ = 0;
    std::vector<QImage> animationBitmaps_;
    int blinkPhase_ = 0;
    int beeps_ = 0;
    voltaria::platform::ScreenSize creationScreenClass_;
    QTimer* arrowsTimer_ = nullptr;
    QTimer* bellTimer_ = nullptr;
    QTimer* ventTimer_ = nullptr;
    QTimer* resolutionTimer_ = nullptr;
    QPointer<COutControlWin> focused_;
    bool closing_ = false;
};
