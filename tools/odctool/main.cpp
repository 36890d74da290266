// odctool: works with lessons and the component models without a screen.
#include "commands.h"
#include "output.h"
#include "toolmodule.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/screen.h"
#include "voltmdls/mex.h"

#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

void PrintUsage(std::FILE* out) {
    std::fputs("usage: odctool [--screen WxH] COMMAND [ARGUMENTS]\n"
               "\n"
               "  --screen WxH  the logical screen: 640x480, 800x600 or 1024x768 (default\n"
               "                640x480); it chooses the picture band of the models\n"
               "\n"
               "commands:\n"
               "  models    list the component models the model library knows: index, id,\n"
               "            default label, connection points, data block size and one-port type\n",
               out);
    for (const auto& command : odctool::RegisteredCommands()) {
        std::fputs(command.usage, out);
    }
    std::fputs("  help      show this text\n", out);
}

int ListModels() {
    const int count = MExGetModelsCount();
    std::printf("%-5s %-5s %-6s %-6s %-6s %-8s %s\n", "index", "id", "label", "points", "bytes",
                "one-port", "kind");
    for (int index = 0; index < count; ++index) {
        const unsigned id = MExGetModelID(index);
        char caption[64] = "(pseudo model)";
        MExGetButtonString(index, caption);
        std::printf("%-5d %-5u %-6s %-6d %-6u %-8u %s\n", index, id, MExGetLabel(index),
                    MExGetModelParam(index, 10703, nullptr, nullptr), MExGetMdlDataSize(index),
                    MExGetOnePortType(index), caption);
    }
    return 0;
}

// What the command line asks of Qt. Loading Qt Widgets and starting a
// widgets application cost a good part of a short run, so only the commands
// that draw control windows or the program's art get one, from the widgets
// module (toolmodule.h); every other command measures text at most, which
// needs fonts and so a GUI application, and the help text needs none.
enum class AppKind { None, Gui, Widgets };

AppKind AppKindFor(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0 ||
        std::strcmp(argv[1], "-h") == 0) {
        return AppKind::None;
    }
    // Looked for anywhere, before Qt has taken its own options out: a widgets
    // application can do everything a plain one can.
    for (int i = 1; i < argc; ++i) {
        if (odctool::IsModuleCommand(argv[i])) {
            return AppKind::Widgets;
        }
    }
    return AppKind::Gui;
}

} // namespace

int main(int argc, char** argv) {
    odctool::EscapeStandardError();
    // A headless tool: draw off screen unless told otherwise.
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    std::unique_ptr<QCoreApplication> app;
    switch (AppKindFor(argc, argv)) {
    case AppKind::Widgets:
        if (const odctool::ToolModule* module = odctool::LoadToolModule()) {
            app.reset(module->makeApplication(argc, argv));
            break;
        }
        return 2;
    case AppKind::Gui:
        app = std::make_unique<QGuiApplication>(argc, argv);
        break;
    case AppKind::None:
        break;
    }
    voltaria::platform::StderrSink sink;
    voltaria::platform::SetMessageSink(&sink);

    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<voltaria::platform::ScreenSize> screen;
    if (!args.empty() && (args[0] == "--screen" || args[0].rfind("--screen=", 0) == 0)) {
        std::string text;
        if (args[0] == "--screen") {
            if (args.size() < 2) {
                std::fprintf(stderr, "odctool: --screen needs a size such as 800x600\n");
                return 2;
            }
            text = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else {
            text = args[0].substr(std::strlen("--screen="));
            args.erase(args.begin());
        }
        std::string error;
        const auto size = voltaria::platform::ParseScreenSize(text, &error);
        if (!size) {
            std::fprintf(stderr, "odctool: %s\n", error.c_str());
            return 2;
        }
        voltaria::platform::SetLogicalScreenSize(*size);
        screen = *size;
    }
    if (args.empty() || args[0] == "help" || args[0] == "--help" || args[0] == "-h") {
        PrintUsage(args.empty() ? stderr : stdout);
        return args.empty() ? 2 : odctool::FinishOutput(0);
    }
    if (args[0] == "models") {
        if (args.size() > 1 && (args[1] == "--help" || args[1] == "-h")) {
            std::printf("usage: odctool [--screen WxH] models\n\n"
                        "  models    list the component models the model library knows: index, id,\n"
                        "            default label, connection points, data block size and one-port type\n");
            return odctool::FinishOutput(0);
        }
        return odctool::FinishOutput(ListModels());
    }
    if (const auto* command = odctool::FindCommand(args[0])) {
        odctool::GlobalOptions options;
        options.screen = screen;
        return odctool::FinishOutput(
            command->run(std::vector<std::string>(args.begin() + 1, args.end()), options));
    }
    std::fprintf(stderr, "odctool: unknown command \"%s\" (see odctool help)\n", args[0].c_str());
    return 2;
}
