// The main frame's side of circuit editing: the editing state it keeps for
// the page, the component tools, settling a gesture, the enabling of the
// edit commands and the circuits' right-click menus.
#include "frameedithost.h"

#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/platform/screen.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/shell/commands.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/studvw.h"
#include "voltaria/shell/vl32eapp.h"

#include <QAction>
#include <QMenu>

namespace cmd = voltaria::shell::cmd;
namespace vc = voltaria::circuit;

namespace {

// The right-click menus of a circuit, in order; 0 is a separator.
const std::vector<uint32_t>& MenuTable(int menuId) {
    // The tables are built on the first call and live as long as the program, so the reference
    // handed out stays valid. An id other than 131, 132 or 134 gets the empty table, and
    // ShowCircuitMenu then opens no menu at all.
    static const std::vector<uint32_t> menu131{
        cmd::kEditUndo,      0, cmd::kStartStop,  cmd::kStartStopAll, cmd::kResetStopwatches, 0,
        cmd::kEditPaste,     0, cmd::kEditSelectAll, 0, cmd::kCircuitProperties};
    static const std::vector<uint32_t> menu132{cmd::kEditUndo,
                                               0,
                                               cmd::kStartStop,
                                               cmd::kStartStopAll,
                                               cmd::kResetStopwatches,
                                               0,
                                               cmd::kEditCut,
                                               cmd::kEditCopy,
                                               cmd::kEditDelete,
                                               cmd::kEditRotate,
                                               0,
                                               cmd::kEditSelectAll,
                                               0,
                                               cmd::kComponentViewer,
                                               0,
                                               cmd::kComponentProperties};
    static const std::vector<uint32_t> menu134{cmd::kStartStop, cmd::kStartStopAll,
                                               cmd::kResetStopwatches};
    static const std::vector<uint32_t> none;
    switch (menuId) {
    case 131:
        return menu131;
    case 132:
        return menu132;
    case 134:
        return menu134;
    default:
        return none;
    }
}

// The right-click menus name the two properties commands for what they act
// on here; the other items read as in the main menu.
const char* CircuitMenuText(uint32_t id) {
    // The texts are in Windows-1252, where \xE0 is an accented a, and must pass through
    // DecodeCp1252 before Qt sees them. A null result tells ShowCircuitMenu to show the frame's
    // own action.
    switch (id) {
    case cmd::kComponentProperties:
        return "Prop&riet\xE0\tCtrl+R";
    case cmd::kCircuitProperties:
        return "Prop&riet\xE0 del circuito";
    default:
        return nullptr;
    }
}

} // namespace

// ---- The edit host ----

void CFrameEditHost::RecordUndo(int kind, bool keepFocus) {
    if (CVL32EDoc* doc = frame_.CurrentDocument()) {
        doc->PushUndo(kind, keepFocus);
    }
}

void CFrameEditHost::MarkModified() {
    if (CVL32EDoc* doc = frame_.CurrentDocument()) {
        doc->modified = true;
    }
}

void CFrameEditHost::Beep() {
    frame_.Beep();
}

void CFrameEditHost::ShowFloatingBars(bool show) {
    frame_.ShowFloatingBars(show);
    if (CStudVw* view = frame_.CurrentStudentView()) {
        view->ShowViewers(show);
    }
}

// The key is the document's address as a number, and 0 when no document is open.
uint64_t CFrameEditHost::LessonKey() const {
    // An undo reads the lesson back into the same document: the key stays.
    return reinterpret_cast<uintptr_t>(frame_.CurrentDocument());
}

bool CFrameEditHost::HasCircuit(std::string_view name) const {
    const CVL32EDoc* doc = frame_.CurrentDocument();
    return doc && doc->FindCircuit(name) != nullptr;
}

// ---- The frame ----

vc::CEditHost* CMainFrame::EditHost() {
    // Null without a document. The host is made at the first request and then kept: it holds only
    // the frame and asks it for the current document at each call, so it need not be rebuilt when
    // another lesson is opened.
    if (!doc_) {
        return nullptr;
    }
    if (!editHost_) {
        editHost_ = std::make_unique<CFrameEditHost>(*this);
    }
    return editHost_.get();
}

void CMainFrame::ForgetCircuits() {
    // Only the pointers are compared: the networks may be gone already.
    edit_.NetworkDestroyed(edit_.SelectionNetwork());
    // The selection and the focus each keep a network of their own, so both are reported as gone.
    edit_.NetworkDestroyed(edit_.focusedNetwork);
    // The focused window shows a circuit of the document that went: it is
    // dropped without asking it to clear a selection it can no longer reach.
    focused_ = nullptr;
    // Derived from the width of the screen: 1280 logical pixels give a unit of 8.
    edit_.SetSmallUnit(voltaria::platform::LogicalScreenSize().width / 160);
}

// Null when nothing is focused and also when the focused object is not a circuit window, so each
// caller tests the result.
COutCrcCtlWin* CMainFrame::FocusedCircuit() const {
    return qobject_cast<COutCrcCtlWin*>(focused_.data());
}

void CMainFrame::SetEditMode(int mode) {
    edit_.mode = mode;
    ApplyCursor();
}

void CMainFrame::ApplyCursor() {
    app_.SetAppCursor(edit_.mode == cmd::kPasteMode ? cmd::kPasteCursor : cmd::kArrowCursor);
}

// Ends what is under way but keeps the chosen tool, unlike EscapeTool. Mode 0 is the resting
// state, which SelectTool turns into the select mode when the drawing tool is picked.
void CMainFrame::EndGesture() {
    if (COutCrcCtlWin* circuit = FocusedCircuit()) {
        circuit->SettleGesture();
    }
    if (app_.GetCursorId() != cmd::kArrowCursor) {
        app_.SetAppCursor(cmd::kArrowCursor);
    }
    edit_.mode = 0;
    UpdateCommandUI();
}

void CMainFrame::SelectTool(uint32_t tool) {
    // A gesture still open is settled before the tool changes, so that it ends under the tool it
    // was begun with.
    if (COutCrcCtlWin* circuit = FocusedCircuit(); circuit && circuit->InGesture()) {
        circuit->SettleGesture();
    }
    edit_.rememberedTool = cmd::kDrawingTool;
    edit_.SetTool(tool);
    if (view_) {
        view_->ClearSelectionExcept(nullptr);
    }
    // A component tool places at the next press; the drawing tool selects.
    if (edit_.Tool() != cmd::kDrawingTool) {
        edit_.mode = vc::kModePlace;
    } else if (edit_.mode == vc::kModePlace || edit_.mode == 0) {
        // Only the place mode and the resting mode give way to selecting; another mode that is
        // already set survives the choice of the drawing tool.
        edit_.mode = vc::kModeSelect;
    }
    UpdateCommandUI();
}

// Changes the tool alone: the mode, the selection and a gesture under way stay as they are, where
// SelectTool would touch all three.
void CMainFrame::SetComponentTool(uint32_t modelId) {
    edit_.SetTool(modelId);
    UpdateCommandUI();
}

// With the drawing tool already chosen this returns at once, so an open gesture is not settled
// here.
void CMainFrame::EscapeTool() {
    if (edit_.Tool() == cmd::kDrawingTool) {
        return;
    }
    if (COutCrcCtlWin* circuit = FocusedCircuit(); circuit && circuit->InGesture()) {
        circuit->SettleGesture();
    }
    edit_.SetTool(cmd::kDrawingTool);
    edit_.rememberedTool = cmd::kDrawingTool;
    edit_.mode = vc::kModeSelect;
    app_.SetAppCursor(cmd::kArrowCursor);
    UpdateCommandUI();
}

// True also guarantees that FocusedCircuit() is not null, and UpdateEditCommandUI depends on that.
// The circuit must have a network, be stopped, and be neither bare nor locked.
bool CMainFrame::EditCommandsEnabled() const {
    const COutCrcCtlWin* circuit = FocusedCircuit();
    if (!doc_ || !view_ || !circuit) {
        return false;
    }
    const COUT_VW_CrcCtl& profile = circuit->Circuit();
    return profile.network && !circuit->IsRunning() && !profile.bare && !profile.locked;
}

// The first test covers a stopped circuit, the last expression a running one, with the other
// conditions unchanged. As above, true means there is a focused circuit.
bool CMainFrame::ValuesEditable() const {
    const COutCrcCtlWin* circuit = FocusedCircuit();
    if (EditCommandsEnabled()) {
        return true;
    }
    return doc_ && view_ && circuit && circuit->Circuit().network && circuit->IsRunning() &&
           !circuit->Circuit().bare && !circuit->Circuit().locked;
}

void CMainFrame::UpdateEditCommandUI() {
    auto set = [this](uint32_t id, bool enabled) {
        if (QAction* action = Action(id)) {
            action->setEnabled(enabled);
        }
    };
    const bool editable = EditCommandsEnabled();
    const COutCrcCtlWin* circuit = FocusedCircuit();
    // The order matters: circuit may be null, and it is only followed once editable has vouched
    // for it. The same holds for ValuesEditable in the next statement.
    const bool selection = editable && circuit->HasSelection();
    // Values can be edited while the circuit runs, so the component's properties may stay enabled
    // when cut, copy and delete are not.
    const CCompCell* focusedCell = ValuesEditable() ? circuit->FocusedCell() : nullptr;
    set(cmd::kEditUndo, editable && doc_->CanUndo());
    set(cmd::kEditCut, selection);
    set(cmd::kEditCopy, selection);
    set(cmd::kEditDelete, selection);
    set(cmd::kEditRotate, selection);
    set(cmd::kEditPaste, editable && !edit_.Clipboard().IsEmpty());
    set(cmd::kEditSelectAll, editable);
    set(cmd::kComponentProperties, focusedCell && !focusedCell->IsShort());
    set(cmd::kCircuitProperties, editable);
    // The viewer changes nothing in the edit rules' sense: it asks only for a focused cell that is
    // not a short, even in a locked, bare or running circuit.
    const CCompCell* viewed = circuit ? circuit->FocusedCell() : nullptr;
    set(cmd::kComponentViewer, viewed && !viewed->IsShort());
}

// Drops commands the frame has no action for, or that are restricted, and tidies the separators
// left over. If paste is dropped from menu 131, the separator before it is already in the list, so
// the one after it is skipped and "select all" follows directly.
std::vector<uint32_t> CMainFrame::CircuitMenuItems(int menuId) const {
    std::vector<uint32_t> items;
    for (uint32_t id : MenuTable(menuId)) {
        if (id == 0) {
            // No separator first, none twice.
            if (!items.empty() && items.back() != 0) {
                items.push_back(0);
            }
            continue;
        }
        if (!Action(id) || IsRestricted(id)) {
            continue;
        }
        items.push_back(id);
    }
    // A separator stays last when the commands after it were all dropped.
    while (!items.empty() && items.back() == 0) {
        items.pop_back();
    }
    return items;
}

void CMainFrame::ShowCircuitMenu(int menuId, const QPoint& globalPos) {
    // Must come first: the items with a text of their own copy the enabled state once, while the
    // menu is being built.
    UpdateCommandUI();
    const std::vector<uint32_t> items = CircuitMenuItems(menuId);
    if (items.empty()) {
        return;
    }
    QMenu popup(voltaria::platform::DecodeCp1252("&Modifica"), this);
    popup.setObjectName(QStringLiteral("menu%1").arg(menuId));
    for (uint32_t id : items) {
        // CircuitMenuItems has already removed the ids without an action, so a null action here
        // stands for a separator.
        QAction* action = id ? Action(id) : nullptr;
        if (!action) {
            popup.addSeparator();
        } else if (const char* text = CircuitMenuText(id)) {
            // An item of its own text that does what the frame's action does.
            QAction* item = popup.addAction(voltaria::platform::DecodeCp1252(text));
            item->setData(id);
            item->setEnabled(action->isEnabled());
            connect(item, &QAction::triggered, action, &QAction::trigger);
        } else {
            popup.addAction(action);
        }
    }
    // Waits until the menu is closed. The items made above belong to the popup and go with it,
    // while the frame's actions are only shown in it and live on.
    popup.exec(globalPos);
}
