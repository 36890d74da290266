// Rules every model shares: normalisation, the "> 0" bound of data checks,
// ideal values when a document is read, value texts and the quantities a
// table may show.
#include "blocks_passive.h"
#include "blocks_sources.h"
#include "valuetext.h"

#include "modelcell.h"
#include "testsupport/testenv.h"
#include "voltmdls/mex.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using modeltest::Bytes;
using modeltest::ModelCell;

using namespace voltmdls;

// Drives the model functions directly on single cells and compares the numbers, texts and raw
// bytes they leave. Apart from the plain text functions tested first, a test makes a ModelCell for
// a model id, writes parameters into its block and passes the cell with its index to an MEx
// function. Parameters are written through the typed Data view or as doubles at offsets 0 and 8,
// so the tests depend on the field order of the blocks. Copies of the block taken beforehand show
// whether a call left it alone.
TEST(ValueTextMarks, InfinityAndZeroStandInForTheNumber) {
    struct Case {
        double value;
        double high;
        double low;
        std::string text;
    };
    // Both limits are inclusive, and the marks come without padding or decimals. 99999999999 is
    // just under 1e11, so it is formatted, does not fit in 8 characters and becomes eight "#".
    // 1.1e-11 is just over the low limit and prints as a padded 0.000, as does 1e-11 when no low
    // mark is asked for.
    const Case cases[] = {
        {1e11, kIdealHigh, kNoLowMark, "\x9C"},
        {5e12, kIdealHigh, kNoLowMark, "\x9C"},
        {99999999999.0, kIdealHigh, kNoLowMark, "########"},
        {1e10, 1e10, kNoLowMark, "\x9C"}, // a voltmeter's high limit
        {1e-11, kIdealHigh, kIdealLow, "0"},
        {0.0, kIdealHigh, kIdealLow, "0"},
        {1.1e-11, kIdealHigh, kIdealLow, "   0.000"},
        {1e-10, kIdealHigh, 1e-10, "0"}, // an ammeter's low limit
        {1e-11, kIdealHigh, kNoLowMark, "   0.000"},
        {4.7, kIdealHigh, kIdealLow, "   4.700"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LimitValueText(c.value, 8, 3, c.high, c.low), c.text) << c.value;
    }
    // The unit is only appended after a space: 4.7 with "K" is not converted to ohms. A number too
    // wide for its field still gets its unit.
    EXPECT_EQ(ValueUnitText(4.7, 8, 3, "K"), "   4.700 K");
    EXPECT_EQ(ValueUnitText(123456789, 8, 3, "Ohm"), "######## Ohm");
}

// Two levels deep, the block stays in base units until the last level is
// left; leaving once more changes nothing.
TEST(Normalisation, ConvertsOnlyWhenTheDepthCrossesZero) {
    ModelCell r(602);
    r.Data<ResistorData>().resistance = 4.7;
    std::strcpy(r.Data<ResistorData>().unit, "K");
    // A copy of the whole block, so that the comparisons below cover the unit text as well as the
    // value.
    const std::vector<unsigned char> displayed = r.block;

    MExNormalData(r.index, &r.cell);
    EXPECT_EQ(r.Data<ResistorData>().resistance, 4700.0);
    // The second call only raises the depth to 2. Converting again would make 4700 into 4700000.
    MExNormalData(r.index, &r.cell);
    EXPECT_EQ(r.Data<ResistorData>().resistance, 4700.0);
    MExUnNormalData(r.index, &r.cell);
    EXPECT_EQ(r.cell.normDepth, 1);
    EXPECT_EQ(r.Data<ResistorData>().resistance, 4700.0);
    MExUnNormalData(r.index, &r.cell);
    EXPECT_EQ(r.cell.normDepth, 0);
    EXPECT_EQ(r.block, displayed);
    // The depth stops at 0. If it went to -1, the next normalisation would only bring it back to 0
    // and the block would stay in display units.
    MExUnNormalData(r.index, &r.cell);
    EXPECT_EQ(r.cell.normDepth, 0);
    EXPECT_EQ(r.block, displayed);
}

TEST(Normalisation, UnitPrefixesByModel) {
    struct Case {
        unsigned modelId;
        const char* unit;
        double typed;
        double base;
    };
    // Resistances read "K" and "M" only: the "m" of "Ohm" is no prefix.
    const Case cases[] = {
        {602, "Ohm", 3.3, 3.3},     {602, "K", 3.3, 3300.0},   {602, "M", 2.2, 2.2e6},
        {606, "A", 0.5, 0.5},       {606, "mA", 20.0, 0.02},   {607, "mV", 1500.0, 1.5},
        {607, "V", 9.0, 9.0},       {627, "mV", 250.0, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modelId << " " << c.unit);
        ModelCell m(c.modelId);
        // The value under test is the first double in each of these blocks, so one pointer serves
        // all the models.
        double* value = reinterpret_cast<double*>(m.block.data());
        *value = c.typed;
        // The unit field differs by block type; models 607 and 627 share the voltage source
        // layout.
        char* unit = c.modelId == 602   ? m.Data<ResistorData>().unit
                     : c.modelId == 606 ? m.Data<CurrentSourceData>().currentUnit
                                        : m.Data<VoltageSourceData>().voltageUnit;
        std::strcpy(unit, c.unit);
        MExNormalData(m.index, &m.cell);
        EXPECT_EQ(*value, c.base);
        MExUnNormalData(m.index, &m.cell);
        // Compared exactly: the round trip has to give back the very number typed, for instance 20
        // mA to 0.02 and back to 20.
        EXPECT_EQ(*value, c.typed);
    }
}

// "> 0" in a data check refuses zero, negatives and denormals, and lets the
// smallest normal number itself fail too.
TEST(DataChecks, GreaterThanZeroMeansAboveTheSmallestNormalNumber) {
    struct Case {
        double value;
        int valid;
    };
    // 4.9e-324 is the smallest denormal and 2.2250738585072014e-308 the smallest normal double.
    // The bound is strict, so the latter fails and 2.3e-308 is the first to pass.
    const Case cases[] = {
        {0.0, 0},     {-1.0, 0},     {4.9e-324, 0}, {2.2250738585072014e-308, 0},
        {2.3e-308, 1}, {1e-300, 1},   {1.0, 1},      {1e300, 1},
    };
    for (unsigned modelId : {602u, 606u, 607u, 627u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << modelId << " " << c.value);
            // A new cell for each value, so nothing written for the previous one remains. Its
            // other fields start out valid, or the rows expecting 1 would fail.
            ModelCell m(modelId);
            // The first double of each of these blocks is the value checked.
            *reinterpret_cast<double*>(m.block.data()) = c.value;
            EXPECT_EQ(MExCheckData(m.index, &m.cell), c.valid);
            // Internal resistances are held to the same bound.
            if (modelId != 602) {
                *reinterpret_cast<double*>(m.block.data()) = 1.0;
                *reinterpret_cast<double*>(m.block.data() + 8) = c.value;
                // The first double was put back to 1.0, so the result now depends on the internal
                // resistance at offset 8 alone.
                EXPECT_EQ(MExCheckData(m.index, &m.cell), c.valid);
            }
        }
    }
}

// Checks judge values in base units without touching the block.
TEST(DataChecks, JudgeBaseUnitsAndLeaveTheBlockAlone) {
    ModelCell r(602);
    r.Data<ResistorData>().resistance = 1e-306;
    std::strcpy(r.Data<ResistorData>().unit, "Ohm");
    EXPECT_EQ(MExCheckData(r.index, &r.cell), 1);
    // In K this is 2e-311 x 1000 = 2e-308 ohm, under the bound of about 2.2e-308. The 3e-311 below
    // gives 3e-308 and passes, although it is itself a denormal as typed.
    r.Data<ResistorData>().resistance = 2e-311; // denormal, but 2e-308 ohm in K
    std::strcpy(r.Data<ResistorData>().unit, "K");
    const std::vector<unsigned char> before = r.block;
    EXPECT_EQ(MExCheckData(r.index, &r.cell), 0);
    r.Data<ResistorData>().resistance = 3e-311;
    EXPECT_EQ(MExCheckData(r.index, &r.cell), 1);
    // The check leaves the depth where it found it, so a later normalisation still converts.
    EXPECT_EQ(r.cell.normDepth, 0);
    // The copy was taken with 2e-311 in place, so that value is written back before the blocks are
    // compared.
    r.Data<ResistorData>().resistance = 2e-311;
    EXPECT_EQ(r.block, before);
}

TEST(ResetIdeal, PinsTheInternalResistanceOfIdealSources) {
    struct Case {
        unsigned modelId;
        int ideal;
        double expected;
    };
    // Only a flag of exactly 1 counts as ideal; 2 leaves the 7.0 alone. A current source is pinned
    // to a very high internal resistance, a voltage source to a very low one.
    const Case cases[] = {
        {606, 1, 1e11}, {606, 0, 7.0}, {606, 2, 7.0},
        {607, 1, 1e-11}, {607, 0, 7.0}, {627, 1, 1e-11}, {627, 0, 7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modelId << " ideal " << c.ideal);
        ModelCell m(c.modelId);
        double* resistance = reinterpret_cast<double*>(m.block.data() + 8);
        char* unit = c.modelId == 606 ? m.Data<CurrentSourceData>().resistanceUnit
                                      : m.Data<VoltageSourceData>().resistanceUnit;
        // A reference into the block, so the assignment below sets the cell's own flag.
        int32_t& ideal = c.modelId == 606 ? m.Data<CurrentSourceData>().ideal
                                          : m.Data<VoltageSourceData>().ideal;
        *resistance = 7.0;
        std::strcpy(unit, "K");
        ideal = c.ideal;
        MExResetIdeal(m.index, &m.cell);
        EXPECT_EQ(*resistance, c.expected);
        // The limit is in ohms, whatever unit the block had.
        EXPECT_STREQ(unit, c.ideal == 1 ? "Ohm" : "K");
        // Shows why the unit must change along with the value: with "K" left in place, 1e11 would
        // become 1e14 here. A source that is not ideal still converts, 7 K to 7000.
        MExNormalData(m.index, &m.cell);
        EXPECT_EQ(*resistance, c.ideal == 1 ? c.expected : 7000.0);
    }
}

TEST(ResetIdeal, LeavesPassiveModelsAlone) {
    for (unsigned modelId : {600u, 601u, 602u, 603u}) {
        ModelCell m(modelId);
        // An arbitrary value that a reset of the state word would wipe out.
        m.cell.draw.StateWord() = 12345;
        const std::vector<unsigned char> before = m.block;
        MExResetIdeal(m.index, &m.cell);
        EXPECT_EQ(m.block, before) << modelId;
        EXPECT_EQ(m.cell.draw.StateWord(), 12345) << modelId;
    }
}

TEST(TableQuantities, ListedByModelAndCutToTheCallersRoom) {
    struct Case {
        unsigned modelId;
        uint32_t flags;
        int dataOnly;
        std::vector<unsigned> ids;
    };
    const uint32_t all = kDefaultDisplayFlags;
    // Clearing this one bit removes 5520 from the list of model 607 and leaves the rest in order.
    const uint32_t noCharge = kDefaultDisplayFlags & ~0x80000u;
    const Case cases[] = {
        {600, all, 0, {5500, 5501, 5502, 5503}},
        {601, all, 1, {5500}},
        {602, all, 0, {5500, 5502, 5501}},
        {603, all, 0, {5500, 5502, 5501}},
        {606, all, 0, {5500, 5502, 5501}},
        {607, all, 0, {5500, 5502, 5501, 5520}},
        {607, noCharge, 0, {5500, 5502, 5501}},
        {607, all, 1, {5500}},
        {627, all, 0, {5500, 5502, 5501}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modelId << " flags " << std::hex << c.flags);
        ModelCell m(c.modelId);
        m.cell.draw.flags = c.flags;
        unsigned ids[8] = {};
        // The count goes in as the room in the array and comes back as the number of ids written,
        // which the vector below uses as its length.
        int count = 8;
        MExCxtGetArray(&m.cell, ids, &count, c.dataOnly);
        EXPECT_EQ(std::vector<unsigned>(ids, ids + count), c.ids);
    }
    ModelCell battery(607);
    unsigned ids[2] = {};
    int count = 2;
    MExCxtGetArray(&battery.cell, ids, &count, 0);
    // Model 607 would list four quantities; with room for two, the first two are kept in their
    // usual order.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ids[1], 5502u);
}

// Models with a value text send 5500 to it; measured quantities fall through
// to the base text.
TEST(ParamStr, DataGoesToTheModelsValueTextOthersToTheBase) {
    ModelCell r(602);
    r.cell.current = CCmplx(0.0123, 0);
    r.cell.voltage = CCmplx(2e11, 0);
    char text[kValueTextMax];
    // The "A" passed in is ignored, since the model's own value text supplies the unit.
    MExGetParamStr(r.index, 5500, 8, 3, "A", text, &r.cell);
    EXPECT_STREQ(text, "   1.000 Ohm");
    // Measured values are scaled to the unit asked for: 0.0123 A in mA with two decimals is 12.30.
    MExGetParamStr(r.index, 5501, 8, 2, "mA", text, &r.cell);
    EXPECT_STREQ(text, "   12.30 mA");
    MExGetParamStr(r.index, 5502, 8, 2, "V", text, &r.cell);
    // 2e11 is beyond the high limit, so the mark stands alone without the "V".
    EXPECT_STREQ(text, "\x9C");
    ModelCell v(607);
    MExGetParamStr(v.index, 5500, 8, 3, "", text, &v.cell);
    EXPECT_STREQ(text, "   1.000 V");
    std::strcpy(text, "kept");
    // For an id the model does not handle, the buffer is left as it was, so a caller has to fill
    // it beforehand if it reads it regardless.
    MExGetParamStr(v.index, 5519, 8, 3, "", text, &v.cell);
    EXPECT_STREQ(text, "kept");
}

} // namespace
