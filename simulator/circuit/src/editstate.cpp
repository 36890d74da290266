/*
 * Keeps what the circuit editor remembers between actions: the tool with its template cell, the
 * selection and the clipboard. A selection is stored as cell ids together with their network, and
 * Selection() looks the ids up at each call, so a deleted cell drops out instead of leaving a
 * dangling pointer. Select and ClearSelection keep the selected flag in the cells in step with
 * those ids.
 */
#include "voltaria/circuit/editstate.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"

#include <algorithm>

namespace voltaria::circuit {

const char* DuplicateNameText() {
    return "Esiste gi\xE0 un componente con questo nome. Assegna un nome diverso a ciascun "
           "componente!";
}

CEditHost::~CEditHost() = default;

CEditState::CEditState(int smallUnit) {
    SetSmallUnit(smallUnit);
}

CEditState::~CEditState() {
    ClearClipboard();
}

void CEditState::SetSmallUnit(int smallUnit) {
    // Below 2 the wire tolerance would vanish and the snap squares with it.
    smallUnit_ = std::max(2, smallUnit);
}

void CEditState::SetTool(uint32_t modelId) {
    if (modelId <= kModelShort) {
        tool_ = kModelShort;
        template_.reset();
        return;
    }
    // Choosing the model of the present template again keeps that cell instead of building
    // another.
    if (template_ && template_->modelId == modelId) {
        tool_ = modelId;
        return;
    }
    auto cell = std::make_unique<CCompCell>(modelId);
    if (cell->modelId != modelId) {
        // Not a model of the library: the tool stays as it was.
        return;
    }
    tool_ = modelId;
    template_ = std::move(cell);
}

void CEditState::Select(CElnNetwork& network, const std::vector<CCompCell*>& cells) {
    ClearSelection();
    selectionNet_ = &network;
    for (CCompCell* cell : cells) {
        if (cell && network.circuit.Contains(cell)) {
            cell->draw.flags |= kFlagSelected;
            selection_.push_back(cell->CellId());
        }
    }
}

void CEditState::ClearSelection() {
    // The flags come off first, because Selection() needs both the ids and the network that are
    // dropped below.
    for (CCompCell* cell : Selection()) {
        cell->draw.flags &= ~kFlagSelected;
    }
    selection_.clear();
    selectionNet_ = nullptr;
    selectionRect = VRect{};
}

std::vector<CCompCell*> CEditState::Selection() const {
    std::vector<CCompCell*> cells;
    if (!selectionNet_) {
        return cells;
    }
    for (int32_t id : selection_) {
        if (CCompCell* cell = selectionNet_->circuit.FindById(id)) {
            cells.push_back(cell);
        }
    }
    return cells;
}

int CEditState::SelectionKind() const {
    const size_t n = Selection().size();
    // Counts the cells that still exist: three stored ids of which two are deleted give 1, not 2.
    return n == 0 ? 0 : (n == 1 ? 1 : 2);
}

void CEditState::ClearClipboard() {
    clipboard_.DeleteAll(0);
    clipboardSize = VSize{0, 0};
    clipboardSource = ClipboardSource{};
}

// Unlike ClearSelection, this looks up no id and leaves the cells' flags alone, since the network
// is going away.
void CEditState::NetworkDestroyed(const CElnNetwork* network) {
    if (network && selectionNet_ == network) {
        selection_.clear();
        selectionNet_ = nullptr;
        selectionRect = VRect{};
    }
    if (network && focusedNetwork == network) {
        focusedNetwork = nullptr;
    }
}

} // namespace voltaria::circuit
