// odctool dump and build: a lesson to its JSON text form and back.
#include "commands.h"
#include "lessonio.h"
#include "lessonjson.h"
#include "output.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/screen.h"
#include "voltaria/platform/terminaltext.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <sstream>

namespace odctool {

namespace {

const char* const kDumpUsage =
    "  dump LESSON.odc [-o FILE.json]\n"
    "            write the lesson as JSON (every field the file keeps; building it\n"
    "            again gives the same bytes); standard output unless -o is given;\n"
    "            exit status 2 for a file that cannot be read, 1 when FILE.json\n"
    "            cannot be written (the old one is then left as it was)\n";

const char* const kBuildUsage =
    "  build LESSON.json -o LESSON.odc\n"
    "            build a lesson file from its JSON text form: the exact form that\n"
    "            dump writes, or the authoring form (components by model, point and\n"
    "            values; see docs/lesson-json.md); the lesson is read back before it\n"
    "            is written, so what the program would refuse is never written;\n"
    "            exit status 2 for a JSON lesson that cannot be read or gives no\n"
    "            readable lesson (the message names the place), 1 when the lesson\n"
    "            file cannot be written (the old one is then left as it was)\n";

// An empty string means the path was not given. ParsePaths guarantees an input but leaves a
// missing output to its caller, because dump can do without one and build cannot.
struct Paths {
    std::string input;
    std::string output;
};

// One input and an optional -o; false after a line on standard error.
bool ParsePaths(const char* command, const std::vector<std::string>& args, Paths& paths) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "-o" || arg == "--output") {
            // Checked before the index moves on to the file name. That name is taken as it stands,
            // even with a leading dash, and a second -o replaces the first.
            if (k + 1 >= args.size()) {
                std::fprintf(stderr, "odctool: %s: -o needs a file name\n", command);
                return false;
            }
            paths.output = args[++k];
        } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
            // The length test above lets a lone "-" through, so it counts as an input file name
            // and not as an option.
            std::fprintf(stderr, "odctool: %s: unknown option \"%s\"\n", command, arg.c_str());
            return false;
        } else if (paths.input.empty()) {
            paths.input = arg;
        } else {
            std::fprintf(stderr, "odctool: %s takes one input file\n", command);
            return false;
        }
    }
    if (paths.input.empty()) {
        std::fprintf(stderr, "odctool: %s needs an input file (see odctool %s --help)\n", command,
                     command);
        return false;
    }
    return true;
}

// The text is complete in memory before any of it is written, so a lesson that cannot be dumped
// leaves neither half a JSON text on standard output nor a changed output file.
int Dump(const std::vector<std::string>& args, const GlobalOptions& options) {
    if (WantsHelp(args)) {
        PrintHelp(kDumpUsage);
        return 0;
    }
    Paths paths;
    if (!ParsePaths("dump", args, paths)) {
        return 2;
    }
    if (IsJsonPath(paths.input)) {
        std::fprintf(stderr, "odctool: dump reads a lesson file (.odc), not %s\n",
                     paths.input.c_str());
        return 2;
    }
    // Must come before any writing: with -o naming the input, the JSON would replace the lesson it
    // was made from.
    if (!paths.output.empty() && OutputIsInput("dump", paths.input, paths.output)) {
        return kExitUnusable;
    }
    // The design size keeps every coordinate as stored.
    auto lesson = OpenLesson(paths.input, options.screen);
    if (!lesson) {
        return kExitUnusable;
    }
    // The file is read a second time because DumpLesson takes the stored bytes along with the
    // lesson that OpenLesson made from them.
    QFile file(QString::fromStdString(paths.input));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "odctool: cannot read %s: %s\n", paths.input.c_str(),
                     file.errorString().toStdString().c_str());
        return kExitUnusable;
    }
    const QByteArray bytes = file.read(CVL32EDoc::kMaxFileSize);
    std::string text;
    try {
        text = voltaria::platform::JsonForTerminal(PrettyJson(DumpLesson(*lesson->doc, &bytes)));
    } catch (const JsonLessonError& e) {
        // The failure lies in the lesson, not in the output, so it ends with 2 like any input that
        // cannot be read.
        std::fprintf(stderr, "odctool: cannot read %s: %s\n", paths.input.c_str(), e.what());
        return 2;
    }
    if (paths.output.empty()) {
        // Written by length, so the text goes out whole and with nothing added, the same text that
        // -o would put in a file.
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    return WriteOutput(paths.output, QByteArray::fromStdString(text)) ? kExitOk : kExitFailed;
}

// Opens the JSON, lays the lesson out as bytes, reads those bytes back, and only then writes them.
// Every refusal comes before WriteOutput, so a failed build leaves an existing lesson file
// untouched.
int Build(const std::vector<std::string>& args, const GlobalOptions&) {
    if (WantsHelp(args)) {
        PrintHelp(kBuildUsage);
        return 0;
    }
    Paths paths;
    if (!ParsePaths("build", args, paths)) {
        return 2;
    }
    // ParsePaths accepts a missing -o, but a lesson file is binary and is not sent to standard
    // output, so build insists on a name.
    if (paths.output.empty()) {
        std::fprintf(stderr, "odctool: build needs the lesson file to write (-o LESSON.odc)\n");
        return 2;
    }
    if (!IsJsonPath(paths.input)) {
        std::fprintf(stderr, "odctool: build reads a JSON lesson (.json), not %s\n",
                     paths.input.c_str());
        return kExitUnusable;
    }
    if (OutputIsInput("build", paths.input, paths.output)) {
        return kExitUnusable;
    }
    auto lesson = OpenLesson(paths.input, std::nullopt);
    if (!lesson) {
        return kExitUnusable;
    }
    // A lesson's own name is the file it is written to.
    const std::filesystem::path target(paths.output);
    // Set before WriteBytes, so the lesson is laid out under its new name: -o out/ohm.odc gives
    // the title "ohm".
    lesson->doc->title = target.stem().string();
    const std::optional<QByteArray> bytes = lesson->doc->WriteBytes();
    // Stays empty as long as the lesson may be written. The three cases below fill it, and one
    // place reports it.
    std::string refusal;
    if (!bytes) {
        refusal = "the lesson could not be laid out";
    } else if (bytes->size() > CVL32EDoc::kMaxFileSize) {
        // A lesson of exactly kMaxFileSize bytes still passes; one byte more is refused.
        refusal = "the lesson would take " + std::to_string(bytes->size()) +
                  " bytes, more than a lesson file may (" +
                  std::to_string(CVL32EDoc::kMaxFileSize) + ")";
    } else {
        // What the program would refuse to read is not written.
        voltaria::platform::RecordingSink quiet;
        // While this scope lasts, messages raised by the trial reading go to the recorder; the
        // user gets the reason once, through LastReadError.
        voltaria::platform::ScopedMessageSink scope(quiet);
        ToolApp app;
        // The trial reading uses a fresh application and document but the same screen size as the
        // lesson just built, so both are read under the same conditions.
        app.screen = lesson->app->screen;
        CVL32EDoc check(app);
        if (check.ReadBytes(*bytes, target, false) != ReadStatus::Ok) {
            refusal = "the lesson it gives could not be read again: " + check.LastReadError();
        }
    }
    if (!refusal.empty()) {
        std::fprintf(stderr, "odctool: cannot build %s: %s\n", paths.input.c_str(),
                     refusal.c_str());
        return kExitUnusable;
    }
    // From here only the writing can fail, which gives the other exit status: the lesson was good
    // but its file could not be written.
    return WriteOutput(paths.output, *bytes) ? kExitOk : kExitFailed;
}

// The numbers set the places in the help text: dump with 10 comes before build with 20, whatever
// the order in which the files register.
const CommandRegistration kDumpCommand({"dump", kDumpUsage, Dump, 10});
const CommandRegistration kBuildCommand({"build", kBuildUsage, Build, 20});

} // namespace

} // namespace odctool
