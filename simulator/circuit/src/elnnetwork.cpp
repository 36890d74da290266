/*
 * Owns a network's circuit and the lists its analysis works on, and keeps cells of the same name
 * in step across them. Lookups by name use index_ when there is one and search the lists
 * otherwise, so both ways must give the same cell. Errors found on the way go to FailAttempt,
 * whose effect depends on whether an AttemptScope is open.
 */
#include "voltaria/circuit/elnnetwork.h"

#include "fasttopo.h"
#include "netutil.h"

#include "voltaria/circuit/compositename.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/platform/messages.h"

VOLT_IMPLEMENT_DYNCREATE(CElnNetwork, CObject)

namespace voltaria::circuit::detail {
namespace {
// A count rather than a flag, so that closing an inner scope leaves the outer one in force.
int g_attempts = 0;
} // namespace

AttemptScope::AttemptScope() {
    ++g_attempts;
}

AttemptScope::~AttemptScope() {
    --g_attempts;
}

// Inside an attempt the fault is thrown for the code that opened the scope to catch; outside one
// it goes to the internal error exit.
void FailAttempt(std::string_view text) {
    if (g_attempts > 0) {
        throw AnalysisFault{std::string(text)};
    }
    voltaria::platform::InternalErrorExit(text);
}

} // namespace voltaria::circuit::detail

CElnFrame::~CElnFrame() = default;

CElnNetwork::CElnNetwork() = default;

CElnNetwork::CElnNetwork(CObject* owner_, CElnArray* messages_)
    : messages(messages_), owner(owner_) {}

CElnNetwork::~CElnNetwork() {
    ResetCells();
    DeleteAnalysisLists();
    currentCell = nullptr;
    if (mainFrame) {
        // The frame is told while the circuit's cells still exist; they are deleted only
        // afterwards.
        mainFrame->NetworkDestroyed(this);
    }
    circuit.DeleteAll(0);
}

void CElnNetwork::DeleteAnalysisLists() {
    // Branches only point at cells of the working copy; they go first.
    branches.DeleteAll(0);
    nodes.DeleteAll(0);
    workingCopy.DeleteAll(0);
    NoShrtCircCopy.DeleteAll(0);
    absorbed.DeleteAll(0);
}

void CElnNetwork::DeleteFromCircuit(CCompCell* cell) {
    // Cleared before the delete, or currentCell would point at freed memory.
    if (cell == currentCell) {
        currentCell = nullptr;
    }
    circuit.RemoveCell(cell);
}

void CElnNetwork::Report(int kind, std::string text) {
    // Without a message list the report is dropped. The list was handed in and is not deleted by
    // the network.
    if (messages) {
        messages->Add(new CResVwMsg(kind, std::move(text)));
    }
}

// The working copy is asked before the absorbed cells, so it wins if both hold the name. A name in
// neither goes to FailAttempt instead of yielding null.
CCompCell* CElnNetwork::GetCellGlobal(std::string_view name) {
    if (CCompCell* cell = index_ ? index_->working.First(name) : workingCopy.GetCell(name)) {
        return cell;
    }
    if (CCompCell* cell = index_ ? index_->absorbed.First(name) : absorbed.GetCell(name)) {
        return cell;
    }
    voltaria::circuit::detail::FailAttempt("CElnNetwork::GetCellGlobal - Can't find cell!");
}

// The lists can each hold a cell of this name, and all of them must get the same sign. A list
// without one is passed over.
void CElnNetwork::SetSignByName(std::string_view name, int sign) {
    if (index_) {
        for (const auto* names :
             {&index_->circuit, &index_->working, &index_->absorbed, &index_->noShort}) {
            if (CCompCell* cell = names->First(name)) {
                cell->sign = sign;
            }
        }
        return;
    }
    for (CElnArray* list : {&circuit, &workingCopy, &absorbed, &NoShrtCircCopy}) {
        if (CCompCell* cell = list->GetCell(name)) {
            cell->sign = sign;
        }
    }
}

// A composite name is taken apart and each member is flipped in each list, so a second call
// restores the signs.
void CElnNetwork::ReverseByName(std::string_view name) {
    for (const std::string& member : voltaria::circuit::MemberNames(name)) {
        if (index_) {
            for (const auto* names :
                 {&index_->circuit, &index_->working, &index_->absorbed, &index_->noShort}) {
                if (CCompCell* cell = names->First(member)) {
                    cell->sign = -cell->sign;
                }
            }
            continue;
        }
        for (CElnArray* list : {&circuit, &workingCopy, &absorbed, &NoShrtCircCopy}) {
            if (CCompCell* cell = list->GetCell(member)) {
                cell->sign = -cell->sign;
            }
        }
    }
}

// Only the cells of circuit are updated; the analysis lists are not visited.
void CElnNetwork::SetPresentation(int presentation) {
    const VPoint point{display.screenClass.width, display.screenClass.height};
    for (int i = 0; i < circuit.GetSize(); ++i) {
        if (CCompCell* cell = circuit.CellAt(i)) {
            cell->draw.presentation = presentation;
            cell->MExSetDrawStruct(nullptr, VSize{0, 0}, display.drawingFont, point, CompSetKeep);
        }
    }
}

void CElnNetwork::SetResistorView(int stateWord) {
    const VPoint point{display.screenClass.width, display.screenClass.height};
    for (int i = 0; i < circuit.GetSize(); ++i) {
        CCompCell* cell = circuit.CellAt(i);
        // Cells of other models keep their view.
        if (cell && cell->modelId == kModelResistor) {
            cell->MExSetResistorView(stateWord, nullptr, VSize{0, 0}, display.drawingFont, point,
                                     CompSetKeep);
        }
    }
}
