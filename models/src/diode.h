// The diode and the pseudo models that the network reduction creates.
#pragma once

#include "cmpmdl.h"
#include "diode_block.h"

#include <cmath>
#include <limits>

namespace voltmdls {

class CDiode0 : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    void ResetData(CCompCellCore* cell) override;
    void ResetIdeal(CCompCellCore* cell) override;
    int EditData(VRect cellRect, CCompCellCore* cell, char* labelBuffer, QWidget* window) override;
    int CheckData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    void SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ* anlz) override;
    void GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) override;
    int HaveProperty(unsigned property) override;
    void CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
    void GetParamStr(unsigned contextId, int width, int precision, const char* unit, char* buffer,
                     CCompCellCore* cell) override;
};

// What CalcConnection returns, and stores in the new cell, when two one-ports
// cannot be combined (a parallel connection with a zero impedance). Both
// parts are a quiet NaN, which no combination of real values produces and
// which every later use of the cell's values carries along; the network tests
// for it and gives the circuit up as unsolvable.
inline CCmplx FailedCombination() {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    return CCmplx(nan, nan);
}
inline bool IsFailedCombination(const CCmplx& value) {
    return std::isnan(value.re) || std::isnan(value.im);
}

// An impedance.
class CPseudoIMPD : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    void ResetData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    CCmplx CalcConnection(char connection, CCompCellCore* newCell, CCompCellCore* cellA,
                          CCompCellCore* cellB, _strAnlZ* anlz) override;
};

// A voltage source with its internal impedance (Thevenin one-port).
class CPseudoVLTG : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    void ResetData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    CCmplx CalcConnection(char connection, CCompCellCore* newCell, CCompCellCore* cellA,
                          CCompCellCore* cellB, _strAnlZ* anlz) override;
    int HaveProperty(unsigned property) override;
};

// A current source with its internal impedance (Norton one-port).
class CPseudoCURR : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    void ResetData(CCompCellCore* cell) override;
    unsigned GetMdlDataSize() override;
    CCmplx GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) override;
    CCmplx CalcConnection(char connection, CCompCellCore* newCell, CCompCellCore* cellA,
                          CCompCellCore* cellB, _strAnlZ* anlz) override;
    int HaveProperty(unsigned property) override;
};

class CPseudoVCC : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
};

class CPseudoMeter : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

class CPseudoDiode : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

} // namespace voltmdls
