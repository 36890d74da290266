/*
 * Runs the setup without a window, from command line arguments. ParseCommandLine turns the
 * arguments into a CommandLine and stops at the first error; RunUnattended refuses one that
 * carries an error, then goes to Install or Remove depending on whether a product to remove was
 * named. Both start a session, mark what is selected in it and hand it on with a plain observer.
 * The exit code is 0 for success, 1 for a failed operation and 2 for bad arguments or an
 * installation that could not start.
 */
#include "voltaria/setup/commandline.h"

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/installer.h"
#include "voltaria/setup/remover.h"
#include "voltaria/setup/safepath.h"
#include "voltaria/setup/setupinf.h"

#include "voltaria/platform/messages.h"

#include <cstdio>

namespace voltaria::setup {

namespace fs = std::filesystem;
using platform::ShowMessage;

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Takes the next argument as this option's value and moves the loop past it, so that it is
        // not read again as an argument of its own: in --target /opt/v the second word is consumed
        // here. Whatever follows is taken, even a word beginning with two dashes.
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                line.error = arg + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        if (arg == "--unattended") {
            line.unattended = true;
        } else if (arg == "--removal") {
            line.removal = true;
        } else if (arg == "--target") {
            if (auto v = value()) {
                line.target = fs::path(*v);
            }
        } else if (arg == "--options") {
            if (auto v = value()) {
                // Keys are upper-cased because Install compares them exactly with the keys of the
                // options; a,,b gives A and B, the empty field being passed over.
                for (const std::string& key : SplitFields(*v, ",")) {
                    if (!key.empty()) {
                        line.options.push_back(ToUpper(key));
                    }
                }
            }
        } else if (arg == "--remove") {
            if (auto v = value()) {
                line.remove = *v;
                // An empty value would otherwise look like no --remove at all, and RunUnattended
                // would install instead.
                if (v->empty()) {
                    line.error = "--remove needs a product key or all";
                }
            }
        } else if (arg == "--screenshots") {
            if (auto v = value()) {
                line.screenshots = *v;
            }
        } else if (arg.rfind("--", 0) == 0) {
            line.error = "unknown option " + arg;
        } else if (line.argument.empty()) {
            line.argument = arg;
        } else {
            line.error = "one argument only: " + arg;
        }
        if (!line.error.empty()) {
            break;
        }
    }
    // Checked after the loop, since the two options may come in either order.
    if (line.error.empty() && !line.remove.empty() && !line.unattended) {
        line.error = "--remove goes with --unattended";
    }
    return line;
}

std::string UsageText() {
    return "usage: vsetup [debug | PRODUCT]\n"
           "       vsetup --unattended [debug] [--target DIR] [--options KEY,KEY...]\n"
           "       vsetup --unattended --remove PRODUCT|all\n";
}

namespace {

int Install(const fs::path& program, const CommandLine& line) {
    SetupSession session;
    StartOptions start{program, line.argument, false};
    // The target is read before the program moves to its own folder.
    const std::optional<fs::path> target =
        line.target ? std::optional<fs::path>(NormalPath(*line.target)) : std::nullopt;
    if (!StartSession(session, start)) {
        return 2;
    }
    session.version = std::string(kProductVersion);
    if (!ReadSessionOptions(session)) {
        return 2;
    }
    if (target) {
        session.defaultTarget = *target;
        Retarget(session.options, session.defaultTarget);
    }
    // Keys given on the command line replace the default selection as a whole; with none given,
    // the selection read with the options stands. The keys are all checked first, so an unknown
    // one ends the run before anything is installed.
    if (!line.options.empty()) {
        for (const std::string& key : line.options) {
            bool known = false;
            for (const SetupOption& option : session.options) {
                known = known || option.key == key;
            }
            if (!known) {
                ShowMessage("Unknown option " + key + ".");
                return 2;
            }
        }
        for (SetupOption& option : session.options) {
            option.selected = false;
            for (const std::string& key : line.options) {
                option.selected = option.selected || option.key == key;
            }
        }
    }
    bool any = false;
    for (const SetupOption& option : session.options) {
        if (option.selected && !option.installable) {
            std::fprintf(stderr, "%s: already installed or not installable; skipped\n",
                         option.displayName.c_str());
        }
        any = any || (option.selected && option.installable);
    }
    InstallObserver quiet;
    // With nothing to install, InstallSelected is not called and the result is false, so the run
    // ends with 1.
    session.result = any && InstallSelected(session, quiet);
    if (!any) {
        ShowMessage("Nothing to install.");
    } else if (!session.result) {
        ShowMessage("Install operation failed!");
    } else {
        for (const SetupOption& option : session.options) {
            if (option.selected && option.installable) {
                std::printf("%s: installed in %s\n", option.displayName.c_str(),
                            option.targetDir.string().c_str());
            }
        }
    }
    session.log.Line("Vinst exit.\n");
    return session.result ? 0 : 1;
}

int Remove(const fs::path& program, const CommandLine& line) {
    SetupSession session;
    const bool all = SameText(line.remove, "all");
    // For all, the session starts without a product name, and the loop below then selects every
    // installed product.
    StartOptions start{program, all ? std::string() : line.remove, true};
    if (!StartSession(session, start)) {
        return 1; // a product that is not installed, or a damaged start
    }
    for (SetupOption& product : session.installed) {
        product.selected = all || SameText(product.key, line.remove);
    }
    // The main product takes its sub-products along.
    for (SetupOption* sub : SubProductsLeft(session)) {
        sub->selected = true;
    }
    RemoveObserver quiet;
    // Refusals and kept files are printed even when the removal succeeded as a whole; the exit
    // code follows ok alone.
    const RemovalReport report = RemoveSelected(session, quiet);
    for (const Refusal& refusal : report.refused) {
        ShowMessage(refusal.Text());
    }
    for (const std::string& kept : report.keptFiles) {
        std::printf("kept: %s\n", kept.c_str());
    }
    if (!report.ok) {
        ShowMessage("Uninstall operation failed!");
    }
    session.log.Line("Vinst exit.\n");
    return report.ok ? 0 : 1;
}

} // namespace

int RunUnattended(const fs::path& program, const CommandLine& line) {
    if (!line.error.empty()) {
        std::fprintf(stderr, "vsetup: %s\n%s", line.error.c_str(), UsageText().c_str());
        return 2;
    }
    return line.remove.empty() ? Install(program, line) : Remove(program, line);
}

} // namespace voltaria::setup
