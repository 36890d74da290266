// Terminal voltages and meter readings of solved circuits against hand
// calculation: sources and diodes read the voltage between their terminals,
// not the drop over their internal resistance, so a loop adds up.
#include "circuitfixture.h"

#include "voltaria/circuit/readings.h"

#include <cmath>

namespace {

using namespace circuittest;
using voltaria::circuit::MeterReading;
using voltaria::circuit::TerminalVoltage;

class Terminal : public NetworkTest {
protected:
    double V(std::string_view name) { return TerminalVoltage(Cell(name), net).re; }
};

TEST_F(Terminal, ConductingDiodeReadsItsThresholdAndTheLoopAddsUp) {
    // 10 V with 1 ohm inside, a diode of 0.7 V and 1 ohm, 10 ohm:
    // I = 9.3 / 12 A.
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    DiodeValues(b.Part(kDiode, P(0, 0), P(40, 0), "D"), 1.0, 0.7);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 10.0);
    b.Wire(P(0, 40), P(40, 40));
    Run();
    ASSERT_EQ(net.anlz.pass, 1);
    const double i = 9.3 / 12.0;
    EXPECT_NEAR(V("D"), 0.7 + i * 1.0, 1e-9);
    EXPECT_NEAR(V("E"), 10.0 - i * 1.0, 1e-9);
    EXPECT_NEAR(V("R"), i * 10.0, 1e-9);
    EXPECT_NEAR(V("E"), V("D") + V("R"), 1e-9);
    // The cells keep what the model rules use: the diode's own resistance
    // drop, the battery's internal drop.
    EXPECT_NEAR(Cell("D").voltage.re, i * 1.0, 1e-9);
    EXPECT_NEAR(Cell("E").voltage.re, i * 1.0, 1e-9);
}

TEST_F(Terminal, BlockingDiodeTakesTheWholeSourceVoltage) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 6.0, 1.0);
    DiodeValues(b.Part(kDiode, P(40, 0), P(0, 0), "D"), 1.0, 0.7);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 100.0);
    b.Wire(P(0, 40), P(40, 40));
    Run();
    ASSERT_EQ(net.anlz.pass, 1);
    EXPECT_NEAR(std::fabs(V("D")), 6.0, 1e-6);
    EXPECT_NEAR(std::fabs(V("E")), 6.0, 1e-6);
    EXPECT_LT(std::fabs(V("R")), 1e-6);
}

TEST_F(Terminal, CurrentSourceInOneLoopReadsTheLoadVoltage) {
    // 1 A with 1000 ohm inside into 10 ohm: 1000 / 1010 A through the load.
    CurrentSource(b.Part(kCurrentSource, P(0, 40), P(0, 0), "J"), 1.0, 1000.0);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 10.0);
    b.Wire(P(0, 0), P(40, 0));
    b.Wire(P(0, 40), P(40, 40));
    Run();
    ASSERT_EQ(net.anlz.pass, 1);
    ASSERT_EQ(net.branches.GetSize(), 1);
    const double u = 10.0 * 1000.0 / 1010.0;
    EXPECT_NEAR(V("R"), u, 1e-9);
    EXPECT_NEAR(V("J"), u, 1e-9);
}

TEST_F(Terminal, CurrentSourcesSideBySideInOneLoopEachDriveTheirOwnCurrent) {
    // Ideal 100 mA and 200 mA (1e11 ohm inside) side by side into 100 ohm,
    // or into two 100 ohm loads on the same two nodes: 30 V or 15 V (less
    // what the 5e10 ohm of the sources take), and each source delivers its
    // own current.
    struct Case {
        int loads;
        double volts;
    };
    const double inside = 5e10;
    for (const Case& c : {Case{1, 0.3 / (1.0 / 100.0 + 1.0 / inside)},
                          Case{2, 0.3 / (2.0 / 100.0 + 1.0 / inside)}}) {
        SCOPED_TRACE(c.loads);
        net.circuit.DeleteAll(0);
        CurrentSource(b.Part(kCurrentSource, P(0, 40), P(0, 0), "J1"), 0.1, 1e11);
        CurrentSource(b.Part(kCurrentSource, P(40, 40), P(40, 0), "J2"), 0.2, 1e11);
        Ohms(b.Part(kResistor, P(80, 0), P(80, 40), "R1"), 100.0);
        if (c.loads == 2) {
            Ohms(b.Part(kResistor, P(120, 0), P(120, 40), "R2"), 100.0);
        }
        b.Path({P(0, 0), P(40, 0), P(80, 0), P(120, 0)});
        b.Path({P(0, 40), P(40, 40), P(80, 40), P(120, 40)});
        Run();
        ASSERT_EQ(net.anlz.pass, 1);
        ASSERT_EQ(net.branches.GetSize(), 1);
        EXPECT_NEAR(V("J1"), c.volts, 1e-3);
        EXPECT_NEAR(V("J2"), c.volts, 1e-3);
        EXPECT_NEAR(std::fabs(Cell("J1").current.re), 0.1, 1e-9);
        EXPECT_NEAR(std::fabs(Cell("J2").current.re), 0.2, 1e-9);
        EXPECT_NEAR(std::fabs(V("R1")), c.volts, 1e-9);
    }
}

TEST_F(Terminal, SourcesAcrossOneNodePairReadTheNodeVoltage) {
    // J = 1 A (1000 ohm inside; it drives its current out of its first
    // terminal) feeds node u; 10 ohm to the return; a 6 V battery (1 ohm
    // inside) and 4 ohm in series across the same nodes take the rest:
    // J = u / 1000 + u / 10 + (u - 6) / 5.
    CurrentSource(b.Part(kCurrentSource, P(0, 0), P(0, 40), "J"), 1.0, 1000.0);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R1"), 10.0);
    Source(b.Part(kBattery, P(80, 40), P(80, 20), "E"), 6.0, 1.0);
    Ohms(b.Part(kResistor, P(80, 20), P(80, 0), "R2"), 4.0);
    b.Path({P(0, 0), P(40, 0), P(80, 0)});
    b.Path({P(0, 40), P(40, 40), P(80, 40)});
    Run();
    ASSERT_EQ(net.anlz.pass, 1);
    ASSERT_GT(net.branches.GetSize(), 1);
    const double u = 2.2 / 0.301;
    const double charging = (u - 6.0) / 5.0;
    EXPECT_NEAR(V("R1"), u, 1e-9);
    EXPECT_NEAR(V("J"), u, 1e-9);
    // The battery is charged: against its current it reads its EMF plus
    // the drop inside.
    EXPECT_NEAR(V("E"), 6.0 + charging * 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(V("R2")), charging * 4.0, 1e-9);
    EXPECT_NEAR(V("E") + std::fabs(V("R2")), u, 1e-9);
}

TEST_F(Terminal, MetersReadWhatTheirNeedlesShow) {
    // 10 V (1 ohm) over 4 ohm, an ammeter in the loop, a voltmeter across
    // the resistor: 2 A and 8 V.
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    b.Part(kAmmeter, P(0, 0), P(40, 0), "A");
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 4.0);
    b.Part(kVoltmeter, P(80, 40), P(80, 0), "V");
    b.Path({P(40, 0), P(80, 0)});
    b.Path({P(0, 40), P(40, 40), P(80, 40)});
    Run();
    ASSERT_EQ(net.anlz.pass, 1);
    double amps = 0.0;
    double volts = 0.0;
    ASSERT_TRUE(MeterReading(Cell("A"), amps));
    ASSERT_TRUE(MeterReading(Cell("V"), volts));
    EXPECT_NEAR(std::fabs(amps), 2.0, 1e-6);
    EXPECT_NEAR(std::fabs(volts), 8.0, 1e-6);
    double none = 0.0;
    EXPECT_FALSE(MeterReading(Cell("R"), none));
}

TEST_F(Terminal, StoppedCircuitShowsWhatTheCellsHold) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 4.0);
    b.Wire(P(0, 0), P(40, 0));
    b.Wire(P(0, 40), P(40, 40));
    EXPECT_EQ(V("E"), 0.0);
}

} // namespace
