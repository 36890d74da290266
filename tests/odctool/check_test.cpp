// odctool check: each finding from a small lesson that shows it, and a clean
// lesson that gives none.
#include "toolrun.h"

#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using odctooltest::Q;
using odctooltest::RunTool;
using odctooltest::ToolResult;

// 10 V over 100 and 400 ohm, a table of its readings, a button to a lesson
// beside it and a graph of a sweep: a page with nothing to report.
const char* const kCircuit =
    R"({"kind": "circuit", "name": "Serie", "rect": [10, 10, 400, 300], "components": [
      {"model": "battery", "name": "E", "at": [50, 200], "orientation": 1, "values": {"voltage": "10 V"}},
      {"model": "resistor", "name": "R1", "at": [120, 90], "values": {"resistance": "100 Ohm"}},
      {"model": "resistor", "name": "R2", "at": [200, 90], "values": {"resistance": "400"}}__EXTRA__],
     "wires": [["E.2", ["E.2", "R1.1"], "R1.1"], ["R1.2", "R2.1"],
               ["R2.2", [300, "R2.2"], [300, 230], ["E.1", 230], "E.1"]],
     "grounds": ["E.1"]})";
// The rectangle lies just below the circuit, which ends at 300. One case swaps it by its exact
// text for one starting at 440, where the rows grow past the page height of 480.
const char* const kTable =
    R"({"kind": "table", "name": "T", "rect": [10, 310, 400, 400], "circuit": "Serie",
     "title": "Letture", "data": {"shown": false}, "current": {"unit": "mA"}, "power": {"shown": false},
     "rows": ["R1", "R2"]})";
// The raw string keeps both backslashes and JSON reads them as one, so the target is
// %ROOT%\other.odc. The cases replace the caption and the file name by their exact text.
const char* const kButton =
    R"({"kind": "button", "name": "Indice", "rect": [520, 430, 630, 470], "caption": "Indice",
     "goto": "%ROOT%\\other.odc"})";
// One case removes the whole "y" line, comma included, and so leaves the graph without settings
// but the JSON still valid.
const char* const kGraph =
    R"({"kind": "graph", "name": "G", "rect": [410, 10, 630, 200],
     "x": {"circuit": "Serie", "component": "R2", "quantity": "resistance", "from": 100, "to": 400, "step": 100},
     "y": [{"circuit": "Serie", "component": "R1", "quantity": "current"}],
     "plot": {"rect": [410, 10, 630, 200], "x": [100, 400], "y": [0, 0.1]}})";

// Changes the first match only. A piece that is not found leaves the text as it was without a
// word, so after rewording a constant above, the cases that search in it need checking. An empty
// piece is found at the start, and putting nothing there changes nothing.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

struct Case {
    const char* name;
    // Changes to the clean page: a piece replaced, or a control added.
    std::string from;
    std::string to;
    std::string added;
    // 1 when there is an error; a warning alone still gives 0, as the graph without settings
    // shows.
    int exitCode;
    const char* finding; // a line of the output holds it; empty: no findings
};

class CheckCommand : public ::testing::Test {
protected:
    // Writes the clean page with the case's changes as lesson.json and returns its path. Each call
    // overwrites the file of the one before.
    std::filesystem::path Lesson(const Case& c) {
        std::string controls = std::string(kCircuit) + ",\n" + kTable + ",\n" + kButton + ",\n" +
                               kGraph + (c.added.empty() ? "" : ",\n" + c.added);
        // The case's own change comes first, because it may put a component where __EXTRA__
        // stands. The outer call then clears the placeholder if it is still there, since it would
        // break the JSON.
        controls = Replace(Replace(controls, c.from, c.to), "__EXTRA__", "");
        const auto path = dir.Path() / "lesson.json";
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before the tool reads it.
        std::ofstream(path, std::ios::binary)
            << R"({"design": [640, 480], "controls": [)" << controls << "]}";
        // The button leads to other.odc, yet only other.json is written: the clean case shows that
        // a lesson's JSON form beside it is enough.
        std::ofstream(dir.Path() / "other.json") << "{}";
        return path;
    }
    testsupport::TempDir dir;
};

TEST_F(CheckCommand, EachFindingComesFromTheLessonThatShowsIt) {
    const std::string longText(400, 'x');
    // Each rectangle is chosen to bring out its finding: a right edge of 700 passes the page width
    // of 640, and a corner at 300, 250 lies inside the circuit, which reaches 400, 300. A case may
    // cause other findings too, since only the named one is looked for.
    const std::vector<Case> cases = {
        {"clean", "", "", "", 0, ""},
        {"beyond the page", "", "",
         R"({"kind": "text", "name": "Nota", "rect": [560, 320, 700, 360], "text": "x"})", 1,
         R"(error: "Nota": lies beyond the page)"},
        {"overlap", "", "",
         R"({"kind": "text", "name": "Nota", "rect": [300, 250, 500, 330], "text": "x"})", 1,
         R"(error: "Serie": overlaps "Nota")"},
        {"text cut", "", "",
         R"({"kind": "text", "name": "Nota", "rect": [410, 210, 630, 250], "layout": ["wordbreak"],
             "text": "Una frase lunga che non sta nel suo riquadro: la legge di Ohm dice che V = R I."})",
         1, R"(error: "Nota": its text does not fit its box (at 640x480, 800x600, 1024x768))"},
        {"caption cut", R"("caption": "Indice")", R"("caption": "Torna all'indice delle lezioni")",
         "", 1, R"(error: "Indice": its caption does not fit the button)"},
        {"table grows beyond the page", R"("rect": [10, 310, 400, 400])",
         R"("rect": [10, 440, 400, 470])", "", 1, R"(error: "T": lies beyond the page)"},
        {"meter without a reading", "__EXTRA__",
         R"(, {"model": "ammeter", "name": "A", "at": [120, 150]})", "", 1,
         R"(error: "T2": lists the ammeter A but shows neither its current column nor the data column)"},
        {"missing lesson", "other.odc", "altra.odc", "", 1,
         R"(error: "Indice": leads to %ROOT%\altra.odc, which does not exist)"},
        {"graph without settings",
         R"("y": [{"circuit": "Serie", "component": "R1", "quantity": "current"}],)", "", "", 0,
         R"(warning: "G": has no settings)"},
        {"circuit that cannot be analysed", "__EXTRA__",
         R"(, {"model": "resistor", "name": "Rx", "at": [120, 150]})", "", 1,
         R"(error: "Serie": cannot be analysed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This case needs two changes, and the fields of one Case hold only the ammeter placed in
        // the circuit. The copy takes the second table that lists it.
        Case use = c;
        if (std::string(c.name) == "meter without a reading") {
            use.added = R"({"kind": "table", "name": "T2", "rect": [410, 210, 630, 300],
                "circuit": "Serie", "data": {"shown": false}, "current": {"shown": false},
                "rows": ["A"]})";
        }
        const ToolResult r = RunTool({"check", Q(Lesson(use))});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
        if (std::string(c.finding).empty()) {
            // The clean page is held to the summary line, so a warning fails it too, although
            // warnings leave the exit code at 0.
            EXPECT_NE(r.out.find("0 error(s), 0 warning(s)"), std::string::npos) << r.out;
        } else {
            EXPECT_NE(r.out.find(c.finding), std::string::npos) << r.out;
        }
    }
}

// Status 2 means that no check took place, for a file that is not JSON or a missing argument. It
// has to stay apart from 1, which reports findings.
TEST_F(CheckCommand, UnreadableLessonIsStatusTwo) {
    std::ofstream(dir.Path() / "bad.json") << "{ not json";
    EXPECT_EQ(RunTool({"check", Q(dir.Path() / "bad.json")}).exitCode, 2);
    EXPECT_EQ(RunTool({"check"}).exitCode, 2);
}

} // namespace
