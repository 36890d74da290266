// The commands of odctool that need Qt Widgets (render, check, art-sheet)
// live in a module of their own, odctool_widgets.so, so that every other
// command starts without loading the widget libraries. The tool opens the
// module from its private library folder when one of these commands is asked
// for; the module exports kToolModuleSymbol, which returns this table.
#pragma once

#include "commands.h"

#include <string>
#include <vector>

class QCoreApplication;

namespace odctool {

// Raised whenever the table changes shape.
inline constexpr int kToolModuleVersion = 1;

struct ToolModule {
    int version;
    // The widgets application the module's commands run in.
    QCoreApplication* (*makeApplication)(int& argc, char** argv);
    // Runs one of the module's commands; 2 for a name it does not know.
    int (*run)(const char* name, const std::vector<std::string>& args,
               const GlobalOptions& options);
};

using ToolModuleFn = const ToolModule* (*)();
inline constexpr const char* kToolModuleSymbol = "OdctoolWidgetsModule";
inline constexpr const char* kToolModuleFile = "odctool_widgets.so";

// Whether a command runs in the module.
bool IsModuleCommand(const std::string& name);

// The module's table, opened on the first call; null (and the reason printed)
// when it is missing or unusable.
const ToolModule* LoadToolModule();

// The help texts of the module's commands.
extern const char* const kRenderUsage;
extern const char* const kCheckUsage;
extern const char* const kArtSheetUsage;

} // namespace odctool
