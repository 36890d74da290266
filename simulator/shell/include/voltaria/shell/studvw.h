// The page view: a scrolling window over the lesson page holding one
// window per text, circuit, table and button control, and the student's
// page-wide commands (Start/stop all, reset stopwatches, the context menu,
// the per-tick animation).
#pragma once

#include "voltaria/lessonwnd/pagehost.h"

#include <QScrollArea>

#include <vector>

class CMainFrame;
class CVL32EApp;
class CVL32EDoc;
class COutControlWin;
class COutCrcCtlWin;
class COUT_VW_Control;

class CVL32View : public QScrollArea, public CPageHost {
    Q_OBJECT
public:
    CVL32View(CVL32EApp& app, CMainFrame& frame, QWidget* parent = nullptr);
    ~CVL32View() override;

    CVL32EDoc* Document() const { return doc_; }
    // Takes the document, sizes the page and builds the windows.
    virtual void OnInitialUpdate(CVL32EDoc& doc);
    virtual void BuildControls();
    void ClearControls();

    // Every control window, in document order, and the circuit and table
    // windows among them.
    const CPageOps::Windows& ControlWindows() const { return controlWindows_; }
    const std::vector<COutControlWin*>& ActiveControls() const { return activeControls_; }
    std::vector<COutCrcCtlWin*> CircuitWindows() const;
    QWidget* Page() const { return page_; }
    // What the page's scroll range covers: the logical screen, or as far as
    // the controls reach with a small margin when they reach beyond it, but
    // never beyond the lesson page.
    QSize PageExtent() const;
    // Sizes the page to its extent (the control windows moved or grew).
    void UpdatePageExtent();

    // Page-wide operations.
    void ShowViewers(bool show);
    void RepaintControls(const std::vector<COUT_VW_Control*>& profiles);
    void RepaintCircuitOf(const COUT_VW_Control& profile);
    void ClearSelectionExcept(COutControlWin* control);

    // CPageHost.
    CLessonApp& App() override;
    CElnFrame* Frame() override;
    void StartAnimation() override;
    void StopAnimation() override;
    int BlinkPhase() const override;
    void RefreshRelated(const COUT_VW_CrcCtl& circuit) override;
    void FocusControl(COutControlWin* window) override;
    COutControlWin* FocusedControl() const override;
    void AllRunningChanged(bool started) override;
    void PostPendingCommand() override;
    int EditMode() const override;
    void SetEditMode(int mode) override;
    void Beep() override;
    voltaria::circuit::CEditState* EditState() override;
    voltaria::circuit::CEditHost* EditHost() override;
    void SetEditCursor(int cursorId) override;
    bool OverlapsDockedBars(const QRect& screenRect) const override;
    void PostUndo() override;
    void EditStateChanged() override;
    void ShowCircuitMenu(int menuId, const QPoint& globalPos) override;
    void ShowEditHint(const QString& text) override;
    void MarkSelectionRepaintOthers(COutControlWin* control) override;
    void TextControlsIn(const QRect& rect, std::vector<COutControlWin*>& list) const override;

protected:
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    CVL32EApp& app_;
    CMainFrame& frame_;
    CVL32EDoc* doc_ = nullptr;
    QWidget* page_ = nullptr;
    bool extentPending_ = false;
    CPageOps::Windows controlWindows_;
    std::vector<COutControlWin*> activeControls_;
};

class CStudVw : public CVL32View {
    Q_OBJECT
public:
    CStudVw(CVL32EApp& app, CMainFrame& frame, QWidget* parent = nullptr);

    void OnInitialUpdate(CVL32EDoc& doc) override;
    void BuildControls() override;

    // For every circuit that is not excluded: stop it when all run, start it
    // otherwise; the frame's button follows. Returns whether any was visited.
    bool StartStopView();
    void ResetStopwatches();
    // The frame's arrows timer.
    void AdvanceTick();
    bool AnyRunning() const;
    bool AnyStopped() const;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
