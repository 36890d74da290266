/*
 * Shows a lesson as a white page inside a scroll area and ties the control windows on it to the
 * main frame and the application. A document is handed over first, then the windows are built from
 * it; until then doc_ is null, and the methods that need it return early or skip that part.
 * controlWindows_ holds the windows, while activeControls_ points at the circuits and tables among
 * them, so the two lists are filled and emptied together. Requests coming from a window are passed
 * on to the frame or the application, and work over the whole page goes to CPageOps with the list.
 */
#include "voltaria/shell/studvw.h"

#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/outcontrolwin.h"
#include "voltaria/platform/screen.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/shell/commands.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/vl32eapp.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>

namespace cmd = voltaria::shell::cmd;

namespace {
// Of the window kinds, these two alone enter activeControls_, the list used for selection and for
// the first focus.
constexpr int32_t kCircuitKind = 2002;
constexpr int32_t kTableKind = 2003;
} // namespace

CVL32View::CVL32View(CVL32EApp& app, CMainFrame& frame, QWidget* parent)
    : QScrollArea(parent), app_(app), frame_(frame) {
    page_ = new QWidget;
    page_->setAutoFillBackground(true);
    QPalette palette = page_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    page_->setPalette(palette);
    // The scroll area takes ownership of page_ here, which is why the destructor does not delete
    // it. With resizing off, the page keeps the size UpdatePageExtent gives it and does not follow
    // the viewport.
    setWidget(page_);
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    // A window larger than the page shows more of the same white page.
    viewport()->setAutoFillBackground(true);
    viewport()->setPalette(palette);
}

CVL32View::~CVL32View() {
    // ClearControls writes to the document, so a document still set in doc_ must be alive when the
    // view is destroyed.
    ClearControls();
}

void CVL32View::OnInitialUpdate(CVL32EDoc& doc) {
    doc_ = &doc;
    BuildControls();
}

// Starts from the screen size, grows it to reach the farthest control, and cuts the result to the
// lesson's page size. On a screen 1920 wide, a control whose right() is 1999 gives 2000 + 10 =
// 2010; a page width of 2005 would then bring it down to 2005.
QSize CVL32View::PageExtent() const {
    const voltaria::platform::ScreenSize screen = voltaria::platform::LogicalScreenSize();
    QSize extent(screen.width, screen.height);
    if (!doc_) {
        return extent;
    }
    // The null rectangle has a right() and bottom() of -1, so a page without windows gives 0 in
    // the tests below and keeps the screen size.
    QRect reach;
    for (const auto& window : controlWindows_) {
        reach = reach.united(window->geometry());
    }
    // A margin past the farthest control, where one passes the screen.
    constexpr int kMargin = 10;
    if (reach.right() + 1 > extent.width()) {
        extent.setWidth(reach.right() + 1 + kMargin);
    }
    if (reach.bottom() + 1 > extent.height()) {
        extent.setHeight(reach.bottom() + 1 + kMargin);
    }
    // The lower limit of 1 keeps a page width or height of zero or less from giving an empty page.
    return extent.boundedTo(QSize(std::max(1, doc_->PageWidth()), std::max(1, doc_->PageHeight())));
}

void CVL32View::UpdatePageExtent() {
    // Cleared before the work, so that a move arriving from now on can queue another update.
    extentPending_ = false;
    const QSize extent = PageExtent();
    if (page_->size() != extent) {
        page_->resize(extent);
    }
}

// Watches the control windows and queues one update of the page size when one of them moves or
// grows. The event itself is passed on, never swallowed.
bool CVL32View::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::Move || event->type() == QEvent::Resize) && !extentPending_ &&
        watched->parent() == page_) {
        // Once for a burst of moves: a table sizes itself row by row.
        extentPending_ = true;
        // The zero timer fires once control is back in the event loop, after the moves made in one
        // go.
        QTimer::singleShot(0, this, &CVL32View::UpdatePageExtent);
    }
    return QScrollArea::eventFilter(watched, event);
}

void CVL32View::BuildControls() {
    ClearControls();
    if (!doc_) {
        return;
    }
    horizontalScrollBar()->setValue(0);
    verticalScrollBar()->setValue(0);
    // The windows are placed on an unscrolled page.
    const VPoint saved = doc_->scroll;
    doc_->scroll = VPoint{0, 0};
    controlWindows_ = BuildControlWindows(*doc_, page_, *this);
    for (const auto& window : controlWindows_) {
        if (window->Kind() == kCircuitKind || window->Kind() == kTableKind) {
            // A bare pointer into controlWindows_: it must not be used after that list is cleared.
            activeControls_.push_back(window.get());
        }
        window->installEventFilter(this);
    }
    // The filter was installed only after the windows were placed, so the page is sized by hand
    // here. It comes before the scroll bars are set, because their range follows the page size and
    // setValue cuts a value to that range.
    UpdatePageExtent();
    doc_->scroll = saved;
    if (saved.x >= 0 && saved.y >= 0) {
        horizontalScrollBar()->setValue(saved.x);
        verticalScrollBar()->setValue(saved.y);
    }
    // The viewers the lesson keeps open, once the windows stand where they
    // are shown.
    for (COutCrcCtlWin* circuit : CircuitWindows()) {
        // The circuit is the timer's context object: if it is destroyed before the timer fires,
        // the call is dropped and the captured pointer is never used.
        QTimer::singleShot(0, circuit, [circuit] { circuit->OpenSavedViewers(); });
    }
}

// The order matters: the frame lets go of its focused control and the bare pointers are dropped
// before the windows themselves go, so neither is left pointing at a destroyed window.
void CVL32View::ClearControls() {
    if (frame_.FocusedControl()) {
        frame_.SetFocusedControl(nullptr);
    }
    activeControls_.clear();
    controlWindows_.clear();
    if (doc_) {
        doc_->studentCircuitWindows = 0;
    }
}

std::vector<COutCrcCtlWin*> CVL32View::CircuitWindows() const {
    return CPageOps::CircuitWindows(controlWindows_);
}

void CVL32View::ShowViewers(bool show) {
    for (COutCrcCtlWin* circuit : CircuitWindows()) {
        for (const auto& viewer : circuit->Circuit().viewers) {
            // The cast gives null for a viewer that no longer exists or is not a widget, and such
            // an entry is skipped.
            if (auto* widget = qobject_cast<QWidget*>(viewer.data())) {
                widget->setVisible(show);
            }
        }
        circuit->RepaintPart(nullptr, true);
    }
}

void CVL32View::RepaintControls(const std::vector<COUT_VW_Control*>& profiles) {
    for (const COUT_VW_Control* profile : profiles) {
        for (const auto& window : controlWindows_) {
            // Matched by id and without stopping at the first hit, so every window with this id is
            // repainted.
            if (window->ChildId() == profile->globalId) {
                window->RepaintPart(nullptr, true);
            }
        }
    }
}

void CVL32View::RepaintCircuitOf(const COUT_VW_Control& profile) {
    for (COutControlWin* window : activeControls_) {
        // Compares addresses, not contents: a copy of the profile would match no window.
        if (window->Kind() == kCircuitKind && &window->Profile() == &profile) {
            window->RepaintPart(nullptr, true);
        }
    }
}

void CVL32View::ClearSelectionExcept(COutControlWin* control) {
    // Each window repaints what its selection marks covered, and only a
    // window that shows a selection has any: asking every window to repaint
    // would draw the whole page again (seconds, on a page of long texts)
    // each time a lesson is saved or an undo point taken.
    for (COutControlWin* window : activeControls_) {
        // With a null control, every circuit and table loses its selection.
        if (window != control) {
            window->ClearSelection();
        }
    }
}

void CVL32View::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    if (doc_) {
        // Keeps the position in the document in step with the scroll bars, whoever moves them.
        doc_->scroll = VPoint{horizontalScrollBar()->value(), verticalScrollBar()->value()};
    }
    if (dx != 0) {
        viewport()->update();
    }
}

CLessonApp& CVL32View::App() {
    return app_.Lesson();
}
CElnFrame* CVL32View::Frame() {
    return &frame_;
}
void CVL32View::StartAnimation() {
    frame_.StartAnimation();
}
void CVL32View::StopAnimation() {
    frame_.StopAnimation();
}
int CVL32View::BlinkPhase() const {
    return frame_.BlinkPhase();
}

void CVL32View::RefreshRelated(const COUT_VW_CrcCtl& circuit) {
    CPageOps::RefreshRelated(controlWindows_, circuit);
}

void CVL32View::FocusControl(COutControlWin* window) {
    if (auto* student = qobject_cast<CStudVw*>(this)) {
        frame_.SetCurrentStudentView(student);
    }
    frame_.SetFocusedControl(window);
}

COutControlWin* CVL32View::FocusedControl() const {
    return frame_.FocusedControl();
}

// Posts the start/stop-all command when single starts or stops have brought all the circuits to
// the state opposite to allRunning. With three running and allRunning set, stopping the first two
// posts nothing; stopping the third leaves none running and posts it.
void CVL32View::AllRunningChanged(bool started) {
    if (!doc_) {
        return;
    }
    const bool anyRunning = CPageOps::AnyRunning(controlWindows_);
    const bool anyStopped = CPageOps::AnyStopped(controlWindows_);
    if ((!started && doc_->allRunning && !anyRunning) ||
        (started && !doc_->allRunning && !anyStopped)) {
        frame_.PostDocumentCommand(cmd::kStartStopAll);
    }
    frame_.UpdateCommandUI();
}

void CVL32View::PostPendingCommand() {
    frame_.PostGotoFile();
}
int CVL32View::EditMode() const {
    return frame_.EditMode();
}
void CVL32View::SetEditMode(int mode) {
    frame_.SetEditMode(mode);
}
void CVL32View::Beep() {
    frame_.Beep();
}
voltaria::circuit::CEditState* CVL32View::EditState() {
    return &frame_.EditState();
}
voltaria::circuit::CEditHost* CVL32View::EditHost() {
    return frame_.EditHost();
}
void CVL32View::SetEditCursor(int cursorId) {
    app_.SetAppCursor(cursorId);
}
bool CVL32View::OverlapsDockedBars(const QRect& screenRect) const {
    return frame_.OverlapsDockedBars(screenRect);
}
void CVL32View::PostUndo() {
    frame_.PostDocumentCommand(cmd::kEditUndo);
}
void CVL32View::EditStateChanged() {
    frame_.UpdateCommandUI();
}
void CVL32View::MarkSelectionRepaintOthers(COutControlWin* control) {
    CPageOps::MarkSelectionRepaintOthers(activeControls_, frame_.EditState(), control);
}
void CVL32View::TextControlsIn(const QRect& rect, std::vector<COutControlWin*>& list) const {
    CPageOps::TextControlsIn(controlWindows_, rect, list);
}
void CVL32View::ShowEditHint(const QString& text) {
    if (text.isEmpty()) {
        frame_.statusBar()->clearMessage();
    } else {
        // Shown without a time limit, so the hint stays until another message replaces it or an
        // empty text clears it.
        frame_.statusBar()->showMessage(text);
    }
}
void CVL32View::ShowCircuitMenu(int menuId, const QPoint& globalPos) {
    frame_.ShowCircuitMenu(menuId, globalPos);
}

// ---------------------------------------------------------------------------

CStudVw::CStudVw(CVL32EApp& app, CMainFrame& frame, QWidget* parent)
    : CVL32View(app, frame, parent) {}

void CStudVw::OnInitialUpdate(CVL32EDoc& doc) {
    CVL32View::OnInitialUpdate(doc);
    frame_.SetCurrentStudentView(this);
    // A page without circuits or tables leaves the frame's focus as it is.
    if (!activeControls_.empty()) {
        FocusControl(activeControls_.front());
    }
}

void CStudVw::BuildControls() {
    CVL32View::BuildControls();
    frame_.SetCurrentStudentView(this);
}

bool CStudVw::StartStopView() {
    if (!doc_) {
        return false;
    }
    // The flag decides the direction: set means stop, clear means start. It is read once, so the
    // button gets the same value as the windows.
    const bool stopping = doc_->allRunning;
    const bool visited = CPageOps::StartStopAll(controlWindows_, stopping);
    if (visited) {
        frame_.UpdateStartStopButton(stopping);
    }
    return visited;
}

void CStudVw::ResetStopwatches() {
    CPageOps::ResetAllStopwatches(controlWindows_);
}

void CStudVw::AdvanceTick() {
    CPageOps::AdvanceTick(controlWindows_);
}

bool CStudVw::AnyRunning() const {
    return CPageOps::AnyRunning(controlWindows_);
}

bool CStudVw::AnyStopped() const {
    return CPageOps::AnyStopped(controlWindows_);
}

void CStudVw::contextMenuEvent(QContextMenuEvent* event) {
    if (!doc_) {
        return;
    }
    // The menu shows the frame's own actions, so their state is brought up to date before it
    // opens.
    frame_.UpdateCommandUI();
    // Menus 156 and 157 hold the same two items; the restricted ones go.
    QMenu popup(voltaria::platform::DecodeCp1252("&Modifica"), this);
    for (uint32_t id : {cmd::kStartStopAll, cmd::kResetStopwatches}) {
        if (!doc_->restrictions.IsRestricted(id)) {
            if (QAction* action = frame_.Action(id)) {
                // Adding an existing action does not give it to the menu, so the frame's actions
                // outlive this local popup.
                popup.addAction(action);
            }
        }
    }
    if (!popup.actions().isEmpty()) {
        popup.exec(event->globalPos());
    }
}

void CStudVw::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && frame_.EditMode() == cmd::kPasteMode) {
        app_.SetAppCursor(cmd::kArrowCursor);
        frame_.EndGesture();
    }
    CVL32View::mouseReleaseEvent(event);
}

// Paste mode lasts while the pointer leaves and comes back, and only its cursor is set again. Any
// other gesture still open is ended on entry.
void CStudVw::enterEvent(QEnterEvent* event) {
    CVL32View::enterEvent(event);
    if (frame_.EditMode() == cmd::kPasteMode) {
        app_.SetAppCursor(cmd::kPasteCursor);
        return;
    }
    app_.SetAppCursor(cmd::kArrowCursor);
    if (frame_.EditMode() != 0) {
        frame_.EndGesture();
    }
}

void CStudVw::keyReleaseEvent(QKeyEvent* event) {
    // With the drawing tool selected, Escape is not handled here and goes on to the base class.
    if (event->key() == Qt::Key_Escape && frame_.SelectedTool() != cmd::kDrawingTool) {
        frame_.EscapeTool();
        return;
    }
    CVL32View::keyReleaseEvent(event);
}
