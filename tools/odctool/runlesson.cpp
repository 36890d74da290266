// odctool run: the lesson's circuits analysed as the program starts them.
#include "runlesson.h"
#include "commands.h"
#include "lessonio.h"

#include "diode_block.h"
#include "loads_block.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/readings.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/terminaltext.h"
#include "voltmdls/mex.h"

#include <nlohmann/json.hpp>

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>

namespace odctool {

// A const at namespace scope is private to its file by default; the extern declaration in
// runlesson.h, included above, is what lets other files link to this one.
const char* const kRunUsage =
    "  run LESSON [--json] [--screen WxH]\n"
    "            start every circuit of the lesson that is not bare, in page order,\n"
    "            and print the analysis report and each component's model, name,\n"
    "            voltage between its terminals and current (four digits, with their\n"
    "            unit) and state; --json prints one JSON document with the exact\n"
    "            values (\"terminal\" the voltage between the terminals, \"voltage\"\n"
    "            as the analysis stores it); the screen defaults to the lesson's\n"
    "            design size; exit status 0 all solved, 1 a circuit could not be\n"
    "            analysed, 2 the file is unreadable;\n"
    "            LESSON is a lesson file (.odc) or its JSON text form (.json)\n";

namespace {

using voltaria::platform::ScreenSize;

// Model ids that StateOf tells apart by number; the ids of the switch and the first diode come
// from the included headers.
constexpr uint32_t kLamp = 622;
constexpr uint32_t kPushButton = 623;
constexpr uint32_t kBell = 624;
constexpr uint32_t kFan = 625;
constexpr uint32_t kFuse = 626;
// A destroyed load or a blown fuse is given this resistance (base units).
constexpr double kDestroyed = 1e11;

// Views a cell's raw data as the block of its model, or gives null when there is no data or too
// little of it. Only the size is checked, so the caller must choose Block from the cell's modelId.
// The pointer leads into the cell's own data and must not be kept beyond it.
template <typename Block>
const Block* BlockOf(const CCompCell& cell) {
    if (!cell.data || cell.DataSize() < sizeof(Block)) {
        return nullptr;
    }
    return reinterpret_cast<const Block*>(cell.data);
}

// A load's resistance in ohms: between runs its block holds the value in
// the unit its text names.
double LoadOhms(const voltmdls::LampBlock& lamp, int normDepth) {
    // A nonzero depth means the value is already in ohms, so the unit text must not be applied a
    // second time.
    if (normDepth != 0) {
        return lamp.resistance;
    }
    // The unit field may fill its array without a closing zero, so the length is bounded by the
    // array. With "K" a stored 1.5 becomes 1500 ohms, with "M" 1500000; with other texts the
    // number stays as it is.
    const std::string unit(lamp.resistanceUnit, strnlen(lamp.resistanceUnit, sizeof lamp.resistanceUnit));
    if (unit == "K") {
        return lamp.resistance * 1e3;
    }
    if (unit == "M") {
        return lamp.resistance * 1e6;
    }
    return lamp.resistance;
}

// Compares with a tiny relative margin, which puts the limit 0.1 ohm below 1e11. A value that was
// stored in K or M and scaled back by LoadOhms may land a rounding error under the mark and must
// still count as destroyed.
bool Destroyed(double ohms) {
    return ohms >= kDestroyed * (1.0 - 1e-12);
}

// The component's state as its model keeps it; empty for a part without one.
std::string StateOf(const CCompCell& cell) {
    // The model id decides which block type the data is read as. A block that is absent or too
    // short gives an empty state, the same as a part with nothing to tell.
    switch (cell.modelId) {
    case kModelSwitch:
    case kPushButton:
        if (const auto* s = BlockOf<voltmdls::SwitchBlock>(cell)) {
            // A switch always has one of two words, while the loads below answer with an empty
            // text in their ordinary state.
            return s->closed ? "closed" : "open";
        }
        return {};
    case kLamp:
        if (const auto* l = BlockOf<voltmdls::LampBlock>(cell)) {
            return Destroyed(LoadOhms(*l, cell.normDepth)) ? "burnt" : "";
        }
        return {};
    case kBell:
        if (const auto* b = BlockOf<voltmdls::BellBlock>(cell)) {
            // Tested before the ringing flag, so a destroyed bell reads "burnt" whatever that flag
            // still says. The fan follows the same order.
            if (Destroyed(LoadOhms(b->lamp, cell.normDepth))) {
                return "burnt";
            }
            return b->ringing ? "ringing" : "";
        }
        return {};
    case kFan:
        if (const auto* f = BlockOf<voltmdls::FanBlock>(cell)) {
            if (Destroyed(LoadOhms(f->lamp, cell.normDepth))) {
                return "burnt";
            }
            return f->running ? "turning" : "";
        }
        return {};
    case kFuse:
        if (const auto* f = BlockOf<voltmdls::FuseBlock>(cell)) {
            // The fuse's resistance is compared as stored, with no unit text applied as there is
            // for the loads.
            return Destroyed(f->resistance) ? "blown" : "";
        }
        return {};
    default:
        // Three consecutive ids, starting at kModelDiode, share the diode block.
        if (cell.modelId >= kModelDiode && cell.modelId <= kModelDiode + 2) {
            if (const auto* d = BlockOf<voltmdls::DiodeBlock>(cell)) {
                return d->conducting ? "conducting" : "";
            }
        }
        return {};
    }
}

// Looks up the caption through the model's index; an id with no index gives an empty caption, and
// the component is still listed by its number.
std::string ModelCaption(uint32_t modelId) {
    const int index = MExGetModelIDX(modelId);
    if (index < 0) {
        return {};
    }
    char caption[64] = "";
    MExGetButtonString(index, caption);
    // The array starts out empty and its last byte is forced to zero, so the text read by Utf8
    // ends inside the array whether the call wrote nothing or filled it.
    caption[sizeof caption - 1] = '\0';
    return Utf8(caption);
}

struct Options {
    std::string path;
    bool json = false;
    std::optional<ScreenSize> screen;
};

// False, after one line on standard error, for arguments that make no sense.
bool ParseArgs(const std::vector<std::string>& args, Options& options) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        bool screenOption = false;
        if (!ParseScreenOption(args, k, options.screen, screenOption)) {
            return false;
        }
        if (screenOption) {
            continue;
        }
        // Only words that begin with two dashes and go on after them are refused as options. "-x"
        // or a bare "--" is taken as the lesson path, and a second such word is an error.
        if (arg == "--json") {
            options.json = true;
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            std::fprintf(stderr, "odctool: run: unknown option \"%s\"\n", arg.c_str());
            return false;
        } else if (options.path.empty()) {
            options.path = arg;
        } else {
            std::fprintf(stderr, "odctool: run takes one lesson file\n");
            return false;
        }
    }
    if (options.path.empty()) {
        std::fprintf(stderr, "odctool: run needs a lesson file (odctool run LESSON.odc)\n");
        return false;
    }
    return true;
}

// One component's values, copied out of its cell straight after its circuit ran, because printing
// starts only when all circuits are done. The text output shows terminal, the JSON output both
// voltages.
struct ComponentResult {
    uint32_t modelId = 0;
    std::string model;
    std::string name;
    CCmplx voltage;  // as the analysis stores it
    CCmplx terminal; // between the terminals, as a person reads it
    CCmplx current;
    std::string state;
};

// What one circuit leaves for printing. The report keeps its empty lines here: JSON passes them
// on, and the text output filters them.
struct CircuitResult {
    std::string name;
    std::string caption;
    bool solved = false;
    std::vector<std::string> report;
    std::vector<ComponentResult> components;
};

} // namespace

// Collects the results of all circuits first and prints afterwards, so both output forms work from
// the same data. A lesson that has no circuit to start gives an empty list, counts as solved and
// returns 0.
int RunLesson(const std::vector<std::string>& args, std::optional<ScreenSize> screen) {
    if (WantsHelp(args)) {
        PrintHelp(kRunUsage);
        return 0;
    }
    Options options;
    // The global choice is the starting value; the parser is handed the same field for a --screen
    // given after the command.
    options.screen = screen;
    if (!ParseArgs(args, options)) {
        return 2;
    }
    auto lesson = OpenLesson(options.path, options.screen);
    if (!lesson) {
        return 2;
    }
    CVL32EDoc* doc = lesson->doc.get();
    ToolApp& app = *lesson->app;

    std::vector<CircuitResult> results;
    bool allSolved = true;
    for (int i = 0; i < doc->controls.GetCount(); ++i) {
        auto* control = dynamic_cast<COUT_VW_CrcCtl*>(doc->controls.At(i));
        // The cast gives null for controls that are not circuits. These, bare circuits and
        // circuits without a network get no entry in the results and do not touch allSolved.
        if (!control || control->bare || !control->network) {
            continue;
        }
        CElnNetwork& net = *control->network;
        CircuitResult result;
        result.name = Utf8(control->Name());
        result.caption = Utf8(control->Caption());
        // The run comes before everything read below: the report, the cells' voltages and
        // currents, and the states all depend on it.
        result.solved = RunCircuitControl(*doc, *control);
        // The run has its own statement above. Written inside this expression after the &&, it
        // would be skipped for every circuit that follows a failed one.
        allSolved = allSolved && result.solved;
        // ReportLines is given the document, not the circuit, so the lines are taken here, before
        // the next circuit's run.
        result.report = ReportLines(*doc);
        for (int c = 0; c < net.circuit.GetSize(); ++c) {
            CCompCell* cell = net.circuit.CellAt(c);
            // Short and ground cells are left out, as are empty places. The components are
            // collected even when the analysis failed, so a failed circuit is still listed with
            // the values its cells hold.
            if (!cell || cell->IsShort() || cell->IsGround()) {
                continue;
            }
            ComponentResult part;
            part.modelId = cell->modelId;
            part.model = ModelCaption(cell->modelId);
            part.name = Utf8(cell->Name());
            part.voltage = cell->voltage;
            part.terminal = voltaria::circuit::TerminalVoltage(*cell, net);
            part.current = cell->current;
            part.state = StateOf(*cell);
            result.components.push_back(std::move(part));
        }
        results.push_back(std::move(result));
    }

    if (options.json) {
        // This JSON type keeps its keys sorted, so the printed order is alphabetical and not the
        // order of the assignments here.
        nlohmann::json out;
        out["lesson"] = options.path;
        out["screen"] = {{"width", app.screen.width}, {"height", app.screen.height}};
        out["solved"] = allSolved;
        // Set to an array explicitly, so a lesson without circuits prints [] where an untouched
        // key would be absent.
        out["circuits"] = nlohmann::json::array();
        for (const CircuitResult& r : results) {
            nlohmann::json circuit;
            circuit["name"] = r.name;
            circuit["caption"] = r.caption;
            circuit["solved"] = r.solved;
            circuit["report"] = r.report;
            circuit["components"] = nlohmann::json::array();
            for (const ComponentResult& p : r.components) {
                nlohmann::json part;
                part["model"] = {{"id", p.modelId}, {"caption", p.model}};
                part["name"] = p.name;
                part["voltage"] = {{"re", p.voltage.re}, {"im", p.voltage.im}};
                part["terminal"] = {{"re", p.terminal.re}, {"im", p.terminal.im}};
                part["current"] = {{"re", p.current.re}, {"im", p.current.im}};
                // A part without a state is written as null, so a reader can tell it from a real
                // state word without comparing with an empty text.
                if (p.state.empty()) {
                    part["state"] = nullptr;
                } else {
                    part["state"] = p.state;
                }
                circuit["components"].push_back(std::move(part));
            }
            out["circuits"].push_back(std::move(circuit));
        }
        // The replace handler puts a substitute character where a text is not valid UTF-8; the
        // default handler would throw and lose the whole document. Numbers that are not finite
        // come out as null.
        std::printf("%s\n", voltaria::platform::JsonForTerminal(
                                out.dump(2, ' ', false, nlohmann::json::error_handler_t::replace))
                                .c_str());
    } else {
        using voltaria::platform::Printable;
        std::printf("lesson %s (screen %dx%d)\n", Printable(options.path).c_str(), app.screen.width,
                    app.screen.height);
        for (const CircuitResult& r : results) {
            std::printf("\ncircuit %s: %s\n", Printable(r.name).c_str(),
                        r.solved ? "solved" : "cannot be analysed");
            // Lines of the report that say something (the analysis leaves
            // empty ones between its paragraphs).
            std::vector<std::string> report;
            for (const std::string& line : r.report) {
                if (line.find_first_not_of(" \t") != std::string::npos) {
                    report.push_back(line);
                }
            }
            // The heading is printed only if a line with some content is left after the filter.
            if (!report.empty()) {
                std::printf("report:\n");
                for (const std::string& line : report) {
                    std::printf("  %s\n", Printable(line).c_str());
                }
            }
            std::printf("components:\n");
            for (const ComponentResult& p : r.components) {
                // Direct currents: the imaginary parts are the solver's noise.
                std::printf("  %u %s %s V=%s I=%s%s%s\n", p.modelId, Printable(p.model).c_str(),
                            Printable(p.name).c_str(),
                            voltaria::circuit::ReadingText(p.terminal.re, "V").c_str(),
                            voltaria::circuit::ReadingText(p.current.re, "A").c_str(),
                            p.state.empty() ? "" : " ", Printable(p.state).c_str());
            }
        }
    }
    // The same status for both output forms: one failed circuit is enough for 1, although the
    // results of all of them were printed.
    return allSolved ? 0 : 1;
}

} // namespace odctool

namespace {
// The lambda fits RunLesson, which takes only the screen, to the signature that commands are
// registered with.
const odctool::CommandRegistration kRunCommand({
    "run", odctool::kRunUsage,
    [](const std::vector<std::string>& args, const odctool::GlobalOptions& options) {
        return odctool::RunLesson(args, options.screen);
    },
    30});
} // namespace
