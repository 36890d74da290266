// odctool table and sweep: what a table control shows after its circuit ran,
// and the points of a graph's sweep with their values.
#include "commands.h"
#include "lessonio.h"

#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/graphexport.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/tblfill.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/terminaltext.h"
#include "voltaria/platform/text1252.h"
#include "voltmdls/mex.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace odctool {

namespace {

using voltaria::lesson::TableFill;

const char* const kTableUsage =
    "  table LESSON TABLE [--csv] [--screen WxH]\n"
    "            start the circuit the table control TABLE reads and print the table\n"
    "            as it fills: its title, header and rows; --csv prints the rows as\n"
    "            CSV for a spreadsheet: numbers only in the current, voltage and\n"
    "            power columns (the unit is in their header), the data column as\n"
    "            a number and its unit; exit status 1 when the circuit cannot be\n"
    "            analysed, 2 for a bad file or table name\n";

const char* const kSweepUsage =
    "  sweep LESSON GRAPH [--csv]\n"
    "            run the sweep of the graph control GRAPH and print, for each point,\n"
    "            the swept value and each curve's value with its plot point; the\n"
    "            sweep's settings come from the JSON lesson (lesson files keep no\n"
    "            graph settings: a graph read from one takes part in no sweep);\n"
    "            exit status 1 when nothing could be swept, 2 for a bad file or name\n";

// The words of either command. The control name is kept as typed, in UTF-8; FindControl converts
// it for the comparison.
struct Options {
    std::string path;
    std::string control;
    bool csv = false;
    std::optional<voltaria::platform::ScreenSize> screen;
};

// Shared by both commands; `command` only names the one in the messages. The first plain word is
// the lesson, the second the control, and a third is an error. With screenAllowed false, --screen
// is not looked for and ends up as an unknown option.
bool ParseOptions(const char* command, const std::vector<std::string>& args, bool screenAllowed,
                  Options& options) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        bool screenOption = false;
        if (screenAllowed && !ParseScreenOption(args, k, options.screen, screenOption)) {
            return false;
        }
        if (screenOption) {
            continue;
        }
        if (arg == "--csv") {
            options.csv = true;
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            std::fprintf(stderr, "odctool: %s: unknown option \"%s\"\n", command, arg.c_str());
            return false;
        } else if (options.path.empty()) {
            options.path = arg;
        } else if (options.control.empty()) {
            options.control = arg;
        } else {
            std::fprintf(stderr, "odctool: %s takes a lesson and a control name\n", command);
            return false;
        }
    }
    // Testing the control alone covers both words, because it is filled only once the path is set:
    // with a single word given, that word is the path and the control is still empty.
    if (options.control.empty()) {
        std::fprintf(stderr, "odctool: %s needs a lesson and a control name (see odctool %s --help)\n",
                     command, command);
        return false;
    }
    return true;
}

// The control of that name and kind; null after a line on standard error.
COUT_VW_Control* FindControl(const CVL32EDoc& doc, const Options& options, int32_t kind,
                             const char* kindName) {
    // Control names are compared as Windows-1252 bytes, so the typed name is encoded once before
    // the loop. The match is exact, including upper and lower case.
    const std::string bytes = voltaria::platform::EncodeCp1252(QString::fromStdString(options.control));
    std::string names;
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        COUT_VW_Control* c = doc.controls.At(i);
        // Only controls of the wanted kind get past this test, which is what allows the callers to
        // static_cast the result to that kind's class.
        if (c->kind != kind) {
            continue;
        }
        // With duplicate names the first control in the list is returned.
        if (c->Name() == bytes) {
            return c;
        }
        // Names passed over are gathered for the error line, with a separator before each but the
        // first: two tables T1 and T2 give "T1, T2".
        names += names.empty() ? "" : ", ";
        names += Utf8(c->Name());
    }
    std::fprintf(stderr, "odctool: %s: no %s control named \"%s\" (%s: %s)\n", options.path.c_str(),
                 kindName, options.control.c_str(), kindName, names.empty() ? "none" : names.c_str());
    return nullptr;
}

// A CSV field: quoted when it holds a comma, a quote or a line break.
std::string Csv(const std::string& text) {
    if (text.find_first_of(",\"\n") == std::string::npos) {
        return text;
    }
    // Quotes inside the field are doubled: the text a"b becomes "a""b" with its outer quotes,
    // while 4.50 never gets here and stays bare.
    std::string out = "\"";
    for (char c : text) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

// A number of a table column in CSV: nine digits, and what the solver
// leaves below a nano of the base unit (`perBase` column units make one)
// as 0.
std::string ColumnNumber(double v, double perBase) {
    // The limit follows the column's unit. In a column of mA perBase is 1000 and the limit 1e-6,
    // so 4e-7 mA prints as 0, whereas 4e-7 in a column of A is above 1e-9 and prints as 4e-07.
    if (std::fabs(v) < 1e-9 * perBase) {
        return "0";
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

// How many column units make one base unit: 1000 for a unit that starts with a small m, such as
// "mA", and 1 for all others and for an empty unit.
double PerBase(const std::string& unit) {
    return !unit.empty() && unit[0] == 'm' ? 1000.0 : 1.0;
}

// A meter's or component's data text ("4.50 V", "45.00mA", "100.00 Ohm")
// as its number and its unit; a text without a number is all unit.
std::pair<std::string, std::string> SplitReading(std::string text) {
    // A text of nothing but spaces is emptied here; the next line then computes npos + 1, which
    // wraps to 0, and erases nothing more.
    text.erase(0, text.find_first_not_of(' '));
    text.erase(text.find_last_not_of(' ') + 1);
    // Taken only after the trimming, and text must stay unchanged until the return, since begin
    // and end both point into it.
    const char* begin = text.c_str();
    char* end = nullptr;
    // Only the place where the number stops matters, not its value. The digits are later cut from
    // the text itself, so "4.50 V" gives "4.50" and "V", keeping the final zero, and "45.00mA"
    // gives "45.00" and "mA".
    std::strtod(begin, &end);
    if (end == begin) {
        return {std::string(), text};
    }
    std::string unit(end);
    unit.erase(0, unit.find_first_not_of(' '));
    return {text.substr(0, static_cast<size_t>(end - begin)), unit};
}

// What the table font shows: the separator as a thin line, 0x9C as infinity.
std::string Shown(const std::string& bytes) {
    return voltaria::platform::DecodeForComponentFont(bytes).toStdString();
}

// Finds the table, runs the circuit it reads, and only then fills and prints the table, as the
// values come from that run.
int Table(const std::vector<std::string>& args, const GlobalOptions& global) {
    if (WantsHelp(args)) {
        PrintHelp(kTableUsage);
        return 0;
    }
    Options options;
    options.screen = global.screen;
    if (!ParseOptions("table", args, true, options)) {
        return 2;
    }
    auto lesson = OpenLesson(options.path, options.screen);
    if (!lesson) {
        return 2;
    }
    CVL32EDoc& doc = *lesson->doc;
    // The cast relies on FindControl having checked the kind; a null result stays null and is
    // caught below.
    auto* table = static_cast<COUT_VW_TblCtl*>(FindControl(doc, options, kKindTable, "table"));
    if (!table) {
        return 2;
    }
    // Stays true for a table that reads no circuit: a note goes to standard error, the table is
    // still printed and the exit status is 0.
    bool solved = true;
    if (table->source) {
        // Messages of the run (a sweep's complaints) go to standard error.
        solved = RunCircuitControl(doc, *table->source);
        // A failed analysis does not stop the command. Its report goes to standard error, the
        // table follows on standard output, and the status becomes 1 at the end.
        if (!solved) {
            std::fprintf(stderr, "odctool: %s: circuit \"%s\" cannot be analysed:\n",
                         options.path.c_str(), Utf8(table->source->Name()).c_str());
            for (const std::string& line : ReportLines(doc)) {
                std::fprintf(stderr, "  %s\n", line.c_str());
            }
        }
    } else {
        std::fprintf(stderr, "odctool: %s: table \"%s\" reads no circuit\n", options.path.c_str(),
                     options.control.c_str());
    }
    const TableFill fill = voltaria::lesson::FillTable(*table, true);
    using voltaria::lesson::kColumnCount;
    if (options.csv) {
        std::string line = Csv(Utf8(fill.nameHeader));
        // The header follows the column indexes, while the rows below write data, current, voltage
        // and power in a fixed order. The two line up only as long as the indexes have that order
        // and both sides skip the same dropped columns.
        for (int c = 0; c < kColumnCount; ++c) {
            if (!fill.kept[c]) {
                continue;
            }
            line += "," + Csv(Utf8(fill.headers[c]));
            // The data column takes two fields, number and unit, so its header needs a second one
            // to match SplitReading's pair in the rows.
            if (c == voltaria::lesson::kColumnData) {
                line += "," + Csv(Utf8(fill.headers[c]) + " (unit\xC3\xA0)");
            }
            // Power also takes two fields, because a row can hold two power values.
            if (c == voltaria::lesson::kColumnPower) {
                line += "," + Csv(Utf8(fill.headers[c]) + " 2");
            }
        }
        std::printf("%s\n", voltaria::platform::Printable(line).c_str());
        for (const auto& row : fill.rows) {
            line = Csv(Utf8(row.name));
            if (fill.kept[voltaria::lesson::kColumnData]) {
                // Decoded before it is split, so the special bytes of the table font are already
                // readable characters. A text that does not start with a number leaves the value
                // field empty and goes whole into the unit field.
                const auto [value, unit] =
                    SplitReading(Shown(row.texts[voltaria::lesson::kColumnData]));
                line += "," + Csv(value) + "," + Csv(unit);
            }
            // These factors only set the limit below which ColumnNumber prints 0; the row's values
            // are not rescaled by them.
            const double currentUnit = PerBase(table->currentUnit);
            const double voltageUnit = PerBase(table->voltageUnit);
            const double powerUnit = PerBase(table->powerUnit);
            if (fill.kept[voltaria::lesson::kColumnCurrent]) {
                // A row without a current still writes its comma and an empty field, otherwise the
                // columns after it would move to the left. Voltage and power do the same.
                line +=
                    "," + (row.current ? ColumnNumber(*row.current, currentUnit) : std::string());
            }
            if (fill.kept[voltaria::lesson::kColumnVoltage]) {
                line +=
                    "," + (row.voltage ? ColumnNumber(*row.voltage, voltageUnit) : std::string());
            }
            if (fill.kept[voltaria::lesson::kColumnPower]) {
                // Both power fields are written whatever the row holds: no value gives ",,", the
                // single value 2.5 gives ",2.5,", and two values fill both.
                line += "," +
                        (row.power.empty() ? std::string() : ColumnNumber(row.power[0], powerUnit));
                line += "," + (row.power.size() > 1 ? ColumnNumber(row.power[1], powerUnit)
                                                    : std::string());
            }
            std::printf("%s\n", voltaria::platform::Printable(line).c_str());
        }
    } else {
        if (!table->title.empty()) {
            std::printf("%s\n", voltaria::platform::Printable(Utf8(table->title)).c_str());
        }
        std::printf("%s\n", voltaria::platform::Printable(Shown(fill.headerLine)).c_str());
        for (const std::string& row : fill.lines) {
            std::printf("%s\n", voltaria::platform::Printable(Shown(row)).c_str());
        }
    }
    // Status 1 refers to the analysis; the table itself has been printed in either case.
    return solved ? 0 : 1;
}

// Checks that the graph has a sweep to run, runs it, and prints the points from the graph itself.
// It accepts no --screen of its own but still opens the lesson with the global choice.
int Sweep(const std::vector<std::string>& args, const GlobalOptions& global) {
    if (WantsHelp(args)) {
        PrintHelp(kSweepUsage);
        return 0;
    }
    Options options;
    options.screen = global.screen;
    if (!ParseOptions("sweep", args, false, options)) {
        return 2;
    }
    auto lesson = OpenLesson(options.path, options.screen);
    if (!lesson) {
        return 2;
    }
    CVL32EDoc& doc = *lesson->doc;
    auto* graph = static_cast<COUT_VW_GrphCtl*>(FindControl(doc, options, kKindGraph, "graph"));
    if (!graph) {
        return 2;
    }
    // The graph knows its circuit only by id. The cast gives null if that id belongs to another
    // kind of control, and the test below turns this into the "no sweep set up" message.
    auto* circuit =
        dynamic_cast<COUT_VW_CrcCtl*>(doc.controls.FindById(graph->x.fields.circuitId));
    if (graph->xVariableSet != 1 || !circuit || graph->IsTimeCurve()) {
        std::fprintf(stderr,
                     "odctool: %s: graph \"%s\" has no sweep set up (its X variable is not set, "
                     "or it is a curve over time, which grows while its circuit runs)\n",
                     options.path.c_str(), options.control.c_str());
        return 2;
    }
    voltaria::platform::RecordingSink recorder;
    // Stays in force to the end of the function, so messages raised during the sweep go to the
    // recorder, and the lines printed on failure come from the sweep's own error text and the
    // document's report.
    voltaria::platform::ScopedMessageSink scope(recorder);
    const auto values = voltaria::lesson::SweepGraph(*circuit->network, *graph);
    // The result is used only for its success and its error text; after a success the points are
    // read from the graph.
    if (!values.ok) {
        std::fprintf(stderr, "odctool: %s: graph \"%s\": %s\n", options.path.c_str(),
                     options.control.c_str(), values.error.c_str());
        for (const std::string& line : ReportLines(doc)) {
            std::fprintf(stderr, "  %s\n", line.c_str());
        }
        return 1;
    }
    // The points as the graph window plots them (automatic ranges fitted).
    graph->Remap();
    // Runs after Remap so that the plot points match the fitted ranges. Without --csv the same
    // data is separated by tabs. The text goes out through fputs because it is data, in which a
    // percent sign must not act as a format.
    std::fputs(voltaria::platform::Printable(
                   voltaria::lesson::GraphCsv(*graph, options.csv ? ',' : '\t'), true)
                   .c_str(),
               stdout);
    return 0;
}

const CommandRegistration kTableCommand({"table", kTableUsage, Table, 40});
const CommandRegistration kSweepCommand({"sweep", kSweepUsage, Sweep, 50});

} // namespace

} // namespace odctool
