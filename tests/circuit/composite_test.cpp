// Composite values of merged cells and the state rules of UpdateFromResult.
#include "circuitfixture.h"

#include "voltaria/circuit/circbranch.h"
#include "voltaria/circuit/globalids.h"

#include <cmath>
#include <memory>

namespace {

using namespace circuittest;

// Fixture that puts a composite cell into net.workingCopy and its members into net.absorbed.
// CompositeValue gets the net and no list of members, so it has to find them through the names
// inside the cell's own name.
class Composite : public NetworkTest {
protected:
    // A working-copy cell of the given name, with members R1 = 100, R2 = 300
    // and R3 = 25 ohm in the absorbed list.
    CCompCell& Merged(std::string_view name) {
        for (const auto& [member, ohms] :
             std::vector<std::pair<const char*, double>>{{"R1", 100}, {"R2", 300}, {"R3", 25}}) {
            auto* cell = new CCompCell(kResistor);
            cell->SetName(member);
            Ohms(*cell, ohms);
            net.absorbed.Add(cell);
        }
        auto* cell = new CCompCell(kResistor);
        cell->ChangeModelKeepData(kModelPseudoImpedance);
        cell->SetName(name);
        net.workingCopy.Add(cell);
        return *cell;
    }
};

TEST_F(Composite, ValuesCombineMembersInnerGroupFirst) {
    struct Case {
        const char* name;
        double ohms;
    };
    // The expected values can be checked by hand: R1|R2 is 100 * 300 / 400 = 75 ohm, and with R3
    // in series 75 + 25 = 100. In the fourth case R1+R3 = 125 ohm lies parallel to 300 ohm, about
    // 88.2 ohm.
    const Case cases[] = {
        {"+(R1+R2)", 400.0},
        {"|(R1|R2)", 75.0},
        {"+(|(R1|R2)+R3)", 100.0},
        {"|(+(R1+R3)|R2)", 1.0 / (1.0 / 125.0 + 1.0 / 300.0)},
        {"+(R1+R2+R3)", 425.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Merged adds R1, R2 and R3 anew on each call, so the lists of the previous case have to
        // go first, or the names would be there twice.
        net.DeleteAnalysisLists();
        CCompCell& cell = Merged(c.name);
        // Both counters are read after Merged, so its four cells stay out of the balance and only
        // what CompositeValue creates and destroys is counted.
        const uint32_t before = ids.nextGlobalId;
        const uint32_t destroyedBefore = ids.destroyedCount;
        std::unique_ptr<CCompCell> target;
        // The optional third argument receives a cell that carries the combined value. The caller
        // owns it, and reading it back below must give the same resistance as the returned number.
        const CCmplx z = cell.CompositeValue(700, net, &target);
        EXPECT_NEAR(z.re, c.ohms, 1e-9 * c.ohms);
        EXPECT_EQ(z.im, 0.0);
        ASSERT_TRUE(target);
        EXPECT_NEAR(target->MExGetCompValue(700, &net.anlz).re, c.ohms, 1e-9 * c.ohms);
        // The target cell was created after the counters were read, so it must be destroyed before
        // they are compared.
        target.reset();
        // Every temporary cell is gone again.
        EXPECT_EQ(ids.nextGlobalId - before, ids.destroyedCount - destroyedBefore);
    }
}

TEST_F(Composite, PlainCellTakesItsCircuitValue) {
    Ohms(b.Part(kResistor, P(0, 0), P(0, 40), "R"), 47.0);
    // The copy is deep, so the 1 ohm written below changes the copy alone and the circuit's R
    // keeps its 47 ohm. With a shared cell the two sources could not be told apart.
    net.circuit.Copy(true, net.workingCopy);
    // The working copy's own block is ignored: the circuit cell counts.
    Ohms(*net.workingCopy.GetCell("R"), 1.0);
    EXPECT_EQ(net.workingCopy.GetCell("R")->CompositeValue(700, net).re, 47.0);
}

TEST_F(Composite, MissingMemberIsAnInternalError) {
    auto* cell = new CCompCell(kModelPseudoImpedance);
    // The name is well formed, but no list holds an A or a B. The lookup must throw instead of
    // treating a missing member as some resistance.
    cell->SetName("+(A+B)");
    net.workingCopy.Add(cell);
    EXPECT_THROW(cell->CompositeValue(700, net), voltaria::platform::InternalError);
}

// The state rules, on circuit cells fed with a given current.
class StateRules : public NetworkTest {
protected:
    // Passes a zero voltage with a real current. Under '+' the current is what counts and the
    // cell's voltage is worked out from it; ParallelOperatorTakesTheVoltage covers the opposite
    // case.
    int Feed(CCompCell& cell, double current, char op = '+') {
        return cell.UpdateFromResult(CCmplx(), CCmplx(current, 0.0), op, net);
    }
};

TEST_F(StateRules, SwitchReportsCurrentThroughItWhenOpen) {
    CCompCell& s = SwitchState(b.Part(kSwitch, P(0, 0), P(40, 0), "S"), false);
    EXPECT_EQ(Feed(s, 0.99e-6), 1);
    // The limit of 1e-6 A is inclusive: 0.99e-6 still counts as no current, exactly 1e-6 gives
    // result 2.
    EXPECT_EQ(Feed(s, 1e-6), 2);
    SwitchState(s, true);
    EXPECT_EQ(Feed(s, 5.0), 1);
    EXPECT_EQ(s.current.re, 5.0);
    // A closed switch has a resistance of 1e-11 ohm, so 5 A leave 5e-11 V across it.
    EXPECT_NEAR(s.voltage.re, 5e-11, 1e-20);
}

TEST_F(StateRules, LampBurnsOutStrictlyAboveItsLimit) {
    CCompCell& lamp = Rating(b.Part(kLamp, P(0, 0), P(40, 0), "L"), 5.0, 1.0); // 25 ohm
    // The rated current is 5 V / 25 ohm = 0.2 A and the lamp stands 10 percent more, so the limit
    // is 0.22 A.
    const double limit = 1.1 * 5.0 / 25.0;
    EXPECT_EQ(Feed(lamp, limit), 1);
    EXPECT_EQ(BlockOf<voltmdls::LampBlock>(lamp).resistance, 25.0);
    EXPECT_NEAR(lamp.voltage.re, limit * 25.0, 1e-12);
    // nextafter gives the smallest double above the limit, which pins the comparison to "greater
    // than". Result 4 goes with the jump to 1e11 ohm.
    EXPECT_EQ(Feed(lamp, std::nextafter(limit, 1.0)), 4);
    EXPECT_EQ(BlockOf<voltmdls::LampBlock>(lamp).resistance, 1e11);
    // Burnt already: no further change.
    EXPECT_EQ(Feed(lamp, 1.0), 1);
}

TEST_F(StateRules, BellAndFanBands) {
    CCompCell& bell = Rating(b.Part(kBell, P(0, 0), P(40, 0), "B"), 10.0, 5.0); // I0 0.5 A
    CCompCell& fan = Rating(b.Part(kFan, P(0, 40), P(40, 40), "F"), 10.0, 5.0);
    struct Case {
        double current;
        int result;
        int running;
    };
    const Case cases[] = {
        {0.1, 1, 0},   // below a quarter: silent
        {0.125, 1, 1}, // exactly a quarter: runs
        {0.3, 1, 1},
        {0.5, 1, 1},   // exactly rated
        {0.51, 4, 0},  // overloaded: burnt
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.current);
        // Each case starts from freshly rated parts, so its outcome does not depend on the case
        // before it. The fan check after the loop needs the same, since the last case leaves the
        // fan burnt.
        Rating(bell, 10.0, 5.0);
        Rating(fan, 10.0, 5.0);
        EXPECT_EQ(Feed(bell, c.current), c.result);
        EXPECT_EQ(BlockOf<voltmdls::BellBlock>(bell).ringing, c.running);
        EXPECT_EQ(bell.draw.StateWord(), c.running ? -1 : kNormalStateMarker);
        EXPECT_EQ(Feed(fan, c.current), c.result);
        EXPECT_EQ(BlockOf<voltmdls::FanBlock>(fan).running, c.running);
        // An intact part has 10 V squared / 5 W = 20 ohm, a burnt one 1e11.
        const double burnt = c.result == 4 ? 1e11 : 20.0;
        EXPECT_EQ(BlockOf<voltmdls::BellBlock>(bell).lamp.resistance, burnt);
        EXPECT_EQ(BlockOf<voltmdls::FanBlock>(fan).lamp.resistance, burnt);
    }
    // The weaker the current, the slower the fan: trunc(0.75 * I0 / I) * 20.
    Rating(fan, 10.0, 5.0);
    EXPECT_EQ(Feed(fan, 0.15), 1);
    // 0.75 * 0.5 / 0.15 = 2.5, cut to 2, times 20 gives 40 frames.
    EXPECT_EQ(BlockOf<voltmdls::FanBlock>(fan).framesToSkip, 40);
    EXPECT_EQ(BlockOf<voltmdls::FanBlock>(fan).skipCounter, 40);
}

TEST_F(StateRules, FuseBlowsAboveItsRating) {
    CCompCell& fuse = b.Part(kFuse, P(0, 0), P(40, 0), "F"); // 0.5 A
    EXPECT_EQ(Feed(fuse, 0.5), 1);
    EXPECT_EQ(fuse.draw.StateWord(), kNormalStateMarker);
    EXPECT_EQ(Feed(fuse, 0.6), 4);
    EXPECT_EQ(BlockOf<voltmdls::FuseBlock>(fuse).resistance, 1e11);
    EXPECT_EQ(fuse.draw.StateWord(), -1);
    // A fuse that has already blown reports 1, so result 4 comes once, at the moment of the
    // change.
    EXPECT_EQ(Feed(fuse, 0.6), 1);
}

TEST_F(StateRules, ParallelOperatorTakesTheVoltage) {
    CCompCell& r = Ohms(b.Part(kResistor, P(0, 0), P(40, 0), "R"), 4.0);
    // Under '|' the 99 A are ignored: 8 V across 4 ohm give 2 A, and the admittance is 1/4.
    EXPECT_EQ(r.UpdateFromResult(CCmplx(8.0, 0.0), CCmplx(99.0, 0.0), '|', net), 1);
    EXPECT_EQ(r.voltage.re, 8.0);
    EXPECT_EQ(r.current.re, 2.0);
    EXPECT_EQ(r.admittance.re, 0.25);
}

TEST_F(StateRules, DiodeSwitchesOnStrictlyAboveItsThreshold) {
    CCompCell& d = DiodeValues(b.Part(kDiode, P(0, 0), P(40, 0), "D"), 1.0, 0.7);
    auto& block = BlockOf<voltmdls::DiodeBlock>(d);
    net.anlz.pass = 1;
    EXPECT_EQ(d.UpdateFromResult(CCmplx(0.7, 0.0), CCmplx(), '+', net), 1);
    EXPECT_EQ(block.conducting, 0);
    EXPECT_EQ(net.anlz.changed, 0);
    // The sign turns the voltage round, so 5 V now lie against the diode and it stays off although
    // 5 is far above 0.7.
    d.sign = -1;
    EXPECT_EQ(d.UpdateFromResult(CCmplx(5.0, 0.0), CCmplx(), '+', net), 1);
    EXPECT_EQ(block.conducting, 0);
    d.sign = 1;
    // Switching on still returns 1; the change is reported through net.anlz.changed instead.
    // Switching off in pass 2 returns 4.
    EXPECT_EQ(d.UpdateFromResult(CCmplx(0.71, 0.0), CCmplx(), '+', net), 1);
    EXPECT_EQ(block.conducting, 1);
    EXPECT_EQ(net.anlz.changed, 1);
    // Conducting: only pass 2 switches it off again.
    EXPECT_EQ(d.UpdateFromResult(CCmplx(-1.0, 0.0), CCmplx(), '+', net), 1);
    EXPECT_EQ(block.conducting, 1);
    net.anlz.pass = 2;
    EXPECT_EQ(d.UpdateFromResult(CCmplx(2.0, 0.0), CCmplx(), '+', net), 1);
    EXPECT_EQ(d.current.re, 2.0);
    EXPECT_EQ(d.UpdateFromResult(CCmplx(-1.0, 0.0), CCmplx(), '+', net), 4);
    EXPECT_EQ(block.conducting, 0);
}

TEST_F(StateRules, VoltmeterInAnOpenBranchShowsNothing) {
    // The branch: a voltmeter in series with an open switch.
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    SwitchState(b.Part(kSwitch, P(0, 0), P(40, 0), "S"), false);
    MeterOhms(b.Part(kVoltmeter, P(40, 0), P(40, 40), "V"), 1e6);
    b.Wire(P(0, 40), P(40, 40));
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    // 1e-11 V is the fixed reading for "nothing", not a computed voltage, hence the exact
    // comparison.
    EXPECT_EQ(Cell("V").voltage.re, 1e-11);
    EXPECT_GT(Cell("V").current.re, 0.0);
    // Closed, it reads the battery.
    SwitchState(Cell("S"), true);
    Run();
    // The battery's 1 ohm and the meter's 1e6 ohm divide the 10 V, so the reading is about 9.99999
    // V.
    EXPECT_NEAR(Cell("V").voltage.re, 10.0 * 1e6 / (1e6 + 1.0), 1e-6);
}

} // namespace
