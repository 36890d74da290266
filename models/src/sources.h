// Current sources, batteries and suppliers.
#pragma once

#include "blocks_sources.h"
#include "cmpmdl.h"

namespace voltmdls {

// Display flags of a source's optional parameters.
inline constexpr uint32_t kFlagShowInternalResistance = 0x20000;
inline constexpr uint32_t kFlagShowCharge = 0x80000;

// Context ids of the sources' own parameters.
inline constexpr unsigned kCxtSourceCurrent = 5511;
inline constexpr unsigned kCxtSourceCurrentRin = 5512;
inline constexpr unsigned kCxtSourceVoltage = 5513;
inline constexpr unsigned kCxtSourceVoltageRin = 5514;
inline constexpr unsigned kCxtResidualCharge = 5520;

class CCurrent_DC : public Cmpmdl {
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

protected:
    void ConvertUnits(CCompCellCore* cell, bool toBase) override;
};

// A battery: a voltage source with a nominal capacity that runs down while
// the circuit runs.
class CVoltage_DC : public Cmpmdl {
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

    // The battery's part of a redraw. Unless the cell shows its charge
    // (flag 0x80000) nothing happens and the answer is false. Otherwise, on
    // the timer's step (the analysis record's ticking is 1) a battery that
    // is not ideal and not yet empty loses time step x branch current of
    // charge; one that falls below 1e-11 Ah is empty (charge 0) and the
    // record's changed field asks for a new analysis. The answer is true:
    // the charge bar is to be drawn. The supplier never runs down.
    virtual bool DischargeStep(CCompCellCore* cell, _strAnlZ* anlz);

    // The battery's drawing: the cell as the base draws it (except on the
    // timer's step, which redraws only the bar), then DischargeStep, then the
    // charge bar over the picture when the cell shows its charge.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;

    // The EMF the battery gives: its voltage while charge is left, the
    // residual charge itself (0) once it is empty.
    static double Emf(const VoltageSourceData& block);

protected:
    void ConvertUnits(CCompCellCore* cell, bool toBase) override;
    // The value text, with the nominal capacity when `withCapacity`.
    void SourceText(int width, int precision, char* buffer, CCompCellCore* cell, bool withCapacity);
};

// A laboratory supply: a voltage source that never runs flat and shows no
// capacity.
class CSupl_DC : public CVoltage_DC {
public:
    using CVoltage_DC::CVoltage_DC;
    void GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) override;
    void CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
    bool DischargeStep(CCompCellCore* cell, _strAnlZ* anlz) override;
    // A supply draws as any component: no charge bar.
    void UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                       CCompCellCore* cell) override;
};

} // namespace voltmdls
