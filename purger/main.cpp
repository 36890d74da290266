// purger: the launcher the uninstall entry starts (see purger.h).
#include "purger.h"

#include "voltaria/platform/qtmessagesink.h"

#include <QApplication>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Whether a window could be shown: off screen (or with no display at all) a
// message box would wait for a click nobody can give.
bool HaveScreen() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string_view name = platform ? platform : "";
    if (name.rfind("offscreen", 0) == 0 || name.rfind("minimal", 0) == 0) {
        return false;
    }
    if (!name.empty()) {
        return true;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

} // namespace

int main(int argc, char** argv) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        self = std::filesystem::absolute(argv[0]);
    }
    const std::string argument = argc > 1 ? argv[1] : "";
    const std::vector<std::string> extra(argv + std::min(argc, 2), argv + argc);
    const bool quiet = std::find(extra.begin(), extra.end(), "--unattended") != extra.end();
    if (quiet || !HaveScreen()) {
        // Messages go to standard error (the default sink).
        return voltaria::purger::RunPurger(self, argument, extra);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName("Voltaria");
    voltaria::platform::QtMessageSink sink;
    voltaria::platform::SetMessageSink(&sink);
    const int code = voltaria::purger::RunPurger(self, argument, extra);
    voltaria::platform::SetMessageSink(nullptr);
    return code;
}
