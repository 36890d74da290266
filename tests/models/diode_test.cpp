// The diode, and the pseudo models that combine one-ports for the network.
#include "diode.h"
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

using voltaria::platform::InternalError;
using voltmdls::DiodeBlock;
using voltmdls::IsFailedCombination;
using voltmdls::PseudoImpedanceBlock;
using voltmdls::PseudoSourceBlock;

using modeltest::ModelCell;

// Copies the bytes out instead of casting the pointer, which works at any alignment. The range is
// not checked: offset plus the size of T must lie within the vector.
template <class T> T ReadAt(const std::vector<unsigned char>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

void ExpectComplex(const CCmplx& actual, double re, double im = 0.0) {
    EXPECT_NEAR(actual.re, re, 1e-12 * std::max(1.0, std::fabs(re)));
    EXPECT_NEAR(actual.im, im, 1e-12 * std::max(1.0, std::fabs(im)));
}

class DiodeTest : public testsupport::RecordingTest {
protected:
    ModelCell diode{616};
    // Gives a typed view of the cell's own bytes, so a test that writes through it changes what
    // the model calls read next.
    DiodeBlock& Block() { return diode.As<DiodeBlock>(); }
};

TEST_F(DiodeTest, ANewDiodeIsIdealAndBlocking) {
    // The layout is two doubles followed by two 32-bit integers, 8 + 8 + 4 + 4 = 24 bytes. The
    // offsets are checked one by one because a changed order would keep the size and still misread
    // stored blocks.
    ASSERT_EQ(diode.block.size(), 24u);
    EXPECT_EQ(ReadAt<double>(diode.block, 0), 1e-11);
    EXPECT_EQ(ReadAt<double>(diode.block, 8), 1e-11);
    EXPECT_EQ(ReadAt<int32_t>(diode.block, 16), 0);
    EXPECT_EQ(ReadAt<int32_t>(diode.block, 20), 1);
    EXPECT_EQ(diode.ValStr(), "Rf->0, Vd ->0");
    EXPECT_EQ(MExCheckData(diode.Index(), &diode.cell), 1);
}

TEST_F(DiodeTest, ValuesFollowTheStateWrittenBySimulator) {
    struct Case {
        int32_t conducting;
        int sign;
        double impedance;
        double voltage;
    };
    // A blocking diode is 1e11 ohms without a source, whatever its threshold and polarity. A
    // conducting one is its forward resistance in series with the threshold, which counts against
    // the polarity: -0.7 for sign +1 and +0.7 for sign -1.
    const Case cases[] = {
        {0, 1, 1e11, 0.0},
        {0, -1, 1e11, 0.0},
        {1, 1, 0.5, -0.7},
        {1, -1, 0.5, 0.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "conducting " << c.conducting << " sign " << c.sign);
        // Resistance and threshold are set for the blocking cases too, which shows that they have
        // no influence until the diode conducts.
        Block().forwardResistance = 0.5;
        Block().threshold = 0.7;
        Block().conducting = c.conducting;
        diode.cell.sign = c.sign;
        ExpectComplex(diode.Value(700), c.impedance);
        ExpectComplex(diode.Value(701), c.voltage);
        ExpectComplex(diode.Value(5505), c.voltage);
        // Ids 702 and 999 answer zero in both states, unlike the base model, which answers 1 + 1i
        // to them.
        ExpectComplex(diode.Value(702), 0.0);
        ExpectComplex(diode.Value(999), 0.0);
    }
}

TEST_F(DiodeTest, CheckDataLimits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double rf;
        double vd;
        int ok;
    };
    // The upper limits belong to the valid range: 500 ohms and 50 V pass, 500.001 and 50.0001
    // don't. The threshold may be zero but the resistance may not, and 1e-310, though greater than
    // zero, is refused as well. A NaN in either field fails.
    const Case cases[] = {
        {1e-11, 0.0, 1}, {500.0, 50.0, 1}, {0.0, 0.7, 0},     {1e-310, 0.7, 0}, {500.001, 0.7, 0},
        {-1.0, 0.7, 0},  {0.5, -0.1, 0},   {0.5, 50.0001, 0}, {nan, 0.7, 0},    {0.5, nan, 0},
    };
    for (const Case& c : cases) {
        Block().forwardResistance = c.rf;
        Block().threshold = c.vd;
        EXPECT_EQ(MExCheckData(diode.Index(), &diode.cell), c.ok) << c.rf << " " << c.vd;
    }
}

TEST_F(DiodeTest, TextsAndQuantities) {
    // A new diode reads "Rf->0, Vd ->0", so the flag is cleared along with entering real values to
    // get the text with numbers.
    Block().ideal = 0;
    Block().forwardResistance = 0.5;
    Block().threshold = 0.7;
    EXPECT_EQ(diode.ValStr(6, 2), "Rf=  0.50,  0.70");
    // Each number is fitted into its field separately. Width 3 leaves no room for two decimals, so
    // both turn into hashes while "Rf=" and the comma stay.
    EXPECT_EQ(diode.ValStr(3, 2), "Rf=###,###");

    char buffer[voltmdls::kValueTextMax];
    MExGetParamStr(diode.Index(), 5522, 8, 2, "", buffer, &diode.cell);
    EXPECT_STREQ(buffer, "Off");
    // Only the state is changed here; the text for 5522 follows it at once, with no reset or
    // analysis in between.
    Block().conducting = 1;
    MExGetParamStr(diode.Index(), 5522, 8, 2, "", buffer, &diode.cell);
    EXPECT_STREQ(buffer, "On");
    MExGetParamStr(diode.Index(), 5500, 6, 2, "", buffer, &diode.cell);
    EXPECT_STREQ(buffer, "Rf=  0.50,  0.70");
    // The measured voltage lies in the cell, not in the data block: 0.75 V becomes 750.00 in mV
    // and just fills the six columns.
    diode.cell.voltage = CCmplx(0.75, 0);
    MExGetParamStr(diode.Index(), 5502, 6, 2, "mV", buffer, &diode.cell);
    EXPECT_STREQ(buffer, "750.00 mV");

    for (auto [dataOnly, expected] : {std::pair{0, std::vector<unsigned>{5500, 5501, 5502, 5522}},
                                      std::pair{1, std::vector<unsigned>{5500}}}) {
        unsigned ids[30] = {};
        // The count works both ways: it goes in as the capacity of the array and comes back as the
        // number of ids written.
        int count = 30;
        MExCxtGetArray(&diode.cell, ids, &count, dataOnly);
        EXPECT_EQ(std::vector<unsigned>(ids, ids + count), expected);
    }
}

TEST_F(DiodeTest, SetCompValueAndResetIdeal) {
    // Only the real part is taken over: 2 + 1i is stored as a resistance of 2.
    MExSetCompValue(diode.Index(), 700, CCmplx(2.0, 1.0), &diode.cell, nullptr);
    MExSetCompValue(diode.Index(), 5505, CCmplx(0.6, 0.0), &diode.cell, nullptr);
    // Id 701 can be read but not set: the threshold keeps the 0.6 given through 5505 and doesn't
    // become 9.
    MExSetCompValue(diode.Index(), 701, CCmplx(9.0, 0.0), &diode.cell, nullptr);
    EXPECT_EQ(Block().forwardResistance, 2.0);
    EXPECT_EQ(Block().threshold, 0.6);

    // Reading a document pins an ideal diode's Rf again, and only Rf.
    MExResetIdeal(diode.Index(), &diode.cell);
    EXPECT_EQ(Block().forwardResistance, 1e-11);
    EXPECT_EQ(Block().threshold, 0.6);
    // With the flag cleared the same call must leave a resistance of 2 alone, since only an ideal
    // diode has a fixed one.
    Block().ideal = 0;
    Block().forwardResistance = 2.0;
    MExResetIdeal(diode.Index(), &diode.cell);
    EXPECT_EQ(Block().forwardResistance, 2.0);

    // The diode has no unit texts: normalising changes nothing.
    MExNormalData(diode.Index(), &diode.cell);
    EXPECT_EQ(Block().forwardResistance, 2.0);
    EXPECT_EQ(Block().threshold, 0.6);
    MExUnNormalData(diode.Index(), &diode.cell);
}

// ---- pseudo models ----

class PseudoTest : public testsupport::RecordingTest {
protected:
    static void SetImpedance(ModelCell& c, CCmplx z) { c.As<PseudoImpedanceBlock>().impedance = z; }
    static void SetSource(ModelCell& c, CCmplx source, CCmplx z) {
        c.As<PseudoSourceBlock>().source = source;
        c.As<PseudoSourceBlock>().impedance = z;
    }
    // The result cell's model decides how the two are combined, and the outcome is stored in that
    // cell. The returned number is the combined impedance only, so tests read a combined source
    // from the result cell afterwards.
    static CCmplx Combine(ModelCell& result, char connection, ModelCell& a, ModelCell& b) {
        _strAnlZ anlz;
        return MExCalcConnection(result.Index(), connection, &result.cell, &a.cell, &b.cell, &anlz);
    }
};

TEST_F(PseudoTest, BlocksResetToZero) {
    for (unsigned id : {700u, 701u, 702u}) {
        ModelCell c(id);
        EXPECT_EQ(c.block, std::vector<unsigned char>(c.block.size(), 0)) << id;
        EXPECT_EQ(c.cell.sign, 1);
    }
    // These models have no data block at all, so nothing may be read or written through a cell's
    // data pointer for them.
    for (unsigned id : {703u, 704u, 705u}) {
        EXPECT_EQ(MExGetMdlDataSize(MExGetModelIDX(id)), 0u) << id;
    }
}

TEST_F(PseudoTest, ValuesByValueId) {
    ModelCell impedance(700);
    SetImpedance(impedance, CCmplx(3.0, 1.0));
    // The impedance model has a single quantity and returns it for whatever id it is asked, so no
    // id can show that it has no source.
    for (unsigned id : {700u, 701u, 702u, 998u, 999u, 5510u}) {
        ExpectComplex(impedance.Value(id), 3.0, 1.0);
    }

    ModelCell voltage(701);
    SetSource(voltage, CCmplx(6.0, 0.0), CCmplx(2.0, 0.0));
    ExpectComplex(voltage.Value(700), 2.0);
    ExpectComplex(voltage.Value(701), 6.0);
    // Id 998 gives the source in the model's own form and 999 the converted one: here 6 V behind 2
    // ohms is 3 A. For the current model further down the two change roles.
    ExpectComplex(voltage.Value(998), 6.0);
    ExpectComplex(voltage.Value(999), 3.0); // short-circuit current
    ExpectComplex(voltage.Value(702), 0.0);
    // With a purely imaginary impedance the division has to be complex: 6 / 2i = -3i.
    SetSource(voltage, CCmplx(6.0, 0.0), CCmplx(0.0, 2.0));
    ExpectComplex(voltage.Value(999), 0.0, -3.0);
    SetSource(voltage, CCmplx(6.0, 0.0), CCmplx());
    ExpectComplex(voltage.Value(999), 0.0); // no current defined through nothing

    ModelCell current(702);
    SetSource(current, CCmplx(2.0, 0.0), CCmplx(5.0, 0.0));
    ExpectComplex(current.Value(700), 5.0);
    ExpectComplex(current.Value(702), 2.0);
    ExpectComplex(current.Value(998), 2.0);
    // The conversion goes the other way for a current source: 2 A across 5 ohms is 10 V.
    ExpectComplex(current.Value(999), 10.0); // open-circuit voltage
    ExpectComplex(current.Value(701), 0.0);
    // Even the conversion through a zero impedance above answers quietly; only combining cells
    // reports that problem.
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(PseudoTest, CombinesInSeriesAndInParallel) {
    struct Case {
        unsigned model;
        char connection;
        CCmplx sourceA, zA, sourceB, zB; // the source parts are unused for impedances
        CCmplx source, z;
    };
    // Some rows worked out: 6 V and 3 V behind 1 ohm each in parallel give (6/1 + 3/1) / (1/1 +
    // 1/1) = 4.5 V behind 0.5 ohms. In series, 2 A with 10 ohms and 1 A with 30 ohms are 20 V and
    // 30 V over 40 ohms, so 50 / 40 = 1.25 A. The conjugate pair 1 + 1i and 1 - 1i in parallel is
    // 2 / 2 = 1, with no imaginary part left.
    const Case cases[] = {
        {700, '+', {}, {2, 0}, {}, {2, 0}, {}, {4, 0}},
        {700, '|', {}, {2, 0}, {}, {2, 0}, {}, {1, 0}},
        {700, 'x', {}, {3, 0}, {}, {6, 0}, {}, {2, 0}}, // anything but '+' is parallel
        {700, '|', {}, {1, 1}, {}, {1, -1}, {}, {1, 0}},
        {700, '+', {}, {0, 0}, {}, {0, 0}, {}, {0, 0}}, // series needs no check
        // Thevenin one-ports.
        {701, '|', {6, 0}, {1, 0}, {3, 0}, {1, 0}, {4.5, 0}, {0.5, 0}},
        {701, '+', {6, 0}, {1, 0}, {3, 0}, {1, 0}, {9, 0}, {2, 0}},
        {701, '+', {6, 0}, {1, 0}, {-3, 0}, {1, 0}, {3, 0}, {2, 0}},
        {701, '|', {6, 0}, {1, 0}, {0, 0}, {2, 0}, {4, 0}, {2.0 / 3.0, 0}},
        // Norton one-ports: currents and admittances add in parallel...
        {702, '|', {2, 0}, {5, 0}, {1, 0}, {5, 0}, {3, 0}, {2.5, 0}},
        {702, '|', {2, 0}, {1e11, 0}, {-0.5, 0}, {1e11, 0}, {1.5, 0}, {5e10, 0}},
        // ...and in series they meet as Thevenin sources J * Z behind Z.
        {702, '+', {2, 0}, {5, 0}, {1, 0}, {5, 0}, {1.5, 0}, {10, 0}},
        {702, '+', {2, 0}, {10, 0}, {1, 0}, {30, 0}, {1.25, 0}, {40, 0}},
        {702, '+', {2, 0}, {1e11, 0}, {2, 0}, {1e11, 0}, {2, 0}, {2e11, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.model << " " << c.connection << " " << c.zA.re << " " << c.zB.re);
        // All three cells have the same model here, and they are new in each round so that no
        // result of an earlier case can be read by mistake.
        ModelCell a(c.model), b(c.model), result(c.model);
        // The impedance model's block has no source field, so it must be filled through its own
        // block type.
        if (c.model == 700) {
            SetImpedance(a, c.zA);
            SetImpedance(b, c.zB);
        } else {
            SetSource(a, c.sourceA, c.zA);
            SetSource(b, c.sourceB, c.zB);
        }
        const CCmplx z = Combine(result, c.connection, a, b);
        ExpectComplex(z, c.z.re, c.z.im);
        // The returned impedance has to agree with the one stored in the result cell, because
        // later steps read it from there.
        ExpectComplex(result.Value(700), c.z.re, c.z.im);
        if (c.model != 700) {
            ExpectComplex(result.Value(998), c.source.re, c.source.im);
        }
    }
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(PseudoTest, ResultsCombineFurtherLikeComponents) {
    // ((2 | 2) + 1) | 2: a group's result cell takes part in the next step.
    ModelCell r1(700), r2(700), r3(700), r4(700), group(700), chain(700), total(700);
    SetImpedance(r1, {2, 0});
    SetImpedance(r2, {2, 0});
    SetImpedance(r3, {1, 0});
    SetImpedance(r4, {2, 0});
    // 2 | 2 gives 1, adding 1 gives 2, and that | 2 gives 1 again. The order of the calls matters,
    // since each one reads the cell the one before has filled.
    Combine(group, '|', r1, r2);
    Combine(chain, '+', group, r3);
    ExpectComplex(Combine(total, '|', chain, r4), 1.0);
}

TEST_F(PseudoTest, AsksEachCellItsOwnModel) {
    // Two bulbs of 25 ohms in parallel, and a 6 V battery in series with a
    // reversed 3 V one: each cell answers through its own model.
    ModelCell bulb1(622), bulb2(622), impedance(700);
    // Bulbs start at 25 ohms, and 25 * 25 / 50 = 12.5.
    ExpectComplex(Combine(impedance, '|', bulb1, bulb2), 12.5);

    ModelCell e1(607), e2(607), voltage(701);
    MExSetCompValue(e1.Index(), 5513, CCmplx(6, 0), &e1.cell, nullptr);
    MExSetCompValue(e2.Index(), 5513, CCmplx(3, 0), &e2.cell, nullptr);
    // The reversed battery keeps its 3 V in the block; only the sign makes it count as -3, so the
    // sum is 6 - 3 = 3.
    e2.cell.sign = -1;
    const CCmplx z = Combine(voltage, '+', e1, e2);
    ExpectComplex(voltage.Value(701), 3.0);
    // The batteries' own resistances add up as well, 1e-11 for each, although no test line has set
    // them.
    ExpectComplex(z, 2e-11);
}

TEST_F(PseudoTest, CombinesCurrentSourcesWithTheirPolarity) {
    // The network takes a current source as J across its internal
    // resistance; a combination must act like the two sources it replaces.
    ModelCell j1(606), j2(606), current(702);
    // Id 5511 sets the source's current and 5512 its internal resistance.
    MExSetCompValue(j1.Index(), 5511, CCmplx(2, 0), &j1.cell, nullptr);
    MExSetCompValue(j1.Index(), 5512, CCmplx(5, 0), &j1.cell, nullptr);
    MExSetCompValue(j2.Index(), 5511, CCmplx(1, 0), &j2.cell, nullptr);
    MExSetCompValue(j2.Index(), 5512, CCmplx(20, 0), &j2.cell, nullptr);
    j2.cell.sign = -1;
    // In parallel the resistances give 5 * 20 / 25 = 4 ohms, and the currents add with their
    // polarity, 2 - 1 = 1 A.
    ExpectComplex(Combine(current, '|', j1, j2), 4.0);
    ExpectComplex(current.Value(702), 1.0);
    // In series: open-circuit voltages 10 V and -20 V over 25 ohms.
    ExpectComplex(Combine(current, '+', j1, j2), 25.0);
    // (10 - 20) / 25 = -0.4 A, and back across the 25 ohms that is the -10 V of the next line. The
    // result cell is used a second time, so the values of the parallel step must be fully
    // replaced.
    ExpectComplex(current.Value(702), -0.4);
    ExpectComplex(current.Value(999), -10.0);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(PseudoTest, ZeroImpedanceInParallelFailsTheCombination) {
    struct Case {
        unsigned model;
        char connection;
        CCmplx zA, zB;
        const char* message; // null: the combination works
    };
    // What fails is a division by zero, and each rule divides by something else. A parallel pair
    // fails with 1 and -1 ohms because their admittances cancel, and 1e-310 counts as zero. Norton
    // sources in series divide by the sum of the impedances, so 0 and 4 work but 0 and 0 don't.
    // Impedances or Thevenin sources in series divide by nothing.
    const Case cases[] = {
        {700, '|', {0, 0}, {2, 0}, "CPseudoIMPD::CalcConnection - Zero values for impedances!"},
        {700,
         '|',
         {2, 0},
         {1e-310, 0},
         "CPseudoIMPD::CalcConnection - Zero values for impedances!"},
        {701, '|', {0, 0}, {0, 0}, "CPseudoVLTG::CalcConnection - Zero values for impedances!"},
        {701, '|', {1, 0}, {-1, 0}, "CPseudoVLTG::CalcConnection - Zero values for impedances!"},
        {702, '|', {5, 0}, {0, 0}, "CPseudoCURR::CalcConnection - Zero values for impedances!"},
        {702, '+', {0, 0}, {0, 0}, "CPseudoCURR::CalcConnection - Zero values for impedances!"},
        {702, '+', {0, 0}, {4, 0}, nullptr},
        {701, '+', {0, 0}, {0, 0}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " " << c.connection);
        // The sink collects over the whole test, so it is emptied to count the messages of this
        // case alone.
        sink.Clear();
        ModelCell a(c.model), b(c.model), result(c.model);
        if (c.model == 700) {
            SetImpedance(a, c.zA);
            SetImpedance(b, c.zB);
        } else {
            // The sources are not zero, so a failure can only come from the impedances.
            SetSource(a, {1, 0}, c.zA);
            SetSource(b, {1, 0}, c.zB);
        }
        const CCmplx z = Combine(result, c.connection, a, b);
        if (!c.message) {
            EXPECT_FALSE(IsFailedCombination(z));
            EXPECT_TRUE(sink.Messages().empty());
            continue;
        }
        // Exactly one message is expected per failed combination, not one for each bad operand.
        ASSERT_EQ(sink.Texts(), std::vector<std::string>{c.message});
        // The failure is the result and stays in the new cell, so every
        // later use of the cell sees it.
        EXPECT_TRUE(IsFailedCombination(z));
        EXPECT_TRUE(IsFailedCombination(result.Value(700)));
        if (c.model != 700) {
            EXPECT_TRUE(IsFailedCombination(result.Value(998)));
        }
        // Combining a failed cell further fails quietly: it was reported once.
        sink.Clear();
        ModelCell next(c.model);
        // The failed cell is tried as first and as second operand, in parallel and in series. Its
        // mark is recognised before the impedances are judged, so no second message appears even
        // in the cases where b is zero itself.
        EXPECT_TRUE(IsFailedCombination(Combine(next, '|', result, b)));
        EXPECT_TRUE(IsFailedCombination(Combine(next, '+', a, result)));
        EXPECT_TRUE(sink.Messages().empty());
    }
}

TEST_F(PseudoTest, AMissingCellIsAnInternalError) {
    ModelCell a(700), result(700);
    _strAnlZ anlz;
    // A null operand or a null result cell throws instead of returning the failed value, so the
    // two kinds of error can't be confused by a caller.
    EXPECT_THROW(MExCalcConnection(result.Index(), '+', &result.cell, &a.cell, nullptr, &anlz),
                 InternalError);
    EXPECT_THROW(MExCalcConnection(result.Index(), '|', nullptr, &a.cell, &a.cell, &anlz),
                 InternalError);
}

TEST_F(PseudoTest, ModelsWithoutBehaviourStoreNothing) {
    ModelCell a(700), b(700);
    SetImpedance(a, {2, 0});
    SetImpedance(b, {2, 0});
    for (unsigned id : {703u, 704u, 705u}) {
        // A plain cell without a data block is enough, since these models have a data size of
        // zero.
        CCompCellCore result;
        result.modelId = id;
        result.modelIdx = MExGetModelIDX(id);
        _strAnlZ anlz;
        const CCmplx z = MExCalcConnection(result.modelIdx, '+', &result, &a.cell, &b.cell, &anlz);
        ExpectComplex(z, 0.0);
        // The answer is the base model's neutral 1 + 1i and not the 4 ohms that two 2 ohm operands
        // in series would make.
        ExpectComplex(MExGetCompValue(result.modelIdx, 700, &result, &anlz), 1.0, 1.0);
    }
}

} // namespace
