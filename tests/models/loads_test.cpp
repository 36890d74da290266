// Bulbs, bells, fans, fuses, switches and push buttons: data blocks, values,
// units, texts and the states the simulator and the mouse change.
#include "loads.h"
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

using voltmdls::BellBlock;
using voltmdls::FanBlock;
using voltmdls::FuseBlock;
using voltmdls::LampBlock;
using voltmdls::Registry;
using voltmdls::SetUnitField;
using voltmdls::SwitchBlock;

// The state word of a component at rest, as a reset leaves it for bells, fuses, switches and push
// buttons. In these tests -1 is its counterpart: ringing, blown or closed.
constexpr int32_t kNormal = 0x7FFFFFFE;

// For methods that have no MEx function and must be called on the model object. The cast to a
// reference throws if the id belongs to another class, so a wrong pairing fails at once instead of
// calling into a foreign object.
template <class Model> Model& ModelOf(unsigned modelId) {
    return dynamic_cast<Model&>(Registry::Instance().At(MExGetModelIDX(modelId)));
}

// The part that bulbs, bells and fans share, in stored order: voltage, power, resistance and rated
// current, each followed by its unit. The numbers fit together: 5 V and 1 W give 5 * 5 / 1 = 25
// ohms and 1 / 5 = 0.2 A.
Bytes NewLoadBytes() {
    return std::move(Bytes()
                         .Double(5.0)
                         .Text("V")
                         .Double(1.0)
                         .Text("W")
                         .Double(25.0)
                         .Text("Ohm")
                         .Double(0.2)
                         .Text("A"));
}

using LoadTest = testsupport::RecordingTest;

TEST_F(LoadTest, NewBlocksByteForByte) {
    struct Case {
        unsigned model;
        std::vector<unsigned char> bytes;
        int32_t stateWord; // 12345: the reset leaves it alone
    };
    const Case cases[] = {
        {622, NewLoadBytes().Get(), 12345},
        {624, NewLoadBytes().Int(0).Get(), kNormal},
        {625, NewLoadBytes().Int(0).Int(0).Int(0).Int(0).Get(), 12345},
        {626, Bytes().Double(0.5).Text("A").Double(0.001).Get(), kNormal},
        {621, Bytes().Int(0).Double(1e-11).Double(1e11).Get(), kNormal},
        {623, Bytes().Int(0).Double(1e-11).Double(1e11).Get(), kNormal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        // The state word is filled with the marker 12345 before the reset, which tells a model
        // that sets it from one that doesn't touch it.
        ModelCell m(c.model, 12345);
        // The whole block is compared, so a change in field order, unit text or padding is
        // noticed, not only a changed value.
        EXPECT_EQ(m.block, c.bytes);
        EXPECT_EQ(m.StateWord(), c.stateWord);
        EXPECT_EQ(m.cell.sign, 1);
        EXPECT_EQ(m.cell.draw.flags, 0x03FF063Fu);
        EXPECT_EQ(MExCheckData(m.Index(), &m.cell), 1);
    }
}

TEST_F(LoadTest, LoadValuesTowardsTheNetwork) {
    for (unsigned model : {622u, 624u, 625u}) {
        ModelCell m(model, 12345);
        EXPECT_EQ(m.Value(700).re, 25.0);
        EXPECT_EQ(m.Value(701).re, 5.0);
        EXPECT_EQ(m.Value(702).re, 0.0);
        // The power can be set on some loads through 5509, but reading that id answers zero.
        EXPECT_EQ(m.Value(5509).re, 0.0);
        EXPECT_EQ(m.Value(700).im, 0.0);
    }
}

TEST_F(LoadTest, NormalisationConvertsEveryValueByItsUnit) {
    struct Case {
        size_t valueOffset;
        size_t unitOffset;
        const char* unit;
        double typed;
        double base;
    };
    // Each value takes 14 bytes, 8 for the number and 6 for its unit, hence the value offsets 0,
    // 14, 28 and 42 with the unit 8 bytes further on. The prefix is case-sensitive: 2 mW is 0.002
    // W while 3 MW is 3e6 W.
    const Case cases[] = {
        {0, 8, "mV", 5000, 5},     {0, 8, "KV", 2, 2000},   {14, 22, "mW", 2, 0.002},
        {14, 22, "KW", 2, 2000},   {14, 22, "MW", 3, 3e6},  {28, 36, "K", 4.7, 4700},
        {28, 36, "M", 1.5, 1.5e6}, {28, 36, "Ohm", 25, 25}, {42, 50, "mA", 200, 0.2},
        {42, 50, "A", 0.3, 0.3},
    };
    for (unsigned model : {622u, 624u, 625u}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << model << " " << c.typed << " " << c.unit);
            ModelCell m(model, 12345);
            // Copied bytewise because an offset such as 14 is not aligned for a double.
            std::memcpy(m.block.data() + c.valueOffset, &c.typed, sizeof c.typed);
            SetUnitField(reinterpret_cast<char*>(m.block.data() + c.unitOffset), c.unit);
            const std::vector<unsigned char> typed = m.block;
            double value = 0;
            // Many rounds are run because a value scaled down and up again could drift by a
            // rounding error each time. The base value may be off in the last digits, but the
            // block must return bit for bit.
            for (int round = 0; round < 50; ++round) {
                MExNormalData(m.Index(), &m.cell);
                MExNormalData(m.Index(), &m.cell); // nested: no second conversion
                std::memcpy(&value, m.block.data() + c.valueOffset, sizeof value);
                ASSERT_DOUBLE_EQ(value, c.base);
                MExUnNormalData(m.Index(), &m.cell);
                MExUnNormalData(m.Index(), &m.cell);
                // Back to the typed value exactly, however often.
                ASSERT_EQ(m.block, typed);
            }
        }
    }
}

TEST_F(LoadTest, SetCompValueRecomputesFromTheNominalValues) {
    struct Case {
        unsigned model;
        unsigned valueId;
        double value;
        const char* voltageUnit;
        const char* resistanceUnit;
        double voltage, power, resistance, ratedCurrent; // stored, as displayed
    };
    // The voltage and the power are the nominal pair. Setting 10 V keeps 1 W, so the resistance is
    // 100 / 1 and the current 1 / 10. Setting 4 W keeps 5 V, giving 25 / 4 = 6.25 ohms and 0.8 A.
    // Setting 50 ohms also keeps 5 V, so the power becomes 25 / 50 = 0.5 W.
    const Case cases[] = {
        {622, 701, 10, "V", "Ohm", 10, 1, 100, 0.1},
        {622, 5508, 10, "V", "Ohm", 10, 1, 100, 0.1},
        {622, 5509, 4, "V", "Ohm", 5, 4, 6.25, 0.8},
        {622, 700, 50, "V", "Ohm", 5, 0.5, 50, 0.1},
        {624, 701, 10, "V", "Ohm", 10, 1, 100, 0.1},
        {624, 5509, 4, "V", "Ohm", 5, 4, 6.25, 0.8},
        {624, 700, 50, "V", "Ohm", 5, 0.5, 50, 0.1},
        {625, 701, 10, "V", "Ohm", 10, 1, 100, 0.1},
        {625, 700, 50, "V", "Ohm", 5, 0.5, 50, 0.1},
        // Ids a load does not take change nothing.
        {624, 5508, 10, "V", "Ohm", 5, 1, 25, 0.2},
        {625, 5508, 10, "V", "Ohm", 5, 1, 25, 0.2},
        {625, 5509, 4, "V", "Ohm", 5, 1, 25, 0.2},
        {622, 702, 4, "V", "Ohm", 5, 1, 25, 0.2},
        // The arithmetic is done in base units: 6000 mV is 6 V, 36 ohms is
        // 0.036 K.
        {622, 701, 6000, "mV", "K", 6000, 1, 0.036, 1.0 / 6.0},
        {624, 700, 0.1, "mV", "K", 5000, 0.25, 0.1, 0.05},
        {625, 701, 6000, "mV", "K", 6000, 1, 0.036, 1.0 / 6.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " id " << c.valueId << " := " << c.value);
        ModelCell m(c.model, 12345);
        // The number is changed together with its unit, 5000 mV for 5 V and 0.025 K for 25 ohms,
        // so each case still starts from the default rating.
        if (std::strcmp(c.voltageUnit, "V") != 0) {
            m.As<LampBlock>().voltage = 5000;
            SetUnitField(m.As<LampBlock>().voltageUnit, c.voltageUnit);
        }
        if (std::strcmp(c.resistanceUnit, "Ohm") != 0) {
            m.As<LampBlock>().resistance = 0.025;
            SetUnitField(m.As<LampBlock>().resistanceUnit, c.resistanceUnit);
        }
        m.Set(c.valueId, c.value);
        // Bells and fans are read through LampBlock too, which works because their blocks begin
        // with the same fields.
        EXPECT_DOUBLE_EQ(m.As<LampBlock>().voltage, c.voltage);
        EXPECT_DOUBLE_EQ(m.As<LampBlock>().power, c.power);
        EXPECT_DOUBLE_EQ(m.As<LampBlock>().resistance, c.resistance);
        EXPECT_DOUBLE_EQ(m.As<LampBlock>().ratedCurrent, c.ratedCurrent);
        // The conversion to base units inside the call has to be undone on the way out, also for
        // an id that is not taken, or later texts and edits would see the wrong scale.
        EXPECT_EQ(m.cell.normDepth, 0);
    }
}

TEST_F(LoadTest, ValueTextsFollowTheShowFlags) {
    struct Case {
        unsigned model;
        uint32_t flags;
        double resistance;
        bool normalised;
        std::string text;
    };
    const std::string all = "  5.00 V,  1.00 W,  0.20 A, 25.00 Ohm";
    // The voltage is shown even with all flags clear. The bits 0x10000, 0x40000 and 0x100000 add
    // power, current and resistance, and their order in the text is fixed.
    const Case cases[] = {
        {622, 0x03FF063F, 25, false, all},
        {622, 0x03FF063F, 25, true, all},
        {622, 0, 25, false, "  5.00 V"},
        {622, 0x10000, 25, false, "  5.00 V,  1.00 W"},
        {622, 0x40000, 25, false, "  5.00 V,  0.20 A"},
        {622, 0x100000, 25, false, "  5.00 V, 25.00 Ohm"},
        {624, 0x03FF063F, 25, false, all},
        {625, 0x50000, 25, false, "  5.00 V,  1.00 W,  0.20 A"},
        // A burnt-out bulb still tells the resistance it had; a bell or fan
        // shows the open circuit.
        {622, 0x100000, 1e11, false, "  5.00 V, 25.00 Ohm"},
        {622, 0x100000, 1e11, true, "  5.00 V, 25.00 Ohm"},
        {624, 0x100000, 1e11, false, "  5.00 V,\x9C"},
        {625, 0x100000, 1e11, false, "  5.00 V,\x9C"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.model << " flags " << std::hex << c.flags);
        ModelCell m(c.model, 12345);
        m.cell.draw.flags = c.flags;
        m.As<LampBlock>().resistance = c.resistance;
        // Inside an analysis the block holds base values, but the text must read the same as
        // outside.
        if (c.normalised) {
            MExNormalData(m.Index(), &m.cell);
        }
        EXPECT_EQ(m.ValStr(6, 2), c.text);
        char buffer[voltmdls::kValueTextMax];
        // Quantity 5500 is the same text by another route, so both must follow the flags alike.
        MExGetParamStr(m.Index(), 5500, 6, 2, "", buffer, &m.cell);
        EXPECT_EQ(std::string(buffer), c.text);
    }

    // Values in other units are shown as typed, inside an analysis too.
    ModelCell bulb(622, 12345);
    bulb.As<LampBlock>().power = 2;
    SetUnitField(bulb.As<LampBlock>().powerUnit, "mW");
    bulb.As<LampBlock>().ratedCurrent = 200;
    SetUnitField(bulb.As<LampBlock>().currentUnit, "mA");
    bulb.As<LampBlock>().resistance = 12.5;
    SetUnitField(bulb.As<LampBlock>().resistanceUnit, "K");
    const std::string typed = "  5.00 V,  2.00 mW,200.00 mA, 12.50 K";
    // The numbers no longer fit each other physically, which shows that the text repeats the
    // stored fields and recomputes nothing here.
    EXPECT_EQ(bulb.ValStr(6, 2), typed);
    MExNormalData(bulb.Index(), &bulb.cell);
    EXPECT_EQ(bulb.ValStr(6, 2), typed);
}

TEST_F(LoadTest, CheckDataLimitsInBaseUnits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        size_t offset;
        const char* unit; // null: keep the unit
        double value;
        int ok;
    };
    // The number is converted by its unit before it is judged: 1000000 mV is just 1000 V and
    // passes, 1.5 KW is 1500 W and fails. The limit of 1000 holds for voltage, power and current
    // but not for the resistance, which may be 1e11 so that a burnt-out load is still valid.
    const Case cases[] = {
        {0, nullptr, 1000, 1},  {0, nullptr, 1000.5, 0},  {0, "mV", 1000000, 1},
        {0, "mV", 1000001, 0},  {0, nullptr, 0, 0},       {0, nullptr, -5, 0},
        {14, nullptr, 1000, 1}, {14, "KW", 1.5, 0},       {14, "mW", 1e-306, 0},
        {14, nullptr, nan, 0},  {28, nullptr, 1e-300, 1}, {28, nullptr, 0, 0},
        {28, nullptr, 1e11, 1}, {42, nullptr, 1000, 1},   {42, nullptr, 1001, 0},
        {42, "mA", 1e6, 1},     {42, nullptr, 0, 0},
    };
    for (unsigned model : {622u, 624u, 625u}) {
        for (const Case& c : cases) {
            ModelCell m(model, 12345);
            std::memcpy(m.block.data() + c.offset, &c.value, sizeof c.value);
            if (c.unit) {
                SetUnitField(reinterpret_cast<char*>(m.block.data() + c.offset + 8), c.unit);
            }
            EXPECT_EQ(MExCheckData(m.Index(), &m.cell), c.ok)
                << model << " offset " << c.offset << " " << c.value;
        }
    }
}

TEST_F(LoadTest, QuantitiesOfLoads) {
    for (unsigned model : {622u, 624u, 625u, 626u}) {
        ModelCell m(model, 12345);
        EXPECT_EQ(m.Quantities(0), (std::vector<unsigned>{5500, 5501, 5502})) << model;
        // Asked for data only, the list shrinks to 5500; current and voltage are results of an
        // analysis and drop out.
        EXPECT_EQ(m.Quantities(1), std::vector<unsigned>{5500}) << model;
    }
}

class BulbGlow : public testsupport::RecordingTest {
protected:
    // Sets the two things the glow depends on besides the data block, the pass and the cell's
    // current. It only asks for the colours and flags and paints nothing.
    voltmdls::LampGlow Glow(ModelCell& m, int pass, double current) {
        _strAnlZ anlz;
        anlz.pass = pass;
        m.cell.current = CCmplx(current, 0.0);
        return ModelOf<voltmdls::CLamp>(m.cell.modelId).GetGlow(&m.cell, &anlz);
    }
};

TEST_F(BulbGlow, ColoursFollowTheCurrent) {
    struct Case {
        int pass;
        double current;
        double resistance;
        bool paint, burnt, secondFill;
        QColor light, glass;
    };
    const QColor none;
    // The green of the light follows the share of the rated 0.2 A: 0.1 A is half, 255 / 2 cut to
    // 127, and a third gives 85. The glass has 25 less, 102 and 60. At 0.04 A the share is 0.2,
    // under the quarter where the glow begins, and a reversed current of -0.1 A doesn't glow. Near
    // the full rating, at 0.185 A, fixed bright colours take over. A resistance of 1e11 marks a
    // burnt-out bulb.
    const Case cases[] = {
        {1, 0.1, 25, true, false, true, QColor(255, 127, 0), QColor(255, 102, 35)},
        {2, 0.1, 25, true, false, true, QColor(255, 127, 0), QColor(255, 102, 35)},
        {1, 0.04, 25, false, false, false, none, none},
        {1, -0.1, 25, false, false, false, none, none},
        // From a quarter of the rating on, the filament glows; the glass
        // only from a third on.
        {1, 0.05, 25, true, false, false, QColor(255, 63, 0), QColor(255, 38, 35)},
        {1, 0.2 / 3.0 + 2e-6, 25, true, false, true, QColor(255, 85, 0), QColor(255, 60, 35)},
        {1, 0.19, 25, true, false, true, QColor(255, 255, 150), QColor(255, 255, 50)},
        {1, 0.185, 25, true, false, true, QColor(255, 255, 150), QColor(255, 255, 50)},
        {1, 0.0, 1e11, true, true, true, QColor(0, 0, 0), QColor(95, 95, 95)},
        // Without results of a pass the picture stays plain.
        {0, 0.1, 25, false, false, false, none, none},
        {3, 0.1, 25, false, false, false, none, none},
        {0, 0.0, 1e11, false, false, false, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pass " << c.pass << " current " << c.current);
        ModelCell bulb(622, 12345);
        bulb.As<LampBlock>().resistance = c.resistance;
        const voltmdls::LampGlow g = Glow(bulb, c.pass, c.current);
        EXPECT_EQ(g.paint, c.paint);
        EXPECT_EQ(g.burnt, c.burnt);
        EXPECT_EQ(g.secondFill, c.secondFill);
        // The colours are compared only where something is painted. The glass colour is filled in
        // even when secondFill is false, as in the row for 0.05 A.
        if (c.paint) {
            EXPECT_EQ(g.light, c.light);
            EXPECT_EQ(g.glass, c.glass);
        }
    }
}

TEST_F(BulbGlow, RatingInOtherUnitsAndOtherLoads) {
    ModelCell bulb(622, 12345);
    bulb.As<LampBlock>().ratedCurrent = 200;
    SetUnitField(bulb.As<LampBlock>().currentUnit, "mA");
    // 200 mA is the default 0.2 A in another unit, so the colour for half the rating must come
    // out.
    EXPECT_EQ(Glow(bulb, 1, 0.1).light, QColor(255, 127, 0));
    // The rating is now 0.2 in the block; converting it by its unit a second time would make the
    // bulb look far overloaded.
    MExNormalData(bulb.Index(), &bulb.cell);
    EXPECT_EQ(Glow(bulb, 1, 0.1).light, QColor(255, 127, 0));

    // Bells and fans never glow, burnt out or not.
    for (unsigned model : {624u, 625u}) {
        ModelCell m(model, 12345);
        EXPECT_FALSE(Glow(m, 1, 0.1).paint);
        m.As<LampBlock>().resistance = 1e11;
        EXPECT_FALSE(Glow(m, 1, 0.0).paint);
    }
}

TEST_F(LoadTest, RestoringTheRatingAfterARun) {
    ModelCell bulb(622), bell(624), fan(625);
    for (ModelCell* m : {&bulb, &bell, &fan}) {
        m->As<LampBlock>().resistance = 1e11; // burnt out during the run
        // The value is deliberately not the 0.2 A that belongs to 5 V and 1 W, to show that it is
        // left as it is.
        m->As<LampBlock>().ratedCurrent = 0.5;
    }
    bell.As<BellBlock>().ringing = 1;
    bell.cell.draw.StateWord() = -1;
    fan.As<FanBlock>().running = 1;
    fan.cell.draw.StateWord() = 77;

    for (ModelCell* m : {&bulb, &bell, &fan}) {
        ModelOf<voltmdls::CLamp>(m->cell.modelId).RestoreRating(&m->cell);
        // The resistance is computed anew from the nominal values, 5 * 5 / 1 = 25, since the
        // burnt-out 1e11 has overwritten the old one.
        EXPECT_EQ(m->As<LampBlock>().resistance, 25.0) << m->cell.modelId;
        // The rated current is not touched.
        EXPECT_EQ(m->As<LampBlock>().ratedCurrent, 0.5) << m->cell.modelId;
    }
    EXPECT_EQ(bell.As<BellBlock>().ringing, 0);
    EXPECT_EQ(bell.StateWord(), kNormal);
    // Only the bell's own state is reset with the rating. The fan goes on running and keeps its
    // state word.
    EXPECT_EQ(fan.As<FanBlock>().running, 1);
    EXPECT_EQ(fan.StateWord(), 77);

    // The result lands in the unit of the resistance.
    bulb.As<LampBlock>().resistance = 1e11 / 1000;
    SetUnitField(bulb.As<LampBlock>().resistanceUnit, "K");
    ModelOf<voltmdls::CLamp>(622).RestoreRating(&bulb.cell);
    EXPECT_DOUBLE_EQ(bulb.As<LampBlock>().resistance, 0.025);
    EXPECT_EQ(bulb.cell.normDepth, 0);
}

TEST_F(LoadTest, ResetIdealOfTheBellSilencesItAndRecomputesItsRating) {
    ModelCell bell(624, 12345);
    bell.As<LampBlock>().voltage = 12;
    bell.As<LampBlock>().power = 6;
    bell.As<LampBlock>().resistance = 1e11;
    bell.As<BellBlock>().ringing = 1;
    bell.cell.draw.StateWord() = -1;
    MExResetIdeal(bell.Index(), &bell.cell);
    // 12 * 12 / 6 = 24 ohms and 6 / 12 = 0.5 A. Unlike RestoreRating, this call renews the rated
    // current too.
    EXPECT_DOUBLE_EQ(bell.As<LampBlock>().resistance, 24.0);
    EXPECT_DOUBLE_EQ(bell.As<LampBlock>().ratedCurrent, 0.5);
    EXPECT_EQ(bell.As<BellBlock>().ringing, 0);
    EXPECT_EQ(bell.StateWord(), kNormal);

    // Bulb and fan keep what they had.
    for (unsigned model : {622u, 625u}) {
        ModelCell m(model, 12345);
        m.As<LampBlock>().resistance = 1e11;
        MExResetIdeal(m.Index(), &m.cell);
        // A bulb or fan saved burnt out is still burnt out after this call; nothing is recomputed
        // for them.
        EXPECT_EQ(m.As<LampBlock>().resistance, 1e11) << model;
    }
}

TEST_F(LoadTest, FanAnimationSpeedAndDirection) {
    struct Case {
        int32_t framesToSkip; // as the simulator sets it from the current
        int32_t running;
        int sign;
        int ticks;
        std::vector<int> frames; // shown over the ticks
    };
    // With 20 ticks skipped, frames appear on ticks 1, 22 and 43, which is three in 43 ticks. With
    // 40 skipped they appear on ticks 1 and 42 only. The twelve frames wrap round in both
    // directions.
    const Case cases[] = {
        // At 0.8 of its rating the fan steps on every tick, backwards from
        // frame 0 for polarity +1, forwards otherwise.
        {0, 1, 1, 14, {0, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 11}},
        {0, 1, -1, 14, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0, 1}},
        // At 0.5 it lets 20 ticks pass between two steps, at 0.3 forty.
        {20, 1, 1, 43, {0, 11, 10}},
        {40, 1, 1, 43, {0, 11}},
        // Stopped: the count goes on, no frame is shown.
        {0, 0, 1, 43, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skip " << c.framesToSkip << " sign " << c.sign);
        ModelCell fan(625, 12345);
        FanBlock& f = fan.As<FanBlock>();
        f.framesToSkip = c.framesToSkip;
        // Because the counter starts at its full value, the first tick already shows a frame; from
        // zero the fan would first wait.
        f.skipCounter = c.framesToSkip; // the simulator sets both alike
        f.running = c.running;
        fan.cell.sign = c.sign;
        std::vector<int> shown;
        for (int tick = 0; tick < c.ticks; ++tick) {
            const int frame = ModelOf<voltmdls::CVent>(625).StepAnimation(&fan.cell);
            // A negative result means that this tick shows no new frame, so it is not recorded.
            if (frame >= 0) {
                shown.push_back(frame);
            }
        }
        EXPECT_EQ(shown, c.frames);
    }

    // A frame index from a damaged file still names a frame.
    ModelCell fan(625, 12345);
    fan.As<FanBlock>().running = 1;
    fan.As<FanBlock>().frame = -7;
    // -7 is brought into range by adding the twelve frames, -7 + 12 = 5. That frame is shown, and
    // the field then holds the next one, 4, because the polarity +1 runs backwards.
    EXPECT_EQ(ModelOf<voltmdls::CVent>(625).StepAnimation(&fan.cell), 5);
    EXPECT_EQ(fan.As<FanBlock>().frame, 4);
}

TEST_F(LoadTest, FuseValuesTextsAndMending) {
    ModelCell fuse(626, 12345);
    EXPECT_EQ(fuse.Value(700).re, 0.001);
    // A fuse answers 702 with its rating, not with a source current, and has no voltage to give
    // for 701.
    EXPECT_EQ(fuse.Value(702).re, 0.5);
    EXPECT_EQ(fuse.Value(701).re, 0.0);
    EXPECT_EQ(fuse.ValStr(6, 2), "  0.50 A");

    FuseBlock& f = fuse.As<FuseBlock>();
    f.ratedCurrent = 250;
    SetUnitField(f.currentUnit, "mA");
    EXPECT_EQ(fuse.ValStr(6, 2), "250.00 mA");
    MExNormalData(fuse.Index(), &fuse.cell);
    // Only the rated current has a unit field, so 250 mA becomes 0.25 while the resistance next to
    // it must not be scaled.
    EXPECT_EQ(f.ratedCurrent, 0.25);
    EXPECT_EQ(f.resistance, 0.001); // always in ohms
    EXPECT_EQ(fuse.ValStr(6, 2), "250.00 mA");
    MExUnNormalData(fuse.Index(), &fuse.cell);
    EXPECT_EQ(f.ratedCurrent, 250.0);

    fuse.Set(702, 0.75);
    fuse.Set(700, 2.0);
    EXPECT_EQ(f.ratedCurrent, 0.75);
    EXPECT_EQ(f.resistance, 2.0);

    // Blown by the simulator, mended when the circuit stops.
    f.resistance = 1e11;
    fuse.cell.draw.StateWord() = -1;
    ModelOf<voltmdls::CFuse>(626).Mend(&fuse.cell);
    // Mending puts back the fixed 0.001 ohms of a new fuse, not the 2 ohms that were set before it
    // blew.
    EXPECT_EQ(fuse.Value(700).re, 0.001);
    EXPECT_EQ(fuse.StateWord(), kNormal);

    // 1e-320 is greater than zero and still refused, so the check is more than a test of the sign.
    for (double rating : {0.0, -1.0, 1e-320}) {
        f.ratedCurrent = rating;
        EXPECT_EQ(MExCheckData(fuse.Index(), &fuse.cell), 0) << rating;
    }
}

TEST_F(LoadTest, SwitchValuesFollowItsState) {
    for (unsigned model : {621u, 623u}) {
        SCOPED_TRACE(model);
        ModelCell sw(model, 12345);
        // A switch has one quantity, its present resistance, and answers every id tried here with
        // it.
        for (unsigned id : {700u, 701u, 702u, 5507u}) {
            EXPECT_EQ(sw.Value(id).re, 1e11) << id;
        }
        EXPECT_EQ(sw.ValStr(6, 2), "Off");
        struct Step {
            double value;
            int32_t closed;
        };
        // Anything below the open resistance closes it.
        const Step steps[] = {{1e10, 1}, {1e11, 0}, {0.0, 1}, {2e11, 0}, {1.0, 1}};
        // The steps alternate between closing and opening, so each one has to change the state.
        // 1e11 itself opens, 1e10 closes, and the last step leaves the switch closed for the
        // checks that follow.
        for (const Step& s : steps) {
            sw.Set(5507, s.value);
            EXPECT_EQ(sw.As<SwitchBlock>().closed, s.closed) << s.value;
        }
        // The value 1.0 set last only chose the state. The switch answers with its own closed
        // resistance and doesn't store the number.
        EXPECT_EQ(sw.Value(700).re, 1e-11);
        EXPECT_EQ(sw.ValStr(6, 2), "On");
        char buffer[voltmdls::kValueTextMax];
        MExGetParamStr(sw.Index(), 5507, 8, 2, "", buffer, &sw.cell);
        EXPECT_STREQ(buffer, "On");
        EXPECT_EQ(sw.Quantities(0), (std::vector<unsigned>{5507, 5501}));
        EXPECT_EQ(sw.Quantities(1), std::vector<unsigned>{5507});
    }
}

TEST_F(LoadTest, RightButtonTogglesSwitchAndPushButton) {
    for (unsigned model : {621u, 623u}) {
        SCOPED_TRACE(model);
        ModelCell sw(model, 12345);
        const struct {
            int32_t closed;
            int32_t stateWord;
        } expected[] = {{1, -1}, {0, kNormal}, {1, -1}};
        // The first click closes, as a new switch is open, and each further one flips it. The
        // state word has to change along with the flag, -1 for closed and kNormal for open.
        for (const auto& e : expected) {
            EXPECT_EQ(MExRtBtnEditData(sw.Index(), VRect{}, &sw.cell, nullptr, nullptr), 1);
            EXPECT_EQ(sw.As<SwitchBlock>().closed, e.closed);
            EXPECT_EQ(sw.StateWord(), e.stateWord);
        }
    }
}

TEST_F(LoadTest, ResetIdealRestoresResistancesAndReleasesThePushButton) {
    for (unsigned model : {621u, 623u}) {
        SCOPED_TRACE(model);
        ModelCell sw(model, 12345);
        SwitchBlock& s = sw.As<SwitchBlock>();
        // Values other than the ideal ones are planted in both fields, so the restored resistances
        // can't be left over from the reset.
        s.closedResistance = 3.0;
        s.openResistance = 4.0;
        // Closes the component first, so the call below meets a held button and has something to
        // release.
        MExRtBtnEditData(sw.Index(), VRect{}, &sw.cell, nullptr, nullptr);
        MExResetIdeal(sw.Index(), &sw.cell);
        EXPECT_EQ(s.closedResistance, 1e-11);
        EXPECT_EQ(s.openResistance, 1e11);
        // A switch stays as it was saved; a push button is never saved held.
        EXPECT_EQ(s.closed, model == 621 ? 1 : 0);
        // The state word must agree with the flag in both cases, or picture and behaviour would
        // part after loading.
        EXPECT_EQ(sw.StateWord(), model == 621 ? -1 : kNormal);
    }
    // The push button's class derives from CSwitch, so a change to the switch reaches it too,
    // except where it overrides the behaviour, as for the release above.
    EXPECT_NE(dynamic_cast<voltmdls::CSwitch*>(&Registry::Instance().At(MExGetModelIDX(623))),
              nullptr);
}

} // namespace
