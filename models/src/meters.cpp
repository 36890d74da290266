#include "meters.h"

#include "contexts.h"
#include "valuetext.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace voltmdls {
namespace {

// String 106 of the library's string table.
constexpr const char* kOutOfRangeText = "Valore fuori dei limiti!";

// Display flags of the meter's optional parameters, set by the teacher's
// restrictions: shown, and may be changed.
constexpr uint32_t kFlagShowResistance = 0x10000;
constexpr uint32_t kFlagChangeResistance = 0x20000;
constexpr uint32_t kFlagShowRange = 0x40000;
constexpr uint32_t kFlagChangeRange = 0x80000;

// The voltmeter's resistance counts as infinite from here on, the ammeter's
// as zero from here down.
constexpr double kVoltmeterIdeal = 1e10;
constexpr double kAmmeterIdeal = 1e-10;

MeterBlock* Block(CCompCellCore* cell) {
    return DataOf<MeterBlock>(cell);
}
const MeterBlock* Block(const CCompCellCore* cell) {
    return DataOf<MeterBlock>(const_cast<CCompCellCore*>(cell));
}

const CMeter::Kind kVoltmeter{true, kVoltmeterIdeal, "V", kCxtVoltage};
const CMeter::Kind kAmmeter{false, kAmmeterIdeal, "A", kCxtCurrent};

} // namespace

int CMeter::IsMeter() {
    return 0;
}

void CMeter::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    MeterBlock* b = Block(cell);
    if (!kind_ || !b) {
        return;
    }
    b->resistance = kind_->idealResistance;
    SetUnitField(b->resistanceUnit, "Ohm");
    SetUnitField(b->rangeUnit, kind_->rangeUnit);
    b->ideal = 1;
    b->range = 10.0;
}

void CMeter::ResetIdeal(CCompCellCore* cell) {
    MeterBlock* b = Block(cell);
    if (!kind_ || !b || b->ideal != 1) {
        return;
    }
    // The limit is a number of ohms: with the unit text "Ohm" it reads the
    // same in displayed and in base units, at any normalisation depth.
    b->resistance = kind_->idealResistance;
    SetUnitField(b->resistanceUnit, "Ohm");
}

void CMeter::ConvertUnits(CCompCellCore* cell, bool toBase) {
    MeterBlock* b = Block(cell);
    if (!kind_ || !b) {
        return;
    }
    b->resistance =
        ConvertValue(b->resistance, ResistanceFactor(UnitField(b->resistanceUnit)), toBase);
    b->range = ConvertValue(b->range, MilliFactor(UnitField(b->rangeUnit)), toBase);
}

int CMeter::CheckData(CCompCellCore* cell) {
    const MeterBlock* b = Block(cell);
    if (!kind_) {
        return 1;
    }
    if (!b) {
        return 0;
    }
    return AboveZero(
               InBaseUnits(b->resistance, ResistanceFactor(UnitField(b->resistanceUnit)), cell->normDepth))
               ? 1
               : 0;
}

unsigned CMeter::GetMdlDataSize() {
    return kind_ ? sizeof(MeterBlock) : 0;
}

CCmplx CMeter::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) {
    const MeterBlock* b = Block(cell);
    if (!kind_ || !b) {
        return Cmpmdl::GetCompValue(valueId, cell, anlz);
    }
    return CCmplx(valueId == kCxtRange ? b->range : b->resistance, 0.0);
}

void CMeter::SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ*) {
    MeterBlock* b = Block(cell);
    if (!kind_ || !b) {
        return;
    }
    if (valueId == kCxtRange) {
        b->range = value.re;
    } else {
        b->resistance = value.re;
    }
}

CCmplx CMeter::Reading(const CCompCellCore* cell) const {
    if (!kind_ || !cell) {
        return CCmplx();
    }
    const double s = cell->sign;
    // A voltmeter's first terminal is its negative one: it reads the branch
    // voltage against the cell's polarity.
    return kind_->voltmeter ? cell->voltage * (-s) : cell->current * s;
}

double CMeter::RangeInBaseUnits(const CCompCellCore* cell) const {
    const MeterBlock* b = Block(cell);
    if (!b) {
        return 0.0;
    }
    return InBaseUnits(b->range, MilliFactor(UnitField(b->rangeUnit)), cell->normDepth);
}

bool CMeter::OverRange(const CCompCellCore* cell) const {
    return std::fabs(Reading(cell).re) > RangeInBaseUnits(cell);
}

void CMeter::GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) {
    const MeterBlock* b = Block(cell);
    if (!kind_ || !b) {
        Cmpmdl::GetValStr(width, precision, buffer, cell);
        return;
    }
    if (!buffer) {
        return;
    }
    if (OverRange(cell)) {
        CopyText(buffer, kOutOfRangeText);
        return;
    }
    const std::string_view unit = UnitField(b->rangeUnit);
    CCmplx reading = Reading(cell);
    if (unit.find('m') != std::string_view::npos) {
        reading *= 1000.0;
    }
    if (std::fabs(reading.re) >= kIdealHigh || std::fabs(reading.im) >= kIdealHigh) {
        CopyText(buffer, InfinityText());
        return;
    }
    CopyText(buffer, FormatValue(reading.re, width, precision) + std::string(unit));
}

void CMeter::CxtGetArray(CCompCellCore* cell, std::vector<unsigned>& ids, bool dataOnly) {
    if (!kind_) {
        return; // the common ground offers no quantities
    }
    ids.push_back(kind_->quantity);
    if (dataOnly || !cell) {
        return;
    }
    if ((cell->draw.flags & kFlagChangeResistance) == 0) {
        ids.push_back(kCxtInternalResistance);
    }
    if ((cell->draw.flags & kFlagChangeRange) == 0) {
        ids.push_back(kCxtRange);
    }
}

std::string CMeter::ResistanceText(const CCompCellCore* cell, int width, int precision) const {
    const MeterBlock* b = Block(cell);
    const std::string_view unit = UnitField(b->resistanceUnit);
    const double factor = ResistanceFactor(unit);
    const double ohms = InBaseUnits(b->resistance, factor, cell->normDepth);
    // A voltmeter is ideal from its own limit up, an ammeter from its own
    // limit down; the other end keeps the general limit.
    const double high = kind_->voltmeter ? kind_->idealResistance : kIdealHigh;
    const double low = kind_->voltmeter ? kIdealLow : kind_->idealResistance;
    if (ohms >= high) {
        return InfinityText();
    }
    if (ohms <= low) {
        return "0";
    }
    return ValueUnitText(InDisplayedUnits(b->resistance, factor, cell->normDepth), width, precision, unit);
}

void CMeter::GetParamStr(unsigned contextId, int width, int precision, const char* unit,
                         char* buffer, CCompCellCore* cell) {
    const MeterBlock* b = Block(cell);
    if (!kind_ || !b || !buffer) {
        Cmpmdl::GetParamStr(contextId, width, precision, unit, buffer, cell);
        return;
    }
    if (contextId == kCxtData || contextId == kind_->quantity) {
        GetValStr(width, precision, buffer, cell);
    } else if (contextId == kCxtInternalResistance) {
        CopyText(buffer, (cell->draw.flags & kFlagShowResistance)
                             ? ResistanceText(cell, width, precision)
                             : std::string(" "));
    } else if (contextId == kCxtRange) {
        const std::string_view rangeUnit = UnitField(b->rangeUnit);
        CopyText(buffer,
                 (cell->draw.flags & kFlagShowRange)
                     ? ValueUnitText(InDisplayedUnits(b->range, MilliFactor(rangeUnit), cell->normDepth),
                                     width, precision, rangeUnit)
                     : std::string(" "));
    } else {
        Cmpmdl::GetParamStr(contextId, width, precision, unit, buffer, cell);
    }
}

void CMeter::SetDim(_str_DRAWCOMP* draw) {
    Cmpmdl::SetDim(draw);
    if (!draw || draw->presentation != 1) {
        return;
    }
    const VRect& r = draw->bmpRect;
    VPoint rest{};
    VPoint pivot{};
    if (draw->orientation == 1 || draw->orientation == 3) {
        const int b = std::max((r.right - r.left) / 4, 5);
        const int y = r.top + (r.bottom - r.top) / 2;
        if (draw->orientation == 1) {
            rest = {r.left + b, y};
            pivot = {r.left + 3 * b, y};
        } else {
            rest = {r.right - b, y};
            pivot = {r.right - 3 * b, y};
        }
    } else {
        const int b = std::max((r.bottom - r.top) / 4, 5);
        const int x = r.left + (r.right - r.left) / 2;
        rest = {x, r.top + b};
        pivot = {x, r.top + 3 * b};
    }
    // The rest end in the model points, the pivot in the model-extra words.
    // The second model-point pair stays unused: the simulator takes every
    // point before the first unused one as a connection point when it looks
    // for a component whose terminals meet (IsSelfShorted), and a pivot
    // written twice would make every meter look shorted.
    draw->points[2] = rest;
    draw->points[3] = {kIntMax, kIntMax};
    draw->points[4] = pivot;
}

MeterNeedle CMeter::Needle(const _str_DRAWCOMP& draw, const CCompCellCore* cell) const {
    MeterNeedle needle{};
    const VPoint rest = draw.points[2];
    needle.pivot = draw.points[4];
    const CCmplx reading = Reading(cell);
    const double range = RangeInBaseUnits(cell);
    needle.overRange = std::fabs(reading.re) > range;
    needle.colour = needle.overRange ? QColor(255, 0, 0) : QColor(0, 0, 255);
    constexpr double kQuarterTurn = 1.570796326795;
    const double angle = needle.overRange
                             ? kQuarterTurn
                             : (range > 0.0 ? std::fabs(reading.re) / range : 0.0) * kQuarterTurn;
    const double side = reading.re > 0.0 ? 1.0 : -1.0;
    // Along the rest needle (from the pivot towards its rest end) and across
    // it, towards the positive side.
    double length = 0.0;
    double alongX = 0.0, alongY = 0.0, acrossX = 0.0, acrossY = 0.0;
    switch (draw.orientation) {
    case 1: // needle points left; positive deflection goes up
        length = needle.pivot.x - rest.x;
        alongX = -1.0;
        acrossY = -1.0;
        break;
    case 3: // needle points right; positive deflection goes down
        length = rest.x - needle.pivot.x;
        alongX = 1.0;
        acrossY = 1.0;
        break;
    default: // needle points up; positive deflection to the right
        length = needle.pivot.y - rest.y;
        alongY = -1.0;
        acrossX = 1.0;
        break;
    }
    const double along = length * std::cos(angle);
    const double across = length * std::sin(angle) * side;
    needle.tip = {
        needle.pivot.x + static_cast<int32_t>(std::lround(along * alongX + across * acrossX)),
        needle.pivot.y + static_cast<int32_t>(std::lround(along * alongY + across * acrossY))};
    return needle;
}

CVMeter::CVMeter(const ModelInfo& info) : CMeter(info, kVoltmeter) {}

int CVMeter::IsMeter() {
    return 1;
}

int CVMeter::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502, 1503};
    return Listed(kProperties, property);
}

void CVMeter::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10503, 10500, 10502, 10501};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

CAMeter::CAMeter(const ModelInfo& info) : CMeter(info, kAmmeter) {}

int CAMeter::IsMeter() {
    return 1;
}

int CAMeter::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502, 1503};
    return Listed(kProperties, property);
}

void CAMeter::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10503, 10500, 10502, 10501};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

} // namespace voltmdls
