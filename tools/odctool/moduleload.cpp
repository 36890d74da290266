// The tool's side of its widgets module: the module's commands in the help
// text and the list, and opening the module when one of them runs.
#include "toolmodule.h"

#include "voltaria/platform/installdirs.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace odctool {
namespace {

// The module lies in the tool's private library folder, found from where the
// tool itself lies (never from the environment or the command line).
std::filesystem::path ModulePath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    const std::filesystem::path folder = ec ? std::filesystem::path(".") : self.parent_path();
    return voltaria::platform::LibraryFolderFor(folder) / kToolModuleFile;
}

const ToolModule* Open() {
    const std::filesystem::path path = ModulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* error = dlerror();
        std::fprintf(stderr, "odctool: cannot load %s: %s\n", path.c_str(),
                     error ? error : "it cannot be opened");
        return nullptr;
    }
    auto entry = reinterpret_cast<ToolModuleFn>(dlsym(module, kToolModuleSymbol));
    const ToolModule* table = entry ? entry() : nullptr;
    if (!table || table->version != kToolModuleVersion) {
        std::fprintf(stderr, "odctool: %s is not the widgets module of this odctool\n",
                     path.c_str());
        dlclose(module);
        return nullptr;
    }
    // Kept open to the end: the application and windows it made live on.
    return table;
}

int RunInModule(const char* name, const std::vector<std::string>& args,
                const GlobalOptions& options) {
    const ToolModule* module = LoadToolModule();
    return module ? module->run(name, args, options) : 2;
}

int Render(const std::vector<std::string>& args, const GlobalOptions& options) {
    return RunInModule("render", args, options);
}
int Check(const std::vector<std::string>& args, const GlobalOptions& options) {
    return RunInModule("check", args, options);
}
int ArtSheet(const std::vector<std::string>& args, const GlobalOptions& options) {
    return RunInModule("art-sheet", args, options);
}

const CommandRegistration kRenderCommand({"render", kRenderUsage, Render, 60});
const CommandRegistration kCheckCommand({"check", kCheckUsage, Check, 35});
const CommandRegistration kArtSheetCommand({"art-sheet", kArtSheetUsage, ArtSheet, 10});

} // namespace

bool IsModuleCommand(const std::string& name) {
    return name == "render" || name == "check" || name == "art-sheet";
}

const ToolModule* LoadToolModule() {
    static const ToolModule* const module = Open();
    return module;
}

} // namespace odctool
