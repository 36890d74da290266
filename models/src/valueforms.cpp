// The value forms of the models: which fields each dialog has, what the
// cell's display flags show and allow, and what OK checks and stores.
#include "blocks_passive.h"
#include "blocks_sources.h"
#include "diode_block.h"
#include "loads.h"
#include "loads_block.h"
#include "meters_block.h"
#include "passive.h"
#include "valueform.h"
#include "valuetext.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace voltmdls {
namespace {

// The same texts serve as the choices of a field, as the input of the factor functions and as what
// SetUnitField writes into a block, so a changed spelling reaches stored data and not only the
// dialog.
const std::vector<std::string> kOhmUnits{"Ohm", "M", "K"};
const std::vector<std::string> kVoltUnits{"V", "mV"};
const std::vector<std::string> kAmpUnits{"A", "mA"};
const std::vector<std::string> kPowerUnits{"W", "mW", "KW"};
const std::vector<std::string> kCapacityUnits{"Ah", "mAh"};

// Stands for a resistance or power without bound where a division by zero would otherwise be
// needed, for instance the resistance of a load that draws no current.
constexpr double kLargest = std::numeric_limits<double>::max();

// A value the form works out: never infinite or NaN.
double Finite(double value) {
    return std::isfinite(value) ? value : kLargest;
}

const FieldRule kResistorRule{UnitKind::Resistance, kSmallestAccepted, kLargestResistance};
const FieldRule kSourceRule{UnitKind::Prefixed, kSmallestAccepted, kLargestSourceValue};
// Internal resistances: the current source's counts as infinite from the
// high ideal limit on, the voltage source's as zero from the low one down.
const FieldRule kCurrentSourceRinRule{UnitKind::Resistance, kIdealLow, kIdealHigh, 0.0, kIdealHigh};
const FieldRule kVoltageSourceRinRule{UnitKind::Resistance, kIdealLow, kIdealHigh, kIdealLow};
const FieldRule kCapacityRule{
    UnitKind::Capacity, kSmallestAccepted, kIdealHigh, 0.0, kIdealHigh, "Ah"};
// Each of the two meter limits does double duty: it ends the range of the rule below and is the
// exact resistance that marks an ideal meter. MeterForm::Apply compares with it by equality, so
// rule and constant have to change together.
constexpr double kVoltmeterIdeal = 1e10;
constexpr double kAmmeterIdeal = 1e-10;
const FieldRule kVoltmeterRinRule{UnitKind::Resistance, kIdealLow, kVoltmeterIdeal, 0.0,
                                  kVoltmeterIdeal};
const FieldRule kAmmeterRinRule{UnitKind::Resistance, kAmmeterIdeal, kIdealHigh, kAmmeterIdeal};
const FieldRule kForwardResistanceRule{UnitKind::Fixed, kIdealLow, 500.0, kIdealLow};
const FieldRule kThresholdRule{UnitKind::Fixed, kIdealLow, 50.0, kIdealLow};
// The nominal values of a load, as its data check has them; its resistance
// stays below the high limit, which marks a burnt-out load.
const FieldRule kLoadRule{UnitKind::Prefixed, kAboveZero, 1000.0};
// The closest double below kIdealHigh, so the range of the rule ends just short of the burnt-out
// mark itself.
const FieldRule kLoadResistanceRule{UnitKind::Resistance, kAboveZero,
                                    std::nextafter(kIdealHigh, 0.0)};

bool Has(uint32_t flags, uint32_t bit) {
    return (flags & bit) != 0;
}

// The cell holds its block as raw bytes, and copying them into a typed object avoids reading
// through a cast pointer. Needs a non-null cell.data with at least sizeof(Block) bytes behind it,
// which is not checked here; MakeValueForm turns away a null pointer for models that have data.
template <class Block> Block Copy(CCompCellCore& cell) {
    Block b;
    std::memcpy(&b, cell.data, sizeof b);
    return b;
}

// The Apply methods take a fresh Copy, change the members their fields cover and hand it back
// here, so the other members of the block keep their values. Since this comes after the last
// check, a refusal leaves the cell as it was.
template <class Block> void Store(CCompCellCore& cell, const Block& b) {
    std::memcpy(cell.data, &b, sizeof b);
}

// ---- 602 resistor, 603 variable resistor ----

class ResistorForm : public ValueForm {
public:
    ResistorForm(Cmpmdl& model, CCompCellCore& cell) : ValueForm(model, cell, 602, "Resistore") {
        const auto b = Copy<ResistorData>(cell);
        Show(AddField(1001, 0, "Valore", 1003, kOhmUnits, kResistorRule), b.resistance,
             UnitField(b.unit));
        sections = {{0, "", {1001}}};
    }

protected:
    FormVerdict Apply() override {
        FormVerdict verdict;
        FieldReading r;
        if (!Read(1001, r, verdict)) {
            return verdict;
        }
        auto b = Copy<ResistorData>(Cell());
        b.resistance = r.value;
        SetUnitField(b.unit, r.unit);
        Store(Cell(), b);
        // Comes after Store, because the call gets only the cell and has to find the new
        // resistance in its block. The unchecked cast holds because MakeValueForm builds this form
        // for model 602 alone.
        static_cast<CResistor&>(Model()).UpdateColourCode(&Cell());
        return verdict;
    }
};

// The three fields share unit choice 1003, since the block has a single unit for lower end, upper
// end and step. Choosing a unit therefore changes the meaning of all three.
class VarResistorForm : public ValueForm {
public:
    VarResistorForm(Cmpmdl& model, CCompCellCore& cell)
        : ValueForm(model, cell, 603, "Resistenza variabile") {
        const auto b = Copy<VarResistorData>(cell);
        const std::string_view unit = UnitField(b.unit);
        Show(AddField(1001, 0, "Da", 1003, kOhmUnits, kResistorRule), b.lower, unit);
        Show(AddField(1002, 0, "a", 1003, kOhmUnits, kResistorRule), b.upper, unit);
        Show(AddField(1006, 0, "Passo", 1003, kOhmUnits, kResistorRule), b.step, unit);
        sections = {{0, "", {1001, 1002, 1006}}};
    }

protected:
    FormVerdict Apply() override {
        FormVerdict verdict;
        FieldReading lower, upper, step;
        if (!Read(1001, lower, verdict) || !Read(1002, upper, verdict) ||
            !Read(1006, step, verdict)) {
            return verdict;
        }
        // The first value after the lower end must itself be an allowed resistance. The sum is
        // taken in base units, and the refusal points at the step field. With 100 Ohm and a step
        // of 10 Ohm the value tested is 110 Ohm.
        const double end = lower.base + step.base;
        if (end < kSmallestAccepted || end > kLargestResistance) {
            return Refuse(kOutOfLimitsText, Field(1006));
        }
        const double span = upper.base - lower.base;
        // The interval must be strictly longer than one step. From 100 to 200 Ohm a step of 99
        // passes, while a step of 100 is refused because 100 > 100 is false. Written as negated
        // comparisons, the test would refuse a NaN as well. The message names no field, as any of
        // the three may be the one to change.
        if (!(span > 0.0) || !(span > step.base)) {
            return Refuse(kBadIntervalText, nullptr);
        }
        auto b = Copy<VarResistorData>(Cell());
        b.lower = lower.value;
        b.upper = upper.value;
        b.step = step.value;
        // The working resistance goes back to the lower end on each successful OK, so it lies
        // within the new interval whatever it was before.
        b.resistance = lower.value;
        // One unit is stored for all three values; the lower end's can stand for the others
        // because they follow the same unit choice.
        SetUnitField(b.unit, lower.unit);
        Store(Cell(), b);
        return verdict;
    }
};

// ---- 606 current source ----

constexpr uint32_t kFlagChangeRin = 0x10000;
constexpr uint32_t kFlagShowRin = 0x20000;
constexpr uint32_t kFlagChangeCapacity = 0x40000;
constexpr uint32_t kFlagShowCapacity = 0x80000;
constexpr uint32_t kFlagChangePicture = 0x100000;

// The ideal box and the internal resistance are two views of one property. The box fills and locks
// the resistance field, and a resistance at the ideal limit sets the block's ideal flag on OK.
class CurrentSourceForm : public ValueForm {
public:
    CurrentSourceForm(Cmpmdl& model, CCompCellCore& cell)
        : ValueForm(model, cell, 606, "Generatore di corrente ") {
        const auto b = Copy<CurrentSourceData>(cell);
        Show(AddField(1001, 0, "Valore", 1003, kAmpUnits, kSourceRule), b.current,
             UnitField(b.currentUnit));
        FormField& rin =
            AddField(1002, 0, "Resistenza interna", 1004, kOhmUnits, kCurrentSourceRinRule);
        rin.captionShown = false;
        Show(rin, b.resistance, UnitField(b.resistanceUnit));
        // Kept for the life of the form, because AfterIdeal needs it to decide whether clearing
        // the box may unlock the resistance.
        changeRin_ = Has(Flags(), kFlagChangeRin);
        ideal =
            FormCheck{"Generatore ideale", b.ideal == 1, Has(Flags(), kFlagShowRin), changeRin_};
        // The resistance is shown or hidden together with the box, and can be typed only when the
        // cell allows it and the source is not ideal.
        Allow({1002}, ideal->shown, changeRin_ && !ideal->checked);
        sections = {{0, "", {1001}}, {5001, "Resistenza interna", {1002, kIdIdeal}}};
    }

protected:
    // Checking the box overwrites the resistance shown, and the earlier value is not kept.
    // Clearing it leaves the ideal value in the field and asks for the focus there, so that the
    // user can type over the selected text.
    void AfterIdeal() override {
        FormField& rin = *Field(1002);
        if (ideal->checked) {
            Show(rin, kIdealHigh, "Ohm");
        } else {
            RequestFocus(1002);
        }
        rin.enabled = changeRin_ && !ideal->checked;
    }

    FormVerdict Apply() override {
        FormVerdict verdict;
        FieldReading j, rin;
        if (!Read(1001, j, verdict)) {
            return verdict;
        }
        auto b = Copy<CurrentSourceData>(Cell());
        if (ideal->checked) {
            // The ideal value is evaluated directly rather than read from the field: at opening
            // the field shows the stored resistance, which need not equal the limit even when the
            // stored flag says ideal.
            rin = EvaluateField(kCurrentSourceRinRule, kIdealHigh, "Ohm");
        } else if (!Read(1002, rin, verdict)) {
            return verdict;
        }
        b.current = j.value;
        SetUnitField(b.currentUnit, j.unit);
        b.resistance = rin.value;
        SetUnitField(b.resistanceUnit, rin.unit);
        // A resistance that reads as exactly the limit makes the source ideal even with the box
        // clear. Clearing the box and pressing OK without typing a new resistance thus stores an
        // ideal source again.
        b.ideal = ideal->checked || rin.base == kIdealHigh ? 1 : 0;
        Store(Cell(), b);
        return verdict;
    }

private:
    bool changeRin_ = false;
};

// ---- 607 voltage source and 688 supplier ----

class VoltageSourceForm : public ValueForm {
public:
    // Serves the battery and the supplier, which keep the same block. Only the battery gets the
    // capacity fields 1007 and 1013 and the button 1017; for the supplier the constructor returns
    // before adding them, so code that touches them has to depend on battery_.
    VoltageSourceForm(Cmpmdl& model, CCompCellCore& cell, bool battery)
        : ValueForm(model, cell, battery ? 607 : 688, battery ? "Generatore CC" : "Alimentatore"),
          battery_(battery) {
        const auto b = Copy<VoltageSourceData>(cell);
        Show(AddField(1001, 0, "Valore", 1003, kVoltUnits, kSourceRule), b.voltage,
             UnitField(b.voltageUnit));
        Show(AddField(1002, 1015, "Resistenza interna", 1004, kOhmUnits, kVoltageSourceRinRule),
             b.resistance, UnitField(b.resistanceUnit));
        changeRin_ = Has(Flags(), kFlagChangeRin);
        const bool showRin = Has(Flags(), kFlagShowRin);
        ideal = FormCheck{"Generatore ideale", b.ideal == 1, showRin, changeRin_};
        Allow({1002}, showRin, changeRin_ && !ideal->checked);
        pictureButtonEnabled = Has(Flags(), kFlagChangePicture);
        if (!battery_) {
            sections = {{0, "", {1001, kIdIdeal}}, {1015, "Resistenza interna", {1002}}};
            Field(1002)->captionShown = false;
            return;
        }
        const std::string_view capacityUnit = UnitField(b.capacityUnit);
        Show(AddField(1007, 1016, "Capacit\xE0 nominale", 1010, kCapacityUnits, kCapacityRule),
             b.capacity, capacityUnit);
        // The residual capacity has no unit choice of its own (unit id 0) and takes the unit of
        // the nominal one. It is read-only, so OK does not read its text; its exact value lives in
        // residualBase_.
        FormField& residual = AddField(1013, 1014, "Capacit\xE0 residua", 0, {}, kCapacityRule);
        residual.readOnly = true;
        // The block stores the charge in the unit of the capacity, while the form keeps it in Ah:
        // a charge of 500 with the unit mAh is held as 0.5.
        residualBase_ = ToBaseUnits(b.charge, CapacityFactor(capacityUnit));
        residual.unit = std::string(capacityUnit);
        ShowResidual();
        buttons.push_back({1017, "Recharge"});
        changeCapacity_ = Has(Flags(), kFlagChangeCapacity);
        const bool showCapacity = Has(Flags(), kFlagShowCapacity);
        // The button follows the nominal capacity, since pressing it changes the charge that OK
        // will store.
        Allow({1007, 1017}, showCapacity, changeCapacity_ && !ideal->checked);
        Allow({1013}, showCapacity, true);
        // For a battery the box governs resistance and capacity alike, so it appears when either
        // of them is shown and can be used when either may be changed. This replaces the narrower
        // setting made above for both kinds of source.
        ideal->shown = showRin || showCapacity;
        ideal->enabled = changeRin_ || changeCapacity_;
        sections = {{0, "", {1001, kIdIdeal, 1002, 1007, 1013, 1017}}};
    }

    void Pressed(int id) override {
        // A press while the button is disabled changes nothing, even if the dialog passes it on.
        if (id == 1017 && Button(1017)->enabled) {
            CopyNominalToResidual();
        }
    }

protected:
    // Typing a nominal capacity also sets the residual one to it, so a battery given a new
    // capacity counts as full.
    void AfterEdit(int id) override {
        if (id == 1007) {
            CopyNominalToResidual();
        }
    }

    // The residual field has unit id 0, so a unit choice does not reach it and its unit is set
    // here. The typed number stays and its meaning changes: 2 Ah switched to mAh gives a residual
    // of 2 mAh, held as 0.002 Ah.
    void AfterUnit(int unitId) override {
        if (unitId == 1010) {
            Field(1013)->unit = Field(1007)->unit;
            CopyNominalToResidual();
        }
    }

    void AfterIdeal() override {
        const bool on = ideal->checked;
        if (on) {
            // An ideal voltage source has the lowest resistance, the opposite end from the current
            // source, and an ideal battery also has unlimited capacity and charge. All of them are
            // shown in base units, so the residual's unit is set to match.
            Show(*Field(1002), kIdealLow, "Ohm");
            if (battery_) {
                Show(*Field(1007), kIdealHigh, "Ah");
                Field(1013)->unit = "Ah";
                residualBase_ = kIdealHigh;
                ShowResidual();
            }
        } else {
            // The focus must go to a field that can be typed in. When the resistance is locked,
            // the box can be used only because the capacity may be changed, so 1007 is the one
            // left.
            RequestFocus(changeRin_ ? 1002 : 1007);
        }
        Field(1002)->enabled = changeRin_ && !on;
        if (battery_) {
            Field(1007)->enabled = changeCapacity_ && !on;
            Button(1017)->enabled = changeCapacity_ && !on;
        }
    }

    FormVerdict Apply() override {
        FormVerdict verdict;
        FieldReading e, rin;
        if (!Read(1001, e, verdict)) {
            return verdict;
        }
        if (ideal->checked) {
            rin = EvaluateField(kVoltageSourceRinRule, kIdealLow, "Ohm");
        } else if (!Read(1002, rin, verdict)) {
            return verdict;
        }
        // A resistance that reads as exactly kIdealLow counts as ideal too. For a battery this
        // also makes capacity and charge unlimited below, whatever the capacity field shows.
        const bool isIdeal = ideal->checked || rin.base == kIdealLow;
        auto b = Copy<VoltageSourceData>(Cell());
        if (battery_ && isIdeal) {
            b.capacity = b.charge = kIdealHigh;
            SetUnitField(b.capacityUnit, "Ah");
        } else if (battery_ && Field(1007)->Editable()) {
            // Reached only when the user could change the capacity. If it is hidden or locked,
            // capacity, charge and their unit keep the values copied from the block.
            FieldReading capacity;
            if (!Read(1007, capacity, verdict)) {
                return verdict;
            }
            b.capacity = capacity.value;
            SetUnitField(b.capacityUnit, capacity.unit);
            const double factor = CapacityFactor(capacity.unit);
            // The charge is stored in the unit just read for the capacity: 0.5 Ah becomes 500 with
            // mAh. An unlimited charge is stored as the mark itself, without scaling, so that it
            // does not depend on the unit.
            b.charge =
                residualBase_ >= kIdealHigh ? kIdealHigh : FromBaseUnits(residualBase_, factor);
        }
        b.voltage = e.value;
        SetUnitField(b.voltageUnit, e.unit);
        b.resistance = rin.value;
        SetUnitField(b.resistanceUnit, rin.unit);
        b.ideal = isIdeal ? 1 : 0;
        Store(Cell(), b);
        return verdict;
    }

private:
    void CopyNominalToResidual() {
        const FormField& nominal = *Field(1007);
        const FieldReading r = ReadField(kCapacityRule, nominal.text, nominal.unit);
        // Text that is not a number, such as an emptied field while the user is typing, leaves the
        // last residual value standing. Numbers outside the limits still pass through here; the
        // range of the nominal capacity is checked on OK.
        if (r.status == FieldStatus::NotANumber) {
            return;
        }
        Field(1013)->unit = r.unit;
        residualBase_ = r.base;
        ShowResidual();
    }

    // The text is rounded for display only. The block gets its charge from residualBase_, so the
    // rounding never reaches stored data.
    void ShowResidual() {
        FormField& residual = *Field(1013);
        residual.text =
            residualBase_ >= kIdealHigh
                ? InfinityText()
                : FormatShort(FromBaseUnits(residualBase_, CapacityFactor(residual.unit)));
    }

    bool battery_;
    bool changeRin_ = false;
    bool changeCapacity_ = false;
    double residualBase_ = 0.0; // Ah
};

// ---- 616 diode ----

class DiodeForm : public ValueForm {
public:
    DiodeForm(Cmpmdl& model, CCompCellCore& cell) : ValueForm(model, cell, 616, "Diodo") {
        const auto b = Copy<DiodeBlock>(cell);
        // Work on rf is finished before the next field is added: fields is a vector, and growing
        // it can move its elements and leave the reference dangling.
        FormField& rf = AddField(1001, 0, "R", 0, {}, kForwardResistanceRule);
        rf.subscript = "f";
        Show(rf, b.forwardResistance, "Ohm");
        FormField& vd = AddField(1002, 0, "V", 0, {}, kThresholdRule);
        vd.subscript = "d";
        Show(vd, b.threshold, "V");
        // For the diode this one bit decides about the box and both fields; nothing here is ever
        // hidden.
        change_ = Has(Flags(), kFlagChangeRin);
        ideal = FormCheck{"Ideale", b.ideal == 1, true, change_};
        Allow({1001, 1002}, true, change_ && !ideal->checked);
        sections = {{0, "", {kIdIdeal, 1001, 1002}}};
    }

protected:
    // Both values go to the low limit together when the box is checked. Clearing it brings back
    // neither old value; it unlocks the fields and puts the focus on the first.
    void AfterIdeal() override {
        if (ideal->checked) {
            Show(*Field(1001), kIdealLow, "Ohm");
            Show(*Field(1002), kIdealLow, "V");
        } else {
            RequestFocus(1001);
        }
        Allow({1001, 1002}, true, change_ && !ideal->checked);
    }

    FormVerdict Apply() override {
        FormVerdict verdict;
        FieldReading rf, vd;
        if (ideal->checked) {
            rf = EvaluateField(kForwardResistanceRule, kIdealLow, "Ohm");
            vd = EvaluateField(kThresholdRule, kIdealLow, "V");
        } else if (!Read(1001, rf, verdict) || !Read(1002, vd, verdict)) {
            return verdict;
        }
        auto b = Copy<DiodeBlock>(Cell());
        b.forwardResistance = rf.value;
        b.threshold = vd.value;
        // The flag follows the box alone here; values typed at the low limit do not set it, unlike
        // the resistance of the sources.
        b.ideal = ideal->checked ? 1 : 0;
        Store(Cell(), b);
        return verdict;
    }

private:
    bool change_ = false;
};

// ---- 622, 624, 625 bulb, bell, fan ----

constexpr uint32_t kFlagShowPower = 0x10000;
// The bits are reused from model to model: 0x20000 lets the user change the power here, but shows
// the internal resistance of a source. A flag constant is meaningful only in the forms of its own
// group.
constexpr uint32_t kFlagChangePower = 0x20000;
constexpr uint32_t kFlagShowCurrent = 0x40000;
constexpr uint32_t kFlagChangeCurrent = 0x80000;
constexpr uint32_t kFlagShowResistance = 0x100000;
constexpr uint32_t kFlagChangeResistance = 0x200000;

const char* LoadTitle(unsigned modelId) {
    switch (modelId) {
    case 624:
        return "Campanello";
    case 625:
        return "Ventilatore";
    default:
        return "Lampadina";
    }
}

// Voltage, power, current and resistance are tied by P = V * V / R and I = V / R, so editing one
// recomputes two others. The members v_, p_, i_ and r_ hold all four in base units; the
// calculations use them and not the rounded texts of the other fields.
class LoadForm : public ValueForm {
public:
    LoadForm(Cmpmdl& model, CCompCellCore& cell)
        : ValueForm(model, cell, static_cast<int>(model.Id()), LoadTitle(model.Id())) {
        const auto b = Copy<LampBlock>(cell);
        const std::string_view vu = UnitField(b.voltageUnit), pu = UnitField(b.powerUnit),
                               ru = UnitField(b.resistanceUnit), iu = UnitField(b.currentUnit);
        v_ = ToBaseUnits(b.voltage, PrefixFactor(vu));
        p_ = ToBaseUnits(b.power, PrefixFactor(pu));
        i_ = ToBaseUnits(b.ratedCurrent, PrefixFactor(iu));
        // At 12 V and 0.5 A this gives 24 Ohm. The resistance stored in the block is not used, and
        // a load without current gets kLargest instead of a division by zero.
        r_ = i_ > 0.0 ? Finite(v_ / i_) : kLargest;
        Show(AddField(kV, 0, "Tensione", 1003, kVoltUnits, kLoadRule), b.voltage, vu);
        Show(AddField(kP, 1020, "Potenza", 1004, kPowerUnits, kLoadRule), b.power, pu);
        Show(AddField(kI, 1021, "Corrente", 1009, kAmpUnits, kLoadRule), b.ratedCurrent, iu);
        // On opening the resistance shows as V / I.
        Show(AddField(kR, 1022, "Resistenza", 1012, kOhmUnits, kLoadResistanceRule),
             Finite(FromBaseUnits(r_, ResistanceFactor(ru))), ru);
        const uint32_t flags = Flags();
        Allow({kP}, Has(flags, kFlagShowPower), Has(flags, kFlagChangePower));
        Allow({kI}, Has(flags, kFlagShowCurrent), Has(flags, kFlagChangeCurrent));
        Allow({kR}, Has(flags, kFlagShowResistance), Has(flags, kFlagChangeResistance));
        sections = {{0, "", {kV, kP, kI, kR}}};
    }

protected:
    // Editing voltage or power keeps the other of the two; editing current or resistance keeps the
    // voltage. The field being typed in is not rewritten, so the user's text stays as it is. Text
    // that is not a number leaves everything unchanged.
    void AfterEdit(int id) override {
        FormField& f = *Field(id);
        const FieldReading r = ReadField(f.rule, f.text, f.unit);
        if (r.status == FieldStatus::NotANumber) {
            return;
        }
        // The square of the voltage before this edit. It suits the current and resistance cases,
        // where the voltage stays; the voltage case has to square v_ again after storing the new
        // value.
        const double v2 = v_ * v_;
        switch (id) {
        case kV:
        case kP:
            (id == kV ? v_ : p_) = r.base;
            // With 12 V and 6 W the resistance is 144 / 6 = 24 Ohm and the current 12 / 24 = 0.5
            // A. Raising the voltage to 24 V at the same power gives 96 Ohm and 0.25 A. Zero power
            // means the largest resistance and no current.
            r_ = p_ > 0.0 ? Finite(v_ * v_ / p_) : kLargest;
            i_ = p_ > 0.0 && r_ > 0.0 ? v_ / r_ : 0.0;
            ShowBase(kR, r_);
            ShowBase(kI, i_);
            break;
        case kI:
            i_ = r.base;
            // With the voltage kept at 12 V, a current of 1 A gives 12 Ohm and then 144 / 12 = 12
            // W. The resistance has to come first, as the power is worked out from it.
            r_ = i_ > 0.0 ? Finite(v_ / i_) : kLargest;
            p_ = i_ > 0.0 && r_ > 0.0 ? Finite(v2 / r_) : 0.0;
            ShowBase(kR, r_);
            ShowBase(kP, p_);
            break;
        case kR:
            r_ = r.base;
            // At 12 V a resistance of 48 Ohm gives 3 W and 0.25 A. For zero resistance the power
            // becomes kLargest and the current 0, so no division by zero takes place.
            p_ = r_ > 0.0 ? Finite(v2 / r_) : kLargest;
            i_ = r_ > 0.0 ? v_ / r_ : 0.0;
            ShowBase(kP, p_);
            ShowBase(kI, i_);
            break;
        default:
            break;
        }
    }

    // A new unit changes what the field's text means: as if it were typed.
    void AfterUnit(int unitId) override {
        // Each unit choice of this form belongs to a single field, so the first match is the only
        // one. Switching 12 V to mV makes the voltage 0.012 V and recomputes resistance and
        // current from it.
        for (const FormField& f : fields) {
            if (f.unitId == unitId) {
                AfterEdit(f.id);
                return;
            }
        }
    }

    FormVerdict Apply() override {
        FormVerdict verdict;
        FieldReading v, p, i, r;
        if (!Read(kV, v, verdict) || !Read(kP, p, verdict) || !Read(kI, i, verdict) ||
            !Read(kR, r, verdict)) {
            return verdict;
        }
        // Sized by the model and not by LampBlock, so that the model's check sees the whole block,
        // including bytes beyond the members edited here.
        std::vector<unsigned char> block(cell_bytes(), 0);
        std::memcpy(block.data(), Cell().data, block.size());
        LampBlock b;
        std::memcpy(&b, block.data(), sizeof b);
        b.voltage = v.value;
        SetUnitField(b.voltageUnit, v.unit);
        b.power = p.value;
        SetUnitField(b.powerUnit, p.unit);
        b.ratedCurrent = i.value;
        SetUnitField(b.currentUnit, i.unit);
        b.resistance = r.value;
        SetUnitField(b.resistanceUnit, r.unit);
        std::memcpy(block.data(), &b, sizeof b);
        // The model's own data check, on a working copy of the block.
        CCompCellCore working = Cell();
        // Only the copy points at the edited bytes, so a failed check leaves the cell's own block
        // as it was.
        working.data = block.data();
        working.normDepth = 0;
        if (!Model().CheckData(&working)) {
            // The model's check answers only yes or no, so no field can be named.
            return Refuse(kOutOfLimitsText, nullptr);
        }
        // The working block is copied back after the check, so whatever the check itself changed
        // in those bytes is stored as well.
        std::memcpy(Cell().data, block.data(), block.size());
        return verdict;
    }

private:
    static constexpr int kV = 1001;
    static constexpr int kP = 1002;
    static constexpr int kI = 1006;
    static constexpr int kR = 1007;

    size_t cell_bytes() { return Model().GetMdlDataSize(); }

    void ShowBase(int id, double base) {
        FormField& f = *Field(id);
        // The rule's kind picks the table of factors, as resistances and the other quantities use
        // different ones. A current of 0.5 A is shown as 500 when the field's unit is mA.
        ShowShort(f, Finite(FromBaseUnits(base, UnitFactor(f.rule.unitKind, f.unit))));
    }

    double v_ = 0.0, p_ = 0.0, i_ = 0.0, r_ = 0.0; // base units
};

// ---- 626 fuse ----

class FuseForm : public ValueForm {
public:
    FuseForm(Cmpmdl& model, CCompCellCore& cell) : ValueForm(model, cell, 626, "Fusibile") {
        const auto b = Copy<FuseBlock>(cell);
        Show(AddField(1001, 0, "Corrente", 1003, kAmpUnits, kSourceRule), b.ratedCurrent,
             UnitField(b.currentUnit));
        sections = {{0, "", {1001}}};
    }

protected:
    FormVerdict Apply() override {
        FormVerdict verdict;
        FieldReading r;
        if (!Read(1001, r, verdict)) {
            return verdict;
        }
        auto b = Copy<FuseBlock>(Cell());
        b.ratedCurrent = r.value;
        SetUnitField(b.currentUnit, r.unit);
        Store(Cell(), b);
        // Called after Store, so the cell it gets already holds the new rated current. The cast
        // holds because this form is made for model 626 alone.
        static_cast<CFuse&>(Model()).Mend(&Cell());
        return verdict;
    }
};

// ---- 686 voltmeter, 687 ammeter ----

constexpr uint32_t kFlagShowMeterRin = 0x10000;
constexpr uint32_t kFlagChangeMeterRin = 0x20000;
constexpr uint32_t kFlagShowRange = 0x40000;
constexpr uint32_t kFlagChangeRange = 0x80000;

// One form for two meters whose ideals are opposite: a voltmeter should draw no current and so has
// a very high resistance, an ammeter should drop no voltage and so has a very low one. idealValue_
// and rinRule_ carry that difference, and the rest is common.
class MeterForm : public ValueForm {
public:
    MeterForm(Cmpmdl& model, CCompCellCore& cell, bool voltmeter)
        : ValueForm(model, cell, voltmeter ? 686 : 687, voltmeter ? "Voltmetro" : "Amperometro"),
          idealValue_(voltmeter ? kVoltmeterIdeal : kAmmeterIdeal),
          rinRule_(voltmeter ? kVoltmeterRinRule : kAmmeterRinRule) {
        const auto b = Copy<MeterBlock>(cell);
        Show(AddField(1001, 1020, "Intervallo \xB1", 1003, voltmeter ? kVoltUnits : kAmpUnits,
                      kSourceRule),
             b.range, UnitField(b.rangeUnit));
        Show(AddField(1002, 1015, "Resistenza interna", 1004, kOhmUnits, rinRule_), b.resistance,
             UnitField(b.resistanceUnit));
        const uint32_t flags = Flags();
        Allow({1001}, Has(flags, kFlagShowRange), Has(flags, kFlagChangeRange));
        changeRin_ = Has(flags, kFlagChangeMeterRin);
        ideal = FormCheck{"Strumento di misura ideale", b.ideal == 1, Has(flags, kFlagShowMeterRin),
                          changeRin_};
        Allow({1002}, ideal->shown, changeRin_ && !ideal->checked);
        sections = {{0, "", {1001, 1002, kIdIdeal}}};
    }

protected:
    void AfterIdeal() override {
        if (ideal->checked) {
            Show(*Field(1002), idealValue_, "Ohm");
        } else {
            RequestFocus(1002);
        }
        // Clearing the box unlocks the resistance only if the cell's flags allow changing it.
        Field(1002)->enabled = changeRin_ && !ideal->checked;
    }

    FormVerdict Apply() override {
        FormVerdict verdict;
        FieldReading range, rin;
        if (!Read(1001, range, verdict)) {
            return verdict;
        }
        if (ideal->checked) {
            rin = EvaluateField(rinRule_, idealValue_, "Ohm");
        } else if (!Read(1002, rin, verdict)) {
            return verdict;
        }
        auto b = Copy<MeterBlock>(Cell());
        b.range = range.value;
        SetUnitField(b.rangeUnit, range.unit);
        b.resistance = rin.value;
        SetUnitField(b.resistanceUnit, rin.unit);
        // As with the sources, a resistance equal to the ideal value sets the flag even when the
        // box is clear.
        b.ideal = ideal->checked || rin.base == idealValue_ ? 1 : 0;
        Store(Cell(), b);
        return verdict;
    }

private:
    double idealValue_;
    FieldRule rinRule_;
    bool changeRin_ = false;
};

// ---- 101 switch and push button: the label alone ----

class LabelForm : public ValueForm {
public:
    LabelForm(Cmpmdl& model, CCompCellCore& cell, const char* title)
        : ValueForm(model, cell, 101, title) {}

protected:
    // A default verdict is a success. The label is handled by Accept, so there is no block to
    // check or write.
    FormVerdict Apply() override { return {}; }
};

} // namespace

// The form keeps references to model and cell, so both must outlive it.
std::unique_ptr<ValueForm> MakeValueForm(Cmpmdl& model, CCompCellCore& cell, const char* label) {
    // The constructors copy from cell.data without a test of their own, so a null block is turned
    // away here. A model whose data size is 0 may pass with a null pointer, which suits the label
    // forms.
    if (!cell.data && model.GetMdlDataSize() > 0) {
        return nullptr;
    }
    std::unique_ptr<ValueForm> form;
    switch (model.Id()) {
    case 602:
        form = std::make_unique<ResistorForm>(model, cell);
        break;
    case 603:
        form = std::make_unique<VarResistorForm>(model, cell);
        break;
    case 606:
        form = std::make_unique<CurrentSourceForm>(model, cell);
        break;
    case 607:
        form = std::make_unique<VoltageSourceForm>(model, cell, true);
        break;
    // Model number and dialog number differ here: model 627 opens dialog 688.
    case 627:
        form = std::make_unique<VoltageSourceForm>(model, cell, false);
        break;
    case 616:
        form = std::make_unique<DiodeForm>(model, cell);
        break;
    case 622:
    case 624:
    case 625:
        form = std::make_unique<LoadForm>(model, cell);
        break;
    case 626:
        form = std::make_unique<FuseForm>(model, cell);
        break;
    case 686:
    case 687:
        form = std::make_unique<MeterForm>(model, cell, model.Id() == 686);
        break;
    case 621:
        form = std::make_unique<LabelForm>(model, cell, "Interruttore");
        break;
    case 623:
        form = std::make_unique<LabelForm>(model, cell, "Pulsante");
        break;
    default:
        return nullptr;
    }
    const char* start = label ? label : cell.draw.label;
    // Reads at most 255 bytes, so a buffer without a terminator in that span is not read further
    // and a longer label is cut. With no text from either source the label is empty.
    form->label = start ? std::string(start, strnlen(start, 255)) : std::string();
    return form;
}

} // namespace voltmdls
