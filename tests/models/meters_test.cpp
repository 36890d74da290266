// Voltmeter and ammeter: data block, readings, texts, quantities and needle.
#include "meters.h"
#include "registry.h"
#include "valuetext.h"

#include "modelcell.h"
#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using modeltest::Bytes;
using modeltest::ModelCell;

using voltmdls::CMeter;
using voltmdls::MeterBlock;
using voltmdls::Registry;

// Goes from model id to registry index to object. The reference form of dynamic_cast throws
// std::bad_cast when the registered model is no CMeter, so a wrong id fails the test instead of
// yielding a bad reference.
CMeter& MeterModel(unsigned modelId) {
    return dynamic_cast<CMeter&>(Registry::Instance().At(MExGetModelIDX(modelId)));
}

const std::string kOutOfRange = "Valore fuori dei limiti!";
// One byte that replaces the whole text, unit included. The resistance cases below put the limit
// between 9.99e9 ohms, which still gives hashes, and 1e10 ohms, which gives this.
const std::string kInfinity = "\x9C";

using MeterTest = testsupport::RecordingTest;

TEST_F(MeterTest, NewMetersAreIdealWithARangeOfTen) {
    ModelCell volt(686);
    ModelCell amp(687);
    // Compares raw bytes, so field order, sizes and padding all count: 8 + 6 + 6 + 4 + 8 = 32
    // bytes, in the order resistance, its unit, range unit, ideal, range. The cell fills the block
    // with 0xA5 first, so a byte the reset skips, even behind the end of a short unit text, shows
    // up here.
    EXPECT_EQ(volt.block, Bytes().Double(1e10).Text("Ohm").Text("V").Int(1).Double(10.0).Get());
    EXPECT_EQ(amp.block, Bytes().Double(1e-10).Text("Ohm").Text("A").Int(1).Double(10.0).Get());
    for (ModelCell* m : {&volt, &amp}) {
        EXPECT_EQ(m->cell.sign, 1);
        // Bits 0x10000, 0x20000, 0x40000 and 0x80000 are all set in this value. The later tests
        // rely on that: they clear one or two of them and look at what changes.
        EXPECT_EQ(m->cell.draw.flags, 0x03FF063Fu);
        EXPECT_EQ(MExCheckData(m->Index(), &m->cell), 1);
        EXPECT_EQ(m->Value(5515).re, 10.0);
        // The network asks for 700 and any other id gives the resistance too.
        EXPECT_EQ(m->Value(700).re, m->As<MeterBlock>().resistance);
        EXPECT_EQ(m->Value(702).re, m->As<MeterBlock>().resistance);
        EXPECT_EQ(m->Value(700).im, 0.0);
    }
}

// The text is the branch value times the cell's sign, negated for the voltmeter, then shown in the
// unit of the range. With 500 mV and -0.25 V the reading is +0.25 V, inside 0.5 V, and prints as
// 250.000mV. No space stands before the unit here, unlike in the resistance and range texts.
TEST_F(MeterTest, ReadingTexts) {
    struct Case {
        unsigned model;
        double range;
        const char* rangeUnit;
        int sign;
        double branchValue; // voltage for the voltmeter, current for the ammeter
        bool normalised;
        std::string text;
    };
    // The last rows fix which rule wins. 123456 A on a range of 10 is out of range, although it
    // would not fit the width either; on a range of 1e6 it is allowed, but "123456.000" needs ten
    // characters and the field has eight, so hashes appear. 2e11 A lies within 1e12 and still
    // gives the infinity text.
    const Case cases[] = {
        // The voltmeter reads against its polarity, the ammeter with it.
        {686, 10, "V", 1, -5.0, false, "   5.000V"},
        {686, 10, "V", 1, 5.0, false, "  -5.000V"},
        {686, 10, "V", -1, 5.0, false, "   5.000V"},
        {686, 10, "V", 1, -15.0, false, kOutOfRange},
        {686, 10, "V", 1, 15.0, false, kOutOfRange},
        {686, 10, "V", 1, -10.0, false, "  10.000V"}, // the range itself is within it
        {686, 500, "mV", 1, -0.25, false, " 250.000mV"},
        {687, 10, "A", 1, 2.5, false, "   2.500A"},
        {687, 10, "A", -1, 2.5, false, "  -2.500A"},
        {687, 50, "mA", 1, 0.02, false, "  20.000mA"},
        {687, 50, "mA", 1, 0.02, true, "  20.000mA"},
        {687, 50, "mA", 1, 0.06, false, kOutOfRange},
        {687, 50, "mA", 1, 0.06, true, kOutOfRange},
        {687, 1e12, "A", 1, 2e11, false, kInfinity},
        {687, 10, "A", 1, 123456.0, false, kOutOfRange},
        {687, 1e6, "A", 1, 123456.0, false, "########A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.branchValue << " " << c.rangeUnit
                                        << (c.normalised ? " normalised" : ""));
        // A fresh cell for each case, because normalisation changes the block and would carry over
        // into the next one. The range is set after construction, since the reset writes 10 and
        // the default unit.
        ModelCell m(c.model);
        m.As<MeterBlock>().range = c.range;
        voltmdls::SetUnitField(m.As<MeterBlock>().rangeUnit, c.rangeUnit);
        m.cell.sign = c.sign;
        (c.model == 686 ? m.cell.voltage : m.cell.current) = CCmplx(c.branchValue, 0.0);
        // Normalising turns 50 mA into 0.05 A inside the block, while the branch value is in base
        // units all along. The limit and the printed unit must come out the same either way, so
        // 0.02 A still reads 20.000mA and 0.06 A is still too much.
        if (c.normalised) {
            MExNormalData(m.Index(), &m.cell);
        }
        EXPECT_EQ(m.ValStr(), c.text);
        // Tables show the reading for "Dati" and for the measured quantity.
        EXPECT_EQ(m.ParamStr(5500), c.text);
        EXPECT_EQ(m.ParamStr(c.model == 686 ? 5502 : 5501), c.text);
    }
}

TEST_F(MeterTest, TheOtherQuantityIsTheBaseText) {
    ModelCell volt(686);
    volt.cell.current = CCmplx(0.5, 0.0);
    // The V is the helper's default unit argument, passed through even though the quantity is a
    // current. The value keeps its sign here, as the voltmeter's negation applies to its own
    // reading only.
    EXPECT_EQ(volt.ParamStr(5501), "   0.500 V");
}

TEST_F(MeterTest, ResistanceAndRangeTextsFollowTheShowFlags) {
    struct Case {
        unsigned model;
        double resistance;
        const char* unit;
        bool normalised;
        std::string text;
    };
    // The limits apply to the value in ohms, not to the stored number: 2e7 with K is 2e10 ohms and
    // so infinite. At the low end 1e-10 ohms, the ideal ammeter's value, already prints as a bare
    // 0 without unit, while 2e-10 is formatted normally and merely rounds to 0.000.
    const Case cases[] = {
        {686, 1e10, "Ohm", false, kInfinity},
        {686, 2e7, "K", false, kInfinity}, // 2e10 ohms
        {686, 9.99e9, "Ohm", false, "######## Ohm"},
        {686, 4.7, "M", false, "   4.700 M"},
        {686, 4.7, "M", true, "   4.700 M"},
        {686, 1e-11, "Ohm", false, "0"},
        {687, 1e-10, "Ohm", false, "0"},
        {687, 2e-10, "Ohm", false, "   0.000 Ohm"},
        {687, 0.5, "Ohm", false, "   0.500 Ohm"},
        {687, 1e8, "K", false, kInfinity},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.resistance << " " << c.unit);
        ModelCell m(c.model);
        m.As<MeterBlock>().resistance = c.resistance;
        voltmdls::SetUnitField(m.As<MeterBlock>().resistanceUnit, c.unit);
        if (c.normalised) {
            MExNormalData(m.Index(), &m.cell);
        }
        EXPECT_EQ(m.ParamStr(5506), c.text);
        // 0x10000 shows the resistance and 0x40000, further down, the range. A hidden text is a
        // single space, not an empty string; the helper's buffer starts as "untouched", so the
        // model must really write it.
        m.cell.draw.flags &= ~0x10000u;
        EXPECT_EQ(m.ParamStr(5506), " ");
    }

    ModelCell amp(687);
    amp.As<MeterBlock>().range = 50;
    voltmdls::SetUnitField(amp.As<MeterBlock>().rangeUnit, "mA");
    EXPECT_EQ(amp.ParamStr(5515), "  50.000 mA");
    MExNormalData(amp.Index(), &amp.cell);
    EXPECT_EQ(amp.ParamStr(5515), "  50.000 mA");
    amp.cell.draw.flags &= ~0x40000u;
    EXPECT_EQ(amp.ParamStr(5515), " ");
}

// A cleared bit adds a quantity: 0x20000 brings in the resistance (5506) and 0x80000 the range
// (5515), so 0xA0000 gives both, in that order. The meter's own reading comes first whatever the
// flags, and is all that remains when dataOnly is 1.
TEST_F(MeterTest, QuantitiesFollowTheChangeFlags) {
    struct Case {
        unsigned model;
        uint32_t clearFlags;
        int dataOnly;
        std::vector<unsigned> ids;
    };
    const Case cases[] = {
        {686, 0, 0, {5502}},
        {686, 0x20000, 0, {5502, 5506}},
        {686, 0x80000, 0, {5502, 5515}},
        {686, 0xA0000, 0, {5502, 5506, 5515}},
        {686, 0xA0000, 1, {5502}},
        {687, 0, 0, {5501}},
        {687, 0xA0000, 0, {5501, 5506, 5515}},
    };
    for (const Case& c : cases) {
        ModelCell m(c.model);
        m.cell.draw.flags &= ~c.clearFlags;
        unsigned ids[30] = {};
        // Goes in as the size of the array and must come back as the number of ids written; left
        // at 30, the comparison would include the trailing zeros.
        int count = 30;
        MExCxtGetArray(&m.cell, ids, &count, c.dataOnly);
        EXPECT_EQ(std::vector<unsigned>(ids, ids + count), c.ids)
            << c.model << " flags cleared " << std::hex << c.clearFlags;
    }
}

// Normalisation nests. Only the first call converts (4.7 K to 4700, 500 mV to 0.5), and only the
// un-normalise call that matches it converts back, so the first of the two leaves base units in
// place.
TEST_F(MeterTest, NormalisationConvertsResistanceAndRangeOnce) {
    ModelCell m(686);
    m.As<MeterBlock>().resistance = 4.7;
    voltmdls::SetUnitField(m.As<MeterBlock>().resistanceUnit, "K");
    m.As<MeterBlock>().range = 500;
    voltmdls::SetUnitField(m.As<MeterBlock>().rangeUnit, "mV");
    MExNormalData(m.Index(), &m.cell);
    MExNormalData(m.Index(), &m.cell);
    EXPECT_DOUBLE_EQ(m.Value(700).re, 4700.0);
    EXPECT_DOUBLE_EQ(m.Value(5515).re, 0.5);
    MExUnNormalData(m.Index(), &m.cell);
    EXPECT_DOUBLE_EQ(m.Value(700).re, 4700.0);
    MExUnNormalData(m.Index(), &m.cell);
    // Exact comparison on purpose: the user's number has to return unchanged, without rounding
    // left over from the conversion.
    EXPECT_EQ(m.Value(700).re, 4.7);
    EXPECT_EQ(m.Value(5515).re, 500.0);
    // One call more than was normalised must do nothing; dividing again would give 0.0047.
    MExUnNormalData(m.Index(), &m.cell);
    EXPECT_EQ(m.Value(700).re, 4.7);
}

TEST_F(MeterTest, SetCompValueWritesRangeOrResistance) {
    ModelCell m(687);
    // The imaginary part, 7.0 here, is dropped, as the block stores plain doubles.
    MExSetCompValue(m.Index(), 5515, CCmplx(2.5, 7.0), &m.cell, nullptr);
    MExSetCompValue(m.Index(), 700, CCmplx(0.25, 0.0), &m.cell, nullptr);
    EXPECT_EQ(m.As<MeterBlock>().range, 2.5);
    EXPECT_EQ(m.As<MeterBlock>().resistance, 0.25);
    // 5502 names a voltage, yet the value lands in the resistance: 5515 is the special case, and
    // the other ids tried here fall through to the resistance.
    MExSetCompValue(m.Index(), 5502, CCmplx(0.5, 0.0), &m.cell, nullptr);
    EXPECT_EQ(m.As<MeterBlock>().resistance, 0.5);
}

TEST_F(MeterTest, ResetIdealPinsOnlyIdealMeters) {
    struct Case {
        unsigned model;
        int32_t ideal;
        double expected;
        const char* expectedUnit;
    };
    // Only the value 1 counts as ideal; 2 is left alone just like 0. The unit has to be replaced
    // along with the number, because 1e10 left with K would mean 1e13 ohms.
    const Case cases[] = {
        {686, 1, 1e10, "Ohm"},
        {687, 1, 1e-10, "Ohm"},
        {686, 0, 3.3, "K"},
        {687, 2, 3.3, "K"},
    };
    for (const Case& c : cases) {
        ModelCell m(c.model);
        m.As<MeterBlock>().resistance = 3.3;
        voltmdls::SetUnitField(m.As<MeterBlock>().resistanceUnit, "K");
        m.As<MeterBlock>().ideal = c.ideal;
        MExResetIdeal(m.Index(), &m.cell);
        EXPECT_EQ(m.As<MeterBlock>().resistance, c.expected) << c.model << " ideal " << c.ideal;
        EXPECT_STREQ(m.As<MeterBlock>().resistanceUnit, c.expectedUnit);
        // In base units too the resistance is the limit, whatever the depth.
        MExNormalData(m.Index(), &m.cell);
        EXPECT_EQ(m.Value(700).re, c.ideal == 1 ? c.expected : 3300.0);
    }
}

TEST_F(MeterTest, CheckDataWantsAPositiveResistance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Being above zero is not enough: 1e-310 is positive but subnormal and is refused, while
    // 2.3e-308, just above the smallest normal double (about 2.2e-308), passes. NaN compares false
    // with everything, so a check that merely rejects values <= 0 would let it through.
    const std::pair<double, int> cases[] = {{1e-10, 1},  {1e10, 1}, {0.0, 0},     {-1.0, 0},
                                            {1e-310, 0}, {nan, 0},  {2.3e-308, 1}};
    for (auto [resistance, expected] : cases) {
        ModelCell m(686);
        m.As<MeterBlock>().resistance = resistance;
        EXPECT_EQ(MExCheckData(m.Index(), &m.cell), expected) << resistance;
    }
}

TEST_F(MeterTest, OnlyTheRealMetersSayTheyAreMeters) {
    EXPECT_EQ(MeterModel(686).IsMeter(), 1);
    EXPECT_EQ(MeterModel(687).IsMeter(), 1);
    // Built directly rather than fetched from the registry. It starts with the same 686 as the
    // voltmeter and still must not count as a meter, so neither the class nor that number decides
    // it.
    CMeter ground({686, "V", 851, 2, {}, {}});
    EXPECT_EQ(ground.IsMeter(), 0);
    EXPECT_EQ(ground.GetMdlDataSize(), 0u);
    std::vector<unsigned> ids;
    // The null cell means the quantities must be settled without reading any cell data for this
    // object.
    ground.CxtGetArray(nullptr, ids, false);
    EXPECT_TRUE(ids.empty());
}

class MeterNeedleTest : public testsupport::RecordingTest {
protected:
    // A 40 x 40 icon at the origin.
    void Lay(int orientation, int presentation = 1) {
        draw.orientation = orientation;
        draw.presentation = presentation;
        draw.bmpRect = {0, 0, 40, 40};
        // Fills draw.points from the orientation, presentation and rectangle, so those three have
        // to be set first.
        MExSetDim(volt.Index(), &draw);
    }
    // Call Lay beforehand: the geometry comes from this fixture's draw, not from volt.cell.draw,
    // and only the reading comes from the cell.
    voltmdls::MeterNeedle Needle() { return MeterModel(686).Needle(draw, &volt.cell); }

    ModelCell volt{686};
    _str_DRAWCOMP draw;
};

TEST_F(MeterNeedleTest, RestNeedleAndPivotByOrientation) {
    struct Case {
        int orientation;
        VPoint rest;
        VPoint pivot;
    };
    // The needle spans the middle half of the icon, from 10 to 30 on a 40 pixel side. Orientations
    // 0 and 2 share one upright needle, while 1 and 3 swap rest point and pivot.
    const Case cases[] = {
        {0, {20, 10}, {20, 30}},
        {2, {20, 10}, {20, 30}},
        {1, {10, 20}, {30, 20}},
        {3, {30, 20}, {10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        Lay(c.orientation);
        EXPECT_EQ(draw.points[2].x, c.rest.x);
        EXPECT_EQ(draw.points[2].y, c.rest.y);
        // No point twice: the simulator would take the meter for shorted.
        EXPECT_EQ(draw.points[3].x, kIntMax);
        EXPECT_EQ(draw.points[4].x, c.pivot.x);
        EXPECT_EQ(draw.points[4].y, c.pivot.y);
    }
    // A short picture still gets a needle of at least 2 x 5 pixels.
    draw.orientation = 0;
    // Half of 12 pixels would leave a needle of 6, so the minimum of 10 applies and runs from 5 to
    // 15, past the lower edge of the rectangle. The presentation is still 1 from the last Lay.
    draw.bmpRect = {0, 0, 40, 12};
    MExSetDim(volt.Index(), &draw);
    EXPECT_EQ(draw.points[2].y, 5);
    EXPECT_EQ(draw.points[4].y, 15);
    // Symbols have no needle.
    Lay(0, 2);
    // The same draw held a needle a moment ago, so the points must be overwritten with kIntMax and
    // not simply left alone.
    EXPECT_EQ(draw.points[2].x, kIntMax);
    EXPECT_EQ(draw.points[3].y, kIntMax);
}

TEST_F(MeterNeedleTest, DeflectsByTheReadingAndStopsBeyondTheRange) {
    struct Case {
        int orientation;
        double voltage; // the reading is its negative
        VPoint tip;
        bool overRange;
    };
    // The needle is 20 long and the range is the default 10 V, with full scale at 90 degrees. For
    // -5 V the reading is 5, half scale, thus 45 degrees: 20 x 0.707 is about 14, which from the
    // pivot (20,30) gives (34,16). Exactly 10 V is full scale but not over range; 15 V stops at
    // the same tip and differs only in the flag and the colour.
    const Case cases[] = {
        {0, 0.0, {20, 10}, false},                              // at rest
        {0, -5.0, {34, 16}, false},                             // 45 degrees to the positive side
        {0, 5.0, {6, 16}, false},                               // and to the negative side
        {0, -10.0, {40, 30}, false},                            // full scale
        {0, -15.0, {40, 30}, true},                             // flat at the stop
        {0, 15.0, {0, 30}, true},    {1, -5.0, {16, 6}, false}, // vertical: positive goes up
        {3, -5.0, {24, 34}, false},                             // and down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orientation << " " << c.voltage);
        Lay(c.orientation);
        volt.cell.voltage = CCmplx(c.voltage, 0.0);
        const voltmdls::MeterNeedle n = Needle();
        EXPECT_EQ(n.tip.x, c.tip.x);
        EXPECT_EQ(n.tip.y, c.tip.y);
        EXPECT_EQ(n.overRange, c.overRange);
        EXPECT_EQ(n.colour, c.overRange ? QColor(255, 0, 0) : QColor(0, 0, 255));
    }
}

} // namespace
