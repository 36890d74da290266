// odctool netlist: a circuit of a lesson, started as the program starts it,
// as a SPICE netlist.
#include "commands.h"
#include "lessonio.h"
#include "output.h"

#include "voltaria/circuit/netlist.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/text1252.h"

#include <QByteArray>
#include <QString>

#include <cstdio>

namespace odctool {

namespace {

// Shown in two places: main prints it in the general help through the registered commands, and
// Netlist prints it when help is asked for. The exit statuses it promises are the ones Netlist
// returns, so change both together.
const char* const kNetlistUsage =
    "  netlist LESSON [--circuit NAME] [-o FILE] [--screen WxH]\n"
    "            start a circuit of the lesson (the first one that is not bare, or\n"
    "            the circuit control NAME) and write it as a SPICE netlist that\n"
    "            ngspice runs as it is, in the state the run left it (switches as\n"
    "            set, diodes conducting or blocking, burnt lamps open); a comment\n"
    "            before each component names it and says where its voltage and\n"
    "            current readings are found; to standard output, or to FILE;\n"
    "            exit status 1 when the circuit cannot be analysed (nothing is\n"
    "            written), 2 for a bad file or circuit name\n";

// An empty string means the option was not given: without circuit the first usable one is taken,
// without output the netlist goes to standard output. Only path is required.
struct Options {
    std::string path;
    std::string circuit;
    std::string output;
    std::optional<voltaria::platform::ScreenSize> screen;
};

// The value of an option given as "--name VALUE" or "--name=VALUE".
bool OptionValue(const std::vector<std::string>& args, size_t& k, const std::string& name,
                 std::string& value, bool& matched) {
    // Two results come back: the return value is false only after an error has been printed, while
    // matched tells the caller whether args[k] was this option at all. ParseArgs therefore has to
    // test the return value first.
    const std::string& arg = args[k];
    matched = false;
    if (arg.rfind(name + "=", 0) == 0) {
        matched = true;
        value = arg.substr(name.size() + 1);
    } else if (arg == name) {
        matched = true;
        if (k + 1 >= args.size()) {
            std::fprintf(stderr, "odctool: netlist: %s needs a value\n", name.c_str());
            return false;
        }
        // Moves the caller's index onto the value, so that the loop in ParseArgs steps past it.
        // With "-o out.cir" at k = 1, k becomes 2 and the loop goes on at 3. The value is taken
        // even if it begins with a dash.
        value = args[++k];
    }
    // Refusing an empty value, as in "--circuit=", keeps an empty string free to mean "not given"
    // in Options.
    if (matched && value.empty()) {
        std::fprintf(stderr, "odctool: netlist: %s needs a value\n", name.c_str());
        return false;
    }
    return true;
}

// Each argument is offered to the known options in turn, and what none of them takes is either an
// unknown option or the lesson path. A repeated --circuit or -o replaces the earlier value, but a
// second path is an error.
bool ParseArgs(const std::vector<std::string>& args, Options& options) {
    for (size_t k = 0; k < args.size(); ++k) {
        bool matched = false;
        if (!ParseScreenOption(args, k, options.screen, matched)) {
            return false;
        }
        if (matched) {
            continue;
        }
        if (!OptionValue(args, k, "--circuit", options.circuit, matched)) {
            return false;
        }
        if (matched) {
            continue;
        }
        if (!OptionValue(args, k, "-o", options.output, matched)) {
            return false;
        }
        if (matched) {
            continue;
        }
        const std::string& arg = args[k];
        // A lone "-" is not treated as an option and is taken as the path.
        if (arg.size() > 1 && arg[0] == '-') {
            std::fprintf(stderr, "odctool: netlist: unknown option \"%s\"\n", arg.c_str());
            return false;
        }
        if (!options.path.empty()) {
            std::fprintf(stderr, "odctool: netlist takes one lesson\n");
            return false;
        }
        options.path = arg;
    }
    if (options.path.empty()) {
        std::fprintf(stderr, "odctool: netlist needs a lesson file (odctool netlist LESSON.odc)\n");
        return false;
    }
    return true;
}

// The circuit control asked for, or the first that is not bare; null after
// a line on standard error.
COUT_VW_CrcCtl* FindCircuit(const CVL32EDoc& doc, const Options& options) {
    // The name typed is turned into Windows-1252 because it is compared byte for byte with Name(),
    // which needs Utf8() before it can be printed.
    const std::string wanted =
        voltaria::platform::EncodeCp1252(QString::fromStdString(options.circuit));
    std::string names;
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        auto* control = dynamic_cast<COUT_VW_CrcCtl*>(doc.controls.At(i));
        // Bare controls and those without a network are passed over even when their name matches,
        // so the caller may dereference network without a check of its own.
        if (!control || control->bare || !control->network) {
            continue;
        }
        if (options.circuit.empty() || control->Name() == wanted) {
            return control;
        }
        // Only reached when a name was asked for and this circuit is not it, so after a failed
        // search the list holds every circuit that could have been chosen.
        names += names.empty() ? "" : ", ";
        names += Utf8(control->Name());
    }
    if (options.circuit.empty()) {
        std::fprintf(stderr, "odctool: %s: the lesson has no circuit to run\n",
                     options.path.c_str());
    } else {
        std::fprintf(stderr, "odctool: %s: no circuit control named \"%s\" (circuits: %s)\n",
                     options.path.c_str(), options.circuit.c_str(),
                     names.empty() ? "none" : names.c_str());
    }
    return nullptr;
}

// Returns 2 for bad arguments, a lesson that does not open or a circuit that is not found, and 1
// when the analysis or the writing fails.
int Netlist(const std::vector<std::string>& args, const GlobalOptions& global) {
    if (WantsHelp(args)) {
        PrintHelp(kNetlistUsage);
        return 0;
    }
    Options options;
    // The size given before the command name is the starting value; a --screen among the command's
    // own arguments is parsed afterwards and can replace it.
    options.screen = global.screen;
    if (!ParseArgs(args, options)) {
        return 2;
    }
    // Checked before the lesson is opened, so a command that would overwrite its own input stops
    // before doing any work.
    if (!options.output.empty() && OutputIsInput("netlist", options.path, options.output)) {
        return 2;
    }
    auto lesson = OpenLesson(options.path, options.screen);
    if (!lesson) {
        return 2;
    }
    CVL32EDoc& doc = *lesson->doc;
    COUT_VW_CrcCtl* control = FindCircuit(doc, options);
    if (!control) {
        return 2;
    }
    // Has to come before SpiceNetlist, which writes the network in the state this run leaves it.
    // On failure the lines reported by the document are printed, blank ones left out, and no
    // output is touched.
    if (!RunCircuitControl(doc, *control)) {
        std::fprintf(stderr, "odctool: %s: the circuit %s cannot be analysed:\n",
                     options.path.c_str(), Utf8(control->Name()).c_str());
        for (const std::string& line : ReportLines(doc)) {
            if (line.find_first_not_of(" \t") != std::string::npos) {
                std::fprintf(stderr, "  %s\n", line.c_str());
            }
        }
        return 1;
    }
    const std::string title = "Voltaria: circuit " + control->Name() + " of " + doc.title;
    const std::string netlist = voltaria::circuit::SpiceNetlist(*control->network, title);
    if (options.output.empty()) {
        std::fwrite(netlist.data(), 1, netlist.size(), stdout);
        // No message here: a failed flush leaves the error flag of stdout set, and FinishOutput,
        // through which main passes this status, prints the reason.
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    return WriteOutput(options.output, QByteArray::fromStdString(netlist)) ? 0 : 1;
}

const CommandRegistration kNetlistCommand({"netlist", kNetlistUsage, Netlist, 55});

} // namespace

} // namespace odctool
