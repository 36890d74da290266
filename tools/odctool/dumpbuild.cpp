// odctool dump and build: a lesson to its JSON text form and back.
#include "commands.h"
#include "lessonio.h"
#include "lessonjson.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/screen.h"

#include <QFile>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace odctool {

namespace {

const char* const kDumpUsage =
    "  dump LESSON.odc [-o FILE.json]\n"
    "            write the lesson as JSON (every field the file keeps; building it\n"
    "            again gives the same bytes); standard output unless -o is given;\n"
    "            exit status 2 for a file that cannot be read\n";

const char* const kBuildUsage =
    "  build LESSON.json -o LESSON.odc\n"
    "            build a lesson file from its JSON text form: the exact form that\n"
    "            dump writes, or the authoring form (components by model, point and\n"
    "            values; see docs/lesson-json.md); exit status 2 for a JSON lesson\n"
    "            that cannot be read (the message names the place), 1 when the\n"
    "            lesson file cannot be written\n";

struct Paths {
    std::string input;
    std::string output;
};

// One input and an optional -o; false after a line on standard error.
bool ParsePaths(const char* command, const std::vector<std::string>& args, Paths& paths) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "-o" || arg == "--output") {
            if (k + 1 >= args.size()) {
                std::fprintf(stderr, "odctool: %s: -o needs a file name\n", command);
                return false;
            }
            paths.output = args[++k];
        } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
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
    // The design size keeps every coordinate as stored.
    auto lesson = OpenLesson(paths.input, options.screen);
    if (!lesson) {
        return 2;
    }
    QFile file(QString::fromStdString(paths.input));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "odctool: cannot read %s: %s\n", paths.input.c_str(),
                     file.errorString().toStdString().c_str());
        return 2;
    }
    const QByteArray bytes = file.readAll();
    std::string text;
    try {
        text = PrettyJson(DumpLesson(*lesson->doc, &bytes));
    } catch (const JsonLessonError& e) {
        std::fprintf(stderr, "odctool: cannot read %s: %s\n", paths.input.c_str(), e.what());
        return 2;
    }
    if (paths.output.empty()) {
        std::fwrite(text.data(), 1, text.size(), stdout);
        return 0;
    }
    std::ofstream out(paths.output, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "odctool: cannot write %s\n", paths.output.c_str());
        return 1;
    }
    return 0;
}

int Build(const std::vector<std::string>& args, const GlobalOptions&) {
    if (WantsHelp(args)) {
        PrintHelp(kBuildUsage);
        return 0;
    }
    Paths paths;
    if (!ParsePaths("build", args, paths)) {
        return 2;
    }
    if (paths.output.empty()) {
        std::fprintf(stderr, "odctool: build needs the lesson file to write (-o LESSON.odc)\n");
        return 2;
    }
    if (!IsJsonPath(paths.input)) {
        std::fprintf(stderr, "odctool: build reads a JSON lesson (.json), not %s\n",
                     paths.input.c_str());
        return 2;
    }
    auto lesson = OpenLesson(paths.input, std::nullopt);
    if (!lesson) {
        return 2;
    }
    // A lesson's own name is the file it is written to.
    const std::filesystem::path target(paths.output);
    lesson->doc->title = target.stem().string();
    std::string error;
    if (!lesson->doc->WriteFile(target, &error)) {
        std::fprintf(stderr, "odctool: cannot write %s: %s\n", paths.output.c_str(),
                     error.c_str());
        return 1;
    }
    return 0;
}

const CommandRegistration kDumpCommand({"dump", kDumpUsage, Dump, 10});
const CommandRegistration kBuildCommand({"build", kBuildUsage, Build, 20});

} // namespace

} // namespace odctool
