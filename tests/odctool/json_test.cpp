// odctool dump, build, table and sweep: exact round trips, the authoring
// form's errors, and the table and sweep outputs on small lessons.
#include "toolrun.h"

#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using odctooltest::Q;
using odctooltest::RunTool;
using odctooltest::ToolResult;

// Gives an empty array when the file cannot be opened. Two missing files would therefore compare
// equal, so the tool's exit code has to be checked before the contents.
QByteArray Bytes(const std::filesystem::path& p) {
    QFile file(Q(p));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns the path so that a call can stand inside the tool's argument list. The temporary stream
// is closed before the return, and binary mode keeps the line ends as given on every platform.
std::filesystem::path Write(const std::filesystem::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
    return p;
}

// A newline at the end of the text adds no empty last line, so the sizes checked below count the
// printed lines.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A battery of 10 V across R1 = 100 ohm and R2 = 400 ohm in series: 20 mA,
// 2 V and 8 V.
const char* const kSeries = R"({
  "design": [640, 480],
  "controls": [
    {"kind": "circuit", "name": "Serie", "rect": [10, 10, 400, 300], "components": [
      {"model": "battery", "name": "E", "at": [50, 200], "orientation": 1, "values": {"voltage": "10 V"}},
      {"model": "resistor", "name": "R1", "at": [120, 90], "values": {"resistance": "100 Ohm"}},
      {"model": "resistor", "name": "R2", "at": [200, 90], "values": {"resistance": "400"}}],
     "wires": [["E.2", ["E.2", "R1.1"], "R1.1"], ["R1.2", "R2.1"],
               ["R2.2", [300, "R2.2"], [300, 230], ["E.1", 230], "E.1"]],
     "grounds": ["E.1"]},
    {"kind": "table", "name": "T", "rect": [10, 310, 400, 470], "circuit": "Serie",
     "title": "Letture", "data": {"format": "7.2"}, "current": {"unit": "mA"}, "rows": ["R1", "R2", "E"]},
    {"kind": "graph", "name": "G", "rect": [410, 10, 630, 200],
     "x": {"circuit": "Serie", "component": "R2", "quantity": "resistance", "from": 100, "to": 400, "step": 100},
     "y": [{"circuit": "Serie", "component": "R1", "quantity": "current"},
           {"circuit": "Serie", "component": "R2", "quantity": "voltage"}],
     "plot": {"rect": [0, 0, 300, 100], "x": [100, 400], "y": [0, 12]}}
  ]
})";

class JsonForm : public ::testing::Test {
protected:
    testsupport::TempDir dir;
};

// Dumps each lesson to JSON, builds that JSON again and compares the two lesson files byte by
// byte. A field that the dump leaves out or rounds would show up here.
TEST_F(JsonForm, DumpThenBuildGivesTheSameBytes) {
    std::vector<std::filesystem::path> lessons;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(VOLTARIA_TEST_DATA) / "lesson/seeds")) {
        lessons.push_back(entry.path());
    }
    // A lesson the tool built from the authoring form round-trips as well.
    const auto built = dir.Path() / "series.odc";
    ASSERT_EQ(
        RunTool({"build", Q(Write(dir.Path() / "series.json", kSeries)), "-o", Q(built)}).exitCode,
        0);
    lessons.push_back(built);
    // One of these is the lesson just built, so at least two have to come from the seeds folder.
    // Without this check an empty folder would pass almost unnoticed.
    ASSERT_GE(lessons.size(), 3u);
    for (const auto& lesson : lessons) {
        SCOPED_TRACE(lesson.string());
        const auto json = dir.Path() / "dump.json";
        const auto again = dir.Path() / "again.odc";
        const ToolResult dump = RunTool({"dump", Q(lesson), "-o", Q(json)});
        // An assertion rather than an expectation: both files are reused for each lesson, and
        // after a failed run the ones from the lesson before would be compared instead.
        ASSERT_EQ(dump.exitCode, 0) << dump.err;
        const ToolResult build = RunTool({"build", Q(json), "-o", Q(again)});
        ASSERT_EQ(build.exitCode, 0) << build.err;
        EXPECT_EQ(Bytes(again), Bytes(lesson));
        // Standard output carries the same text as -o.
        const ToolResult toStdout = RunTool({"dump", Q(lesson)});
        // The length is passed along with the pointer, so the whole file is compared and not just
        // the part before a possible NUL.
        EXPECT_EQ(toStdout.out,
                  std::string(Bytes(json).constData(), static_cast<size_t>(Bytes(json).size())));
    }
}

struct BadLesson {
    const char* name;
    std::string json;
    const char* where;   // the place the message names
    const char* message; // and what it says is wrong
};

// Puts the given component after a battery named E. It is therefore always components[1], the
// place that the cases below expect, and E.2 is there for wires to start from.
std::string WithComponent(const std::string& component, const std::string& wires = "[]") {
    return R"({"controls": [{"kind": "circuit", "name": "C", "rect": [0, 0, 300, 200], "components": [
      {"model": "battery", "name": "E", "at": [50, 150], "orientation": 1}, )" +
           component + R"(], "wires": )" + wires + "}]}";
}

TEST_F(JsonForm, AuthoringMistakesNameTheFileAndThePlace) {
    const std::vector<BadLesson> cases = {
        {"syntax", "{\n  \"controls\": [\n    {\"kind\": \"text\",, }\n  ]\n}", "line 3, column",
         "not valid JSON"},
        {"misspelt field", WithComponent(R"({"model": "resistor", "at": [100, 50], "valeus": {}})"),
         "controls[0] (circuit \"C\").components[1]", "unknown field \"valeus\""},
        {"unknown unit",
         WithComponent(
             R"({"model": "resistor", "at": [100, 50], "values": {"resistance": "10 ohms"}})"),
         "components[1].values.resistance", "unknown unit \"ohms\""},
        {"value out of range",
         WithComponent(R"({"model": "lamp", "at": [100, 50], "values": {"power": "-3 W"}})"),
         "components[1].values", "out of the range a lamp accepts"},
        {"unknown model", WithComponent(R"({"model": "capacitor", "at": [100, 50]})"),
         "components[1].model", "unknown model \"capacitor\""},
        {"terminal of a later cell", WithComponent(R"({"model": "resistor", "at": "R9.2"})"),
         "components[1].at", "\"R9\" names no cell given before"},
        {"slanted wire",
         WithComponent(R"({"model": "resistor", "name": "R", "at": [100, 50]})",
                       R"([["E.2", "R.1"]])"),
         "wires[0][1]", "a wire runs horizontally or vertically"},
        {"same name twice",
         R"({"controls": [{"kind": "text", "name": "A", "rect": [0, 0, 9, 9]},
                          {"kind": "text", "name": "A", "rect": [0, 0, 9, 9]}]})",
         "controls[1].name", "another control is already named \"A\""},
        {"table row not in its circuit",
         R"({"controls": [{"kind": "circuit", "name": "C", "rect": [0, 0, 9, 9]},
                          {"kind": "table", "name": "T", "rect": [0, 0, 9, 9], "circuit": "C", "rows": ["R"]}]})",
         "controls[1] (table \"T\").rows[0]", "has no component named \"R\""},
        {"design size", R"({"design": [700, 500]})", "design", "640x480, 800x600 or 1024x768"},
        // Names with control characters (a NUL would cut the stored name, an
        // escape would reach a terminal) or characters a lesson cannot store.
        {"component name with a NUL",
         WithComponent(R"({"model": "resistor", "name": "A\u0000x", "at": [100, 50]})"),
         "components[1].name", "the control character U+0000"},
        {"component name with an escape",
         WithComponent(R"({"model": "resistor", "name": "\u001b[2J", "at": [100, 50]})"),
         "components[1].name", "the control character U+001B"},
        {"wire name with a C1 control",
         WithComponent(R"({"model": "wire", "name": "W\u009b", "from": "E.2", "to": [50, 50]})"),
         "components[1].name", "the control character U+009B"},
        {"control name with a bell",
         R"({"controls": [{"kind": "text", "name": "A\u0007", "rect": [0, 0, 9, 9]}]})",
         "controls[0].name", "the control character U+0007"},
        {"component name beyond Windows-1252",
         WithComponent(R"({"model": "resistor", "name": "R\u03a9", "at": [100, 50]})"),
         "components[1].name", "Windows-1252"},
        // Numbers beyond what a double holds, and values beyond what the
        // lesson reader accepts, are refused at their place.
        {"number beyond a double", "{\n  \"controls\": [\n    1e400]}", "line 3, column 5",
         "the number is too large"},
        {"integer of many digits", "{\"headerValue\": " + std::string(100000, '9') + "}",
         "line 1, column 17", "the number is too large"},
        {"rectangle beyond the page limit",
         R"({"controls": [{"kind": "text", "name": "A", "rect": [0, 0, 2147483647, 9]}]})",
         "controls[0] (text \"A\").rect", "out of range"},
        {"font height of the smallest integer",
         R"({"controls": [{"kind": "text", "name": "A", "rect": [0, 0, 9, 9],
                           "font": {"height": -2147483648}}]})",
         "controls[0] (text \"A\").font", "the font height -2147483648 is out of range"},
        {"button font weight",
         R"({"controls": [{"kind": "button", "name": "B", "rect": [0, 0, 9, 9],
                           "font": {"weight": 5000}}]})",
         "controls[0] (button \"B\").font", "the font weight"},
        {"table gap",
         R"({"controls": [{"kind": "table", "name": "T", "rect": [0, 0, 9, 9], "gap": 100000}]})",
         "controls[0] (table \"T\").gap", "the column gap"},
        {"component near the largest integer",
         WithComponent(R"({"model": "resistor", "at": [2147483000, 50]})"), "components[1].at[0]",
         "out of range"},
        {"more controls than a page holds",
         [] {
             std::string json = R"({"controls": [)";
             // Runs from 0 to 1000 inclusive, which makes 1001 controls, one more than a page
             // holds. The numbers in the names keep them distinct, so the error for a repeated
             // name cannot come first.
             for (int i = 0; i <= 1000; ++i) {
                 json += (i ? "," : "") + std::string(R"({"kind": "text", "name": "T)") +
                         std::to_string(i) + R"(", "rect": [0, 0, 9, 9]})";
             }
             return json + "]}";
         }(),
         "controls", "more than 1000"},
    };
    for (const BadLesson& c : cases) {
        SCOPED_TRACE(c.name);
        const auto json = Write(dir.Path() / "bad.json", c.json);
        // The same output path serves every case and must never come into being. A case that did
        // write it would make the later ones fail as well.
        const auto out = dir.Path() / "bad.odc";
        const ToolResult r = RunTool({"build", Q(json), "-o", Q(out)});
        EXPECT_EQ(r.exitCode, 2) << r.err;
        // The file, the place and the fault are looked for separately, so the wording between them
        // may change.
        EXPECT_NE(r.err.find(json.string()), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.where), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out)) << "nothing is written for a bad lesson";
    }
}

TEST_F(JsonForm, UnreadableInputsEndWithStatusTwo) {
    const auto missing = dir.Path() / "missing.odc";
    // This file exists but holds no lesson. It has to end with the same message and status as a
    // missing one.
    const auto notLesson = Write(dir.Path() / "text.odc", "not a lesson at all");
    for (const QStringList& args :
         {QStringList{"dump", Q(missing)}, QStringList{"dump", Q(notLesson)},
          QStringList{"build", Q(dir.Path() / "missing.json"), "-o", Q(dir.Path() / "x.odc")},
          QStringList{"table", Q(missing), "T"}, QStringList{"sweep", Q(missing), "G"}}) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.exitCode, 2);
        // In each list args[1] is the input path, and the message has to repeat it as it was
        // given. A new command line in the loop has to keep the input in that position.
        EXPECT_NE(r.err.find("cannot read " + args[1].toStdString()), std::string::npos) << r.err;
    }
}

TEST_F(JsonForm, EveryCommandHasHelp) {
    for (const char* command :
         {"dump", "build", "table", "sweep", "run", "render", "art-sheet", "models"}) {
        SCOPED_TRACE(command);
        const ToolResult r = RunTool({command, "--help"});
        EXPECT_EQ(r.exitCode, 0);
        // rfind with position 0 matches at the very start only, so nothing may be printed before
        // the usage line.
        EXPECT_EQ(r.out.rfind("usage: odctool", 0), 0u) << r.out;
        // The two blanks before the name and the one after it match its entry in a list, not the
        // same letters inside a longer word.
        EXPECT_NE(r.out.find(std::string("  ") + command + " "), std::string::npos) << r.out;
    }
}

TEST_F(JsonForm, TableShowsWhatItsControlFills) {
    const auto json = Write(dir.Path() / "series.json", kSeries);
    const auto odc = dir.Path() / "series.odc";
    ASSERT_EQ(RunTool({"build", Q(json), "-o", Q(odc)}).exitCode, 0);

    const ToolResult text = RunTool({"table", Q(odc), "T"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const auto lines = Lines(text.out);
    // The title, the header and the rows R1, R2 and E.
    ASSERT_EQ(lines.size(), 5u) << text.out;
    EXPECT_EQ(lines[0], "Letture");
    // Centred columns joined by the thin separator, rows in the table's order.
    EXPECT_EQ(lines[1],
              "Comp.\u2502   Dati    \u2502Corrente(mA)\u2502Tensione(V)\u2502Potenza(W) ");
    // The current is 10 V / 500 ohm = 0.02 A, shown as 20 in mA. R1 then has 100 * 0.02 = 2 V and
    // 2 * 0.02 = 0.04 W.
    EXPECT_EQ(lines[2],
              " R1  \u2502 100.00 Ohm\u2502   20.00    \u2502    2.00   \u2502    0.04   ");
    // The battery's power cell holds two numbers: the 10 * 0.02 = 0.20 W it gives and its own
    // loss, which rounds to 0.00.
    EXPECT_EQ(lines[4],
              "  E  \u2502   10.00 V \u2502   20.00    \u2502   10.00   \u2502 0.20, 0.00");

    const ToolResult csv = RunTool({"table", Q(odc), "T", "--csv"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    const auto rows = Lines(csv.out);
    // One line fewer than the text form, since the title is left out.
    ASSERT_EQ(rows.size(), 4u) << csv.out;
    // Numbers only in the columns a spreadsheet computes with, the units in
    // the header; the data column split into its number and its unit.
    EXPECT_EQ(rows[0],
              "Comp.,Dati,Dati (unit\u00E0),Corrente(mA),Tensione(V),Potenza(W),Potenza(W) 2");
    // The data column keeps the two decimals of its format, 100.00, while the computed columns
    // drop trailing zeros. The line ends in a comma because a resistor has no second power value.
    EXPECT_EQ(rows[1], "R1,100.00,Ohm,20,2,0.04,");
    EXPECT_EQ(rows[2], "R2,400.00,Ohm,20,8,0.16,");
    // A battery's voltage column is its EMF less its own drop; its power
    // column holds what it gives and what it loses.
    EXPECT_EQ(rows[3].rfind("E,10.00,V,", 0), 0u) << rows[3];
    // The loss that follows the 0.2 is left out of the comparison. The fields before the current
    // are held by the prefix check above.
    EXPECT_NE(rows[3].find(",20,10,0.2,"), std::string::npos) << rows[3];

    const ToolResult wrong = RunTool({"table", Q(odc), "Nope"});
    EXPECT_EQ(wrong.exitCode, 2);
    // The message lists the tables that the lesson does have, so a wrong name can be put right
    // without opening it.
    EXPECT_NE(wrong.err.find("no table control named \"Nope\" (table: T)"), std::string::npos)
        << wrong.err;
}

TEST_F(JsonForm, SweepPrintsValuesBesideTheirPlotPoints) {
    const auto json = Write(dir.Path() / "series.json", kSeries);
    // The sweep reads the authoring form directly, with no build step before it.
    const ToolResult r = RunTool({"sweep", Q(json), "G", "--csv"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = Lines(r.out);
    // The header and one line for each resistance from 100 to 400 in steps of 100.
    ASSERT_EQ(lines.size(), 5u) << r.out;
    EXPECT_EQ(lines[0], "R2 Resistenza (Ohm),R1 Corrente (A),Y1 plot x,Y1 plot y,"
                        "R2 Tensione (V),Y2 plot x,Y2 plot y");
    // R2 = 100 .. 400 ohm in series with R1 = 100 ohm across 10 V; x maps
    // 100..400 onto 0..300, y 0..12 onto 100..0 (8.33 pixels a unit; the
    // currents stay below one pixel).
    const std::vector<std::string> expected = {
        "100,0.05,0,100,5,0,59",
        "200,0.0333333333333,100,100,6.66666666667,100,45",
        "300,0.025,200,100,7.5,200,38",
        "400,0.02,300,100,8,300,34",
    };
    // Plot heights drop the fraction before they are taken from 100. At 100 ohm the 5 V are 41.67
    // pixels, cut to 41, which gives 59. At 200 ohm 10 / 300 A makes 6.67 V, or 55.56 pixels,
    // which gives 45. A current of 0.05 is 0.42 pixels and stays on the bottom line at 100.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(lines[i + 1], expected[i]);
    }
    // The lesson file keeps the graph's settings: it sweeps the same.
    const auto odc = dir.Path() / "series.odc";
    ASSERT_EQ(RunTool({"build", Q(json), "-o", Q(odc)}).exitCode, 0);
    const ToolResult fromFile = RunTool({"sweep", Q(odc), "G", "--csv"});
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    // The outputs must match character for character, so the built file has to keep the range, the
    // step, the curves and the plot area exactly.
    EXPECT_EQ(fromFile.out, r.out);
}

} // namespace
