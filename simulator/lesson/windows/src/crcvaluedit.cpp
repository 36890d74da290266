// A double click on a component of a stopped circuit opens its value dialog
// through the network's editing operation, with the document as the editing
// host: undo point, modified mark and the beep.
#include "voltaria/lessonwnd/crcctlwin.h"

#include "crceditor.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/pagehost.h"

#include <QApplication>
#include <QMouseEvent>

namespace {

using voltaria::circuit::CEditHost;
using voltaria::circuit::CEditState;

class DocumentEditHost : public CEditHost {
public:
    explicit DocumentEditHost(CVL32EDoc& doc) : doc_(doc) {}
    void RecordUndo(int kind, bool keepFocus) override { doc_.PushUndo(kind, keepFocus); }
    void MarkModified() override { doc_.modified = true; }
    void Beep() override { QApplication::beep(); }
    uint64_t LessonKey() const override { return reinterpret_cast<uintptr_t>(&doc_); }
    bool HasCircuit(std::string_view name) const override {
        return doc_.FindCircuit(name) != nullptr;
    }

private:
    CVL32EDoc& doc_;
};

} // namespace

void COutCrcCtlWin::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || running_ || Circuit().locked || Circuit().bare ||
        Host().EditMode() == voltaria::circuit::kModePaste) {
        return;
    }
    const QPoint p = ToClient(event->position().toPoint());
    if (!CellArea().adjusted(1, 1, -1, -1).contains(p)) {
        return;
    }
    if (CCompCell* cell = CellAtPoint(p)) {
        // A wire is cut in two where it was clicked; a component shows its
        // values.
        if (!editor_->SplitWireAt(*cell, p)) {
            EditCellValues(*cell);
        }
    }
}

int COutCrcCtlWin::EditCellValues(CCompCell& cell) {
    CElnNetwork& net = Network();
    // The page's editing state when it edits, else one for this dialog.
    DocumentEditHost ownHost(Document());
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
        update();
    }
    return answer;
}
