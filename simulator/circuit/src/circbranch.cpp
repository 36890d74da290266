/*
 * Sorts a branch's cells into voltage sources, current sources and passive cells by one-port type,
 * so that the analysis can test each source list on its own.
 */
#include "voltaria/circuit/circbranch.h"

#include "voltaria/circuit/compcell.h"

#include <cstring>

VOLT_IMPLEMENT_DYNCREATE(CCircBranch, CObject)

CCircBranch::~CCircBranch() = default;

int CCircBranch::TypeForPort(unsigned port) {
    if (port == kPortControlled) {
        return kControlled;
    }
    if (port >= kPortImpedance && port <= kPortDiode) {
        return kOrdinary;
    }
    return kUnset;
}

// A diode is placed by its state at this moment: conducting, it joins the voltage sources; a later
// state change does not move it.
void CCircBranch::AddCell(CCompCell* cell) {
    switch (cell->OnePortType()) {
    case kPortCurrentSource:
        CSources.Add(cell);
        break;
    case kPortVoltageSource:
        VSources.Add(cell);
        break;
    case kPortDiode:
        (DiodeConducting(*cell) != 0 ? VSources : Passive).Add(cell);
        break;
    default:
        Passive.Add(cell);
        break;
    }
}

CElnArray CCircBranch::AllCells() const {
    CElnArray all;
    Passive.Copy(false, all);
    VSources.Copy(false, all);
    CSources.Copy(false, all);
    return all;
}

int DiodeConducting(const CCompCell& cell) {
    if (cell.modelId != kModelDiode || !cell.data ||
        cell.DataSize() < kDiodeStateOffset + sizeof(int32_t)) {
        return 0;
    }
    // Copied bytewise because the state lies at a byte offset in a raw block, where alignment is
    // not assured.
    int32_t state = 0;
    std::memcpy(&state, cell.data + kDiodeStateOffset, sizeof state);
    return state;
}
