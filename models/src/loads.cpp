/*
 * Gives loads, fuses and switches their default data, value checks, texts and the values the
 * circuit works with. The methods here keep a component's values in the data block of the cell
 * they are handed, not in the model object. A number is stored in the unit written beside it
 * unless the cell's normalisation depth says it is already in base units, so limits and formulas
 * go through BaseValuesOf or run between NormalData and UnNormalData. In a lamp, voltage and power
 * are the nominal data from which RecomputeFromRating derives the resistance; a resistance at
 * kIdealHigh means burnt out until RestoreRating. Bells, fuses and switches also have a state word
 * in the cell's drawing record, which the resets here set together with the block.
 */
#include "loads.h"

#include "contexts.h"
#include "valuetext.h"

#include <cmath>
#include <iterator>
#include <string>

namespace voltmdls {
namespace {

constexpr unsigned kCxtNominalVoltage = 5508;
constexpr unsigned kCxtNominalPower = 5509;
constexpr unsigned kCxtSwitchState = 5507;

// Display flags of a load's optional values in its text.
constexpr uint32_t kFlagShowPower = 0x10000;
constexpr uint32_t kFlagShowCurrent = 0x40000;
constexpr uint32_t kFlagShowResistance = 0x100000;

// State word of a closed switch or pressed button, a ringing bell, a blown
// fuse: anything but the normal-state marker shows the alternate picture.
constexpr int32_t kAlternateState = -1;

// The flags stand in the order voltageAlias, powerId, burntShowsVOverI. CLamp keeps only a
// reference to its Kind, so these objects must live as long as the models do.
const CLamp::Kind kBulbKind{true, true, true};
const CLamp::Kind kBellKind{false, true, false};
const CLamp::Kind kFanKind{false, false, false};

// Nominal voltage and power: "K", "M" and "m" prefixes.
LampBlock* Lamp(CCompCellCore* cell) {
    // Null when the cell has no such block; callers test for it before touching a field.
    return DataOf<LampBlock>(cell);
}

// The four values of a load in base units, whatever the normalisation depth.
struct LampValues {
    // BaseValuesOf fills this by position. All four are doubles, so a changed order here would
    // compile and silently mix up the quantities.
    double voltage;
    double power;
    double resistance;
    double ratedCurrent;
};

LampValues BaseValuesOf(const LampBlock& b, const CCompCellCore* cell) {
    // Each value has its own unit text and its own factor rule. The depth goes along so that the
    // result is the same inside and outside a NormalData/UnNormalData pair.
    return {InBaseUnits(b.voltage, PrefixFactor(UnitField(b.voltageUnit)), cell->normDepth),
            InBaseUnits(b.power, PrefixFactor(UnitField(b.powerUnit)), cell->normDepth),
            InBaseUnits(b.resistance, ResistanceFactor(UnitField(b.resistanceUnit)), cell->normDepth),
            InBaseUnits(b.ratedCurrent, MilliFactor(UnitField(b.currentUnit)), cell->normDepth)};
}

// A null record and any pass other than 1 or 2 count as "no results".
bool IsAnalysed(const _strAnlZ* anlz) {
    return anlz && (anlz->pass == 1 || anlz->pass == 2);
}

SwitchBlock* Switch(CCompCellCore* cell) {
    return DataOf<SwitchBlock>(cell);
}
FuseBlock* Fuse(CCompCellCore* cell) {
    return DataOf<FuseBlock>(cell);
}

} // namespace

// ---- CLamp: bulb, and the ground of bell and fan ----

CLamp::CLamp(const ModelInfo& info) : CLamp(info, kBulbKind) {}

// The reference is stored, not a copy: never pass a temporary Kind.
CLamp::CLamp(const ModelInfo& info, const Kind& kind) : Cmpmdl(info), kind_(kind) {}

void CLamp::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    LampBlock* b = Lamp(cell);
    if (!b) {
        return;
    }
    // The four defaults agree with each other: 5 V and 1 W give 5 * 5 / 1 = 25 ohms, and 5 / 25 =
    // 0.2 A. Change one and the others must follow.
    b->voltage = 5.0;
    SetUnitField(b->voltageUnit, "V");
    b->power = 1.0;
    SetUnitField(b->powerUnit, "W");
    b->resistance = 25.0;
    SetUnitField(b->resistanceUnit, "Ohm");
    b->ratedCurrent = 0.2;
    SetUnitField(b->currentUnit, "A");
}

// Only the numbers change. The unit texts stay as they are, because the way back needs the same
// factors.
void CLamp::ConvertUnits(CCompCellCore* cell, bool toBase) {
    LampBlock* b = Lamp(cell);
    if (!b) {
        return;
    }
    b->voltage = ConvertValue(b->voltage, PrefixFactor(UnitField(b->voltageUnit)), toBase);
    b->power = ConvertValue(b->power, PrefixFactor(UnitField(b->powerUnit)), toBase);
    b->resistance =
        ConvertValue(b->resistance, ResistanceFactor(UnitField(b->resistanceUnit)), toBase);
    b->ratedCurrent = ConvertValue(b->ratedCurrent, MilliFactor(UnitField(b->currentUnit)), toBase);
}

int CLamp::CheckData(CCompCellCore* cell) {
    const LampBlock* b = Lamp(cell);
    if (!b) {
        return 0;
    }
    // The limits are in base units, so 2 with a "K" prefix counts as 2000 and is refused. The
    // resistance has no upper limit here, which lets a burnt-out load at kIdealHigh pass.
    const LampValues v = BaseValuesOf(*b, cell);
    const bool ok = AboveZero(v.voltage) && v.voltage <= 1000.0 && AboveZero(v.power) &&
                    v.power <= 1000.0 && AboveZero(v.resistance) && AboveZero(v.ratedCurrent) &&
                    v.ratedCurrent <= 1000.0;
    return ok ? 1 : 0;
}

unsigned CLamp::GetMdlDataSize() {
    return sizeof(LampBlock);
}

// Values are returned as the block holds them at the moment, without conversion. Ids other than
// impedance and voltage give zero.
CCmplx CLamp::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ*) {
    const LampBlock* b = Lamp(cell);
    if (!b) {
        return CCmplx();
    }
    switch (valueId) {
    case kValImpedance:
        return CCmplx(b->resistance, 0.0);
    case kValVoltage:
        return CCmplx(b->voltage, 0.0);
    default:
        return CCmplx();
    }
}

// For 12 V and 6 W this gives 144 / 6 = 24 ohms and, if asked for, 12 / 24 = 0.5 A. Without
// `alsoCurrent` the stored rated current is left alone.
void CLamp::RecomputeFromRating(CCompCellCore* cell, bool alsoCurrent) {
    if (!Lamp(cell)) {
        return;
    }
    // The block is tested before this call, so no early return can come between the conversion and
    // its undoing below.
    NormalData(cell);
    LampBlock* b = Lamp(cell);
    b->resistance = b->voltage * b->voltage / b->power;
    if (alsoCurrent) {
        b->ratedCurrent = b->voltage / b->resistance;
    }
    UnNormalData(cell);
}

void CLamp::SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ*) {
    LampBlock* b = Lamp(cell);
    if (!b) {
        return;
    }
    // The value arrives in the units the block holds at the moment; what
    // follows from it is worked out in base units.
    if (valueId == kValImpedance) {
        // Stored before NormalData, which then scales it along with the rest; stored afterwards it
        // would be taken for base units. The nominal voltage is held fixed and the rating follows:
        // 50 ohms on a 5 V load gives 0.5 W and 0.1 A.
        b->resistance = value.re;
        NormalData(cell);
        b->power = b->voltage * b->voltage / b->resistance;
        b->ratedCurrent = b->voltage / b->resistance;
        UnNormalData(cell);
    } else if (valueId == kValVoltage || (kind_.voltageAlias && valueId == kCxtNominalVoltage)) {
        // Here the resistance is what follows, so setting a voltage or power also replaces a
        // burnt-out resistance. The bulb takes both context ids, the bell only the power and the
        // fan neither.
        b->voltage = value.re;
        RecomputeFromRating(cell, true);
    } else if (kind_.powerId && valueId == kCxtNominalPower) {
        b->power = value.re;
        RecomputeFromRating(cell, true);
    }
}

// The voltage is always written; power, current and resistance follow in that fixed order,
// separated by commas, each only when its flag is set.
void CLamp::GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) {
    const LampBlock* b = Lamp(cell);
    if (!b || !buffer) {
        return;
    }
    const uint32_t flags = cell->draw.flags;
    // Brings a stored value back to its written unit even while the block is normalised, so the
    // number always matches the unit text after it.
    auto shown = [&](double stored, double factor, std::string_view unit) {
        return ValueUnitText(InDisplayedUnits(stored, factor, cell->normDepth), width, precision, unit);
    };
    const std::string_view voltageUnit = UnitField(b->voltageUnit);
    const std::string_view powerUnit = UnitField(b->powerUnit);
    const std::string_view currentUnit = UnitField(b->currentUnit);
    const std::string_view resistanceUnit = UnitField(b->resistanceUnit);
    std::string text = shown(b->voltage, PrefixFactor(voltageUnit), voltageUnit);
    if (flags & kFlagShowPower) {
        text += "," + shown(b->power, PrefixFactor(powerUnit), powerUnit);
    }
    if (flags & kFlagShowCurrent) {
        text += "," + shown(b->ratedCurrent, MilliFactor(currentUnit), currentUnit);
    }
    if (flags & kFlagShowResistance) {
        const double factor = ResistanceFactor(resistanceUnit);
        // kIdealHigh is a base-unit limit, so the comparison needs the base value and not the
        // stored one.
        const LampValues v = BaseValuesOf(*b, cell);
        std::string resistance;
        if (v.resistance < kIdealHigh) {
            resistance = shown(b->resistance, factor, resistanceUnit);
        } else if (kind_.burntShowsVOverI && AboveZero(v.ratedCurrent)) {
            // A burnt-out bulb still tells the resistance it had.
            resistance = ValueUnitText(FromBaseUnits(v.voltage / v.ratedCurrent, factor), width,
                                       precision, resistanceUnit);
        } else {
            resistance = InfinityText();
        }
        text += "," + resistance;
    }
    CopyText(buffer, text);
}

int CLamp::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

// The ids are appended; whatever the caller's list already holds stays. With `dataOnly` the
// current and voltage are left out.
void CLamp::CxtGetArray(CCompCellCore*, std::vector<unsigned>& ids, bool dataOnly) {
    ids.push_back(kCxtData);
    if (!dataOnly) {
        ids.push_back(kCxtCurrent);
        ids.push_back(kCxtVoltage);
    }
}

void CLamp::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10707, 10708, 10709, 10710, 10711, 10712};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

LampGlow CLamp::GetGlow(CCompCellCore* cell, _strAnlZ* anlz) {
    LampGlow glow;
    const LampBlock* b = Lamp(cell);
    if (!b || !IsAnalysed(anlz)) {
        return glow;
    }
    const LampValues v = BaseValuesOf(*b, cell);
    const double rated = v.ratedCurrent;
    const double current = cell->current.re;
    // Tested before the current, so that a burnt-out bulb is painted black and grey however little
    // flows through it.
    if (v.resistance >= kIdealHigh) {
        glow.paint = true;
        glow.burnt = true;
        glow.secondFill = true;
        glow.light = QColor(0, 0, 0);
        glow.glass = QColor(95, 95, 95);
        return glow;
    }
    // Below a quarter of its rating (or without a usable rating) the bulb
    // stays dark.
    if (!AboveZero(rated) || !(current >= rated / 4.0)) {
        return glow;
    }
    glow.paint = true;
    // The glass joins in only above a third of the rating: between a quarter and a third the
    // filament glows alone.
    glow.secondFill = current - rated / 3.0 > 1e-6;
    if (current < 0.9 * rated) {
        // With a rating of 0.2 A, a current of 0.1 A gives a = 127, so light (255, 127, 0) and
        // glass (255, 102, 35). The quarter limit above keeps a at 63 or more, so a - 25 cannot
        // fall below 0; lowering that limit could break this.
        const int a = static_cast<int>(std::floor(current / rated * 255.0));
        glow.light = QColor(255, a, 0);
        glow.glass = QColor(255, a - 25, 35);
    } else {
        glow.light = QColor(255, 255, 150);
        glow.glass = QColor(255, 255, 50);
    }
    return glow;
}

void CLamp::RestoreRating(CCompCellCore* cell) {
    // The rated current is not derived again, so a value stored for it survives the end of a run.
    RecomputeFromRating(cell, false);
}

bool CLamp::IsBurnt(const CCompCellCore* cell) const {
    // The cast only satisfies Lamp, which takes a non-const cell; nothing is written through it.
    const LampBlock* b = Lamp(const_cast<CCompCellCore*>(cell));
    return b && BaseValuesOf(*b, cell).resistance >= kIdealHigh;
}

// ---- CBell ----

CBell::CBell(const ModelInfo& info) : CLamp(info, kBellKind) {}

void CBell::ResetData(CCompCellCore* cell) {
    // The lamp part is filled in through CLamp, which reads the same cell data as a LampBlock. The
    // bell's block must therefore remain usable as one.
    CLamp::ResetData(cell);
    if (BellBlock* b = DataOf<BellBlock>(cell)) {
        b->ringing = 0;
        cell->draw.StateWord() = kNormalStateMarker;
    }
}

void CBell::ResetIdeal(CCompCellCore* cell) {
    BellBlock* b = DataOf<BellBlock>(cell);
    if (!b) {
        return;
    }
    b->ringing = 0;
    cell->draw.StateWord() = kNormalStateMarker;
    // Unlike RestoreRating, this also derives the rated current anew from voltage and power.
    RecomputeFromRating(cell, true);
}

unsigned CBell::GetMdlDataSize() {
    return sizeof(BellBlock);
}

LampGlow CBell::GetGlow(CCompCellCore*, _strAnlZ*) {
    return LampGlow{};
}

void CBell::RestoreRating(CCompCellCore* cell) {
    BellBlock* b = DataOf<BellBlock>(cell);
    if (!b) {
        return;
    }
    // The ringing flag and the state word are cleared together, so that data and picture agree.
    b->ringing = 0;
    cell->draw.StateWord() = kNormalStateMarker;
    RecomputeFromRating(cell, false);
}

// ---- CVent ----

CVent::CVent(const ModelInfo& info) : CLamp(info, kFanKind) {}

void CVent::ResetData(CCompCellCore* cell) {
    CLamp::ResetData(cell);
    if (FanBlock* f = DataOf<FanBlock>(cell)) {
        f->running = 0;
        f->frame = 0;
        // With no frames to skip, every tick is due.
        f->framesToSkip = 0;
        f->skipCounter = 0;
    }
}

unsigned CVent::GetMdlDataSize() {
    return sizeof(FanBlock);
}

LampGlow CVent::GetGlow(CCompCellCore*, _strAnlZ*) {
    return LampGlow{};
}

// With framesToSkip = 2, two ticks return -1 and the third is due, then the count starts over. The
// count also runs while the fan stands still.
int CVent::StepAnimation(CCompCellCore* cell) {
    FanBlock* f = DataOf<FanBlock>(cell);
    if (!f) {
        return -1;
    }
    if (f->skipCounter < f->framesToSkip) {
        ++f->skipCounter;
        return -1;
    }
    f->skipCounter = 0;
    if (!f->running) {
        return -1;
    }
    // A frame index from a damaged file still names one of the frames.
    const int frame = ((f->frame % kFrames) + kFrames) % kFrames;
    // The block receives the next frame while the caller gets the one before the move. Going
    // backwards adds kFrames - 1 instead of subtracting 1, which keeps the remainder from turning
    // negative: frame 0 leads to 11.
    f->frame = cell->sign == 1 ? (frame + kFrames - 1) % kFrames : (frame + 1) % kFrames;
    return frame;
}

// ---- CFuse ----

void CFuse::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    FuseBlock* f = Fuse(cell);
    if (!f) {
        return;
    }
    f->ratedCurrent = 0.5;
    SetUnitField(f->currentUnit, "A");
    // The resistance has no unit text: it is always in ohms, and ConvertUnits leaves it alone.
    f->resistance = kIntactResistance;
    cell->draw.StateWord() = kNormalStateMarker;
}

void CFuse::ConvertUnits(CCompCellCore* cell, bool toBase) {
    if (FuseBlock* f = Fuse(cell)) {
        f->ratedCurrent =
            ConvertValue(f->ratedCurrent, MilliFactor(UnitField(f->currentUnit)), toBase);
    }
}

int CFuse::CheckData(CCompCellCore* cell) {
    const FuseBlock* f = Fuse(cell);
    if (!f) {
        return 0;
    }
    // Only a rated current above zero is asked for; there is no upper limit at this point.
    return AboveZero(InBaseUnits(f->ratedCurrent, MilliFactor(UnitField(f->currentUnit)), cell->normDepth))
               ? 1
               : 0;
}

unsigned CFuse::GetMdlDataSize() {
    return sizeof(FuseBlock);
}

CCmplx CFuse::GetCompValue(unsigned valueId, CCompCellCore* cell, _strAnlZ*) {
    const FuseBlock* f = Fuse(cell);
    if (!f) {
        return CCmplx();
    }
    switch (valueId) {
    case kValImpedance:
        return CCmplx(f->resistance, 0.0);
    case kValCurrent:
        // This is the current the fuse is rated for, not the one flowing through it.
        return CCmplx(f->ratedCurrent, 0.0);
    default:
        return CCmplx();
    }
}

void CFuse::SetCompValue(unsigned valueId, CCmplx value, CCompCellCore* cell, _strAnlZ*) {
    FuseBlock* f = Fuse(cell);
    if (!f) {
        return;
    }
    if (valueId == kValImpedance) {
        // Only the number changes. The picture follows the state word, which is not touched here.
        f->resistance = value.re;
    } else if (valueId == kValCurrent) {
        f->ratedCurrent = value.re;
    }
}

void CFuse::GetValStr(int width, int precision, char* buffer, CCompCellCore* cell) {
    const FuseBlock* f = Fuse(cell);
    if (!f || !buffer) {
        return;
    }
    const std::string_view unit = UnitField(f->currentUnit);
    CopyText(buffer, ValueUnitText(InDisplayedUnits(f->ratedCurrent, MilliFactor(unit), cell->normDepth),
                                   width, precision, unit));
}

int CFuse::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

void CFuse::CxtGetArray(CCompCellCore*, std::vector<unsigned>& ids, bool dataOnly) {
    ids.push_back(kCxtData);
    if (!dataOnly) {
        ids.push_back(kCxtCurrent);
        ids.push_back(kCxtVoltage);
    }
}

void CFuse::Mend(CCompCellCore* cell) {
    if (FuseBlock* f = Fuse(cell)) {
        // The resistance is what the circuit sees and the state word is what the drawing sees;
        // resetting just one would leave a whole fuse looking blown, or the reverse.
        f->resistance = kIntactResistance;
        cell->draw.StateWord() = kNormalStateMarker;
    }
}

// ---- CSwitch and CPushBtn ----

void CSwitch::ResetData(CCompCellCore* cell) {
    Cmpmdl::ResetData(cell);
    SwitchBlock* s = Switch(cell);
    if (!s) {
        return;
    }
    s->closed = 0;
    s->closedResistance = kIdealLow;
    s->openResistance = kIdealHigh;
    cell->draw.StateWord() = kNormalStateMarker;
}

// Only the two resistances return to their ideal values; the switch stays open or closed as it
// was.
void CSwitch::ResetIdeal(CCompCellCore* cell) {
    if (SwitchBlock* s = Switch(cell)) {
        s->closedResistance = kIdealLow;
        s->openResistance = kIdealHigh;
    }
}

int CSwitch::RtBtnEditData(VRect, CCompCellCore* cell, char*, QWidget*) {
    if (SwitchBlock* s = Switch(cell)) {
        // Each call flips the state, so a push button, which gets one call on press and another on
        // release, ends up open again. Any nonzero stored value counts as closed and flips to 0.
        s->closed = s->closed ? 0 : 1;
        cell->draw.StateWord() = s->closed ? kAlternateState : kNormalStateMarker;
    }
    return 1;
}

unsigned CSwitch::GetMdlDataSize() {
    return sizeof(SwitchBlock);
}

CCmplx CSwitch::GetCompValue(unsigned, CCompCellCore* cell, _strAnlZ*) {
    const SwitchBlock* s = Switch(cell);
    if (!s) {
        return CCmplx();
    }
    // The id is ignored: whatever is asked for, the answer is the resistance of the present
    // position.
    return CCmplx(s->closed ? s->closedResistance : s->openResistance, 0.0);
}

void CSwitch::SetCompValue(unsigned, CCmplx value, CCompCellCore* cell, _strAnlZ*) {
    // Any value short of the open resistance closes the switch: a graph
    // sweeps it between 0 and 1.
    if (SwitchBlock* s = Switch(cell)) {
        // The comparison is with the fixed kIdealHigh, not with this switch's own openResistance.
        // The state word keeps its value, so the picture does not follow.
        s->closed = value.re < kIdealHigh ? 1 : 0;
    }
}

void CSwitch::GetValStr(int, int, char* buffer, CCompCellCore* cell) {
    const SwitchBlock* s = Switch(cell);
    if (s && buffer) {
        CopyText(buffer, s->closed ? "On" : "Off");
    }
}

int CSwitch::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

void CSwitch::CxtGetArray(CCompCellCore*, std::vector<unsigned>& ids, bool dataOnly) {
    ids.push_back(kCxtSwitchState);
    if (!dataOnly) {
        ids.push_back(kCxtCurrent);
    }
}

void CSwitch::GetParamStr(unsigned contextId, int width, int precision, const char* unit,
                          char* buffer, CCompCellCore* cell) {
    // The switch state is a word, "On" or "Off", without number or unit, so it takes the text of
    // GetValStr; every other id goes to the base class.
    if (contextId == kCxtSwitchState) {
        GetValStr(width, precision, buffer, cell);
        return;
    }
    Cmpmdl::GetParamStr(contextId, width, precision, unit, buffer, cell);
}

void CPushBtn::ResetIdeal(CCompCellCore* cell) {
    // The base call restores the resistances but keeps the position, so the release has to be done
    // here, in the block and in the state word alike.
    CSwitch::ResetIdeal(cell);
    // A saved lesson never starts with the button held down.
    if (SwitchBlock* s = Switch(cell)) {
        s->closed = 0;
        cell->draw.StateWord() = kNormalStateMarker;
    }
}

} // namespace voltmdls
