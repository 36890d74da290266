// Random circuits solved by the analysis and by ngspice: every component's
// voltage and current must agree.
#include "circuitfixture.h"
#include "circuitgen.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using namespace circuittest;

constexpr int kCircuits = 120;
constexpr double kRelative = 1e-6;
// Absolute floors, relative to the largest node voltage of the circuit: the
// conductances span 1e-11 S (an open switch) to 100 S (an ammeter), and the
// cofactor inversion leaves node voltages with errors of up to about 1e-8 of
// their size. A current is then known to that error over the part's
// resistance.
constexpr double kVoltFloor = 1e-8;
constexpr double kAmpFloor = 1e-9;
// The voltage across an open switch (1e11 ohm) may be set only by leakage of
// 1e-11 S against conductances near 1 S: a condition of about 1e11, which the
// cofactor inversion carries with a relative error of a few 1e-6.
constexpr double kOpenSwitchRelative = 1e-4;

bool Close(double actual, double expected, double floor, double relative = kRelative) {
    return std::abs(actual - expected) <= relative * std::abs(expected) + floor;
}

class Oracle : public NetworkTest {};

TEST_F(Oracle, RandomCircuitsAgreeWithNgspice) {
    const std::string ngspice = circuitgen::FindNgspice();
    if (ngspice.empty()) {
        GTEST_SKIP() << "ngspice is not installed (scripts/install-deps installs it); "
                        "the oracle comparison is skipped";
    }
    testsupport::TempDir dir;
    int failures = 0;
    // VOLTARIA_ORACLE_SEED=n replays one circuit (with VOLTARIA_TRACE to see
    // its matrices); VOLTARIA_ORACLE_COUNT=n tries n circuits.
    uint32_t first = 1;
    uint32_t last = kCircuits;
    if (const char* count = std::getenv("VOLTARIA_ORACLE_COUNT")) {
        last = static_cast<uint32_t>(std::strtoul(count, nullptr, 10));
    }
    if (const char* one = std::getenv("VOLTARIA_ORACLE_SEED")) {
        first = last = static_cast<uint32_t>(std::strtoul(one, nullptr, 10));
    }
    for (uint32_t seed = first; seed <= last && failures < 5; ++seed) {
        const circuitgen::Circuit c = circuitgen::Generate(seed);
        net.circuit.DeleteAll(0);
        messages.DeleteAll(0);
        sink.Clear();
        circuitgen::Build(c, net.circuit);
        Run();

        const std::filesystem::path file = dir.Path() / ("c" + std::to_string(seed) + ".cir");
        const std::string netlist = circuitgen::SpiceNetlist(c);
        std::ofstream(file) << netlist;
        std::vector<circuitgen::Reading> expected;
        const std::string output = circuitgen::RunNgspice(ngspice, file.string());
        ASSERT_TRUE(circuitgen::ExpectedReadings(c, circuitgen::ParseSpiceOutput(output), expected))
            << "ngspice gave no solution for seed " << seed << ":\n" << output;

        double scale = 1.0;
        for (const auto& [node, volts] : circuitgen::ParseSpiceOutput(output)) {
            scale = std::max(scale, std::abs(volts));
        }
        const double voltFloor = kVoltFloor * scale;
        std::ostringstream problems;
        if (net.anlz.pass != 1 || !sink.Messages().empty()) {
            problems << "  analysis ended in pass " << net.anlz.pass << " with "
                     << sink.Messages().size() << " message(s)\n";
        }
        // A circuit that reduces to one loop turns its current sources into
        // Thevenin sources: each then shows the loop current, the current
        // that leaves its terminals, instead of the current through its
        // internal resistance.
        const bool singleLoop = net.branches.GetSize() == 1;
        for (size_t k = 0; k < c.parts.size(); ++k) {
            const circuitgen::Part& p = c.parts[k];
            if (singleLoop && p.kind == circuitgen::PartKind::CurrentSource) {
                expected[k].current = p.value - expected[k].current;
                expected[k].voltage = expected[k].current * p.internal;
            }
            const CCompCell* cell = net.circuit.GetCell(p.name);
            if (!cell) {
                problems << "  " << p.name << " missing\n";
                continue;
            }
            const double v = cell->sign * cell->voltage.re;
            const double i = cell->sign * cell->current.re;
            // A voltmeter left in an open circuit shows nothing by design.
            const bool openVoltmeter = p.kind == circuitgen::PartKind::Voltmeter &&
                                       cell->voltage.re == 1e-11 &&
                                       std::abs(expected[k].current) < 1e-6;
            const double relative =
                p.kind == circuitgen::PartKind::OpenSwitch ? kOpenSwitchRelative : kRelative;
            const bool voltageOk =
                openVoltmeter || Close(v, expected[k].voltage, voltFloor, relative);
            // A current is read as the voltage across the part's resistance
            // (internal for a source): its floor follows from the voltage's.
            const double ohms = p.internal > 0.0 ? p.internal : p.value;
            const bool currentOk =
                Close(i, expected[k].current, std::max(kAmpFloor, voltFloor / ohms));
            if (!voltageOk || !currentOk || cell->voltage.im != 0.0 || cell->current.im != 0.0) {
                problems << "  " << p.name << " (" << circuitgen::KindName(p.kind) << ", n"
                         << p.a << "-n" << p.b << "): V " << v << " vs " << expected[k].voltage
                         << ", I " << i << " vs " << expected[k].current << "\n";
            }
        }
        if (!problems.str().empty()) {
            ++failures;
            ADD_FAILURE() << "seed " << seed << " (" << c.nodes << " nodes, ground "
                          << c.ground << ") disagrees with ngspice:\n"
                          << problems.str() << "netlist:\n"
                          << netlist;
        }
    }
}

// Lamps, bells, fans, fuses, diodes and push buttons in random places: every
// analysis ends, solved or refused, and balances its cells.
TEST_F(Oracle, CircuitsWithStateChangesAlwaysEnd) {
    static constexpr uint32_t kModels[] = {kLamp, kBell, kFan, kFuse, kDiode, 623};
    int solved = 0;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        const circuitgen::Circuit c = circuitgen::Generate(seed);
        net.circuit.DeleteAll(0);
        messages.DeleteAll(0);
        sink.Clear();
        circuitgen::Build(c, net.circuit);
        uint32_t pick = seed * 2654435761u;
        for (int k = 0; k < net.circuit.GetSize(); ++k) {
            CCompCell* cell = net.circuit.CellAt(k);
            if (cell->modelId != kResistor || (pick = pick * 1664525u + 1013904223u) % 3 == 0) {
                continue;
            }
            const std::string name = cell->Name();
            const VPoint t1 = cell->draw.points[0];
            const VPoint t2 = cell->draw.points[1];
            cell->BindModel(kModels[(pick >> 8) % std::size(kModels)]);
            cell->SetName(name);
            cell->draw.points[0] = t1;
            cell->draw.points[1] = t2;
            cell->draw.points[2] = VPoint{kIntMax, kIntMax};
            cell->draw.points[3] = VPoint{kIntMax, kIntMax};
            const double rating = 1.0 + (pick >> 16) % 12;
            if (cell->modelId == kDiode) {
                DiodeValues(*cell, 0.1 + rating / 10.0, 0.6);
            } else if (cell->modelId == kFuse) {
                BlockOf<voltmdls::FuseBlock>(*cell).ratedCurrent = rating / 20.0;
            } else if (cell->modelId != 623) {
                Rating(*cell, rating, rating / 4.0);
            }
        }
        Run();
        SCOPED_TRACE(seed);
        EXPECT_TRUE(net.anlz.pass == 1 || net.anlz.pass == 3) << net.anlz.pass;
        for (const std::string& text : sink.Texts()) {
            EXPECT_EQ(text.find("Allocation"), std::string::npos) << text;
        }
        solved += net.anlz.pass == 1 ? 1 : 0;
    }
    // Most of them are ordinary circuits that solve.
    EXPECT_GT(solved, 75);
}

} // namespace
