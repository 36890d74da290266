// odctool edit, run as a user runs it, on the example lesson "ohm" and on
// the empty template; its readings checked with odctool run.
#include "testsupport/testenv.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QProcess>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using odctooltest::Q;
using odctooltest::RunTool;
using odctooltest::ToolResult;

// LESSONS_DIR, like ODCTOOL_PATH and the other path macros here, must be defined by the build.
const std::filesystem::path kOhm = std::filesystem::path(LESSONS_DIR) / "ohm.odc";

// Only the real parts are kept; Readings does not look at the imaginary ones.
struct Reading {
    double volts = 0;
    double amps = 0;
};

// GoogleTest makes a new fixture for each test, so every test has its own directory and no script
// or output carries over. Within one test, a second Edit overwrites both files.
class EditScript : public ::testing::Test {
protected:
    std::filesystem::path Script(const std::string& text, const std::string& name = "s.edit") {
        const auto path = dir.Path() / name;
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before the tool is given the path.
        std::ofstream(path) << text;
        return path;
    }
    ToolResult Edit(const std::filesystem::path& lesson, const std::string& text) {
        return RunTool({"edit", Q(lesson), "-o", Q(Out()), "--script", Q(Script(text))});
    }
    std::filesystem::path Out() const { return dir.Path() / "out.odc"; }

    // Every component's voltage and current, and whether the circuit solved.
    std::map<std::string, Reading> Readings(const std::filesystem::path& lesson, bool* solved) {
        const ToolResult run = RunTool({"run", Q(lesson), "--json"});
        std::map<std::string, Reading> readings;
        // With false as the last argument, bad JSON gives a discarded value instead of an
        // exception, so the failure can show what the tool wrote to its error stream.
        const auto json = nlohmann::json::parse(run.out, nullptr, false);
        EXPECT_FALSE(json.is_discarded()) << run.err;
        // EXPECT does not end the function, so it returns by hand. *solved is then untouched,
        // which is why callers start it at false.
        if (json.is_discarded()) {
            return readings;
        }
        *solved = json["solved"].get<bool>();
        // Only the first circuit of the lesson is read.
        for (const auto& part : json["circuits"][0]["components"]) {
            readings[part["name"]] = {part["voltage"]["re"].get<double>(),
                                      part["current"]["re"].get<double>()};
        }
        return readings;
    }

    // Each cell's drawing words (orientation first, the terminals from
    // word 13), by name, as the file stores them.
    std::map<std::string, std::vector<int>> Cells(const std::filesystem::path& lesson) {
        const ToolResult dump = RunTool({"dump", Q(lesson)});
        std::map<std::string, std::vector<int>> cells;
        const auto json = nlohmann::json::parse(dump.out, nullptr, false);
        EXPECT_FALSE(json.is_discarded()) << dump.err;
        if (json.is_discarded()) {
            return cells;
        }
        for (const auto& control : json["controls"]) {
            if (control["kind"] == "circuit") {
                for (const auto& cell : control["cells"]) {
                    // The cells of all circuit controls share one map, so with equal names the
                    // last one read would win.
                    cells[cell["name"]] = cell["drawing"].get<std::vector<int>>();
                }
            }
        }
        return cells;
    }

    testsupport::TempDir dir;
};

// R and A are in series and carry the same current. 0.0225 A through 200 Ohm is 4.5 V; the
// unedited lesson gives 0.045 A, twice as much.
TEST_F(EditScript, ANewResistanceChangesTheCurrent) {
    const ToolResult r = Edit(kOhm, "value R resistance 200 Ohm\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool solved = false;
    const auto readings = Readings(Out(), &solved);
    ASSERT_TRUE(solved);
    // The sign depends on which way round the part lies, so the size alone is compared.
    EXPECT_NEAR(std::fabs(readings.at("R").amps), 0.0225, 1e-6);
    EXPECT_NEAR(std::fabs(readings.at("A").amps), 0.0225, 1e-6);
}

TEST_F(EditScript, DeletingTheAmmeterOpensTheLoop) {
    const ToolResult r = Edit(kOhm, "delete A\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto cells = Cells(Out());
    EXPECT_EQ(cells.count("A"), 0u);
    // R must still be there, so that a lesson emptied by mistake does not pass.
    EXPECT_EQ(cells.count("R"), 1u);
    // The run either solves a circuit that carries no current, or refuses
    // it. (A ground left on a dead end still ends the analysis with an
    // internal error; the analysis issue mends that.)
    const ToolResult run = RunTool({"run", Q(Out()), "--json"});
    const auto json = nlohmann::json::parse(run.out, nullptr, false);
    // The test for a discarded value comes first, because indexing such a value would throw.
    if (!json.is_discarded() && json["solved"].get<bool>()) {
        for (const auto& part : json["circuits"][0]["components"]) {
            EXPECT_LT(std::fabs(part["current"]["re"].get<double>()), 1e-6) << part["name"];
        }
    } else {
        EXPECT_NE(run.exitCode, 0);
    }
}

// Deleting and undoing must leave a lesson that computes like the untouched file, so the readings
// are compared almost to the last bit.
TEST_F(EditScript, UndoGivesTheOriginalReadingsBack) {
    const ToolResult r = Edit(kOhm, "delete A\nundo\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool solvedBefore = false, solvedAfter = false;
    const auto before = Readings(kOhm, &solvedBefore);
    const auto after = Readings(Out(), &solvedAfter);
    ASSERT_TRUE(solvedBefore);
    ASSERT_TRUE(solvedAfter);
    // With equal sizes and every old name found by at(), which throws on a missing one, the two
    // sets of names are the same.
    ASSERT_EQ(before.size(), after.size());
    for (const auto& [name, reading] : before) {
        EXPECT_DOUBLE_EQ(after.at(name).amps, reading.amps) << name;
        EXPECT_DOUBLE_EQ(after.at(name).volts, reading.volts) << name;
    }
    // A fixed value as well, since two equally wrong sets of readings would pass the comparison
    // above.
    EXPECT_NEAR(std::fabs(after.at("R").amps), 0.045, 1e-6);
}

TEST_F(EditScript, TheTemplateBecomesTheOhmCircuit) {
    std::ifstream in(EXAMPLE_SCRIPT);
    std::stringstream text;
    // The whole example file goes through Edit as one script, so any line the tool refuses fails
    // the exit code check with its message.
    text << in.rdbuf();
    const ToolResult r = Edit(TEMPLATE_LESSON, text.str());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool solvedLesson = false, solvedBuilt = false;
    const auto lesson = Readings(kOhm, &solvedLesson);
    const auto built = Readings(Out(), &solvedBuilt);
    ASSERT_TRUE(solvedBuilt);
    // The four parts are matched by name, so the script must give them the names the lesson uses.
    // A small tolerance is allowed because the circuit is built anew.
    for (const char* name : {"E", "R", "A", "V"}) {
        ASSERT_EQ(built.count(name), 1u) << name;
        EXPECT_NEAR(built.at(name).amps, lesson.at(name).amps, 1e-9) << name;
        EXPECT_NEAR(built.at(name).volts, lesson.at(name).volts, 1e-9) << name;
    }
}

TEST_F(EditScript, TheScriptMayComeFromStandardInput) {
    QProcess process;
    // The process is started directly, because the script has to be written to its standard input
    // while it runs.
    process.start(QStringLiteral(ODCTOOL_PATH),
                  {"edit", Q(kOhm), "-o", Q(Out()), "--script", "-"});
    ASSERT_TRUE(process.waitForStarted());
    process.write("# a comment\n\nvalue R resistance 200 Ohm   # the new value\n");
    // Closing the channel gives the tool its end of file; a tool that reads to the end would
    // otherwise wait until the time limit below.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::exists(Out()));
}

TEST_F(EditScript, ARefusedOrWrongLineStopsWithItsNumber) {
    struct Case {
        const char* script;
        int line;
        const char* why; // a piece of the message
    } cases[] = {
        {"# on top of R\nplace resistor 140 90\n", 2, "cannot lie"},
        {"place resistor -50 90\n", 1, "cannot lie"},
        {"place resistor 140 99999999999\n", 1, "far outside"},
        {"place resistor 140 9x\n", 1, "not a whole number"},
        {"place resistor 140\n", 1, "place MODEL X Y"},
        {"place toaster 40 240\n", 1, "unknown model"},
        {"place resistor 40 240 7\n", 1, "orientation"},
        {"place resistor 40 240 as ABCDEFGHIJKLMNOPQRSTUV\n", 1, "1 to 21 characters"},
        {"place resistor 40 240 as R\n", 1, "already has a cell named"},
        {"fly R\n", 1, "unknown command"},
        {"wire 40,240 40,240\n", 1, "no length"},
        {"wire 40,240\n", 1, "missing arguments"},
        {"wire 40,240 Z.1\n", 1, "no cell named"},
        {"wire R.1 R.2\n", 1, "no wire can run"},
        {"move R 0 60\n", 1, "overlap"},
        {"move Q 1 1\n", 1, "no cell named"},
        {"value R resistance lots\n", 1, "does not start with a number"},
        {"value R colour red\n", 1, "unknown field"},
        {"value R resistance -5 Ohm\n", 1, "out of the range"},
        {"rename R A\n", 1, "already has a cell named"},
        {"rename R (R)\n", 1, "may not hold"},
        {"undo\n", 1, "nothing to undo"},
        {"copy\n", 1, "nothing is selected"},
        {"paste 40 240\n", 1, "clipboard is empty"},
        {"select all\ncopy\npaste 100 100\n", 3, "cannot be pasted"},
        {"delete\n", 1, "nothing is selected"},
        {"value R resistance 200 Ohm\nsplit R 150 90\n", 2, "only a wire"},
    };
    for (const Case& c : cases) {
        // The previous case's output is removed first, so that a file found below can only come
        // from this run.
        std::filesystem::remove(Out());
        const ToolResult r = Edit(kOhm, c.script);
        EXPECT_EQ(r.exitCode, 2) << c.script << r.err;
        const std::string where = (dir.Path() / "s.edit").string() + ":" + std::to_string(c.line) + ": ";
        // Searching backwards from position 0 can match only at the very start, so this tests that
        // the message begins with the path and line.
        EXPECT_EQ(r.err.rfind(where, 0), 0u) << c.script << r.err;
        EXPECT_NE(r.err.find(c.why), std::string::npos) << c.script << r.err;
        // Nothing is written even when earlier lines worked: in the last case the new value is
        // accepted, then the split fails, and there is still no file.
        EXPECT_FALSE(std::filesystem::exists(Out())) << c.script;
    }
}

// The wires are named "" and "1" in the order drawn. Splitting "1" at (200, 150) leaves it the
// upper half and names the lower half "2".
TEST_F(EditScript, WiresSplitAndMoves) {
    // Wires take the model's empty label: "", "1", "2", ...
    const ToolResult r = Edit(TEMPLATE_LESSON,
                              "place resistor 60 100 as R9\n"
                              "wire R9.2 200,100\n"
                              "wire 200,100 200,200\n"
                              "split 1 200 150\n"
                              "move R9 0 -20\n"
                              "rotate R9\n"
                              "rename R9 Rx\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto cells = Cells(Out());
    ASSERT_EQ(cells.count("Rx"), 1u);
    // Word 0 is the orientation, which goes from 0 to 1 with the single turn.
    EXPECT_EQ(cells.at("Rx")[0], 1) << "turned upright";
    EXPECT_EQ(cells.count("R9"), 0u);
    int wires = 0;
    for (const auto& [name, drawing] : cells) {
        // The template starts empty, so every cell other than Rx must be a wire.
        wires += name != "Rx";
    }
    EXPECT_EQ(wires, 3) << "the second wire was split in two";
    // Words 13 and 14 are x and y of the first terminal: the new piece begins at the point of the
    // split.
    EXPECT_EQ(cells.at("2")[13], 200);
    EXPECT_EQ(cells.at("2")[14], 150);
}

} // namespace
