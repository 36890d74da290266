// odctool netlist: every example lesson and every fixture circuit of the
// readings tests, run through `odctool run --json` and through ngspice on
// the netlist odctool writes, give every component the same voltage and
// current; and the command's own ways of ending.
#include "toolrun.h"

#include "circuitlesson.h"
#include "lessonfixture.h"
#include "readingfixtures.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

using odctooltest::Q;
using odctooltest::RunTool;
using odctooltest::ToolResult;

// Agreement with a solver that works in double precision (as the oracle of
// the circuit tests): relative 1e-6, and floors relative to the circuit's
// largest node voltage. ngspice sums and factorises its conductances in
// double, so next to ideal parts (1e11 S) its own readings may move by
// about eps times the largest conductance times the largest voltage (a
// current), times the part's resistance for a voltage: the round-off bound
// of such a solve, which the comparison allows on top.
constexpr double kRelative = 1e-6;
constexpr double kVoltFloor = 1e-8;
constexpr double kAmpFloor = 1e-9;
constexpr double kEps = std::numeric_limits<double>::epsilon();
constexpr double kRoundOff = 4.0;

bool Close(double actual, double expected, double floor) {
    return std::abs(actual - expected) <= kRelative * std::abs(expected) + floor;
}

// One component as the netlist's comment describes it.
struct Described {
    std::string name;
    std::string plus; // its voltage reading is V(plus) - V(minus)
    std::string minus;
    double offset = 0.0; // its current reading is offset - ... or
    bool delivered = false;
    std::string resistor; // ... the current through this element
};

struct Element {
    std::string a;
    std::string b;
    double value = 0.0;
};

struct Netlist {
    std::vector<Described> parts;
    std::map<std::string, Element> resistors;
    std::vector<std::string> nodes; // every node but 0
    double strongest = 0.0;         // the largest conductance
    std::string text;
};

Netlist Parse(const std::string& text) {
    Netlist n;
    n.text = text;
    static const std::regex comment(
        R"(^\* (.*): [^;]*; reading V\(([^,]+),([^)]+)\), current (?:([-+0-9.eE]+)-)?I\(([^)]+)\)$)");
    static const std::regex resistor(R"(^(R\S*) (\S+) (\S+) (\S+)$)");
    static const std::regex element(R"(^[RVI]\S* (\S+) (\S+) .*$)");
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, comment)) {
            Described d;
            d.name = m[1];
            d.plus = m[2];
            d.minus = m[3];
            d.delivered = m[4].matched;
            d.offset = d.delivered ? std::stod(m[4]) : 0.0;
            d.resistor = m[5];
            n.parts.push_back(d);
        } else if (std::regex_match(line, m, resistor)) {
            n.resistors[m[1]] = Element{m[2], m[3], std::stod(m[4])};
            n.strongest = std::max(n.strongest, 1.0 / std::stod(m[4]));
        }
        if (std::regex_match(line, m, element)) {
            for (const std::string& node : {m[1].str(), m[2].str()}) {
                if (node != "0" &&
                    std::find(n.nodes.begin(), n.nodes.end(), node) == n.nodes.end()) {
                    n.nodes.push_back(node);
                }
            }
        }
    }
    return n;
}

// The netlist with a control block that prints every node voltage with 15
// digits in place of its ".op" and ".end".
std::string WithPrints(const Netlist& n) {
    std::string text = n.text;
    const size_t op = text.rfind(".op\n");
    text.erase(op);
    text += ".control\nset numdgt=15\nop\n";
    for (const std::string& node : n.nodes) {
        text += "print v(" + node + ")\n";
    }
    return text + ".endc\n.end\n";
}

class LessonsAgainstNgspice : public testsupport::RecordingTest {
protected:
    void SetUp() override {
        ngspice = circuitgen::FindNgspice();
        if (ngspice.empty()) {
            GTEST_SKIP() << "ngspice is not installed (scripts/install-deps installs it)";
        }
    }

    // Runs every circuit of the lesson both ways; the problems found.
    std::string Compare(const std::filesystem::path& lesson) {
        std::ostringstream problems;
        problems.precision(15);
        const ToolResult run = RunTool({"run", Q(lesson), "--json"});
        if (run.exitCode < 0) {
            return "  odctool run did not end\n";
        }
        const nlohmann::json results = nlohmann::json::parse(run.out, nullptr, false);
        if (results.is_discarded()) {
            return "  odctool run --json printed no JSON: " + run.err + "\n";
        }
        for (const nlohmann::json& circuit : results["circuits"]) {
            if (!circuit["solved"].get<bool>()) {
                continue;
            }
            const std::string name = circuit["name"];
            ++circuits;
            const ToolResult exported = RunTool({"netlist", Q(lesson), "--circuit", Q(name)});
            if (exported.exitCode != 0) {
                problems << "  " << name << ": netlist ended with " << exported.exitCode << ": "
                         << exported.err << "\n";
                continue;
            }
            const Netlist netlist = Parse(exported.out);
            // ngspice takes the netlist as it is...
            const std::filesystem::path plain = dir.Path() / "plain.cir";
            std::ofstream(plain) << netlist.text;
            const std::string asIs = circuitgen::RunNgspice(ngspice, plain.string());
            if (asIs.find("rror") != std::string::npos) {
                problems << "  " << name << ": ngspice refuses the netlist:\n" << asIs << "\n";
                continue;
            }
            // ... and with prints of every node voltage.
            const std::filesystem::path printed = dir.Path() / "printed.cir";
            std::ofstream(printed) << WithPrints(netlist);
            const auto volts =
                circuitgen::ParseSpiceOutput(circuitgen::RunNgspice(ngspice, printed.string()));
            double scale = 1.0;
            for (const auto& [node, v] : volts) {
                scale = std::max(scale, std::abs(v));
            }
            auto v = [&](const std::string& node) {
                const auto it = volts.find(node);
                return node == "0" ? 0.0 : it == volts.end() ? std::nan("") : it->second;
            };
            const nlohmann::json& components = circuit["components"];
            if (components.size() != netlist.parts.size()) {
                problems << "  " << name << ": " << components.size() << " components, "
                         << netlist.parts.size() << " in the netlist\n";
                continue;
            }
            for (size_t k = 0; k < netlist.parts.size(); ++k) {
                const Described& d = netlist.parts[k];
                const nlohmann::json& part = components[k];
                const auto found = netlist.resistors.find(d.resistor);
                if (found == netlist.resistors.end()) {
                    problems << "  " << name << " " << d.name << ": no element " << d.resistor
                             << "\n";
                    continue;
                }
                const Element& r = found->second;
                const double volts = v(d.plus) - v(d.minus);
                const double through = (v(r.a) - v(r.b)) / r.value;
                const double amps = d.delivered ? d.offset - through : through;
                const double terminal = part["terminal"]["re"];
                const double current = part["current"]["re"];
                // A voltmeter in an open circuit shows nothing by design.
                const bool openVoltmeter = part["model"]["id"] == 686 && terminal == 1e-11;
                const double solve = kRoundOff * kEps * netlist.strongest * scale;
                const bool ok =
                    part["name"] == d.name &&
                    (openVoltmeter ||
                     Close(terminal, volts, kVoltFloor * scale + solve * r.value)) &&
                    Close(current, amps, std::max(kAmpFloor, kVoltFloor * scale / r.value) + solve);
                ++checked;
                if (!ok) {
                    problems << "  " << name << " " << d.name << " (" << part["name"] << "): V "
                             << terminal << " vs " << volts << ", I " << current << " vs " << amps
                             << "\n";
                }
            }
            if (!problems.str().empty()) {
                problems << "netlist:\n" << netlist.text;
            }
        }
        return problems.str();
    }

    std::string ngspice;
    testsupport::TempDir dir;
    int circuits = 0;
    int checked = 0;
};

TEST_F(LessonsAgainstNgspice, EveryExampleLesson) {
    int lessons = 0;
    for (const auto& entry : std::filesystem::directory_iterator(LESSON_BUILD_DIR)) {
        if (entry.path().extension() != ".odc") {
            continue;
        }
        ++lessons;
        const std::string problems = Compare(entry.path());
        EXPECT_TRUE(problems.empty()) << entry.path().filename() << ":\n" << problems;
    }
    EXPECT_GE(lessons, 10);
    EXPECT_GE(circuits, lessons);
    EXPECT_GT(checked, 3 * circuits);
}

TEST_F(LessonsAgainstNgspice, EveryFixtureOfTheReadingsTests) {
    lessontest::TestApp app;
    for (const circuittest::ReadingFixture& f : circuittest::ReadingFixtures()) {
        const std::filesystem::path lesson = dir.Path() / "fixture.odc";
        std::string error;
        ASSERT_TRUE(circuitgen::WriteLesson(f.circuit, app, lesson, &error)) << error;
        const int before = circuits;
        const std::string problems = Compare(lesson);
        EXPECT_TRUE(problems.empty()) << f.what << ":\n" << problems;
        EXPECT_EQ(circuits, before + 1) << f.what << ": not solved";
    }
}

class NetlistCommand : public testsupport::RecordingTest {
protected:
    lessontest::TestApp app;
    testsupport::TempDir dir;
};

TEST_F(NetlistCommand, WritesTheFileOrSaysWhyNot) {
    circuitgen::Circuit c;
    c.nodes = 2;
    c.ground = 0;
    c.parts = {circuittest::FixturePart(circuitgen::PartKind::Battery, 0, 1, 4.5, 1.0, "E"),
               circuittest::FixturePart(circuitgen::PartKind::Resistor, 1, 0, 100.0, 0.0,
                                        "R\xE8.end")};
    const std::filesystem::path lesson = dir.Path() / "l.odc";
    std::string error;
    ASSERT_TRUE(circuitgen::WriteLesson(c, app, lesson, &error)) << error;

    const std::filesystem::path out = dir.Path() / "l.cir";
    ToolResult r = RunTool({"netlist", Q(lesson), "-o", Q(out)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(out);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A name is written in printable ASCII: any other byte as \xNN, so that
    // nothing a name holds can reach the netlist's own lines.
    EXPECT_NE(text.find("* R\\xE8.end: resistor;"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 9), ".op\n.end\n");
    EXPECT_EQ(text.find("\n.end\n"), text.size() - 6);

    struct Case {
        QStringList args;
        int status;
        const char* says;
    };
    const Case cases[] = {
        {{"netlist", Q(lesson), "--circuit", "Nessuno"}, 2, "no circuit control named"},
        {{"netlist", Q(dir.Path() / "missing.odc")}, 2, "cannot read"},
        {{"netlist", Q(lesson), "-o", Q(lesson)}, 2, "is the input file"},
        {{"netlist", Q(lesson), "--bogus"}, 2, "unknown option"},
        {{"netlist"}, 2, "needs a lesson"},
    };
    for (const Case& k : cases) {
        r = RunTool(k.args);
        EXPECT_EQ(r.exitCode, k.status) << k.args.join(' ').toStdString();
        EXPECT_NE(r.err.find(k.says), std::string::npos) << r.err;
    }

    // A circuit that cannot be analysed writes nothing.
    c.parts.push_back(circuittest::FixturePart(circuitgen::PartKind::Resistor, 1, 2, 10.0));
    c.parts.back().name = "Rx";
    c.nodes = 3;
    const std::filesystem::path broken = dir.Path() / "broken.odc";
    ASSERT_TRUE(circuitgen::WriteLesson(c, app, broken, &error)) << error;
    const std::filesystem::path none = dir.Path() / "none.cir";
    r = RunTool({"netlist", Q(broken), "-o", Q(none)});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("cannot be analysed"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(none));
}

} // namespace
