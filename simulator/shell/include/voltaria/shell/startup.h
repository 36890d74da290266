// The rules of start-up that need no window: the command line, the screen
// resolution policy, and the names that go-to-file buttons give.
#pragma once

#include "voltaria/platform/screen.h"
#include "voltaria/platform/settings.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace voltaria::shell {

struct StartupOptions {
    // The lesson to open; empty: the template lesson (New).
    QString lesson;
    // The logical screen, when chosen on the command line.
    std::optional<platform::ScreenSize> screen;
    // The logical screen whose page, zoomed, fills the display (pagefit.h);
    // set by the program before it starts, when it looked at the display.
    std::optional<platform::ScreenSize> fitted;
    bool noSplash = false;
    // Grab the main window into this PNG once the page has settled, then end.
    QString screenshot;
    // With a screenshot or a printout: start every circuit first and let a
    // few animation ticks pass.
    bool run = false;
    // Open the user guide at this page once the lesson is shown.
    QString guidePage;
    bool help = false;
    bool version = false;
    // Print the lesson's page to the default printer, then end.
    bool print = false;
    // Write the lesson's page as this PDF file, then end.
    QString printTo;
    // The class folder, over the environment's and the settings' (it is
    // handed on as VOLTARIA_CLASS_DIR).
    QString classDir;

    // Nobody answers boxes: the program takes a picture or prints, then ends.
    bool Unattended() const { return !screenshot.isEmpty() || print || !printTo.isEmpty(); }
};

// The logical screen asked for: on the command line, or else in the
// settings (Settings/Screen) when the value names a class.
std::optional<platform::ScreenSize> AskedScreen(const StartupOptions& options,
                                                const platform::SettingsStore* settings);

// The arguments after the program name as the program reads them, without
// the options Qt's application object takes for itself (-platform NAME,
// -style NAME, -reverse...): read before any application object exists, so
// that --help, --version and a wrong command line need no display.
QStringList ProgramArguments(int argc, const char* const* argv);

// Whether the program is told where to show itself: a display in the
// environment (DISPLAY, WAYLAND_DISPLAY), or a platform named there
// (QT_QPA_PLATFORM) or on the command line (-platform NAME). Without one,
// Qt's application object would end the process.
bool DisplayNamed(int argc, const char* const* argv);

// Parses the arguments after the program name. Nothing, with a sentence in
// `error`, for arguments that make no sense.
std::optional<StartupOptions> ParseCommandLine(const QStringList& arguments, std::string* error);
// The text of --help.
QString UsageText();
// The line of --version.
QString VersionText();

// Dialog 169: receives the show-again flag and returns it as the user left it.
// `unsupported` is true when the program is about to end.
using ResolutionNote = std::function<bool(bool showAgain, bool unsupported)>;

// The resolution rules of start-up on the screen size the program runs at:
// an unsupported size shows the note and answers false (the program ends);
// 800 x 600 never shows it; otherwise the note shows on a changed size, or on
// an unchanged one when "MsgSplash" asks for it, and "MsgSplash" is written.
bool ApplyResolutionPolicy(platform::ScreenSize size, platform::SettingsStore& settings,
                           const ResolutionNote& note);

// A go-to-file name made into a path. Names without a folder separator are
// taken from the lesson root folder. Names with one are split at every "%":
// the token ROOT stands for the lesson root folder, BACK for the lesson
// before the last one of the history (which is then cut as the Back command
// cuts it), every other token is kept. Keywords are found without regard to
// case; the rest keeps its case, since the path resolver ignores it anyway.
struct GotoName {
    QString path;
    bool usedKeyword = false;
};
GotoName ResolveGotoName(const QString& name, const std::filesystem::path& lessonRootDir,
                         std::vector<std::filesystem::path>& history);

// The Back command's target: the lesson before the last one, cutting the
// history to the lessons before it (loading the target appends it again).
// Nothing when the history holds one lesson or none.
std::optional<std::filesystem::path> TakeBackTarget(std::vector<std::filesystem::path>& history);

} // namespace voltaria::shell
