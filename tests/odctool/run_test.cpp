// odctool run on lessons written by the lesson library: the text and JSON
// forms of the results, and the exit status of each way a run can end.
#include "toolrun.h"

#include "circuitfixture.h"
#include "lessonfixture.h"

#include <nlohmann/json.hpp>

#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

using circuittest::kBattery;
using circuittest::kResistor;
using circuittest::Ohms;
using circuittest::P;
using circuittest::Source;

using odctooltest::Q;
using odctooltest::RunTool;
using odctooltest::ToolResult;

CCompCell* Named(CCompCell* cell, const char* name) {
    cell->SetName(name);
    return cell;
}

// A wire between two points, laid out as the editor lays out a short.
void Wire(CElnNetwork& net, VPoint a, VPoint b) {
    auto* wire = new CCompCell(kModelShort);
    wire->MakeUniqueName(net.circuit, false);
    wire->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, a, CompSetCentre1);
    wire->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, b, CompSetCentre2);
    net.circuit.Add(wire);
}

class RunCommand : public testsupport::RecordingTest {
protected:
    // A lesson with one circuit control: a battery (E, Rint) across a
    // resistor R, grounded at the battery's lower terminal; with `floating`,
    // a resistor "Rx" connected to nothing as well.
    std::filesystem::path WriteLesson(const std::string& file, double e, double rint, double r,
                                      bool floating = false) {
        CVL32EDoc doc(app, &shell);
        auto circuit = std::make_unique<COUT_VW_CrcCtl>(&doc);
        circuit->SetName("Circuit1");
        circuit->rect = VRect{20, 80, 620, 400};
        // Cells laid out by the model library, as the editor places them, so
        // that reading the lesson lays them out the same way again.
        CElnNetwork& net = *circuit->network;
        CCompCell* battery = Named(lessontest::PlaceCell(net, kBattery, P(100, 100), 1), "E");
        CCompCell* resistor = Named(lessontest::PlaceCell(net, kResistor, P(200, 100), 1), "R");
        Source(*battery, e, rint);
        Ohms(*resistor, r);
        Wire(net, battery->draw.points[0], resistor->draw.points[0]);
        Wire(net, battery->draw.points[1], resistor->draw.points[1]);
        CCompCell* ground = lessontest::PlaceCell(net, kModelGround, battery->draw.points[0]);
        if (ground->draw.points[0].x != battery->draw.points[0].x ||
            ground->draw.points[0].y != battery->draw.points[0].y) {
            Wire(net, ground->draw.points[0], battery->draw.points[0]);
        }
        if (floating) {
            Ohms(*Named(lessontest::PlaceCell(net, kResistor, P(400, 100), 1), "Rx"), 10.0);
            // A closed switch and a blown fuse, connected to nothing either.
            circuittest::SwitchState(
                *Named(lessontest::PlaceCell(net, circuittest::kSwitch, P(500, 100), 1), "SW"),
                true);
            CCompCell* fuse =
                Named(lessontest::PlaceCell(net, circuittest::kFuse, P(600, 100), 1), "Fs");
            circuittest::BlockOf<voltmdls::FuseBlock>(*fuse).resistance = 1e11;
        }
        doc.controls.Add(std::move(circuit));
        const auto path = dir.Path() / file;
        std::string error;
        EXPECT_TRUE(doc.WriteFile(path, &error)) << error;
        return path;
    }

    testsupport::TempDir dir;
    lessontest::TestApp app;
    lessontest::TestShell shell;
};

// The text line of a component: "ID CAPTION NAME V=... I=...".
std::string LineOf(const std::string& out, const std::string& name) {
    size_t at = 0;
    while ((at = out.find('\n', at)) != std::string::npos) {
        ++at;
        const size_t end = out.find('\n', at);
        const std::string line = out.substr(at, end - at);
        if (line.find(" " + name + " V=") != std::string::npos) {
            return line;
        }
    }
    return {};
}

// The current of a line in amperes: "I=818.2 mA".
double CurrentIn(const std::string& line) {
    const size_t at = line.find(" I=");
    if (at == std::string::npos) {
        return -1.0;
    }
    size_t used = 0;
    const double value = std::stod(line.substr(at + 3), &used);
    const std::string unit = line.substr(at + 3 + used + 1, 2);
    return unit[0] == 'm' ? value / 1000 : unit.rfind("\xC2", 0) == 0 ? value / 1e6 : value;
}

TEST_F(RunCommand, SolvedCircuitPrintsEachComponentsResults) {
    const double e = 12.0, rint = 0.5, r = 5.5;
    const auto lesson = WriteLesson("ohm.odc", e, rint, r);
    const ToolResult run = RunTool({"run", Q(lesson)});
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_NE(run.out.find("circuit Circuit1: solved"), std::string::npos) << run.out;
    const std::string battery = LineOf(run.out, "E");
    const std::string resistor = LineOf(run.out, "R");
    ASSERT_FALSE(battery.empty()) << run.out;
    ASSERT_FALSE(resistor.empty()) << run.out;
    EXPECT_EQ(resistor.rfind("  602 ", 0), 0u) << resistor;
    // Four digits: 2 A here.
    EXPECT_NEAR(CurrentIn(resistor), e / (r + rint), 1e-3) << resistor;
    // Neither wires nor the ground are listed, and a resistor has no state.
    EXPECT_EQ(run.out.find(" g V="), std::string::npos) << run.out;
    EXPECT_EQ(resistor.substr(resistor.size() - 2), " A") << resistor;
    // The battery shows the voltage between its terminals, its EMF less the
    // drop inside: 12 V - 2 A x 0.5 ohm.
    EXPECT_NE(battery.find(" V=11 V "), std::string::npos) << battery;
}

TEST_F(RunCommand, JsonFormHoldsTheSameResults) {
    const double e = 9.0, rint = 1.0, r = 2.0;
    const auto lesson = WriteLesson("ohm.odc", e, rint, r);
    // On the design screen, and rescaled to the two larger screens: the
    // circuit stays connected and gives the same readings.
    for (const QStringList& args : {QStringList{"run", Q(lesson), "--json"},
                                    QStringList{"run", "--json", "--screen", "640x480", Q(lesson)},
                                    QStringList{"run", "--json", "--screen", "800x600", Q(lesson)},
                                    QStringList{"run", "--json", "--screen=1024x768", Q(lesson)}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolResult run = RunTool(args);
        ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
        const nlohmann::json doc = nlohmann::json::parse(run.out);
        EXPECT_TRUE(doc["solved"].get<bool>());
        ASSERT_EQ(doc["circuits"].size(), 1u);
        const nlohmann::json& circuit = doc["circuits"][0];
        EXPECT_EQ(circuit["name"], "Circuit1");
        ASSERT_EQ(circuit["components"].size(), 2u) << run.out;
        for (const nlohmann::json& part : circuit["components"]) {
            EXPECT_NEAR(std::abs(part["current"]["re"].get<double>()), e / (r + rint), 1e-9);
            EXPECT_EQ(part["current"]["im"].get<double>(), 0.0);
            EXPECT_TRUE(part["state"].is_null());
            EXPECT_FALSE(part["model"]["caption"].get<std::string>().empty());
        }
        const nlohmann::json& resistor = circuit["components"][1];
        EXPECT_EQ(resistor["name"], "R");
        EXPECT_EQ(resistor["model"]["id"], 602);
        EXPECT_NEAR(std::abs(resistor["voltage"]["re"].get<double>()), e * r / (r + rint), 1e-9);
        EXPECT_NEAR(std::abs(resistor["terminal"]["re"].get<double>()), e * r / (r + rint), 1e-9);
        // The battery keeps the stored drop over its internal resistance and
        // adds the voltage between its terminals.
        const nlohmann::json& battery = circuit["components"][0];
        EXPECT_NEAR(std::abs(battery["voltage"]["re"].get<double>()), e * rint / (r + rint), 1e-9);
        EXPECT_NEAR(battery["terminal"]["re"].get<double>(), e * r / (r + rint), 1e-9);
    }
    // The screen after the command wins; the lesson's design otherwise.
    EXPECT_EQ(nlohmann::json::parse(RunTool({"run", Q(lesson), "--json"}).out)["screen"]["width"],
              640);
    EXPECT_EQ(
        nlohmann::json::parse(
            RunTool({"run", Q(lesson), "--json", "--screen=1024x768"}).out)["screen"]["width"],
        1024);
}

TEST_F(RunCommand, UnconnectedPartIsReportedWithStatusOne) {
    const auto lesson = WriteLesson("loose.odc", 10.0, 1.0, 4.0, true);
    const ToolResult run = RunTool({"run", Q(lesson)});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.out.find("cannot be analysed"), std::string::npos) << run.out;
    // Report names are padded to three characters.
    EXPECT_NE(run.out.find("\n   Rx -"), std::string::npos) << run.out;

    // A part's state comes from its model's data block; a resistor has none.
    EXPECT_EQ(LineOf(run.out, "SW").substr(LineOf(run.out, "SW").size() - 7), " closed") << run.out;
    EXPECT_EQ(LineOf(run.out, "Fs").substr(LineOf(run.out, "Fs").size() - 6), " blown") << run.out;
    EXPECT_EQ(LineOf(run.out, "Rx").substr(LineOf(run.out, "Rx").size() - 2), " A") << run.out;

    const ToolResult json = RunTool({"run", Q(lesson), "--json"});
    EXPECT_EQ(json.exitCode, 1);
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    EXPECT_FALSE(doc["solved"].get<bool>());
    const auto& parts = doc["circuits"][0]["components"];
    ASSERT_EQ(parts.size(), 5u) << json.out;
    EXPECT_TRUE(parts[2]["state"].is_null());
    EXPECT_EQ(parts[3]["state"], "closed");
    EXPECT_EQ(parts[4]["state"], "blown");
    const auto& report = doc["circuits"][0]["report"];
    ASSERT_GE(report.size(), 3u) << json.out;
    bool listed = false;
    for (size_t k = 2; k < report.size(); ++k) {
        listed = listed || report[k].get<std::string>().rfind(" Rx -", 0) == 0;
    }
    EXPECT_TRUE(listed) << json.out;
}

TEST_F(RunCommand, UnreadableFileGivesOneLineAndStatusTwo) {
    const auto damaged = dir.Path() / "damaged.odc";
    {
        // A real lesson cut short.
        const auto whole = WriteLesson("whole.odc", 10.0, 1.0, 4.0);
        std::ifstream in(whole, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    }
    const auto garbage = dir.Path() / "garbage.odc";
    std::ofstream(garbage, std::ios::binary) << "this is not a lesson";
    for (const auto& path : {damaged, garbage, dir.Path() / "missing.odc"}) {
        const ToolResult run = RunTool({"run", Q(path)});
        EXPECT_EQ(run.exitCode, 2) << path;
        EXPECT_TRUE(run.out.empty()) << run.out;
        ASSERT_FALSE(run.err.empty()) << path;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_NE(run.err.find(path.filename().string()), std::string::npos) << run.err;
    }
}

} // namespace
