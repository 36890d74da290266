// A double click on a component opens its value dialog through the
// network's editing operation, with the document as the editing host: undo
// point, modified mark and the beep. A running circuit is edited as well and
// runs on with the new values; there the parts a student operates by
// clicking keep their double click: a rheostat's arrow steps again, a switch
// or a push button stays as the first click left it.
#include "voltaria/lessonwnd/crcctlwin.h"

#include "crceditor.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/docedithost.h"
#include "voltaria/lessonwnd/pagehost.h"

#include <QMouseEvent>

using voltaria::circuit::CEditState;
using voltaria::circuit::CEditHost;

void COutCrcCtlWin::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || Circuit().locked || Circuit().bare ||
        (!running_ && Host().EditMode() == voltaria::circuit::kModePaste)) {
        return;
    }
    const QPoint p = ToClient(event->position().toPoint());
    if (!CellArea().adjusted(1, 1, -1, -1).contains(p)) {
        return;
    }
    CCompCell* cell = CellAtPoint(p);
    if (!cell) {
        return;
    }
    if (running_) {
        switch (cell->modelId) {
        case voltmdls::kModelVarResistor:
        case voltmdls::kModelSwitch:
        case voltmdls::kModelPushButton:
            // The second press of the click: a rheostat's slider steps again.
            if (cell->modelId == voltmdls::kModelVarResistor) {
                PressRunning(p);
            }
            return;
        default:
            if (!cell->IsShort()) {
                EditCellValues(*cell);
            }
            return;
        }
    }
    // A wire is cut in two where it was clicked; a component shows its values.
    if (!editor_->SplitWireAt(*cell, p)) {
        EditCellValues(*cell);
    }
}

int COutCrcCtlWin::EditCellValues(CCompCell& cell) {
    CElnNetwork& net = Network();
    // The page's editing state when it edits, else one for this dialog.
    CDocEditHost ownHost(Document());
    ownHost.onCircuitChanged = [this](CElnNetwork&) { Resolve(); };
    CEditState ownEdit;
    CEditHost& host = Host().EditHost() ? *Host().EditHost() : ownHost;
    CEditState& edit = Host().EditState() ? *Host().EditState() : ownEdit;
    edit.focusedNetwork = &net;
    FocusComponent(&cell);
    net.currentCell = &cell;
    int answer = 0;
    // A name already in use is refused with the values kept: the dialog
    // opens again on them until the student gives a free name or cancels.
    // The dialog opens beside the part: its rectangle on the screen.
    const VRect& r = cell.draw.cellRect;
    const QRect onScreen(mapToGlobal(ToWidget(QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1))
                                                  .translated(-scroll_))
                                         .topLeft()),
                         QSize(r.right - r.left, r.bottom - r.top));
    const VRect screenRect{onScreen.left(), onScreen.top(), onScreen.right() + 1,
                           onScreen.bottom() + 1};
    do {
        answer = net.EditCurrentCell(host, edit, screenRect);
    } while (answer == -1);
    if (answer == 1) {
        // A running circuit goes on with what was typed.
        Resolve();
        Host().RefreshRelated(Circuit());
        RefreshViewers();
        update();
    }
    return answer;
}
