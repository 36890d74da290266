// The fast analysis (indexed passes, sparse factorisation) gives what the
// designed algorithms give: the same report, the same cells left in the
// circuit, the same signs, states and readings, on random circuits and on
// the small fixtures that exercise each rule.
#include "circuitfixture.h"
#include "circuitgen.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

using namespace circuittest;
using voltaria::circuit::SetSolverMode;
using voltaria::circuit::SolverMode;

constexpr double kRelative = 1e-9;

struct Outcome {
    std::vector<std::string> report;
    int pass = 0;
    struct Cell {
        std::string name;
        int sign = 0;
        int32_t state = 0;
        CCmplx voltage;
        CCmplx current;
    };
    std::vector<Cell> cells;
};

using Draw = std::function<void(CElnNetwork&)>;

class Differential : public CircuitTest {
protected:
    ~Differential() override { SetSolverMode(SolverMode::FromEnvironment); }

    Outcome Run(const Draw& draw, SolverMode mode) {
        SetSolverMode(mode);
        CElnArray messages;
        Outcome out;
        {
            CElnNetwork net(nullptr, &messages);
            draw(net);
            CircuitRunInfo info;
            info.caption = "C";
            info.documentTitle = "L";
            net.RunCircuit(info);
            out.pass = net.anlz.pass;
            for (int i = 0; i < net.circuit.GetSize(); ++i) {
                const CCompCell* cell = net.circuit.CellAt(i);
                out.cells.push_back({cell->Name(), cell->sign, cell->draw.points[4].y,
                                     cell->voltage, cell->current});
            }
        }
        for (int i = 0; i < messages.GetSize(); ++i) {
            out.report.push_back(static_cast<CResVwMsg*>(messages.GetAt(i))->text);
        }
        messages.DeleteAll(0);
        SetSolverMode(SolverMode::FromEnvironment);
        return out;
    }

    // The outcome of `mode` against the designed algorithms' `expected`.
    // Another factorisation rounds differently: a branch whose current is
    // zero but for rounding may then come out reversed, and circuits that
    // mix 1e-11 S with 100 S lose digits in either solver, so those
    // comparisons take `relative` = 1e-4 (as the ngspice oracle does for
    // open switches) and accept a reversed sign on a
    // current within the rounding floor.
    static void ExpectSame(const Outcome& expected, const Outcome& actual, const std::string& what,
                           double relative = kRelative) {
        SCOPED_TRACE(what);
        EXPECT_EQ(actual.report, expected.report);
        EXPECT_EQ(actual.pass, expected.pass);
        ASSERT_EQ(actual.cells.size(), expected.cells.size());
        // Readings agree to a relative 1e-9, with a floor set by the
        // circuit's largest reading.
        double scaleV = 0.0;
        double scaleI = 0.0;
        for (const auto& c : expected.cells) {
            scaleV = std::max(scaleV, c.voltage.Abs());
            scaleI = std::max(scaleI, c.current.Abs());
        }
        auto close = [relative](const CCmplx& a, const CCmplx& b, double scale) {
            const double tolerance = relative * (std::max(a.Abs(), b.Abs()) + scale);
            return std::abs(a.re - b.re) <= tolerance && std::abs(a.im - b.im) <= tolerance;
        };
        for (size_t k = 0; k < expected.cells.size(); ++k) {
            const auto& e = expected.cells[k];
            const auto& a = actual.cells[k];
            EXPECT_EQ(a.name, e.name);
            EXPECT_EQ(a.state, e.state) << e.name;
            if (relative > kRelative && a.sign != e.sign &&
                std::max(a.current.Abs(), e.current.Abs()) <= relative * scaleI) {
                continue; // no current: its direction is rounding
            }
            EXPECT_EQ(a.sign, e.sign) << e.name;
            EXPECT_TRUE(close(a.voltage, e.voltage, scaleV))
                << e.name << " V " << a.voltage.re << " vs " << e.voltage.re;
            EXPECT_TRUE(close(a.current, e.current, scaleI))
                << e.name << " I " << a.current.re << " vs " << e.current.re;
        }
    }

    // Exact against Indexed, and against Factorised (every system through
    // the sparse solver, singular ones included).
    void Compare(const Draw& draw, const std::string& what) {
        const Outcome exact = Run(draw, SolverMode::Exact);
        ExpectSame(exact, Run(draw, SolverMode::Indexed), what + " indexed");
        ExpectSame(exact, Run(draw, SolverMode::Factorised), what + " factorised", 1e-4);
    }
};

TEST_F(Differential, RandomCircuitsGiveTheSameResults) {
    circuitgen::Options options;
    options.minNodes = 2;
    options.maxNodes = 9; // order 8 at most: the cofactor inverse stays quick
    options.maxExtraParts = 8;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        circuitgen::Circuit circuit = circuitgen::Generate(seed, options);
        if (seed % 3 == 0) {
            circuit.ground = -1; // a temporary ground is placed
        }
        Compare([&](CElnNetwork& net) { circuitgen::Build(circuit, net.circuit); },
                "seed " + std::to_string(seed));
        if (HasFailure()) {
            break;
        }
    }
}

// Ideal batteries, switches and ammeters, grounds on dead ends and behind
// merged groups: the designed and the indexed algorithms give the same
// names, signs and readings (both solve systems up to order 8 dense).
TEST_F(Differential, IdealPartsAndDeadEndsGiveTheSameResults) {
    circuitgen::Options options;
    options.minNodes = 2;
    options.maxNodes = 5;
    options.maxExtraParts = 6;
    options.idealParts = true;
    options.maxDeadEnds = 2;
    int compared = 0;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        const circuitgen::Circuit circuit = circuitgen::Generate(seed, options);
        if (circuit.nodes > 9) {
            continue; // order 9 and more is factorised by the indexed algorithms
        }
        ++compared;
        const Draw draw = [&](CElnNetwork& net) { circuitgen::Build(circuit, net.circuit); };
        ExpectSame(Run(draw, SolverMode::Exact), Run(draw, SolverMode::Indexed),
                   "seed " + std::to_string(seed));
        if (HasFailure()) {
            break;
        }
    }
    EXPECT_GT(compared, 100);
}

// Circuits drawn with wires, grounds, lamps, diodes and switches: every
// rule of the passes (dangling and parallel wires, unconnected parts,
// separate loops, burning loads, switching diodes, open switches).
TEST_F(Differential, FixturesGiveTheSameResults) {
    const std::vector<std::pair<std::string, Draw>> fixtures = {
        {"loop with wires and a dangling wire",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 9.0, 1.0);
             b.Path({P(0, 0), P(100, 0)});
             Ohms(b.Part(kResistor, P(100, 0), P(100, 100), "R1"), 100.0);
             b.Path({P(100, 100), P(0, 100)});
             b.Wire(P(100, 0), P(200, 0));
             b.Wire(P(0, 0), P(100, 0)); // parallel to the first wire
             b.Ground(P(0, 100));
         }},
        {"parallel and series groups without ground",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 12.0, 0.5);
             Ohms(b.Part(kResistor, P(0, 0), P(100, 0), "R1"), 10.0);
             Ohms(b.Part(kResistor, P(0, 0), P(100, 0), "R2"), 30.0);
             Ohms(b.Part(kResistor, P(100, 0), P(100, 50), "R3"), 5.0);
             Ohms(b.Part(kResistor, P(100, 50), P(100, 100), "R4"), 7.0);
             b.Wire(P(100, 100), P(0, 100));
         }},
        {"a lamp that burns out",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 12.0, 0.1);
             Rating(b.Part(kLamp, P(0, 0), P(100, 0), "B"), 3.0, 1.0);
             Ohms(b.Part(kResistor, P(100, 0), P(100, 100), "R"), 5.0);
             Ohms(b.Part(kResistor, P(0, 0), P(100, 100), "R2"), 50.0);
             b.Wire(P(100, 100), P(0, 100));
             b.Ground(P(0, 100));
         }},
        {"diodes both ways",
         [](CElnNetwork& net) {
             // One of them conducts and the analysis runs a second pass.
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 12.0, 0.1);
             DiodeValues(b.Part(kDiode, P(0, 0), P(100, 0), "D1"), 1.0, 0.7);
             DiodeValues(b.Part(kDiode, P(100, 100), P(200, 100), "D2"), 1.0, 0.7);
             Ohms(b.Part(kResistor, P(100, 0), P(100, 100), "R"), 50.0);
             Ohms(b.Part(kResistor, P(100, 0), P(200, 100), "R2"), 20.0);
             Ohms(b.Part(kResistor, P(200, 100), P(0, 100), "R3"), 20.0);
             b.Ground(P(0, 100));
         }},
        {"open switch and meters",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 6.0, 0.2);
             SwitchState(b.Part(kSwitch, P(0, 0), P(100, 0), "SW"), false);
             Ohms(b.Part(kResistor, P(100, 0), P(100, 100), "R"), 10.0);
             MeterOhms(b.Part(kVoltmeter, P(100, 0), P(100, 100), "V"), 1e7);
             MeterOhms(b.Part(kAmmeter, P(100, 100), P(0, 100), "A"), 0.01);
             b.Ground(P(0, 100));
         }},
        {"two separate loops",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 6.0, 0.2);
             Ohms(b.Part(kResistor, P(0, 0), P(0, 100), "R"), 10.0);
             Source(b.Part(kBattery, P(300, 100), P(300, 0), "E2"), 6.0, 0.2);
             Ohms(b.Part(kResistor, P(300, 0), P(300, 100), "R2"), 10.0);
         }},
        {"unconnected resistor and a wire loop",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 6.0, 0.2);
             Ohms(b.Part(kResistor, P(0, 0), P(0, 100), "R"), 10.0);
             Ohms(b.Part(kResistor, P(0, 0), P(100, 0), "Rx"), 10.0);
             b.Path({P(300, 0), P(400, 0), P(400, 100), P(300, 100), P(300, 0)});
         }},
        {"collinear, series and parallel wires",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 9.0, 1.0);
             b.Path({P(0, 0), P(50, 0), P(100, 0)}); // collinear: joined
             b.Path({P(0, 0), P(0, -50), P(100, -50), P(100, 0)}); // in series, parallel
             b.Wire(P(100, 0), P(100, -50));
             Ohms(b.Part(kResistor, P(100, 0), P(100, 100), "R1"), 100.0);
             b.Path({P(100, 100), P(50, 100), P(0, 100)});
             b.Wire(P(100, 100), P(0, 100)); // parallel to the path below
             b.Ground(P(0, 100));
         }},
        {"two grounds on different points",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 9.0, 1.0);
             Ohms(b.Part(kResistor, P(0, 0), P(100, 0), "R1"), 40.0);
             Ohms(b.Part(kResistor, P(100, 0), P(100, 100), "R2"), 60.0);
             Ohms(b.Part(kResistor, P(100, 0), P(200, 0), "R3"), 30.0);
             b.Ground(P(0, 100));
             b.Ground(P(200, 0));
             b.Wire(P(100, 100), P(0, 100));
         }},
        {"a ground that touches nothing",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 9.0, 1.0);
             Ohms(b.Part(kResistor, P(0, 0), P(0, 100), "R1"), 40.0);
             b.Ground(P(300, 300));
             b.Ground(P(0, 100));
         }},
        {"resistors of 0 ohm",
         [](CElnNetwork& net) {
             // Refused by the data check before any solving.
             Builder b(net.circuit);
             Source(b.Part(kBattery, P(0, 100), P(0, 0), "E"), 9.0, 1.0);
             Ohms(b.Part(kResistor, P(0, 0), P(0, 100), "R1"), 10.0);
             Ohms(b.Part(kResistor, P(0, 0), P(100, 50), "Z1"), 0.0);
             Ohms(b.Part(kResistor, P(100, 50), P(0, 100), "Z2"), 0.0);
             Ohms(b.Part(kResistor, P(100, 50), P(200, 50), "Z3"), 0.0);
             Ohms(b.Part(kResistor, P(200, 50), P(0, 0), "R2"), 10.0);
             Ohms(b.Part(kResistor, P(200, 50), P(0, 100), "R3"), 10.0);
             b.Ground(P(0, 100));
         }},
        {"current source across a resistor",
         [](CElnNetwork& net) {
             Builder b(net.circuit);
             CurrentSource(b.Part(kCurrentSource, P(0, 100), P(0, 0), "J"), 0.5, 1e6);
             Ohms(b.Part(kResistor, P(0, 0), P(0, 100), "R"), 10.0);
             Ohms(b.Part(kResistor, P(0, 0), P(100, 0), "R1"), 20.0);
             Ohms(b.Part(kResistor, P(100, 0), P(0, 100), "R2"), 20.0);
             b.Ground(P(0, 100));
         }},
    };
    for (const auto& [what, draw] : fixtures) {
        Compare(draw, what);
    }
}

TEST_F(Differential, TheSwitchChoosesTheAlgorithms) {
    const char* saved = std::getenv("VOLTARIA_EXACT_SOLVER");
    const std::string kept = saved ? saved : "";
    struct Case {
        const char* env; // null: unset
        SolverMode set;
        SolverMode expected;
    };
    const Case cases[] = {
        {nullptr, SolverMode::FromEnvironment, SolverMode::Indexed},
        {"1", SolverMode::FromEnvironment, SolverMode::Exact},
        {"0", SolverMode::FromEnvironment, SolverMode::Indexed},
        {"1", SolverMode::Factorised, SolverMode::Factorised},
        {nullptr, SolverMode::Exact, SolverMode::Exact},
    };
    for (const Case& c : cases) {
        if (c.env) {
            setenv("VOLTARIA_EXACT_SOLVER", c.env, 1);
        } else {
            unsetenv("VOLTARIA_EXACT_SOLVER");
        }
        SetSolverMode(c.set);
        EXPECT_EQ(voltaria::circuit::EffectiveSolverMode(), c.expected)
            << (c.env ? c.env : "unset") << " " << static_cast<int>(c.set);
    }
    SetSolverMode(SolverMode::FromEnvironment);
    if (saved) {
        setenv("VOLTARIA_EXACT_SOLVER", kept.c_str(), 1);
    } else {
        unsetenv("VOLTARIA_EXACT_SOLVER");
    }
}

// Resistor grids of 3 x 3 nodes and more: the sparse solver against the
// cofactor inverse where that still finishes (order 8), and the indexed
// passes with the sparse solver on larger grids against the readings of
// Kirchhoff's current law at every node.
circuitgen::Circuit Grid(int side) {
    circuitgen::Circuit circuit;
    circuit.nodes = side * side;
    circuit.ground = 0;
    int k = 0;
    auto node = [side](int r, int c) { return r * side + c; };
    for (int r = 0; r < side; ++r) {
        for (int c = 0; c < side; ++c) {
            for (const auto& [dr, dc] : {std::pair{0, 1}, std::pair{1, 0}}) {
                if (r + dr < side && c + dc < side) {
                    circuitgen::Part part;
                    part.a = node(r, c);
                    part.b = node(r + dr, c + dc);
                    part.value = 10.0 + (k * 37 % 90);
                    part.name = "R" + std::to_string(++k);
                    circuit.parts.push_back(part);
                }
            }
        }
    }
    circuitgen::Part battery;
    battery.kind = circuitgen::PartKind::Battery;
    battery.a = 0;
    battery.b = side * side - 1;
    battery.value = 9.0;
    battery.internal = 0.5;
    battery.name = "E";
    circuit.parts.push_back(battery);
    return circuit;
}

TEST_F(Differential, GridOfOrderEightGivesTheSameResults) {
    const circuitgen::Circuit grid = Grid(3);
    Compare([&](CElnNetwork& net) { circuitgen::Build(grid, net.circuit); }, "grid 3 x 3");
}

TEST_F(Differential, LargeGridKeepsKirchhoffsCurrentLaw) {
    const int side = 12;
    const circuitgen::Circuit grid = Grid(side);
    const Outcome out =
        Run([&](CElnNetwork& net) { circuitgen::Build(grid, net.circuit); }, SolverMode::Indexed);
    ASSERT_EQ(out.pass, 1);
    // The current leaving each node through the parts (first terminal at a)
    // sums to zero.
    std::vector<double> net(static_cast<size_t>(side * side), 0.0);
    double largest = 0.0;
    for (size_t k = 0; k < grid.parts.size(); ++k) {
        const auto& part = grid.parts[k];
        const auto& cell = out.cells[k];
        ASSERT_EQ(cell.name, part.name);
        const double i = cell.sign * cell.current.re;
        net[static_cast<size_t>(part.a)] += i;
        net[static_cast<size_t>(part.b)] -= i;
        largest = std::max(largest, std::abs(i));
    }
    ASSERT_GT(largest, 0.0);
    for (double sum : net) {
        EXPECT_NEAR(sum, 0.0, 1e-9 * largest);
    }
}

} // namespace
