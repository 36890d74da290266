// odctool's widgets module: the commands that draw with Qt Widgets (render,
// check, art-sheet), each registered in this module's own command list.
#include "toolmodule.h"

#include <QApplication>

#include <cstdio>

namespace odctool {
namespace {

QCoreApplication* MakeApplication(int& argc, char** argv) {
    return new QApplication(argc, argv);
}

int Run(const char* name, const std::vector<std::string>& args, const GlobalOptions& options) {
    const Command* command = FindCommand(name);
    if (!command) {
        std::fprintf(stderr, "odctool: the widgets module has no command \"%s\"\n", name);
        return 2;
    }
    return command->run(args, options);
}

constexpr ToolModule kModule{kToolModuleVersion, MakeApplication, Run};

} // namespace
} // namespace odctool

extern "C" __attribute__((visibility("default"))) const odctool::ToolModule*
OdctoolWidgetsModule() {
    return &odctool::kModule;
}
