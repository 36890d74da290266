// A double click on a component of a stopped circuit opens its value dialog
// through the network's editing operation, with the document as the editing
// host: undo point, modified mark and the beep. On a running circuit a
// double click acts on the component as a press does (a variable resistor's
// slider steps again); its values are edited only while it is stopped.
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
        // The second press of the click: a rheostat's slider steps again.
        if (cell->modelId == voltmdls::kModelVarResistor) {
            PressRunning(p);
        }
        return;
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
    do {
        answer = net.EditCurrentCell(host, edit, cell.draw.cellRect);
    } while (answer == -1);
    if (answer == 1) {
        Host().RefreshRelated(Circuit());
        RefreshViewers();
        update();
    }
    return answer;
}
