// Readings next to ideal parts and grounds on dead ends, against a reference
// worked out in the test in 113-bit floating point: the circuits of the
// reports that showed the faults, then a seeded sweep of random circuits.
//
// VOLTARIA_READINGS_COUNT=n sweeps n random circuits (a few hundred by
// default); VOLTARIA_READINGS_SEED=n replays one.
#include "circuitfixture.h"
#include "circuitgen.h"
#include "readingfixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>

namespace {

using namespace circuittest;
using circuitgen::Circuit;
using circuitgen::Part;
using circuitgen::PartKind;
using voltaria::circuit::SetSolverMode;
using voltaria::circuit::SolverMode;

constexpr double kEps = std::numeric_limits<double>::epsilon();
// How many units of double precision a reading may be off, over its own
// size and its first-order sensitivity to the data (see Check).
constexpr double kRoundOff = 1024.0;

class Readings : public NetworkTest {
protected:
    ~Readings() override { SetSolverMode(SolverMode::FromEnvironment); }

    // Runs the circuit with the given algorithms and checks every reading
    // against the reference; the problems found, or an empty text.
    std::string Check(const Circuit& c, SolverMode mode) {
        SetSolverMode(mode);
        net.circuit.DeleteAll(0);
        messages.DeleteAll(0);
        sink.Clear();
        circuitgen::Build(c, net.circuit);
        std::ostringstream problems;
        problems.precision(17);
        try {
            Run();
        } catch (const voltaria::platform::InternalError& e) {
            return std::string("  internal error: ") + e.what() + "\n";
        }
        std::vector<circuitgen::Reading> expected;
        std::vector<circuitgen::Reading> sensitivity;
        double voltScale = 0.0;
        if (!circuitgen::ReferenceReadings(c, expected, &voltScale, &sensitivity)) {
            return "  the reference found the equations singular\n";
        }
        if (net.anlz.pass != 1 || !sink.Messages().empty()) {
            problems << "  analysis ended in pass " << net.anlz.pass << " with "
                     << sink.Messages().size() << " message(s)";
            for (const std::string& line : ReportLines()) {
                problems << " | " << line;
            }
            problems << "\n";
            return problems.str();
        }
        const bool singleLoop = net.branches.GetSize() == 1;
        double currentScale = 0.0;
        for (const auto& r : expected) {
            currentScale = std::max(currentScale, std::abs(r.current));
        }
        for (const Part& p : c.parts) {
            // The analysis works with the sources' EMFs (and the voltages
            // of current sources over their resistance) even where a short
            // keeps every node near 0 V.
            if (p.kind == PartKind::Battery || p.kind == PartKind::Supplier) {
                voltScale = std::max(voltScale, std::abs(p.value));
            } else if (p.kind == PartKind::CurrentSource) {
                voltScale = std::max(voltScale, std::abs(p.value * p.internal));
            }
        }
        for (size_t k = 0; k < c.parts.size(); ++k) {
            const Part& p = c.parts[k];
            circuitgen::Reading want = expected[k];
            // In one loop current sources become Thevenin sources and show
            // the loop current.
            if (singleLoop && p.kind == PartKind::CurrentSource) {
                want.current = p.value - want.current;
                want.voltage = want.current * p.internal;
            }
            const CCompCell* cell = net.circuit.GetCell(p.name);
            if (!cell) {
                problems << "  " << p.name << " missing\n";
                continue;
            }
            const double v = cell->sign * cell->voltage.re;
            const double i = cell->sign * cell->current.re;
            const double ohms = p.internal > 0.0 ? p.internal : p.value;
            // A first-order bound: round-off of the data (each value known
            // to a unit in its last place) moves the reading by at most eps
            // times its sensitivity, and the arithmetic of the analysis
            // works to a unit of the circuit's largest voltage (currents:
            // its largest current). The sparse factorisation of large
            // systems meets the same bound once refined.
            // The reference itself is known to about 1e-30 of the circuit's
            // voltages.
            const double vFloor = 1e-28 * voltScale;
            const double vTolerance =
                vFloor + kRoundOff * kEps *
                (std::abs(want.voltage) + sensitivity[k].voltage + voltScale);
            const double iTolerance =
                vFloor / ohms + kRoundOff * kEps *
                (std::abs(want.current) + sensitivity[k].current + currentScale);
            // A voltmeter in an open circuit shows nothing by design.
            const bool openVoltmeter = p.kind == PartKind::Voltmeter &&
                                       cell->voltage.re == 1e-11 && std::abs(want.current) < 1e-6;
            const bool voltageOk = openVoltmeter || std::abs(v - want.voltage) <= vTolerance;
            const bool currentOk = std::abs(i - want.current) <= iTolerance;
            if (!voltageOk || !currentOk || cell->voltage.im != 0.0 || cell->current.im != 0.0) {
                problems << "  " << p.name << " (" << circuitgen::KindName(p.kind) << " "
                         << ohms << " ohm, n" << p.a << "-n" << p.b << "): V " << v << " vs "
                         << want.voltage << ", I " << i << " vs " << want.current << "\n";
            }
        }
        return problems.str();
    }

    void CheckAllModes(const Circuit& c, const std::string& what) {
        for (SolverMode mode : {SolverMode::Exact, SolverMode::Indexed, SolverMode::Factorised}) {
            const std::string problems = Check(c, mode);
            EXPECT_TRUE(problems.empty())
                << what << ", mode " << static_cast<int>(mode) << ":\n"
                << problems << "netlist:\n"
                << circuitgen::SpiceNetlist(c);
        }
    }
};

// A 12 V battery with 1 ohm inside and R1 = 100 ohm in a loop (nodes 0 and
// 1); R2 = 100 ohm hangs from node `from` down to a ground on node 2.
Circuit DeadEndLoop(bool groundFirst, int from) {
    Circuit c;
    c.nodes = 3;
    c.parts = {FixturePart(PartKind::Battery, 0, 1, 12.0, 1.0, "E"),
               FixturePart(PartKind::Resistor, 1, 0, 100.0, 0.0, "R1"),
               groundFirst ? FixturePart(PartKind::Resistor, 2, from, 100.0, 0.0, "R2")
                           : FixturePart(PartKind::Resistor, from, 2, 100.0, 0.0, "R2")};
    c.ground = 2;
    return c;
}

TEST_F(Readings, DeadEndGroundReadsZeroAndLeavesTheLoopAlone) {
    // The report's example: the ground on R2's first terminal ended the
    // program; turned round it solved.
    for (int from : {0, 1}) {
        for (bool groundFirst : {true, false}) {
            Circuit c = DeadEndLoop(groundFirst, from);
            for (int wired = 0; wired < 4; ++wired) {
                c.parts[2].wiredA = (wired & 1) != 0;
                c.parts[2].wiredB = (wired & 2) != 0;
                for (SolverMode mode : {SolverMode::Exact, SolverMode::Indexed}) {
                    SCOPED_TRACE(testing::Message() << "from n" << from << ", ground first "
                                                    << groundFirst << ", wires " << wired
                                                    << ", mode " << static_cast<int>(mode));
                    EXPECT_EQ(Check(c, mode), "");
                    EXPECT_NEAR(Cell("R1").current.re, 12.0 / 101.0, 1e-15);
                    EXPECT_EQ(Cell("R2").voltage.re, 0.0);
                    EXPECT_EQ(Cell("R2").current.re, 0.0);
                }
            }
        }
    }
}

TEST_F(Readings, IdealBatteryBesideResistorsReadsItsVoltage) {
    // An ideal 12 V battery, 500 ohm across it and two 10 kohm in series
    // across it with their midpoint grounded: read as 10 V and 20 mA.
    for (double inside : {1e-11, 1e-8}) {
        Circuit c;
        c.nodes = 3;
        c.parts = {FixturePart(PartKind::Battery, 0, 1, 12.0, inside, "E"),
                   FixturePart(PartKind::Resistor, 1, 0, 500.0, 0.0, "R"),
                   FixturePart(PartKind::Resistor, 1, 2, 10000.0, 0.0, "Ra"),
                   FixturePart(PartKind::Resistor, 2, 0, 10000.0, 0.0, "Rb")};
        c.ground = 2;
        for (SolverMode mode : {SolverMode::Exact, SolverMode::Indexed}) {
            SCOPED_TRACE(testing::Message() << inside << " ohm, mode " << static_cast<int>(mode));
            EXPECT_EQ(Check(c, mode), "");
            const double drop = 12.0 * (1.0 - inside / (inside + 1.0 / (1.0 / 500.0 + 1.0 / 20000.0)));
            EXPECT_NEAR(Cell("R").voltage.re, drop, 1e-12);
            EXPECT_NEAR(Cell("R").current.re, drop / 500.0, 1e-15);
            EXPECT_NEAR(Cell("E").current.re, drop / 500.0 + drop / 20000.0, 1e-14);
        }
    }
}

// The circuits of the reports, and the shapes around them: each against the
// reference in every mode.
TEST_F(Readings, FixturesAgreeWithTheReference) {
    for (const ReadingFixture& f : ReadingFixtures()) {
        CheckAllModes(f.circuit, f.what);
    }
}

TEST_F(Readings, WideParallelGroupsAgreeWithTheReference) {
    // Groups of well over a hundred members, where the walks and checks of
    // the analysis count the members on a point instead of listing them:
    // every algorithm must still give the reference readings, whichever way
    // the members are drawn and whatever stands beside them.
    constexpr int kWide = 150;
    struct Shape {
        const char* what;
        Circuit circuit;
    };
    auto base = [](int nodes, int ground, Part source) {
        Circuit c;
        c.nodes = nodes;
        c.ground = ground;
        c.parts.push_back(std::move(source));
        return c;
    };
    auto ohms = [](int k) { return 10.0 + 7.0 * (k % 13); };
    std::vector<Shape> shapes;
    {
        // Drawn both ways round, every third through wires of its own.
        Circuit c = base(2, 0, FixturePart(PartKind::Battery, 0, 1, 12.0, 0.5, "E"));
        for (int k = 0; k < kWide; ++k) {
            Part p = k % 2 ? FixturePart(PartKind::Resistor, 1, 0, ohms(k))
                           : FixturePart(PartKind::Resistor, 0, 1, ohms(k));
            p.wiredA = k % 3 == 0;
            p.wiredB = k % 3 == 0;
            c.parts.push_back(p);
        }
        shapes.push_back({"resistors side by side", c});
    }
    {
        Circuit c = base(3, -1, FixturePart(PartKind::Battery, 0, 2, 9.0, 1.0, "E"));
        c.parts.push_back(FixturePart(PartKind::Ammeter, 2, 1, 0.1));
        for (int k = 0; k < kWide; ++k) {
            switch (k % 4) {
            case 0:
                c.parts.push_back(FixturePart(PartKind::Resistor, 1, 0, ohms(k)));
                break;
            case 1:
                c.parts.push_back(FixturePart(PartKind::OpenSwitch, 1, 0, 1e11));
                break;
            case 2:
                c.parts.push_back(FixturePart(PartKind::Voltmeter, 0, 1, 1e6));
                break;
            default:
                c.parts.push_back(FixturePart(PartKind::ClosedSwitch, 0, 1, 50.0 + k));
                break;
            }
        }
        shapes.push_back({"parts of different kinds side by side", c});
    }
    {
        // One member reaches the far node through an open switch.
        Circuit c = base(3, 0, FixturePart(PartKind::Battery, 0, 1, 12.0, 0.5, "E"));
        for (int k = 0; k < kWide; ++k) {
            c.parts.push_back(FixturePart(PartKind::Resistor, 1, k == kWide / 2 ? 2 : 0, ohms(k)));
        }
        c.parts.push_back(FixturePart(PartKind::OpenSwitch, 2, 0, 1e11));
        shapes.push_back({"a group with one member switched off", c});
    }
    {
        Circuit c = base(3, 0, FixturePart(PartKind::Battery, 0, 1, 24.0, 0.2, "E"));
        for (int k = 0; k < kWide; ++k) {
            c.parts.push_back(FixturePart(PartKind::Resistor, 1, 2, ohms(k)));
            c.parts.push_back(FixturePart(PartKind::Resistor, 0, 2, ohms(k + 5)));
        }
        shapes.push_back({"two wide groups in series", c});
    }
    {
        // Pairs in series, side by side: each pair has a node of its own.
        const int pairs = kWide / 2;
        Circuit c = base(2 + pairs, -1, FixturePart(PartKind::Battery, 0, 1, 12.0, 0.5, "E"));
        for (int k = 0; k < pairs; ++k) {
            c.parts.push_back(FixturePart(PartKind::Resistor, 1, 2 + k, ohms(k)));
            c.parts.push_back(FixturePart(PartKind::Resistor, 2 + k, 0, ohms(k + 3)));
        }
        shapes.push_back({"a wide group of series pairs", c});
    }
    {
        Circuit c = base(2, 0, FixturePart(PartKind::CurrentSource, 0, 1, 0.25, 20000.0, "J"));
        for (int k = 0; k < kWide; ++k) {
            c.parts.push_back(FixturePart(PartKind::Resistor, 1, 0, 1000.0 + ohms(k)));
        }
        shapes.push_back({"a current source feeding a wide group", c});
    }
    for (Shape& shape : shapes) {
        int counter = 0;
        for (Part& p : shape.circuit.parts) {
            if (p.name.empty()) {
                p.name = "P" + std::to_string(++counter);
            }
        }
        CheckAllModes(shape.circuit, shape.what);
    }
}

// Circuits that reduce to one loop of current sources side by side (some
// ideal, some driving against the others) and loads side by side.
TEST_F(Readings, RandomOneLoopsOfCurrentSourcesSideBySide) {
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        std::mt19937 random(seed);
        auto uniform = [&](double low, double high) {
            return std::uniform_real_distribution<double>(low, high)(random);
        };
        auto pick = [&](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
        Circuit c;
        c.nodes = 2;
        c.ground = pick(3) - 1;
        const int sources = 2 + pick(3);
        for (int k = 0; k < sources; ++k) {
            const bool forward = pick(4) != 0;
            const double internal = pick(2) == 0 ? 1e11 : std::pow(10.0, uniform(1.0, 6.0));
            c.parts.push_back(FixturePart(PartKind::CurrentSource, forward ? 0 : 1, forward ? 1 : 0,
                                       uniform(0.001, 1.0), internal, "J" + std::to_string(k + 1)));
        }
        const int loads = 1 + pick(3);
        for (int k = 0; k < loads; ++k) {
            const bool forward = pick(2) == 0;
            c.parts.push_back(FixturePart(PartKind::Resistor, forward ? 0 : 1, forward ? 1 : 0,
                                       std::pow(10.0, uniform(0.0, 4.0)), 0.0,
                                       "R" + std::to_string(k + 1)));
        }
        CheckAllModes(c, "seed " + std::to_string(seed));
        if (HasFailure()) {
            break;
        }
    }
}

TEST_F(Readings, RandomCircuitsWithIdealPartsAndDeadEnds) {
    uint32_t first = 1;
    uint32_t last = 300;
    if (const char* count = std::getenv("VOLTARIA_READINGS_COUNT")) {
        last = static_cast<uint32_t>(std::strtoul(count, nullptr, 10));
    }
    if (const char* one = std::getenv("VOLTARIA_READINGS_SEED")) {
        first = last = static_cast<uint32_t>(std::strtoul(one, nullptr, 10));
    }
    int failures = 0;
    for (uint32_t seed = first; seed <= last && failures < 5; ++seed) {
        circuitgen::Options options;
        // Mostly the small systems of the cofactor days (order 1 to 8), and
        // every fourth one larger.
        options.minNodes = 2;
        options.maxNodes = seed % 4 == 0 ? 14 : 7;
        options.maxExtraParts = seed % 4 == 0 ? 10 : 5;
        options.idealParts = seed % 3 != 0;
        options.maxDeadEnds = seed % 5 == 0 ? 0 : 3;
        const Circuit c = circuitgen::Generate(seed, options);
        for (SolverMode mode : {SolverMode::Exact, SolverMode::Indexed}) {
            const std::string problems = Check(c, mode);
            if (!problems.empty()) {
                ++failures;
                ADD_FAILURE() << "seed " << seed << " (" << c.nodes << " nodes, ground "
                              << c.ground << "), mode " << static_cast<int>(mode) << ":\n"
                              << problems << "netlist:\n"
                              << circuitgen::SpiceNetlist(c);
            }
        }
    }
}

} // namespace
