// The component viewers of a circuit window, and its properties dialog.
#include "voltaria/lessonwnd/crcctlwin.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/crcprops.h"
#include "voltaria/lesson/viewerdef.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/compviewer.h"
#include "voltaria/lessonwnd/crcpropsdlg.h"
#include "voltaria/lessonwnd/pagehost.h"
#include "voltaria/lessonwnd/viewerdefdlg.h"

#include <QMetaObject>

#include <algorithm>

namespace vl = voltaria::lesson;

namespace {

// The definition dialog on a cell: true when accepted.
bool RunDefinition(COutCrcCtlWin& window, CCompCell& cell) {
    // Shared by the first opening of a viewer and by redefining one. Cancel returns before the
    // document is marked modified, so the mark appears only for an accepted definition.
    CVL32EDoc& doc = window.Document();
    CViewerDefDlg dialog(cell, doc.valueWidth, doc.valuePrecision, &window);
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    doc.modified = true;
    return true;
}

} // namespace

namespace voltaria::lessonwnd {

// An entry whose window is already destroyed yields null and is skipped. The result is a separate
// list, so a caller may close viewers while looping over it even if closing takes entries out of
// the circuit's own list.
std::vector<CCompViewerWnd*> ViewersOf(const COUT_VW_CrcCtl& circuit) {
    std::vector<CCompViewerWnd*> viewers;
    for (const auto& viewer : circuit.viewers) {
        if (auto* window = qobject_cast<CCompViewerWnd*>(viewer.data())) {
            viewers.push_back(window);
        }
    }
    return viewers;
}

// Matches by cell id alone over the circuits of the document, so it works without knowing which
// circuit window shows the cell.
void CloseViewerOf(CVL32EDoc& doc, const CCompCell& cell) {
    for (COUT_VW_Control* control : doc.controls.Controls()) {
        if (auto* circuit = dynamic_cast<COUT_VW_CrcCtl*>(control)) {
            for (CCompViewerWnd* viewer : ViewersOf(*circuit)) {
                if (viewer->CellId() == cell.CellId()) {
                    viewer->close();
                }
            }
        }
    }
}

// Hides without closing: the viewers stay in their circuit's list and a later call with true
// brings the same windows back.
void ShowViewers(CVL32EDoc& doc, bool show) {
    for (COUT_VW_Control* control : doc.controls.Controls()) {
        if (auto* circuit = dynamic_cast<COUT_VW_CrcCtl*>(control)) {
            for (CCompViewerWnd* viewer : ViewersOf(*circuit)) {
                viewer->setVisible(show);
            }
        }
    }
}

} // namespace voltaria::lessonwnd

std::vector<CCompViewerWnd*> COutCrcCtlWin::Viewers() const {
    return voltaria::lessonwnd::ViewersOf(Circuit());
}

// Both tests must hold: the id picks the component, and the window test passes over a viewer that
// belongs to another circuit window. Null means this window has no viewer open for the cell.
CCompViewerWnd* COutCrcCtlWin::ViewerOf(const CCompCell& cell) const {
    for (CCompViewerWnd* viewer : Viewers()) {
        if (viewer->CellId() == cell.CellId() && viewer->CircuitWindow() == this) {
            return viewer;
        }
    }
    return nullptr;
}

void COutCrcCtlWin::ComponentViewer() {
    if (CCompCell* cell = FocusedCell()) {
        ComponentViewer(*cell, !running_);
    }
}

void COutCrcCtlWin::ComponentViewer(CCompCell& cell, bool define) {
    if (!vl::ViewerAllowed(cell)) {
        return;
    }
    // Asking for a definition is only a wish: with a running circuit or a cell that cannot be
    // defined it falls back to simply showing the viewer.
    define = define && !running_ && vl::ViewerDefinable(cell);
    if (CCompViewerWnd* open = ViewerOf(cell)) {
        open->raise();
        // The old viewer is closed before the dialog and a new one opened after it, whether the
        // dialog was accepted or cancelled, so the component does not lose its viewer by a cancel.
        if (define) {
            open->close();
            RunDefinition(*this, cell);
            OpenViewer(cell);
        }
        return;
    }
    // The undo point comes before the dialog, which works on the cell itself; taken later it would
    // already hold the new definition.
    Document().PushUndo(kUndoCreateViewer, true);
    if (!define || RunDefinition(*this, cell)) {
        OpenViewer(cell);
    }
}

// Can be called repeatedly: an open viewer is refreshed and brought forward instead of getting a
// second one. Null tells the caller that the cell has no entries to show or may have no viewer.
CCompViewerWnd* COutCrcCtlWin::OpenViewer(CCompCell& cell) {
    if (CCompViewerWnd* open = ViewerOf(cell)) {
        open->Refresh();
        open->show();
        open->raise();
        return open;
    }
    if (cell.contextEntries.empty() || !vl::ViewerAllowed(cell)) {
        return nullptr;
    }
    auto* viewer = new CCompViewerWnd(*this, cell);
    // The field and the draw flag say the same thing and are changed together; OpenSavedViewers
    // later goes by the field to decide what to open.
    cell.viewerOpen = 1;
    cell.draw.flags |= voltmdls::kFlagViewerOpen;
    Circuit().viewers.emplace_back(viewer);
    viewer->Place();
    viewer->show();
    viewer->raise();
    return viewer;
}

void COutCrcCtlWin::CloseViewerOf(const CCompCell& cell) {
    if (CCompViewerWnd* viewer = ViewerOf(cell)) {
        viewer->close();
    }
}

void COutCrcCtlWin::ShowViewers(bool show) {
    for (CCompViewerWnd* viewer : Viewers()) {
        viewer->setVisible(show);
    }
}

void COutCrcCtlWin::RefreshViewers() {
    for (CCompViewerWnd* viewer : Viewers()) {
        viewer->Refresh();
    }
}

void COutCrcCtlWin::OpenSavedViewers() {
    CElnArray& cells = Network().circuit;
    for (int i = 0; i < cells.GetSize(); ++i) {
        CCompCell* cell = cells.CellAt(i);
        // Only cells marked as open are tried. If OpenViewer refuses, both marks are taken back,
        // so that the cell does not claim a viewer that is not there.
        if (!cell || cell->viewerOpen != 1) {
            continue;
        }
        if (!OpenViewer(*cell)) {
            // Nothing to show, or no viewer allowed: it stays closed.
            cell->viewerOpen = 0;
            cell->draw.flags &= ~voltmdls::kFlagViewerOpen;
        }
    }
}

void COutCrcCtlWin::PostViewerDefinition(int32_t cellId) {
    // Queued, so the definition starts only after the current event handler has returned; a viewer
    // that asks for it can then be closed without still being inside its own handler. The id
    // travels instead of a pointer because the cell may be gone by then, and the call is dropped
    // if this window is destroyed first.
    QMetaObject::invokeMethod(
        this, [this, cellId] { DefineViewer(cellId); }, Qt::QueuedConnection);
}

void COutCrcCtlWin::DefineViewer(int32_t cellId) {
    CElnArray& cells = Network().circuit;
    CCompCell* cell = nullptr;
    for (int i = 0; i < cells.GetSize() && !cell; ++i) {
        if (CCompCell* c = cells.CellAt(i); c && c->CellId() == cellId) {
            cell = c;
        }
    }
    // The cell is looked up afresh, and a vanished or no longer definable one ends the request
    // silently.
    if (!cell || !vl::ViewerDefinable(*cell)) {
        return;
    }
    Host().FocusControl(this);
    FocusComponent(cell);
    CloseViewerOf(*cell);
    RunDefinition(*this, *cell);
    OpenViewer(*cell);
}

// Compares addresses without using the viewer, and clears entries that have become null in the
// same pass.
void COutCrcCtlWin::ForgetViewer(CCompViewerWnd* viewer) {
    auto& list = Circuit().viewers;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [viewer](const QPointer<QObject>& p) {
                                  return p.isNull() || p.data() == viewer;
                              }),
               list.end());
}

QPoint COutCrcCtlWin::CellCornerOnScreen(const CCompCell& cell) const {
    // Cell coordinates become widget coordinates by taking off the scroll and adding the edge: a
    // corner at x 120 with a scroll of 20 lies at 100 + kEdge in the widget.
    const QPoint corner(cell.draw.cellRect.right, cell.draw.cellRect.bottom);
    return mapToGlobal(corner - scroll_ + QPoint(kEdge, kEdge));
}

void COutCrcCtlWin::RightPressRunning(QPoint clientPoint) {
    CCompCell* cell = CellAtPoint(clientPoint);
    if (!cell || cell->IsShort() || cell->IsGround()) {
        return;
    }
    FocusComponent(cell);
    // Passing false means a right click on a running circuit shows the viewer and never opens the
    // definition dialog.
    ComponentViewer(*cell, false);
}

int COutCrcCtlWin::EditProperties() {
    COUT_VW_CrcCtl& circuit = Circuit();
    CCircuitPropsDlg dialog(vl::PropertiesOf(circuit), circuit.presentationChangeable != 0, this);
    if (dialog.exec() != QDialog::Accepted) {
        return 0;
    }
    // The circuit is changed only here, after acceptance. The returned change then decides whether
    // the bounds must be computed again; other changes need just the repaint.
    const vl::PropertiesChange change = vl::ApplyProperties(circuit, dialog.Properties());
    Document().modified = true;
    if (change.presentation || change.colourCode) {
        RecomputeBounds();
    }
    Host().RefreshRelated(circuit);
    update();
    return 1;
}
