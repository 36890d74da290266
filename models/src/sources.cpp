/*
 * Supplies the behaviour of current sources, batteries and suppliers from the data block in each
 * cell. ConvertUnits moves a block between the units the user typed and base units. GetCompValue
 * and SetCompValue use the numbers as they stand, so electrical results need a normalised cell,
 * while the texts pair a number with its stored unit and need the displayed form. DischargeStep
 * lowers a battery's charge, and Emf turns that charge into the voltage that both values and texts
 * use. The supplier reuses the battery's code but replaces its texts, lists and discharge.
 */
#include "sources.h"

#include "contexts.h"
#include "units.h"
#include "valuetext.h"

#include <iterator>
#include <limits>
#include <string>

namespace voltmdls {
namespace {

constexpr double kNoHighMark = std::numeric_limits<double>::infinity();

// The unit texts stay unchanged because the way back takes its factors from them: 20 mA becomes 20
// / 1000 = 0.02 A, and 0.02 * 1000 gives 20 again.
void ConvertCurrentSource(CurrentSourceData& b, bool toBase) {
    b.current = ConvertValue(b.current, MilliFactor(UnitField(b.currentUnit)), toBase);
    b.resistance =
        ConvertValue(b.resistance, ResistanceFactor(UnitField(b.resistanceUnit)), toBase);
}

void ConvertVoltageSource(VoltageSourceData& b, bool toBase) {
    b.voltage = ConvertValue(b.voltage, MilliFactor(UnitField(b.voltageUnit)), toBase);
    b.resistance =
        ConvertValue(b.resistance, ResistanceFactor(UnitField(b.resistanceUnit)), toBase);
    // The factor is taken once, before the unit text is rewritten below, and serves both fields. A
    // charge of 500 with mAh becomes 500 / 1000 = 0.5 and the text becomes Ah, so the way back
    // uses factor 1 and leaves 0.5.
    const double capacityFactor = CapacityFactor(UnitField(b.capacityUnit));
    b.capacity = ConvertValue(b.capacity, capacityFactor, toBase);
    b.charge = ConvertValue(b.charge, capacityFactor, toBase);
    // Capacity and charge stay in ampere-hours from the first normalisation
    // on, so a battery entered in mAh reads the same charge ever after.
    if (toBase) {
        SetUnitField(b.capacityUnit, "Ah");
    }
}

// Ideal sources pin their internal resistance to a limit in ohms: the unit
// text goes with it, so that the block means exactly the limit in any unit
// and at any normalisation depth.
template <class Block> void PinResistance(Block& b, double limit) {
    b.resistance = limit;
    SetUnitField(b.resistanceUnit, "Ohm");
}

} // namespace

// Current source

void CCurrent_DC::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    if (CurrentSourceData* b = DataOf<CurrentSourceData>(cell)) {
        *b = kCurrentSourceReset;
    }
}

// An ideal current source gets the high limit, 1e11 Ohm, as its parallel resistance, which lets
// practically no current bypass it.
void CCurrent_DC::ResetIdeal(CCompCellCore* cell) {
    CurrentSourceData* b = DataOf<CurrentSourceData>(cell);
    if (b && b->ideal == 1) {
        PinResistance(*b, kIdealHigh);
    }
}

void CCurrent_DC::ConvertUnits(CCompCellCore* cell, bool toBase) {
    if (CurrentSourceData* b = DataOf<CurrentSourceData>(cell)) {
        ConvertCurrentSource(*b, toBase);
    }
}

// Returns 1 for usable data and 0 otherwise, also when there is no block. The bounds are tested on
// a separate copy in base units, so the cell's own block stays as it was. NaN fails too, since it
// compares false.
int CCurrent_DC::CheckData(CCompCellCore* cell) {
    const CurrentSourceData* b = DataOf<CurrentSourceData>(cell);
    if (!b) {
        return 0;
    }
    const CurrentSourceData base = BlockInBaseUnits(*b, cell->normDepth, ConvertCurrentSource);
    return AboveZero(base.current) && AboveZero(base.resistance) ? 1 : 0;
}

unsigned CCurrent_DC::GetMdlDataSize() { return sizeof(CurrentSourceData); }

CCmplx CCurrent_DC::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) {
    const CurrentSourceData* b = DataOf<CurrentSourceData>(cell);
    if (!b) {
        return Cmpmdl::GetCompValue(valueId, cell, anlz);
    }
    switch (valueId) {
    case kValImpedance:
        return CCmplx(b->resistance, 0.0);
    // The cell's sign is applied here but not to kValSourceRaw below: with a sign of -1, a 2 A
    // source gives -2 here and 2 there.
    case kValCurrent:
        return CCmplx(cell->sign * b->current, 0.0);
    case kValSourceRaw:
        return CCmplx(b->current, 0.0);
    // The equivalent voltage source, current times resistance: an ideal 2 A source gives 2 * 1e11
    // = 2e11 V.
    case kValSourceDual:
        return CCmplx(b->current * b->resistance, 0.0);
    default:
        return CCmplx();
    }
}

void CCurrent_DC::SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ*) {
    CurrentSourceData* b = DataOf<CurrentSourceData>(cell);
    if (!b) {
        return;
    }
    // These are context ids, not the value ids of GetCompValue. The number goes in without
    // conversion, so it must be in the unit the block holds at that moment; other ids change
    // nothing.
    if (valueId == kCxtSourceCurrent) {
        b->current = value.re;
    } else if (valueId == kCxtSourceCurrentRin) {
        b->resistance = value.re;
    }
}

void CCurrent_DC::GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) {
    const CurrentSourceData* b = DataOf<CurrentSourceData>(cell);
    if (!b) {
        Cmpmdl::GetValStr(width, precision, buffer, cell);
        return;
    }
    std::string text = ValueUnitText(b->current, width, precision, UnitField(b->currentUnit));
    if (b->ideal != 1) {
        text += ' ';
        text += LimitValueText(b->resistance, width, precision, kIdealHigh);
        text += ' ';
        text += UnitField(b->resistanceUnit);
    }
    CopyText(buffer, text);
}

int CCurrent_DC::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

void CCurrent_DC::CxtGetArray(CCompCellCore*, std::vector<unsigned>& ids, bool dataOnly) {
    ids.push_back(kCxtData);
    if (!dataOnly) {
        ids.push_back(kCxtVoltage);
        ids.push_back(kCxtCurrent);
    }
}

void CCurrent_DC::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10500, 10503};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

// Voltage source (battery)

void CVoltage_DC::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    if (!cell) {
        return;
    }
    cell->draw.StateWord() = kNormalStateMarker;
    if (VoltageSourceData* b = DataOf<VoltageSourceData>(cell)) {
        *b = kVoltageSourceReset;
    }
}

void CVoltage_DC::ResetIdeal(CCompCellCore* cell) {
    VoltageSourceData* b = DataOf<VoltageSourceData>(cell);
    if (b && b->ideal == 1) {
        PinResistance(*b, kIdealLow);
    }
}

void CVoltage_DC::ConvertUnits(CCompCellCore* cell, bool toBase) {
    if (VoltageSourceData* b = DataOf<VoltageSourceData>(cell)) {
        ConvertVoltageSource(*b, toBase);
    }
}

int CVoltage_DC::CheckData(CCompCellCore* cell) {
    const VoltageSourceData* b = DataOf<VoltageSourceData>(cell);
    if (!b) {
        return 0;
    }
    // Capacity and charge take no part in the verdict, so a battery that has run down to charge 0
    // still passes.
    const VoltageSourceData base = BlockInBaseUnits(*b, cell->normDepth, ConvertVoltageSource);
    return AboveZero(base.voltage) && AboveZero(base.resistance) ? 1 : 0;
}

unsigned CVoltage_DC::GetMdlDataSize() { return sizeof(VoltageSourceData); }

// DischargeStep uses the same threshold and writes exactly 0 below it, so a 9 V battery gives 9 at
// charge 0.5 and 0 once it has run out.
double CVoltage_DC::Emf(const VoltageSourceData& b) {
    return b.charge > kIdealLow ? b.voltage : b.charge;
}

CCmplx CVoltage_DC::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) {
    const VoltageSourceData* b = DataOf<VoltageSourceData>(cell);
    if (!b) {
        return Cmpmdl::GetCompValue(valueId, cell, anlz);
    }
    const double emf = Emf(*b);
    switch (valueId) {
    case kValImpedance:
        return CCmplx(b->resistance, 0.0);
    case kValVoltage:
        return CCmplx(cell->sign * emf, 0.0);
    case kValSourceRaw:
        return CCmplx(emf, 0.0);
    // The equivalent current source. The pinned 1e-11 Ohm keeps the division finite for an ideal
    // source: 9 V gives 9e11 A.
    case kValSourceDual:
        return CCmplx(emf / b->resistance, 0.0);
    case kCxtResidualCharge:
        // What the viewer shows, for a graph of the battery running down.
        return CCmplx(b->charge, 0.0);
    default:
        return CCmplx();
    }
}

void CVoltage_DC::SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ*) {
    VoltageSourceData* b = DataOf<VoltageSourceData>(cell);
    if (!b) {
        return;
    }
    if (valueId == kCxtSourceVoltage) {
        b->voltage = value.re;
    } else if (valueId == kCxtSourceVoltageRin) {
        b->resistance = value.re;
    }
}

void CVoltage_DC::SourceText(int width, int precision, char* buffer, CCompCellCore* cell,
                             bool withCapacity) {
    const VoltageSourceData* b = DataOf<VoltageSourceData>(cell);
    if (!b) {
        Cmpmdl::GetValStr(width, precision, buffer, cell);
        return;
    }
    // Starting from Emf and not from the stored voltage makes an empty battery read 0.
    std::string text = ValueUnitText(Emf(*b), width, precision, UnitField(b->voltageUnit));
    if (b->ideal != 1) {
        const uint32_t flags = cell->draw.flags;
        if (flags & kFlagShowInternalResistance) {
            text += ' ';
            text += LimitValueText(b->resistance, width, precision, kNoHighMark, kIdealLow);
            text += ' ';
            text += UnitField(b->resistanceUnit);
        }
        // The nominal capacity is printed, not the charge that is left. The supplier passes false
        // and leaves it out even when the flag is set.
        if (withCapacity && (flags & kFlagShowCharge)) {
            text += ' ';
            text += b->capacity >= kIdealHigh
                        ? InfinityText()
                        : ValueUnitText(b->capacity, width, precision, UnitField(b->capacityUnit));
        }
    }
    CopyText(buffer, text);
}

void CVoltage_DC::GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) {
    SourceText(width, precision, buffer, cell, true);
}

int CVoltage_DC::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

void CVoltage_DC::CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) {
    ids.push_back(kCxtData);
    if (!dataOnly) {
        ids.push_back(kCxtVoltage);
        ids.push_back(kCxtCurrent);
        if (cell && (cell->draw.flags & kFlagShowCharge)) {
            ids.push_back(kCxtResidualCharge);
        }
    }
}

void CVoltage_DC::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10500, 10503, 10705, 10706, 10505};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

void CVoltage_DC::GetParamStr(unsigned contextId, int width, int precision, const char* unit,
                              char* buffer, CCompCellCore* cell) {
    const VoltageSourceData* b = DataOf<VoltageSourceData>(cell);
    if (contextId != kCxtResidualCharge || !b) {
        Cmpmdl::GetParamStr(contextId, width, precision, unit, buffer, cell);
        return;
    }
    // Charge and capacity share one unit text, so the caller's unit is not used here. From 1e11
    // on, the value reads as infinity.
    CopyText(buffer, b->charge >= kIdealHigh
                         ? InfinityText()
                         : ValueUnitText(b->charge, width, precision, UnitField(b->capacityUnit)));
}

bool CVoltage_DC::DischargeStep(CCompCellCore* cell, _strAnlZ* anlz) {
    if (!cell || !(cell->draw.flags & kFlagShowCharge)) {
        return false;
    }
    VoltageSourceData* b = DataOf<VoltageSourceData>(cell);
    if (!b) {
        return false;
    }
    // The step is worked out in ampere-hours, so the block has to be in base units here. No path
    // returns before UnNormalData, which keeps the two calls paired.
    NormalData(cell);
    // With charge 0.5, a step of 0.1 and a current of 2, the charge becomes 0.3. A battery already
    // below 1e-11 is skipped, so a reverse current does not revive it and a new analysis is not
    // asked for at every later step.
    if (anlz && anlz->ticking == 1 && b->charge >= kIdealLow && b->ideal != 1) {
        // A current flowing into the positive terminal charges the battery.
        b->charge -= anlz->timeStep * cell->current.re;
        if (b->charge < kIdealLow) {
            // Zero, not the remainder, which may be negative: Emf returns the charge itself in
            // this range.
            b->charge = 0.0;
            anlz->changed = 1;
        }
    }
    UnNormalData(cell);
    return true;
}

// Supplier

void CSupl_DC::GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) {
    SourceText(width, precision, buffer, cell, false);
}

void CSupl_DC::CxtGetArray(CCompCellCore*, std::vector<unsigned>& ids, bool dataOnly) {
    ids.push_back(kCxtData);
    if (!dataOnly) {
        ids.push_back(kCxtVoltage);
        ids.push_back(kCxtCurrent);
    }
}

void CSupl_DC::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10500, 10503};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

// The charge is not lowered here, so Emf keeps giving the set voltage as long as the stored charge
// lies above 1e-11.
bool CSupl_DC::DischargeStep(CCompCellCore*, _strAnlZ*) { return false; }

} // namespace voltmdls
