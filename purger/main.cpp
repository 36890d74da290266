// purger: the launcher the uninstall entry starts (see purger.h).
#include "purger.h"

#include "voltaria/platform/qtmessagesink.h"

#include <QApplication>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        self = std::filesystem::absolute(argv[0]);
    }
    const std::string argument = argc > 1 ? argv[1] : "";
    const std::vector<std::string> extra(argv + std::min(argc, 2), argv + argc);
    const bool quiet = std::find(extra.begin(), extra.end(), "--unattended") != extra.end();
    if (quiet) {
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
