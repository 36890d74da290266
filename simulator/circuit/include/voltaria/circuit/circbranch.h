// A branch of the analysed network: a chain of cells between two nodes.
#pragma once

#include "voltaria/ccmplx.h"
#include "voltaria/circuit/elnarray.h"
#include "voltaria/circuit/object.h"
#include "voltmdls/records.h"

class CCompCell;

class CCircBranch : public CObject {
    VOLT_DECLARE_DYNCREATE(CCircBranch)
public:
    // Kinds of branch.
    static constexpr int kUnset = 0;
    static constexpr int kCurrentSourceStop = 1; // the chain stopped at a current source
    static constexpr int kOrdinary = 2;
    static constexpr int kControlled = 3; // holds a controlled cell

    CCircBranch() = default;
    ~CCircBranch() override;

    // The kind a branch takes from its first cell's one-port type.
    static int TypeForPort(unsigned onePortType);

    // Files a cell by its one-port type: current sources, voltage sources and
    // conducting diodes, everything else passive.
    void AddCell(CCompCell* cell);
    // Passive, then VSources, then CSources.
    CElnArray AllCells() const;
    int CellCount() const { return Passive.GetSize() + VSources.GetSize() + CSources.GetSize(); }

    int type = kUnset;
    CCmplx Y;
    CCmplx I;
    CCmplx E;
    CCmplx YE;
    CCmplx J;
    CCmplx YJ;
    CElnArray Passive;
    CElnArray VSources;
    CElnArray CSources;
    int node1 = kIntMax;
    int node2 = kIntMax;
    VPoint BrCnctPnt[2] = {{kIntMax, kIntMax}, {kIntMax, kIntMax}};
};

// Offset of the diode's state (int32: 1 conducting, 0 blocking) in the data
// block of model 616.
inline constexpr unsigned kDiodeStateOffset = 16;
// The diode's state, read from its data block; 0 for cells without one.
int DiodeConducting(const CCompCell& cell);
