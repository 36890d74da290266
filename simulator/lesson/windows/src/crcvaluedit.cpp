// A double click on a component of a stopped circuit opens its value dialog
// through the network's editing operation, with the document as the editing
// host: undo point, modified mark and the beep. On a running circuit a
// double click acts on the component as a press does (a variable resistor's
// slider steps again); its values are edited only while it is stopped.
#include "voltaria/lessonwnd/crcctlwin.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/docedithost.h"
#include "voltaria/lessonwnd/pagehost.h"

#include <QMouseEvent>

using voltaria::circuit::CEditState;
using voltaria::lessonwnd::DocumentEditHost;

void COutCrcCtlWin::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || Circuit().locked || Circuit().bare) {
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
    EditCellValues(*cell);
}

int COutCrcCtlWin::EditCellValues(CCompCell& cell) {
    CElnNetwork& net = Network();
    DocumentEditHost host(Document());
    host.onCircuitChanged = [this](CElnNetwork&) { Resolve(); };
    CEditState edit;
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
