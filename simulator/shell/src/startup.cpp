/*
 * Reads the command line and settles start-up choices: the screen size, the resolution note and
 * the targets of lesson jumps. ProgramArguments first takes out Qt's own options, and
 * ParseCommandLine turns the rest into StartupOptions; without the first step, an option such as
 * "-platform" would be refused as unknown. AskedScreen and ApplyResolutionPolicy combine those
 * options with stored settings. TakeBackTarget and ResolveGotoName work on a history of lesson
 * paths that the caller owns and that they may shorten.
 */
#include "voltaria/shell/startup.h"

#include "voltaria/shell/version.h"

#include <QDir>

#include <string_view>

namespace voltaria::shell {

namespace {

// Accepts "--opt=value" and "--opt value". In the second form k moves on to the value, so the
// caller's loop does not read it again as an argument. The next argument is taken as it stands,
// even with a leading dash. "--opt=" succeeds with an empty value, which callers must refuse
// themselves.
bool TakeValue(const QStringList& args, qsizetype& k, const QString& option, QString& value,
               std::string* error) {
    const QString& arg = args[k];
    if (arg.startsWith(option + QLatin1Char('='))) {
        value = arg.mid(option.size() + 1);
        return true;
    }
    if (k + 1 >= args.size()) {
        if (error) {
            *error = option.toStdString() + " needs a value";
        }
        return false;
    }
    value = args[++k];
    return true;
}

bool IsOption(const QString& arg, const char* name) {
    const QString option = QString::fromLatin1(name);
    // The character after the name must be "=", so "--screenshot" is not mistaken for "--screen".
    return arg == option || arg.startsWith(option + QLatin1Char('='));
}

// Qt's own options, which its application object takes off the command line
// (one dash or two): 1 for a switch, 2 for an option with a value, 0 for
// anything else. "-style=NAME" and the like are switches of their own.
int QtOptionLength(std::string_view arg) {
    // A lone "-" and the "--" marker are not Qt options and stay in the program's arguments.
    if (arg.size() < 2 || arg[0] != '-' || arg == "--") {
        return 0;
    }
    arg.remove_prefix(arg[1] == '-' ? 2 : 1);
    static constexpr std::string_view kWithValue[] = {
        "platform", "platformpluginpath", "platformtheme", "plugin", "qwindowgeometry",
        "qwindowicon", "qwindowtitle", "session", "style", "stylesheet", "display",
        "geometry", "title", "name", "icon", "visual"};
    static constexpr std::string_view kSwitches[] = {"reverse", "widgetcount", "nograb",
                                                     "dograb", "sync", "testability"};
    for (std::string_view name : kWithValue) {
        if (arg == name) {
            return 2;
        }
        // "style=fusion" is longer than "style" and has "=" right after it, so it fills one
        // argument. "stylesheet" fails this test for "style" and is matched by its own entry.
        if (arg.size() > name.size() && arg.substr(0, name.size()) == name &&
            arg[name.size()] == '=') {
            return 1;
        }
    }
    for (std::string_view name : kSwitches) {
        if (arg == name) {
            return 1;
        }
    }
    return arg.starts_with("qmljsdebugger=") ? 1 : 0;
}

} // namespace

// Skips the program name and stops at a null entry as well as at argc. The "--" marker itself is
// kept, because ParseCommandLine needs it to know where the file names begin.
QStringList ProgramArguments(int argc, const char* const* argv) {
    QStringList arguments;
    bool onlyFiles = false;
    for (int k = 1; k < argc && argv[k]; ++k) {
        const std::string_view arg(argv[k]);
        if (!onlyFiles) {
            if (arg == "--") {
                onlyFiles = true;
            } else if (const int length = QtOptionLength(arg); length > 0) {
                // The loop adds one more step. For "-style fusion" the length is 2, so k moves by
                // 1 here and by 1 in the loop, past both words. If the value is missing at the end
                // of the line, k simply runs past argc.
                k += length - 1;
                continue;
            }
        }
        arguments.push_back(QString::fromLocal8Bit(argv[k]));
    }
    return arguments;
}

// Tells whether the environment or the command line names a display or a Qt platform. It reads raw
// arguments and needs no application object. A variable that is set but empty counts as not set.
bool DisplayNamed(int argc, const char* const* argv) {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (!qEnvironmentVariableIsEmpty(name)) {
            return true;
        }
    }
    for (int k = 1; k < argc && argv[k]; ++k) {
        const std::string_view arg(argv[k]);
        if (arg == "--") {
            break;
        }
        for (std::string_view option : {"-platform", "--platform"}) {
            // The check on the next character keeps "-platformtheme" and "-platformpluginpath"
            // from counting as "-platform".
            if (arg.starts_with(option) &&
                (arg.size() == option.size() || arg[option.size()] == '=')) {
                return true;
            }
        }
    }
    return false;
}

// Returns nothing at the first argument it cannot accept and puts the reason in error, which may
// be null. Single arguments are checked in the loop, their combinations after it. Once "--" is
// seen, onlyFiles turns off every option branch, so a lesson whose name begins with a dash can
// still be opened.
std::optional<StartupOptions> ParseCommandLine(const QStringList& args, std::string* error) {
    StartupOptions options;
    bool onlyFiles = false;
    for (qsizetype k = 0; k < args.size(); ++k) {
        const QString& arg = args[k];
        if (!onlyFiles && arg == QLatin1String("--")) {
            onlyFiles = true;
        } else if (!onlyFiles && (arg == QLatin1String("--help") || arg == QLatin1String("-h"))) {
            options.help = true;
        } else if (!onlyFiles && arg == QLatin1String("--version")) {
            options.version = true;
        } else if (!onlyFiles && arg == QLatin1String("--no-splash")) {
            options.noSplash = true;
        } else if (!onlyFiles && arg == QLatin1String("--run")) {
            options.run = true;
        } else if (!onlyFiles && IsOption(arg, "--screen")) {
            QString text;
            if (!TakeValue(args, k, QStringLiteral("--screen"), text, error)) {
                return std::nullopt;
            }
            std::string why;
            // The parser's own reason is kept and given the option's name in front, so the user
            // sees which argument was wrong.
            const auto size = platform::ParseScreenSize(text.toStdString(), &why);
            if (!size) {
                if (error) {
                    *error = "--screen: " + why;
                }
                return std::nullopt;
            }
            options.screen = *size;
        } else if (!onlyFiles && IsOption(arg, "--screenshot")) {
            if (!TakeValue(args, k, QStringLiteral("--screenshot"), options.screenshot, error)) {
                return std::nullopt;
            }
            // Catches "--screenshot=". It has to come before the path is made absolute: an empty
            // name would no longer be empty afterwards.
            if (options.screenshot.isEmpty()) {
                if (error) {
                    *error = "--screenshot needs a file name";
                }
                return std::nullopt;
            }
            // Start-up moves into the program's folder: a picture named
            // relative to where the program was started must land there.
            options.screenshot = QDir::current().absoluteFilePath(options.screenshot);
        } else if (!onlyFiles && IsOption(arg, "--guide")) {
            if (!TakeValue(args, k, QStringLiteral("--guide"), options.guidePage, error)) {
                return std::nullopt;
            }
            // The page is a name within the guide and not a path from the user's folder, so unlike
            // the file options it is not made absolute.
            if (options.guidePage.isEmpty()) {
                if (error) {
                    *error = "--guide needs a page of the guide (for example indice.html)";
                }
                return std::nullopt;
            }
        } else if (!onlyFiles && arg == QLatin1String("--print")) {
            options.print = true;
        } else if (!onlyFiles && IsOption(arg, "--print-to")) {
            if (!TakeValue(args, k, QStringLiteral("--print-to"), options.printTo, error)) {
                return std::nullopt;
            }
            if (options.printTo.isEmpty()) {
                if (error) {
                    *error = "--print-to needs a file name";
                }
                return std::nullopt;
            }
            // Named relative to where the program was started, as a picture.
            options.printTo = QDir::current().absoluteFilePath(options.printTo);
        } else if (!onlyFiles && IsOption(arg, "--class-dir")) {
            if (!TakeValue(args, k, QStringLiteral("--class-dir"), options.classDir, error)) {
                return std::nullopt;
            }
            if (options.classDir.isEmpty()) {
                if (error) {
                    *error = "--class-dir needs a folder";
                }
                return std::nullopt;
            }
            // Made absolute like the picture's name, so a later change of the current folder does
            // not shift it.
            options.classDir = QDir::current().absoluteFilePath(options.classDir);
        } else if (!onlyFiles && arg.startsWith(QLatin1Char('-')) && arg.size() > 1) {
            if (error) {
                *error = "unknown option \"" + arg.toStdString() + "\" (see --help)";
            }
            return std::nullopt;
        } else if (options.lesson.isEmpty()) {
            options.lesson = arg;
        } else {
            if (error) {
                *error = "only one lesson file can be opened";
            }
            return std::nullopt;
        }
    }
    // Counts the tasks that end the program when done. "--print --print-to a.pdf" gives 2 and is
    // refused, while none at all is an ordinary start.
    const int jobs = (options.screenshot.isEmpty() ? 0 : 1) + (options.print ? 1 : 0) +
                     (options.printTo.isEmpty() ? 0 : 1);
    if (jobs > 1) {
        if (error) {
            *error = "--screenshot, --print and --print-to go one at a time";
        }
        return std::nullopt;
    }
    if (options.run && jobs == 0) {
        if (error) {
            *error = "--run goes with --screenshot, --print or --print-to";
        }
        return std::nullopt;
    }
    // A screenshot may do without a lesson, but a print job may not.
    if ((options.print || !options.printTo.isEmpty()) && options.lesson.isEmpty()) {
        if (error) {
            *error = "printing needs a lesson file";
        }
        return std::nullopt;
    }
    return options;
}

QString UsageText() {
    return QStringLiteral(
        "Usage: voltstu [options] [LESSON.odc]\n"
        "\n"
        "Opens the lesson, or the template lesson NEW_CIRC.ODC beside the program.\n"
        "\n"
        "Options:\n"
        "  --screen WxH       the screen the program lays its pages out for:\n"
        "                     640x480, 800x600 or 1024x768 (default: the largest\n"
        "                     that fits the display; without a display, the\n"
        "                     design size of the lesson)\n"
        "  --no-splash        start without the splash picture\n"
        "  --screenshot FILE  save the main window as a PNG picture once the page\n"
        "                     has settled, then end (works off screen)\n"
        "  --print            print the lesson's page on the default printer, then\n"
        "                     end (works off screen)\n"
        "  --print-to FILE    write the lesson's page as a one-page PDF file, then\n"
        "                     end (works off screen)\n"
        "  --run              with --screenshot, --print or --print-to: start every\n"
        "                     circuit first and let a few animation ticks pass, so\n"
        "                     that tables show the readings\n"
        "  --guide PAGE       open the user guide at PAGE (indice.html is its\n"
        "                     first page)\n"
        "  --class-dir DIR    the class folder of File > Attivita' della classe\n"
        "                     (over VOLTARIA_CLASS_DIR and the setting)\n"
        "  --version          show the program's version\n"
        "  -h, --help         show this text\n");
}

QString VersionText() {
    return QStringLiteral("voltstu (Voltaria) %1\n").arg(QLatin1String(kVersion));
}

// The command line wins over the stored setting. An empty result means that neither gave a size
// and the choice is left to the caller.
std::optional<platform::ScreenSize> AskedScreen(const StartupOptions& options,
                                                const platform::SettingsStore* settings) {
    if (options.screen) {
        return options.screen;
    }
    // "Screen" ("800x600") sits beside the resolution values of the section.
    if (settings) {
        if (auto text = settings->GetString(platform::kSettingsSection, "Screen")) {
            return platform::ParseScreenSize(*text);
        }
    }
    return std::nullopt;
}

// Returns false only for an unsupported size, after showing the note, and stores nothing then.
// 800x600 is accepted without a note. For other supported sizes the note appears when the size
// differs from the last one stored, or when the user asked to keep seeing it. The current size is
// not stored here.
bool ApplyResolutionPolicy(platform::ScreenSize size, platform::SettingsStore& settings,
                           const ResolutionNote& note) {
    using namespace platform;
    if (!IsSupportedResolution(size)) {
        // The box starts ticked: the note is shown with show-again off.
        note(false, true);
        return false;
    }
    if (size == kScreen800) {
        return true;
    }
    // With nothing stored both values read as 123, so any size other than 123 by 123 counts as
    // changed and the note is shown.
    const int lastX = settings.GetInt(kSettingsSection, kLastXresValue, 123);
    const int lastY = settings.GetInt(kSettingsSection, kLastYresValue, 123);
    int msgSplash = 1;
    if (lastX == size.width && lastY == size.height) {
        // At an unchanged size a missing value reads as 0, so the note stays away unless a 1 was
        // stored earlier.
        msgSplash = settings.GetInt(kSettingsSection, kMsgSplashValue, 0);
        if (msgSplash == 1) {
            msgSplash = note(true, false) ? 1 : 0;
        }
    } else {
        // The note's answer is kept for next time: true stores 1 and shows it again at the same
        // size, false stores 0 and silences it until the size differs.
        msgSplash = note(true, false) ? 1 : 0;
    }
    settings.SetInt(kSettingsSection, kMsgSplashValue, msgSplash);
    return true;
}

// Steps back one lesson, reading the last entry as the current one. From {A, B, C} it returns B
// and leaves {A}, so a caller that wants B in the history must add it again. With fewer than two
// entries it returns nothing and changes nothing.
std::optional<std::filesystem::path> TakeBackTarget(std::vector<std::filesystem::path>& history) {
    if (history.size() <= 1) {
        return std::nullopt;
    }
    // Copied before the resize, which destroys the entry.
    std::filesystem::path target = history[history.size() - 2];
    history.resize(history.size() - 2);
    return target;
}

// Turns the name in a lesson jump into a path. Keywords are looked for only in names holding a
// slash or backslash; a plain name is put under the root folder. With the root "R", "a.odc" gives
// "R\a.odc", and "%ROOT%\x\a.odc" splits into "", "ROOT" and "\x\a.odc" and gives "R\x\a.odc".
// Separators are kept as written, so the result may mix both kinds.
GotoName ResolveGotoName(const QString& name, const std::filesystem::path& lessonRootDir,
                         std::vector<std::filesystem::path>& history) {
    GotoName result;
    const QString root = QString::fromStdString(lessonRootDir.string());
    if (!name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char('/'))) {
        result.path = root + QLatin1Char('\\') + name;
        return result;
    }
    const QStringList tokens = name.split(QLatin1Char('%'));
    for (const QString& token : tokens) {
        if (token.compare(QLatin1String("ROOT"), Qt::CaseInsensitive) == 0) {
            result.path += root;
            result.usedKeyword = true;
        } else if (token.compare(QLatin1String("BACK"), Qt::CaseInsensitive) == 0) {
            result.usedKeyword = true;
            // With a single entry the jump goes to that entry and leaves it in place; with none,
            // the keyword adds nothing to the path.
            if (history.size() <= 1) {
                if (!history.empty()) {
                    result.path += QString::fromStdString(history.front().string());
                }
            } else {
                // The size test above guarantees a value here. The call shortens the caller's
                // history, so resolving the same name twice can give different paths.
                result.path += QString::fromStdString(TakeBackTarget(history)->string());
            }
        } else {
            result.path += token;
        }
    }
    return result;
}

} // namespace voltaria::shell
