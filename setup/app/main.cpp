// VSETUP: installs the product from its INF files and cabinets, and removes
// it again when the launcher starts it for that.
#include "background.h"
#include "screenshotdriver.h"
#include "setupwizard.h"

#include "voltaria/setup/commandline.h"
#include "voltaria/setup/setupsession.h"

#include "voltaria/platform/qtmessagesink.h"

#include <QApplication>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Asks Linux for the running binary through its /proc link. The error_code overload keeps a failed
// read from throwing, and argv0 made absolute against the current folder is then used instead.
fs::path ProgramPath(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::absolute(argv0) : self;
}

} // namespace

int main(int argc, char** argv) {
    using namespace voltaria::setup;
    const std::vector<std::string> args(argv + 1, argv + argc);
    const CommandLine line = ParseCommandLine(args);
    const fs::path program = ProgramPath(argv[0]);
    // Decided before QApplication exists, so an unattended run needs no display. A command line
    // error takes the same way out.
    if (line.unattended || !line.error.empty()) {
        return RunUnattended(program, line);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(strings::kProduct);
    voltaria::platform::QtMessageSink sink;
    voltaria::platform::SetMessageSink(&sink);

    // Read before the program moves to its own folder.
    const std::optional<fs::path> target =
        line.target ? std::optional<fs::path>(fs::absolute(*line.target).lexically_normal())
                    : std::nullopt;
    // Declared before the windows because the wizard holds a reference to it.
    SetupSession session;
    session.version = std::string(kProductVersion);
    if (!StartSession(session, StartOptions{program, line.argument, line.removal})) {
        voltaria::platform::SetMessageSink(nullptr);
        return 1;
    }
    // Applied after StartSession, so the folder from the command line has the last word.
    if (target) {
        session.defaultTarget = *target;
    }
    int code = 0;
    {
        // The inner block destroys the wizard and then the background before the last log line is
        // written and the sink is detached.
        BackgroundWindow background;
        background.show();
        SetupWizard wizard(session);
        if (!line.screenshots.empty()) {
            // Not leaked: the driver makes itself a child of the wizard, which deletes it.
            new ScreenshotDriver(wizard, QString::fromStdString(line.screenshots.string()));
        }
        wizard.exec();
        // The exit code comes from the session's result, not from how the dialog was closed.
        code = session.result ? 0 : 1;
    }
    session.log.Line("Vinst exit.\n");
    voltaria::platform::SetMessageSink(nullptr);
    return code;
}
