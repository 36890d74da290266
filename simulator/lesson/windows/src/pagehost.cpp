/*
 * Turns the document's controls into child windows and runs operations across them, such as
 * refreshing, animating, starting and stopping. BuildControlWindows makes the list and the
 * CPageOps functions work on such a list, often picking out the circuit windows first and skipping
 * excluded ones where running state or stopwatches matter. The list owns the windows; pointers
 * handed out are borrowed and last only as long as their entries. The windows keep the CPageHost
 * they were built with, and StartStopAll reaches the focus through it.
 */
#include "voltaria/lessonwnd/pagehost.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/txtctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/btnctlwin.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/grphctlwin.h"
#include "voltaria/lessonwnd/tblctlwin.h"
#include "voltaria/lessonwnd/txtctlwin.h"

#include <QApplication>
#include <QDateTime>
#include <QRect>

CPageHost::~CPageHost() = default;

qint64 CPageHost::NowSeconds() const {
    return QDateTime::currentSecsSinceEpoch();
}

void CPageHost::Beep() {
    QApplication::beep();
}

// Controls that get no window are left out, so a position in the result need not equal the
// control's index in the document. Each window has both a unique_ptr and, when parent is given, a
// QWidget parent, so the list must go before the parent, which would otherwise delete the windows
// first.
std::vector<std::unique_ptr<COutControlWin>> BuildControlWindows(CVL32EDoc& doc, QWidget* parent,
                                                                 CPageHost& host) {
    std::vector<std::unique_ptr<COutControlWin>> windows;
    // Counted afresh, so building the windows again does not add to an earlier count.
    doc.studentCircuitWindows = 0;
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        COUT_VW_Control* profile = doc.controls.At(i);
        // Taken before the window exists: a table sizes itself at once.
        const VRect& r = profile->rect;
        const bool empty = r.right <= r.left || r.bottom <= r.top;
        std::unique_ptr<COutControlWin> window;
        switch (profile->kind) {
        case kKindText:
            // The kind alone does not decide: if the object is of another class, the cast gives
            // null and the control gets no window.
            if (auto* text = dynamic_cast<COUT_VW_TxtCtl*>(profile)) {
                window = std::make_unique<COutTxtCtlWin>(doc, *text, host, parent);
            }
            break;
        case kKindCircuit:
            // A circuit without a network gets no window and is not counted.
            if (auto* circuit = dynamic_cast<COUT_VW_CrcCtl*>(profile);
                circuit && circuit->network) {
                window = std::make_unique<COutCrcCtlWin>(doc, *circuit, host, parent);
                ++doc.studentCircuitWindows;
            }
            break;
        case kKindTable:
            if (auto* table = dynamic_cast<COUT_VW_TblCtl*>(profile)) {
                window = std::make_unique<COutTblCtlWin>(doc, *table, host, parent);
            }
            break;
        case kKindButton:
            if (auto* button = dynamic_cast<COUT_VW_BtnCtl*>(profile)) {
                window = std::make_unique<COutBtnCtlWin>(doc, *button, host, parent);
            }
            break;
        case kKindGraph:
            if (auto* graph = dynamic_cast<COUT_VW_GrphCtl*>(profile); graph && !empty) {
                window = std::make_unique<COutGrphCtlWin>(doc, *graph, host, parent);
            }
            break;
        default:
            break;
        }
        if (!window) {
            continue;
        }
        if (empty && (profile->kind == kKindCircuit || profile->kind == kKindTable)) {
            // The control's index staggers these windows: i = 3 lands at 30, 30 with size 100 by
            // 150, so several of them do not cover each other exactly.
            window->setGeometry(10 * i, 10 * i, 100, 150);
            // A table's rectangle follows its window.
            window->Refresh();
        }
        window->show();
        windows.push_back(std::move(window));
    }
    return windows;
}

namespace CPageOps {

std::vector<COutCrcCtlWin*> CircuitWindows(const Windows& windows) {
    std::vector<COutCrcCtlWin*> circuits;
    for (const auto& window : windows) {
        if (auto* circuit = qobject_cast<COutCrcCtlWin*>(window.get())) {
            circuits.push_back(circuit);
        }
    }
    return circuits;
}

// Matches by global id and gives null when the control has no window in the list.
COutControlWin* WindowOf(const Windows& windows, const COUT_VW_Control& profile) {
    for (const auto& window : windows) {
        if (window->ChildId() == profile.globalId) {
            return window.get();
        }
    }
    return nullptr;
}

void RefreshRelated(const Windows& windows, const COUT_VW_CrcCtl& circuit) {
    // The circuit's own id goes in first, so its window is refreshed even when it has no document
    // to ask for related controls.
    std::vector<int32_t> ids{circuit.globalId};
    if (circuit.doc) {
        for (const COUT_VW_Control* related : circuit.doc->controls.RelatedControls(circuit)) {
            ids.push_back(related->globalId);
        }
    }
    for (const auto& window : windows) {
        if (std::find(ids.begin(), ids.end(), window->ChildId()) != ids.end()) {
            window->Refresh();
        }
    }
}

void AdvanceTick(const Windows& windows) {
    for (COutCrcCtlWin* circuit : CircuitWindows(windows)) {
        circuit->AdvanceTick();
    }
}

bool AnyBellSounding(const Windows& windows) {
    for (COutCrcCtlWin* circuit : CircuitWindows(windows)) {
        if (circuit->HasSoundingBell()) {
            return true;
        }
    }
    return false;
}

void Animate(const Windows& windows) {
    for (COutCrcCtlWin* circuit : CircuitWindows(windows)) {
        circuit->Animate();
    }
}

// allRunning names the state to leave: true stops the running circuits, false starts the stopped
// ones, and the rest keep their state, though focus still moves to them. The result is false when
// there is no circuit that is not excluded.
bool StartStopAll(const Windows& windows, bool allRunning) {
    bool visited = false;
    for (COutCrcCtlWin* circuit : CircuitWindows(windows)) {
        if (circuit->IsExcluded()) {
            continue;
        }
        visited = true;
        circuit->Host().FocusControl(circuit);
        if (allRunning && circuit->IsRunning()) {
            circuit->Stop(true);
        } else if (!allRunning && !circuit->IsRunning()) {
            circuit->Start(true);
        }
    }
    return visited;
}

bool StartStopCircuits(CPageHost& host, CVL32EDoc& doc, const std::vector<int32_t>& circuitIds) {
    std::vector<COutCrcCtlWin*> named;
    for (int32_t id : circuitIds) {
        const COUT_VW_Control* profile = id == -1 ? nullptr : doc.controls.FindById(id);
        auto* window = profile ? qobject_cast<COutCrcCtlWin*>(host.WindowOf(*profile)) : nullptr;
        if (window && !window->IsExcluded() &&
            std::find(named.begin(), named.end(), window) == named.end()) {
            // Ids 5, 5, -1, 7 leave circuits 5 and 7, once each. If 5 runs and 7 is stopped, only
            // 7 is started; both are stopped only when both run.
            named.push_back(window);
        }
    }
    const bool anyStopped = std::any_of(named.begin(), named.end(),
                                        [](COutCrcCtlWin* w) { return !w->IsRunning(); });
    for (COutCrcCtlWin* circuit : named) {
        if (anyStopped && !circuit->IsRunning()) {
            circuit->Start();
        } else if (!anyStopped) {
            circuit->Stop();
        }
    }
    return !named.empty();
}

void ResetAllStopwatches(const Windows& windows) {
    for (COutCrcCtlWin* circuit : CircuitWindows(windows)) {
        if (!circuit->IsExcluded() && circuit->Stopwatch()) {
            circuit->ResetStopwatch();
        }
    }
}

bool AnyRunning(const Windows& windows) {
    for (COutCrcCtlWin* circuit : CircuitWindows(windows)) {
        if (!circuit->IsExcluded() && circuit->IsRunning()) {
            return true;
        }
    }
    return false;
}

// Not the opposite of AnyRunning: on a mixed page both are true, and without any circuit that
// counts both are false.
bool AnyStopped(const Windows& windows) {
    for (COutCrcCtlWin* circuit : CircuitWindows(windows)) {
        if (!circuit->IsExcluded() && !circuit->IsRunning()) {
            return true;
        }
    }
    return false;
}

// The flag is only added here, not cleared on cells that left the selection. The control passed in
// gets no update, and null repaints the whole active list.
void MarkSelectionRepaintOthers(const std::vector<COutControlWin*>& active,
                                voltaria::circuit::CEditState& edit, COutControlWin* control) {
    for (CCompCell* cell : edit.Selection()) {
        cell->draw.flags |= kFlagSelected;
    }
    for (COutControlWin* window : active) {
        if (window != control) {
            window->update();
        }
    }
}

// The rectangle must be in the parent's coordinates, as geometry() is. Matches are appended to
// what the list already holds.
void TextControlsIn(const Windows& windows, const QRect& rect, std::vector<COutControlWin*>& list) {
    for (const auto& window : windows) {
        if (window->Kind() == kKindText && window->geometry().intersects(rect)) {
            list.push_back(window.get());
        }
    }
}

} // namespace CPageOps
