// The texts of the value dialogs without any widget: number fields, limit
// marks, labels, and every model's form read and checked on OK.
#include "blocks_passive.h"
#include "blocks_sources.h"
#include "fieldtext.h"
#include "loads_block.h"
#include "registry.h"
#include "valueform.h"
#include "valuetext.h"

#include "modelcell.h"
#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <cfloat>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

using modeltest::ModelCell;
using namespace voltmdls;

// The single byte 0x9C, which stands for a limit value in the text of a number field. The case
// tables below write the same byte directly as "\x9C", so the two have to change together.
const std::string kMark(1, '\x9C');

// ---- number fields ----

// A cell whose rows are all shown and may all be changed.
void AllowEverything(ModelCell& c) {
    // Setting every bit also frees the label, which has a flag of its own. The single bits are
    // tried in RowsFollowTheDisplayFlags.
    c.cell.draw.flags = 0xFFFFFFFF;
}

// Builds the form from the registry entry at the cell's index and from the cell itself. The
// pointer is empty for a model that has no dialog. Accept writes into the cell's block, so the
// ModelCell has to outlive the form.
std::unique_ptr<ValueForm> FormOf(ModelCell& c) {
    return MakeValueForm(Registry::Instance().At(c.Index()), c.cell, "X");
}

struct NumberCase {
    const char* text;
    std::optional<double> value; // nullopt: refused
};

// Blanks and tabs around the number are dropped, and a comma counts as the decimal point, but only
// one separator may appear: "1,5" is 1.5 while "1.5,2" is refused. A sign is refused even on zero.
// "1e400" is too large for a double and "1e-400" too small, and both are refused rather than
// turned into infinity or 0.
TEST(ValueText, ReadsOnlyPlainDecimalNumbers) {
    // Zero is accepted when a digit comes before the point: "0.0" and "0e5" pass and ".0" does
    // not, although ".5" does.
    const NumberCase cases[] = {
        {"4.7", 4.7}, {" \t4.7 \t", 4.7}, {"1e3", 1000.0}, {"1.5E-2", 0.015}, {"0", 0.0},
        {"00", 0.0},  {"0.0", 0.0},       {"0e5", 0.0},    {"1.", 1.0},       {".5", 0.5},
        {".0", {}},   {"-1", {}},         {"-0", {}},      {"+5", {}},        {"nan", {}},
        {"inf", {}},  {"infinity", {}},   {"1e400", {}},   {"1e-400", {}},    {"0x1p3", {}},
        {"1,5", 1.5}, {"1.5.2", {}},      {"12abc", {}},   {"12 V", {}},      {"", {}},
        {"   ", {}},  {"\t", {}},         {"1e", {}},      {"e5", {}},        {"1 2", {}},
        {".", {}},    {"\x9C", {}},      {"4,7", 4.7},    {"1,5,2", {}},     {"1.5,2", {}},
        {",5", 0.5},  {"1,", 1.0},        {"1,5e3", 1500.0},
    };
    for (const NumberCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Comparing optionals keeps a refusal apart from an accepted 0, since nullopt equals no
        // number.
        EXPECT_EQ(ParseNumber(c.text), c.value);
    }
}

struct FieldCase {
    const char* name;
    FieldRule rule;
    const char* text;
    const char* unit;
    FieldStatus status;
    double value = 0.0;               // stored, when accepted
    const char* storedUnit = nullptr; // when accepted
};

// This rule names no ideal end, so the mark is refused as not a number and 1e11 is written out in
// digits.
const FieldRule kResistance{UnitKind::Resistance, kSmallestAccepted, kLargestResistance};
// The limits apply to the value after its prefix is worked in: 20000 mV is 20 V and passes, while
// the smaller number 10001 fails in V.
const FieldRule kSource{UnitKind::Prefixed, kSmallestAccepted, kLargestSourceValue};
// With a high ideal end, the mark and numbers beyond it, such as 5e11, both become 1e11. A 0 is
// still refused, because the low end is not ideal here.
const FieldRule kCurrentRin{UnitKind::Resistance, kIdealLow, kIdealHigh, 0.0, kIdealHigh};
// The ideal end is the low one here: a typed 0 becomes 1e-11. With no high ideal end, the mark is
// refused and 1e300 is out of limits.
const FieldRule kVoltageRin{UnitKind::Resistance, kIdealLow, kIdealHigh, kIdealLow};
// The last value is the unit an ideal capacity is stored in: the mark typed beside mAh comes back
// as 1e11 with "Ah".
const FieldRule kCapacity{UnitKind::Capacity, kSmallestAccepted, kIdealHigh, 0.0, kIdealHigh, "Ah"};

// ReadField has two ways to refuse. Text that ParseNumber cannot read, 1e400 included, is
// NotANumber, and a readable number outside the rule is OutOfLimits.
TEST(ValueText, FieldsAreReadInTheirUnitAgainstTheirLimits) {
    using S = FieldStatus;
    // An ordinary value is stored as typed, with its unit, and scaled only for the limit check:
    // "500" in mAh is stored as 500 and "mAh". A value replaced by an ideal limit also gets that
    // limit's unit, so the mark typed beside K is stored in Ohm.
    const FieldCase cases[] = {
        {"2 M is a resistance", kResistance, "2", "M", S::Ok, 2.0, "M"},
        {"2000 M is too much", kResistance, "2000", "M", S::OutOfLimits},
        {"zero is too little", kResistance, "0", "Ohm", S::OutOfLimits},
        {"the mark needs a high limit", kResistance, "\x9C", "Ohm", S::NotANumber},
        {"20000 mV is 20 V", kSource, "20000", "mV", S::Ok, 20000.0, "mV"},
        {"10001 V is too much", kSource, "10001", "V", S::OutOfLimits},
        {"the mark in a current source", kCurrentRin, " \x9C ", "K", S::Ok, 1e11, "Ohm"},
        {"beyond the high limit is the limit", kCurrentRin, "5e11", "Ohm", S::Ok, 1e11, "Ohm"},
        {"a current source's resistance of 0", kCurrentRin, "0", "Ohm", S::OutOfLimits},
        {"a battery's 0 ohm is the low limit", kVoltageRin, "0", "K", S::Ok, 1e-11, "Ohm"},
        {"1e300 ohm in a battery", kVoltageRin, "1e300", "Ohm", S::OutOfLimits},
        {"the mark in a battery's resistance", kVoltageRin, "\x9C", "Ohm", S::NotANumber},
        {"a capacity of 0", kCapacity, "0", "Ah", S::OutOfLimits},
        {"the mark as a capacity", kCapacity, "\x9C", "mAh", S::Ok, 1e11, "Ah"},
        {"500 mAh", kCapacity, "500", "mAh", S::Ok, 500.0, "mAh"},
        {"1e400 anywhere", kCurrentRin, "1e400", "Ohm", S::NotANumber},
        {"nan anywhere", kCapacity, "nan", "Ah", S::NotANumber},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        const FieldReading r = ReadField(c.rule, c.text, c.unit);
        EXPECT_EQ(r.status, c.status);
        // The value and unit have a meaning only for an accepted reading. An accepted case has to
        // give storedUnit, since its default is null.
        if (c.status == S::Ok) {
            EXPECT_EQ(r.value, c.value);
            EXPECT_EQ(r.unit, c.storedUnit);
        }
    }
}

// WriteField goes the other way from ReadField. A stored limit turns back into the mark or "0", so
// a field that shows one reads back as the same limit.
TEST(ValueText, FieldsShowLimitMarksAndShortNumbers) {
    EXPECT_EQ(WriteField(kCurrentRin, 1e11, "Ohm"), kMark);
    // 1e8 K is 1e11 ohm, so the unit has to be worked in before the value is compared with the
    // limit.
    EXPECT_EQ(WriteField(kCurrentRin, 1e8, "K"), kMark);
    // The stored 1e-11 is shown as the 0 that a user would type for it.
    EXPECT_EQ(WriteField(kVoltageRin, 1e-11, "Ohm"), "0");
    EXPECT_EQ(WriteField(kResistance, 4.7, "K"), "4.7");
    // The sum is slightly more than 0.3 in binary; the field must not show that tail.
    EXPECT_EQ(WriteField(kResistance, 0.1 + 0.2, "Ohm"), "0.3");
    EXPECT_EQ(WriteField(kResistance, 1e-5, "Ohm"), "1e-05");
    // The same value as in the first check, but under a rule with no high ideal end, so it stays a
    // number.
    EXPECT_EQ(WriteField(kResistance, 1e11, "Ohm"), "100000000000");
    // FormatShort keeps four significant digits and, for very large values, writes the exponent
    // with a capital E. WriteField uses a small e, as in "1e-05".
    EXPECT_EQ(FormatShort(1.0 / 3.0), "0.3333");
    EXPECT_EQ(FormatShort(100.0), "100");
    EXPECT_EQ(FormatShort(DBL_MAX), "1.798E+308");
    // Between the widget and the bytes, the infinity sign is the mark.
    EXPECT_EQ(EncodeNumberField(QString::fromUtf8("\xE2\x88\x9E")), kMark);
    // U+0153 is the character that Windows-1252 keeps at 0x9C. A plain conversion would turn it
    // into the limit mark, so it has to come out as "?", which is not part of a number.
    EXPECT_EQ(EncodeNumberField(QString::fromUtf8("1\xC5\x93")), "1?");
    EXPECT_EQ(DecodeNumberField(kMark), QString::fromUtf8("\xE2\x88\x9E"));
}

struct LabelCase {
    const char* typed; // UTF-8
    LabelStatus status;
    const char* stored = nullptr; // Windows-1252, when accepted
};

TEST(ValueText, LabelsAreCheckedAndCut) {
    // The euro case splits its literals because a hex escape takes in every hex digit after it:
    // "\xAC5" would be read as one escape. The last case has 26 letters and keeps the first 21, A
    // to U.
    const LabelCase cases[] = {
        {"R1", LabelStatus::Ok, "R1"},
        {"R(1)", LabelStatus::BadCharacters},
        {"a,b", LabelStatus::BadCharacters},
        {"x-y", LabelStatus::BadCharacters},
        {"<R>", LabelStatus::BadCharacters},
        {"R/1", LabelStatus::BadCharacters},
        {"it's", LabelStatus::BadCharacters},
        {"a|b", LabelStatus::BadCharacters},
        {"R\xCE\xA9", LabelStatus::BadCharacters}, // no omega in Windows-1252
        {"\xE6\x97\xA5", LabelStatus::BadCharacters},
        // Control characters, pasted into the field: they would reach a
        // terminal or cut the stored name.
        {"\x1b[2J", LabelStatus::BadCharacters},
        {"R\x07", LabelStatus::BadCharacters},
        {"R\tS", LabelStatus::BadCharacters},
        {"R\xC2\x9D", LabelStatus::BadCharacters}, // U+009D, a C1 control
        {"R\x7F", LabelStatus::BadCharacters},
        {"   ", LabelStatus::Blank},
        {"", LabelStatus::Blank},
        {"caff\xC3\xA8", LabelStatus::Ok, "caff\xE8"},
        {"\xE2\x82\xAC"
         "5",
         LabelStatus::Ok,
         "\x80"
         "5"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", LabelStatus::Ok, "ABCDEFGHIJKLMNOPQRSTU"},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // A known text goes in so that the check below can tell an output left alone from one that
        // was cleared: a refused label must not touch it.
        std::string bytes = "untouched";
        EXPECT_EQ(CheckLabel(QString::fromUtf8(c.typed), &bytes), c.status);
        EXPECT_EQ(bytes, c.stored ? c.stored : "untouched");
    }
    // A NUL inside the text would cut the name where it is stored.
    const QChar withNul[] = {QChar(u'A'), QChar(u'\0'), QChar(u'x')};
    // The length is passed explicitly because a QString made from a C string would stop at the
    // NUL. The null output pointer shows that a caller may ask for the status alone.
    EXPECT_EQ(CheckLabel(QString(withNul, 3), nullptr), LabelStatus::BadCharacters);
}

// ---- the forms: what OK accepts, refuses and stores ----

struct FormCase {
    const char* name;
    unsigned model;
    int field;
    const char* text;
    const char* unit;              // null: as it is
    const char* message = nullptr; // first line of the refusal; null when accepted
    // Counted in bytes from the start of the model's block. It does not follow the order of the
    // fields: the voltmeter's field 1002 lands at 0 and the ammeter's field 1001 at 24.
    size_t offset = 0;             // of the double that the accepted value lands in
    // The number as typed, in the chosen unit: 300 mA is stored as 300, not 0.3. An ideal limit is
    // stored as the limit itself.
    double stored = 0.0;
    // Zero means that no other field is typed. The battery with capacity 0 needs it: a resistance
    // of 1 keeps the source from counting as ideal, which would set the capacity to 1e11 instead.
    int otherField = 0; // typed first, when given
    const char* otherText = nullptr;
};

// Every case gets a fresh cell, so nothing typed in one reaches the next. The steps follow a user:
// clear the ideal box where needed, type, choose a unit, press OK.
TEST(ValueText, OkChecksEveryFieldAndStoresWhatPasses) {
    // Fields that a case does not type keep their opening values, and some results rest on them.
    // The rheostat opens at 1 with a step of 1, so an upper end of 1.5 leaves no room for a step
    // and 20 does.
    const FormCase cases[] = {
        {"resistor 2 M", 602, 1001, "2", "M", nullptr, 0, 2.0},
        {"resistor 2000 M", 602, 1001, "2000", "M", kOutOfLimitsText},
        {"resistor 0", 602, 1001, "0", nullptr, kOutOfLimitsText},
        {"resistor .0", 602, 1001, ".0", nullptr, kBadValueText},
        {"resistor -1", 602, 1001, "-1", nullptr, kBadValueText},
        {"resistor nan", 602, 1001, "nan", nullptr, kBadValueText},
        {"resistor 1,5", 602, 1001, "1,5", nullptr, nullptr, 0, 1.5},
        {"resistor 1,5,2", 602, 1001, "1,5,2", nullptr, kBadValueText},
        {"resistor empty", 602, 1001, "", nullptr, kBadValueText},
        {"resistor infinity mark", 602, 1001, "\x9C", nullptr, kBadValueText},
        {"rheostat step 0", 603, 1006, "0", nullptr, kOutOfLimitsText},
        {"rheostat 1 to 1.5 by 1", 603, 1002, "1.5", nullptr, kBadIntervalText},
        {"rheostat 1 to 20", 603, 1002, "20", nullptr, nullptr, 8, 20.0},
        {"current source mark", 606, 1002, "\x9C", nullptr, nullptr, 8, 1e11},
        {"current source 0 ohm", 606, 1002, "0", nullptr, kOutOfLimitsText},
        {"current source 20 mA", 606, 1001, "20", "mA", nullptr, 0, 20.0},
        {"current source 0x1p3", 606, 1001, "0x1p3", nullptr, kBadValueText},
        {"battery 1e300 ohm", 607, 1002, "1e300", nullptr, kOutOfLimitsText},
        {"battery capacity 0", 607, 1007, "0", nullptr, kOutOfLimitsText, 0, 0.0, 1002, "1"},
        {"battery 1e400 V", 607, 1001, "1e400", nullptr, kBadValueText},
        {"battery 4.5 V", 607, 1001, "4.5", nullptr, nullptr, 0, 4.5},
        {"battery 2 ohm", 607, 1002, "2", nullptr, nullptr, 8, 2.0},
        {"supplier 10001 V", 627, 1001, "10001", nullptr, kOutOfLimitsText},
        {"diode Rf 600", 616, 1001, "600", nullptr, kOutOfLimitsText},
        {"diode Vd 0.7", 616, 1002, "0.7", nullptr, nullptr, 8, 0.7},
        {"diode Rf 0", 616, 1001, "0", nullptr, nullptr, 0, 1e-11},
        {"bulb power 0", 622, 1002, "0", nullptr, kOutOfLimitsText},
        {"bulb voltage mark", 622, 1001, "\x9C", nullptr, kBadValueText},
        {"bulb voltage 1e200", 622, 1001, "1e200", nullptr, kOutOfLimitsText},
        {"bell 12 V", 624, 1001, "12", nullptr, nullptr, 0, 12.0},
        {"fan resistance 1e12", 625, 1007, "1e12", nullptr, kOutOfLimitsText},
        {"fuse 1e5 A", 626, 1001, "1e5", nullptr, kOutOfLimitsText},
        {"fuse 300 mA", 626, 1001, "300", "mA", nullptr, 0, 300.0},
        {"voltmeter range +5", 686, 1001, "+5", nullptr, kBadValueText},
        {"voltmeter mark", 686, 1002, "\x9C", nullptr, nullptr, 0, 1e10},
        {"ammeter range 50 mA", 687, 1001, "50", "mA", nullptr, 24, 50.0},
        {"ammeter mark", 687, 1002, "\x9C", nullptr, kBadValueText},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        ModelCell mc(c.model);
        AllowEverything(mc);
        auto form = FormOf(mc);
        ASSERT_TRUE(form);
        // An ideal source opens with its internal values disabled, and text typed into a disabled
        // field is ignored. The box is therefore cleared first, except for fields with a prefixed
        // unit, such as the source's own voltage or current, which it does not pin.
        if (form->ideal && form->Field(c.field)->rule.unitKind != UnitKind::Prefixed) {
            form->SetIdeal(false);
        }
        if (c.otherField) {
            form->Edited(c.otherField, c.otherText);
        }
        form->Edited(c.field, c.text);
        if (c.unit) {
            // The unit list has an id of its own, so it is looked up through the field. Choosing a
            // unit keeps the typed number and changes only what it means.
            form->UnitChosen(form->Field(c.field)->unitId, c.unit);
        }
        // Copied after the typing and just before OK, so the comparison below covers what Accept
        // itself does.
        const std::vector<unsigned char> before = mc.block;
        const FormVerdict v = form->Accept(QStringLiteral("R1"), nullptr);
        if (c.message) {
            EXPECT_FALSE(v.ok);
            // Only the beginning is compared, because the message may go on with a second line
            // that names the field.
            EXPECT_EQ(v.message.substr(0, std::strlen(c.message)), c.message);
            EXPECT_EQ(mc.block, before) << "a refusal changes nothing";
            if (std::string(c.message) != kBadIntervalText &&
                std::string(c.message) != kOutOfLimitsText) {
                // Reached for unreadable text only. There the field at fault is the one just
                // typed, and the focus must return to it.
                EXPECT_EQ(v.focusId, c.field);
            }
        } else {
            EXPECT_TRUE(v.ok) << v.message;
            double stored;
            // The block is plain bytes, so the double is copied out rather than read through a
            // cast pointer. The exact comparison below holds because the typed number is stored
            // without scaling.
            std::memcpy(&stored, mc.block.data() + c.offset, sizeof stored);
            EXPECT_EQ(stored, c.stored);
        }
    }
}

TEST(ValueText, RefusalsNameTheField) {
    ModelCell bulb(622);
    AllowEverything(bulb);
    auto form = FormOf(bulb);
    form->Edited(1002, "lots");
    const FormVerdict v = form->Accept(QStringLiteral("B"), nullptr);
    // The first line gives the reason and the second the field's Italian name. The table above
    // compares only the first, so the second is pinned here.
    EXPECT_EQ(v.message, "Valore non accettabile!\nCampo: Potenza");
    EXPECT_EQ(v.focusId, 1002);
}

TEST(ValueText, LabelIsCheckedBeforeTheValuesAndCutTo21Bytes) {
    ModelCell r(602);
    auto form = FormOf(r);
    EXPECT_EQ(form->Accept(QStringLiteral("R(1)"), nullptr).message, kBadLabelText);
    EXPECT_EQ(form->Accept(QStringLiteral("   "), nullptr).message, kBlankLabelText);
    // Room for the 21 bytes a label may have and the closing NUL.
    char buffer[32] = "R";
    ASSERT_TRUE(form->Accept(QString(30, QLatin1Char('L')), buffer).ok);
    EXPECT_STREQ(buffer, std::string(21, 'L').c_str());
    // With the label locked the typed text is ignored and the buffer kept.
    r.cell.draw.flags &= ~kFlagLabelEditable;
    // The form is made again after the flag is cleared, so that it is built from a locked cell.
    // The text typed below would be refused if the label were still checked.
    auto locked = FormOf(r);
    std::strcpy(buffer, "R7");
    EXPECT_FALSE(locked->labelEnabled);
    EXPECT_TRUE(locked->Accept(QStringLiteral("R(("), buffer).ok);
    EXPECT_STREQ(buffer, "R7");
}

TEST(ValueText, BulbRecomputesFromWhatIsTyped) {
    ModelCell bulb(622);
    AllowEverything(bulb);
    auto form = FormOf(bulb);
    EXPECT_EQ(form->Field(1007)->text, "25"); // V / I on opening
    // The power opens at 1 W. With V = 10 that gives R = 10 * 10 / 1 = 100 and I = 1 / 10 = 0.1.
    form->Edited(1001, "10");
    EXPECT_EQ(form->Field(1007)->text, "100");
    EXPECT_EQ(form->Field(1006)->text, "0.1");
    // The voltage stays at 10 while the others follow the typed value: R = 10 / 0.5 = 20 and P =
    // 100 / 20 = 5.
    form->Edited(1006, "0.5"); // I: R = V / I, P = V^2 / R
    EXPECT_EQ(form->Field(1007)->text, "20");
    EXPECT_EQ(form->Field(1002)->text, "5");
    form->Edited(1007, "50"); // R: P = V^2 / R, I = V / R
    EXPECT_EQ(form->Field(1002)->text, "2");
    EXPECT_EQ(form->Field(1006)->text, "0.2");
    // R = V^2 / P would divide by zero here, so the form shows the largest double instead of an
    // infinity.
    form->Edited(1002, "0"); // no power: the largest double, no current
    EXPECT_EQ(form->Field(1007)->text, "1.798E+308");
    EXPECT_EQ(form->Field(1006)->text, "0");
    form->Edited(1002, "3");
    // The 3 stays and now means 0.003 W, so a change of unit has to recompute the other fields
    // just as typing does.
    form->UnitChosen(1004, "mW"); // 3 mW: R = 100 / 0.003
    EXPECT_EQ(form->Field(1007)->text, "3.333E+04");
    ASSERT_TRUE(form->Accept(QStringLiteral("B"), nullptr).ok);
    const LampBlock& b = bulb.As<LampBlock>();
    EXPECT_EQ(b.voltage, 10.0);
    EXPECT_EQ(b.power, 3.0);
    EXPECT_STREQ(b.powerUnit, "mW");
    // The worked-out values are stored exactly, not as their four digits.
    EXPECT_DOUBLE_EQ(b.resistance, 100.0 / 0.003);
    // What the form stores must also pass the model's own data check, which returns 1 here.
    EXPECT_EQ(MExCheckData(bulb.Index(), &bulb.cell), 1);
}

// While the box is checked, the resistance is held at 1e-11 and the capacity at 1e11, shown as "0"
// and the mark. Clearing it opens both fields for typing.
TEST(ValueText, IdealBoxPinsAndFreesTheInternalValues) {
    ModelCell battery(607);
    AllowEverything(battery);
    auto form = FormOf(battery);
    ASSERT_TRUE(form->ideal && form->ideal->checked);
    EXPECT_EQ(form->Field(1002)->text, "0");
    EXPECT_EQ(form->Field(1007)->text, kMark);
    EXPECT_FALSE(form->Field(1002)->enabled);
    form->SetIdeal(false);
    EXPECT_TRUE(form->Field(1002)->enabled);
    // Clearing the box asks for the focus to go to the resistance, the first field it has freed.
    EXPECT_EQ(form->TakeFocusRequest(), 1002);
    form->Edited(1002, "0.5");
    form->Edited(1007, "2");
    EXPECT_EQ(form->Field(1013)->text, "2"); // typed nominal shows as residual
    ASSERT_TRUE(form->Accept(QStringLiteral("E"), nullptr).ok);
    // A reference into the battery's own block, so the checks after the second Accept see the new
    // values through it.
    const auto& b = battery.As<VoltageSourceData>();
    EXPECT_EQ(b.ideal, 0);
    EXPECT_EQ(b.resistance, 0.5);
    EXPECT_EQ(b.capacity, 2.0);
    EXPECT_EQ(b.charge, 2.0);

    // A resistance typed as the ideal value makes the source ideal again.
    auto again = FormOf(battery);
    again->Edited(1002, "0");
    ASSERT_TRUE(again->Accept(QStringLiteral("E"), nullptr).ok);
    EXPECT_EQ(b.ideal, 1);
    // The typed 0 was read as the low limit. Making the source ideal also replaces the capacity of
    // 2 stored by the first form.
    EXPECT_EQ(b.resistance, 1e-11);
    EXPECT_EQ(b.capacity, 1e11);
}

TEST(ValueText, RechargeAndUnitCopyTheNominalCapacity) {
    ModelCell battery(607);
    AllowEverything(battery);
    auto& b = battery.As<VoltageSourceData>();
    // Set before the form is made, which reads the block when it opens. With the source ideal, the
    // resistance and capacity below would be pinned to their limits.
    b.ideal = 0;
    b.resistance = 1.0;
    b.capacity = 2.0;
    b.charge = 0.5;
    auto form = FormOf(battery);
    EXPECT_EQ(form->Field(1013)->text, "0.5");
    // The button copies the nominal capacity, 2, over the residual 0.5. The block is written only
    // by the Accept further down.
    form->Pressed(1017);
    EXPECT_EQ(form->Field(1013)->text, "2");
    // One unit serves both capacities, so choosing it for the nominal one changes the residual one
    // too. The numbers are not converted: 2 stays 2 and now means mAh.
    form->UnitChosen(1010, "mAh");
    EXPECT_EQ(form->Field(1013)->unit, "mAh");
    ASSERT_TRUE(form->Accept(QStringLiteral("E"), nullptr).ok);
    EXPECT_EQ(b.capacity, 2.0);
    EXPECT_EQ(b.charge, 2.0);
    EXPECT_STREQ(b.capacityUnit, "mAh");
}

TEST(ValueText, RowsFollowTheDisplayFlags) {
    ModelCell bulb(622);
    bulb.cell.draw.flags = 0x10000 | 0x100000; // power and resistance shown, none changeable
    auto form = FormOf(bulb);
    EXPECT_TRUE(form->Field(1002)->shown);
    EXPECT_FALSE(form->Field(1002)->enabled);
    EXPECT_FALSE(form->Field(1006)->shown);
    EXPECT_TRUE(form->Field(1007)->shown);
    // The label has its own flag, and it is clear here.
    EXPECT_FALSE(form->labelEnabled);
    // What cannot be changed is kept, typed or not.
    form->Edited(1002, "7");
    EXPECT_EQ(form->Field(1002)->text, "1");

    ModelCell meter(686);
    // One row needs both bits: the field is shown and can be changed. The resistance and the ideal
    // box have flags of their own and stay hidden.
    meter.cell.draw.flags = 0x40000 | 0x80000; // range only
    auto m = FormOf(meter);
    EXPECT_TRUE(m->Field(1001)->Editable());
    EXPECT_FALSE(m->Field(1002)->shown);
    EXPECT_FALSE(m->ideal->shown);
}

TEST(ValueText, DamagedUnitTextIsOfferedAsItStands) {
    ModelCell r(602);
    // A unit that is not in the list for resistances, written straight into the block as a damaged
    // lesson might hold it.
    SetUnitField(r.As<ResistorData>().unit, "xyz");
    auto form = FormOf(r);
    EXPECT_EQ(form->Field(1001)->unit, "xyz");
    // The unknown unit is put at the head of the list, so the field can show it as the current
    // choice.
    EXPECT_EQ(form->Field(1001)->units.front(), "xyz");
    const std::vector<unsigned char> before = r.block;
    ASSERT_TRUE(form->Accept(QStringLiteral("R"), nullptr).ok);
    // Pressing OK without touching anything must leave the block byte for byte as it was, unknown
    // unit included.
    EXPECT_EQ(r.block, before);
}

TEST(ValueText, ModelsWithoutADialogHaveNoForm) {
    // These models can still be made into cells; only the form is missing, and the empty pointer
    // counts as false.
    for (unsigned id : {600u, 601u, 700u, 705u}) {
        ModelCell c(id);
        EXPECT_FALSE(FormOf(c)) << id;
    }
}

} // namespace
