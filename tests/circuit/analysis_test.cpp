// Nodal analysis of small hand-computed circuits: loops with and without a
// ground, composite distribution, repetitions for burnt loads and diodes,
// open switches, meters, ideal sources and the failure paths.
#include "circuitfixture.h"

#include "voltaria/circuit/circuitstrings.h"

#include <cmath>

namespace {

using namespace circuittest;

constexpr const char* kCannotProcess = "Non si pu\xF2 elaborare questo circuito!";

// Within a relative 1e-9 (absolute below 1).
#define EXPECT_CLOSE(actual, expected)                                                             \
    EXPECT_NEAR(actual, expected, 1e-9 * std::max(1.0, std::abs(expected)))

class Analysis : public NetworkTest {
protected:
    // A battery on the left (first terminal below), a component on the right
    // (first terminal above), wires on top and below.
    CCompCell& Loop(uint32_t right, std::string_view name = "X") {
        Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
        CCompCell& part = b.Part(right, P(40, 0), P(40, 40), name);
        b.Wire(P(0, 0), P(40, 0));
        b.Wire(P(0, 40), P(40, 40));
        return part;
    }
    bool AllocationReported() const {
        for (const auto& text : sink.Texts()) {
            if (text.find("Allocation") != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(Analysis, SingleLoopSolvesWithAndWithoutGround) {
    for (const bool grounded : {true, false}) {
        SCOPED_TRACE(grounded ? "grounded" : "floating");
        net.circuit.DeleteAll(0);
        Ohms(Loop(kResistor, "R"), 4.0);
        if (grounded) {
            b.Ground(P(0, 40), "g");
        }
        const std::vector<std::string> before = Names(net.circuit);
        Run();
        EXPECT_EQ(net.anlz.pass, 1);
        // E / (R + r) through both cells; the resistor drops I * R, the
        // battery's voltage is its internal drop.
        EXPECT_CLOSE(Cell("R").current.re, 2.0);
        EXPECT_CLOSE(Cell("R").voltage.re, 8.0);
        EXPECT_CLOSE(Cell("E").current.re, 2.0);
        EXPECT_CLOSE(Cell("E").voltage.re, 2.0);
        EXPECT_EQ(Cell("R").current.im, 0.0);
        EXPECT_EQ(Names(net.circuit), before); // the temporary ground is gone
        EXPECT_TRUE(sink.Messages().empty());
        EXPECT_TRUE(ReportLines().empty());
    }
}

TEST_F(Analysis, ParallelCompositeGivesEachMemberItsOwnCurrent) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 12.0, 1e-11);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R1"), 4.0);
    Ohms(b.Part(kResistor, P(80, 0), P(80, 40), "R2"), 12.0);
    b.Path({P(0, 0), P(40, 0), P(80, 0)});
    b.Path({P(0, 40), P(40, 40), P(80, 40)});
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    EXPECT_CLOSE(Cell("R1").voltage.re, 12.0);
    EXPECT_CLOSE(Cell("R2").voltage.re, 12.0);
    EXPECT_CLOSE(Cell("R1").current.re, 3.0);
    EXPECT_CLOSE(Cell("R2").current.re, 1.0);
    EXPECT_CLOSE(Cell("E").current.re, 4.0);
    EXPECT_NEAR(Cell("R1").admittance.re, 0.25, 1e-15);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(Analysis, SeriesCompositeCarriesOneCurrent) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 9.0, 1e-11);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 20), "R1"), 1.0);
    Ohms(b.Part(kResistor, P(40, 20), P(40, 40), "R2"), 2.0);
    b.Wire(P(0, 0), P(40, 0));
    b.Wire(P(0, 40), P(40, 40));
    Run();
    EXPECT_CLOSE(Cell("R1").current.re, 3.0);
    EXPECT_CLOSE(Cell("R2").current.re, 3.0);
    EXPECT_CLOSE(Cell("R1").voltage.re, 3.0);
    EXPECT_CLOSE(Cell("R2").voltage.re, 6.0);
}

TEST_F(Analysis, IdealSourceAcrossLoadsTakesTheirSum) {
    // The ideal battery forms a branch of its own (admittance 1e11): its
    // current comes from the currents of the other branches at its node.
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1e-11);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 5.0);
    MeterOhms(b.Part(kVoltmeter, P(80, 40), P(80, 0), "V"), 10.0); // drawn the other way
    b.Path({P(0, 0), P(40, 0), P(80, 0)});
    b.Path({P(0, 40), P(40, 40), P(80, 40)});
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    EXPECT_CLOSE(Cell("R").current.re, 2.0);
    EXPECT_CLOSE(Cell("V").current.re, 1.0);
    EXPECT_CLOSE(Cell("V").voltage.re, 10.0);
    EXPECT_CLOSE(Cell("E").current.re, 3.0);
    // The signs say which way each cell lies along its branch: resistor and
    // voltmeter are drawn against each other.
    EXPECT_EQ(Cell("R").sign, -Cell("V").sign);
}

TEST_F(Analysis, AmmeterAndVoltmeterReadTheirCircuit) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1e-11);
    MeterOhms(b.Part(kAmmeter, P(0, 0), P(40, 0), "A"), 0.1);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 99.9);
    MeterOhms(b.Part(kVoltmeter, P(80, 0), P(80, 40), "V"), 1e6);
    b.Wire(P(40, 0), P(80, 0));
    b.Path({P(0, 40), P(40, 40), P(80, 40)});
    Run();
    const double parallel = 1.0 / (1.0 / 99.9 + 1e-6);
    const double total = 10.0 / (0.1 + 1e-11 + parallel);
    const double across = total * parallel;
    EXPECT_CLOSE(Cell("A").current.re, total);
    EXPECT_CLOSE(Cell("A").voltage.re, total * 0.1);
    EXPECT_CLOSE(Cell("V").voltage.re, across);
    EXPECT_CLOSE(Cell("V").current.re, across / 1e6);
    EXPECT_CLOSE(Cell("R").current.re, across / 99.9);
}

TEST_F(Analysis, BurntLampRepeatsAndThenCarriesAlmostNothing) {
    // 10 V across a 5 V / 1 W lamp (25 ohm, 0.2 A rated): 0.4 A burns it.
    Rating(Loop(kLamp, "L"), 5.0, 1.0);
    Source(Cell("E"), 10.0, 1e-11);
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    EXPECT_EQ(BlockOf<voltmdls::LampBlock>(Cell("L")).resistance, 1e11);
    EXPECT_LT(Cell("L").current.re, 1e-9);
    EXPECT_TRUE(sink.Messages().empty());
    // A second run leaves it burnt (pass 1 restores nothing).
    Run();
    EXPECT_EQ(BlockOf<voltmdls::LampBlock>(Cell("L")).resistance, 1e11);
}

TEST_F(Analysis, OpenSwitchCarriesNoCurrent) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    SwitchState(b.Part(kSwitch, P(0, 0), P(40, 0), "S"), false);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 10.0);
    b.Wire(P(0, 40), P(40, 40));
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    EXPECT_LT(Cell("R").current.re, 1e-9);
    EXPECT_NEAR(Cell("S").voltage.re, 10.0, 1e-6);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(Analysis, CurrentThroughAnOpenSwitchFailsWithoutLoopingForever) {
    for (const bool grounded : {true, false}) {
        SCOPED_TRACE(grounded ? "grounded" : "floating");
        net.circuit.DeleteAll(0);
        messages.DeleteAll(0);
        sink.Clear();
        // An "open" switch of 1 kohm lets 1e-2 A through.
        Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
        SwitchState(b.Part(kSwitch, P(0, 0), P(40, 0), "S"), false, 1e-11, 1e3);
        Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 10.0);
        b.Wire(P(0, 40), P(40, 40));
        if (grounded) {
            b.Ground(P(0, 40), "g");
        }
        Run();
        EXPECT_EQ(net.anlz.pass, 3);
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{kCannotProcess});
        // Without a ground the attempt restarts until its bound.
        EXPECT_EQ(ReportLines().empty(), grounded);
        EXPECT_FALSE(AllocationReported());
    }
}

TEST_F(Analysis, ForwardDiodeConductsInTheSecondPass) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    DiodeValues(b.Part(kDiode, P(0, 0), P(40, 0), "D"), 1.0, 0.7);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 10.0);
    b.Wire(P(0, 40), P(40, 40));
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    EXPECT_EQ(BlockOf<voltmdls::DiodeBlock>(Cell("D")).conducting, 1);
    EXPECT_CLOSE(Cell("R").current.re, 9.3 / 12.0);
    EXPECT_CLOSE(Cell("D").current.re, 9.3 / 12.0);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(Analysis, ReversedDiodeBlocks) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    DiodeValues(b.Part(kDiode, P(40, 0), P(0, 0), "D"), 1.0, 0.7);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 10.0);
    b.Wire(P(0, 40), P(40, 40));
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    EXPECT_EQ(BlockOf<voltmdls::DiodeBlock>(Cell("D")).conducting, 0);
    EXPECT_LT(Cell("R").current.re, 1e-9);
}

TEST_F(Analysis, LampBurningOnlyInTheSecondPassEndsAtTheBound) {
    // Pass 2 restores the lamp at every attempt, and the conducting diode
    // burns it again each time: the repetition is bounded and reported.
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1e-11);
    DiodeValues(b.Part(kDiode, P(0, 0), P(40, 0), "D"), 1e-3, 0.7);
    Rating(b.Part(kLamp, P(40, 0), P(40, 40), "L"), 5.0, 1.0);
    b.Wire(P(0, 40), P(40, 40));
    Run();
    EXPECT_EQ(net.anlz.pass, 3);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{kCannotProcess});
    ASSERT_EQ(ReportLines().size(), 1u);
    EXPECT_NE(ReportLines()[0].find("does not settle"), std::string::npos);
}

TEST_F(Analysis, EmptyBatteryGivesNoEmf) {
    CCompCell& r = Ohms(Loop(kResistor, "R"), 4.0);
    BlockOf<voltmdls::VoltageSourceData>(Cell("E")).charge = 0.0;
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    EXPECT_EQ(r.current.re, 0.0);
    // Charge left: the full EMF again.
    BlockOf<voltmdls::VoltageSourceData>(Cell("E")).charge = 1.0;
    Run();
    EXPECT_CLOSE(r.current.re, 2.0);
}

TEST_F(Analysis, CurrentSourceFeedsParallelResistors) {
    CurrentSource(b.Part(kCurrentSource, P(0, 40), P(0, 0), "J"), 2.0, 1e11);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R1"), 10.0);
    Ohms(b.Part(kResistor, P(80, 0), P(80, 40), "R2"), 40.0);
    b.Path({P(0, 0), P(40, 0), P(80, 0)});
    b.Path({P(0, 40), P(40, 40), P(80, 40)});
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    const double v = 2.0 / (0.1 + 0.025 + 1e-11);
    EXPECT_NEAR(Cell("R1").voltage.re, v, 1e-6);
    EXPECT_NEAR(Cell("R1").current.re, v / 10.0, 1e-7);
    EXPECT_NEAR(Cell("R2").current.re, v / 40.0, 1e-7);
}

TEST_F(Analysis, UnconnectedGroundIsReportedWithoutAMessageBox) {
    Ohms(Loop(kResistor, "R"), 4.0);
    b.Ground(P(200, 200), "g");
    net.anlz.status = 1;
    net.RunAnalysis();
    EXPECT_EQ(net.anlz.pass, 3);
    EXPECT_EQ(ReportLines(), std::vector<std::string>{"Error: not connected Ground point found!"});
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(Analysis, ZeroImpedancesInParallelFailTheAnalysis) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    Ohms(b.Part(kResistor, P(0, 0), P(40, 0), "R"), 10.0);
    SwitchState(b.Part(kSwitch, P(40, 0), P(40, 40), "S1"), true, 0.0);
    SwitchState(b.Part(kSwitch, P(80, 0), P(80, 40), "S2"), true, 0.0);
    b.Wire(P(40, 0), P(80, 0));
    b.Path({P(0, 40), P(40, 40), P(80, 40)});
    Run();
    EXPECT_EQ(net.anlz.pass, 3);
    const std::vector<std::string> texts = sink.Texts();
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.front().find("Zero values for impedances!"), std::string::npos);
    EXPECT_EQ(texts.back(), kCannotProcess);
    EXPECT_FALSE(AllocationReported());
}

TEST_F(Analysis, ParallelBatteriesShareByTheirOwnEmf) {
    // Two batteries in parallel become one composite source; the stronger
    // one drives current back through the weaker one.
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E1"), 10.0, 1.0);
    Source(b.Part(kBattery, P(40, 40), P(40, 0), "E2"), 4.0, 1.0);
    Ohms(b.Part(kResistor, P(80, 0), P(80, 40), "R"), 2.0);
    b.Path({P(0, 0), P(40, 0), P(80, 0)});
    b.Path({P(0, 40), P(40, 40), P(80, 40)});
    Run();
    EXPECT_EQ(net.anlz.pass, 1) << testing::PrintToString(sink.Texts());
    // Node voltage u (top over bottom): (10 - u) + (4 - u) = u / 2.
    const double u = 14.0 / 2.5;
    EXPECT_CLOSE(Cell("R").current.re, u / 2.0);
    EXPECT_CLOSE(Cell("E1").current.re, 10.0 - u);
    EXPECT_CLOSE(Cell("E2").current.re, 4.0 - u); // against the group's direction
    EXPECT_EQ(Cell("E1").sign, Cell("E2").sign);
}

TEST_F(Analysis, NegativeBranchCurrentIsStoredPositiveWithNegatedSigns) {
    // E1 on the left, R3 in the middle, E2 with R2 on the right: E2 is
    // charged, against the direction its own branch takes from it.
    for (const bool upsideDown : {false, true}) {
        SCOPED_TRACE(upsideDown);
        net.circuit.DeleteAll(0);
        Source(b.Part(kBattery, P(0, 40), P(0, 0), "E1"), 10.0, 1.0);
        if (upsideDown) {
            Ohms(b.Part(kResistor, P(40, 40), P(40, 0), "R3"), 2.0);
        } else {
            Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R3"), 2.0);
        }
        Source(b.Part(kBattery, P(80, 40), P(80, 20), "E2"), 4.0, 1.0);
        Ohms(b.Part(kResistor, P(80, 20), P(80, 0), "R2"), 2.0);
        b.Path({P(0, 0), P(40, 0), P(80, 0)});
        b.Path({P(0, 40), P(40, 40), P(80, 40)});
        Run();
        EXPECT_EQ(net.anlz.pass, 1);
        // (10 - u) / 1 + (4 - u) / 3 = u / 2.
        const double u = 34.0 / 5.5;
        EXPECT_CLOSE(Cell("R3").current.re, u / 2.0);
        EXPECT_CLOSE(Cell("E1").current.re, 10.0 - u);
        EXPECT_CLOSE(Cell("E2").current.re, (u - 4.0) / 3.0);
        EXPECT_CLOSE(Cell("R2").current.re, (u - 4.0) / 3.0);
        EXPECT_EQ(Cell("E1").sign, 1);
        EXPECT_EQ(Cell("E2").sign, -1);
        // The same current direction, however R3 is drawn.
        EXPECT_EQ(Cell("R3").sign, upsideDown ? -1 : 1);
    }
}

} // namespace

namespace {

using namespace circuittest;

class Trace : public NetworkTest {
protected:
    ~Trace() override { unsetenv("VOLTARIA_TRACE"); }
    std::string Traced(const char* setting) {
        net.circuit.DeleteAll(0);
        Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
        Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R1"), 4.0);
        MeterOhms(b.Part(kVoltmeter, P(80, 0), P(80, 40), "V"), 1e6);
        b.Path({P(0, 0), P(40, 0), P(80, 0)});
        b.Path({P(0, 40), P(40, 40), P(80, 40)});
        if (setting) {
            setenv("VOLTARIA_TRACE", setting, 1);
        } else {
            unsetenv("VOLTARIA_TRACE");
        }
        testing::internal::CaptureStderr();
        Run();
        return testing::internal::GetCapturedStderr();
    }
};

TEST_F(Trace, ShowsTheSolverOnlyWhenAsked) {
    EXPECT_EQ(Traced(nullptr), "");
    const std::string start = Traced("0");
    EXPECT_NE(start.find("Start DoAnlz!"), std::string::npos);
    EXPECT_EQ(start.find("Y_n_mtx"), std::string::npos);
    const std::string all = Traced("2");
    EXPECT_NE(all.find(" Y_n_mtx = "), std::string::npos);
    EXPECT_NE(all.find("I_bY_vct = Y_b_mtx * V_bY_vct"), std::string::npos);
    EXPECT_EQ(net.anlz.pass, 1);
}

} // namespace
