// Opens the widgets module of the model library on first use.
#include "widgets/widgetport.h"

#include "voltaria/platform/messages.h"

#include <QCoreApplication>

#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace voltmdls {
namespace {

// The module lies beside the code that opens it: the model library when it
// is installed, the test binary that links the library's code. The folder
// comes from where this code was loaded, never from the environment or a
// lesson, so nothing from outside decides which code runs.
std::filesystem::path ModulePath() {
    std::filesystem::path folder;
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&Widgets), &info) && info.dli_fname) {
        folder = std::filesystem::path(info.dli_fname).parent_path();
    }
    // A program started through PATH names no folder of its own here.
    if (folder.empty()) {
        std::error_code ec;
        folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path();
    }
    // Never a bare file name, which dlopen would look for along the search path.
    return std::filesystem::absolute(folder.empty() ? "." : folder) / kWidgetModuleFile;
}

const WidgetPort* Open() {
    const std::filesystem::path path = ModulePath();
    std::string problem;
    // The module stays loaded for the rest of the process: widgets it made
    // may outlive any caller.
    if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        auto entry = reinterpret_cast<WidgetPortFn>(dlsym(module, kWidgetPortSymbol));
        const WidgetPort* port = entry ? entry() : nullptr;
        if (port && port->version == kWidgetPortVersion) {
            return port;
        }
        problem = port ? "it was built for another version of the model library"
                       : std::string("it has no ") + kWidgetPortSymbol;
        dlclose(module);
    } else {
        const char* error = dlerror();
        problem = error ? error : "it cannot be opened";
    }
    voltaria::platform::ShowMessage("Can't load the window module " + path.string() + ": " +
                                        problem,
                                    {}, voltaria::platform::MsgIcon::Error);
    return nullptr;
}

} // namespace

const WidgetPort* Widgets() {
    static const WidgetPort* const port = Open();
    return port;
}

bool HaveWidgetsApplication() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && app->inherits("QApplication");
}

} // namespace voltmdls
