// odctool render: a lesson page drawn off screen as the student view shows
// it, stopped or running, into a PNG image.
#include "commands.h"
#include "lessonio.h"
#include "output.h"
#include "toolmodule.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/pagewidget.h"
#include "voltaria/platform/messages.h"

#include <QApplication>
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace odctool {

namespace {

// Seconds of running and steps of the arrow and fan timers before the page
// is drawn with --run: enough for the stopwatch to move and a fan to turn.
constexpr int kRunSeconds = 2;
constexpr int kArrowTicks = 1;
constexpr int kFanTicks = 3;
// The largest picture drawn: the biggest page at a generous ratio, about a
// gigabyte of memory.
constexpr double kMaxPixels = 256.0 * 1024 * 1024;

// The fields Render works from. An empty path or output means the argument was not given, and no
// value in screen leaves the choice to OpenLesson.
struct RenderOptions {
    std::string path;
    std::string output;
    bool run = false;
    std::optional<voltaria::platform::ScreenSize> screen;
    double scale = 1.0;
};

// Walks the arguments once. An option with a separate value takes it by advancing k, so "-o
// page.png" uses two turns of the list in one step. Whatever follows -o is taken as the file name,
// even a word that starts with a dash. False means one line has already been printed or
// ParseScreenOption refused the argument.
bool ParseRenderArgs(const std::vector<std::string>& args, RenderOptions& options) {
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        bool matched = false;
        if (!ParseScreenOption(args, k, options.screen, matched)) {
            return false;
        }
        if (matched) {
            continue;
        }
        if (arg == "--run") {
            options.run = true;
        } else if (arg == "-o" || arg == "--output") {
            if (k + 1 >= args.size()) {
                std::fprintf(stderr, "odctool: render: %s needs a file name\n", arg.c_str());
                return false;
            }
            options.output = args[++k];
        } else if (arg == "--scale" || arg.rfind("--scale=", 0) == 0) {
            std::string text;
            if (arg == "--scale") {
                if (k + 1 >= args.size()) {
                    std::fprintf(stderr, "odctool: render: --scale needs a ratio such as 2\n");
                    return false;
                }
                text = args[++k];
            } else {
                text = arg.substr(8);
            }
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            // The whole text must be a number: "2x" leaves end on the x and is refused. The range
            // is written as a negated "inside" test so that "nan", which strtod accepts and which
            // compares false with everything, is refused too.
            if (text.empty() || !end || *end != '\0' || !(value >= 0.25 && value <= 8.0)) {
                std::fprintf(stderr,
                             "odctool: render: --scale takes a ratio from 0.25 to 8, not \"%s\"\n",
                             text.c_str());
                return false;
            }
            // A single "-" passes the size test below and is therefore taken as the lesson path,
            // not as an unknown option.
            options.scale = value;
        } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
            std::fprintf(stderr, "odctool: render: unknown option \"%s\"\n", arg.c_str());
            return false;
        } else if (options.path.empty()) {
            options.path = arg;
        } else {
            std::fprintf(stderr, "odctool: render takes one lesson file\n");
            return false;
        }
    }
    if (options.path.empty()) {
        std::fprintf(
            stderr,
            "odctool: render needs a lesson file (odctool render LESSON.odc -o PAGE.png)\n");
        return false;
    }
    if (options.output.empty()) {
        std::fprintf(stderr, "odctool: render needs an output file (-o PAGE.png)\n");
        return false;
    }
    return true;
}

// Checks everything that needs no lesson first, then opens the lesson, runs it if asked, draws the
// page and writes the picture. The lesson is declared before the page, so it outlives the page
// that refers to its document and app.
int Render(const std::vector<std::string>& args, const GlobalOptions& global) {
    if (WantsHelp(args)) {
        PrintHelp(kRenderUsage);
        return 0;
    }
    RenderOptions options;
    options.screen = global.screen;
    if (!ParseRenderArgs(args, options)) {
        return kExitUnusable;
    }
    const std::optional<QByteArray> format = PictureFormatFor("render", options.output);
    // A missing format ends the test before OutputIsInput is called, so only one complaint is
    // printed.
    if (!format || OutputIsInput("render", options.path, options.output)) {
        return kExitUnusable;
    }
    // The page is a widget, and Qt widgets can exist only under a QApplication; a plain
    // QCoreApplication makes the cast give null.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "odctool: render needs the tool to run as a widgets application\n");
        return 2;
    }
    auto lesson = OpenLesson(options.path, options.screen);
    if (!lesson) {
        return kExitUnusable;
    }
    CVL32EDoc& doc = *lesson->doc;

    // Messages of the run (a refused circuit) are reported below, not shown.
    voltaria::platform::RecordingSink recorder;
    // Declared after recorder, so it is destroyed first and the sink in use never outlives its
    // object.
    voltaria::platform::ScopedMessageSink scope(recorder);
    const voltaria::platform::ScreenSize screen = lesson->app->screen;
    CPageWidget page(doc, *lesson->app, QSize(screen.width, screen.height));
    // Stays true without --run, where nothing is analysed and the exit status depends on the
    // drawing alone.
    bool solved = true;
    if (options.run) {
        page.StartAll();
        for (COutCrcCtlWin* circuit : page.CircuitWindows()) {
            // After StartAll a circuit that is not running has failed, unless it is excluded,
            // which is no failure.
            if (!circuit->IsExcluded() && !circuit->IsRunning()) {
                solved = false;
                std::fprintf(stderr, "odctool: render: circuit %s could not be analysed\n",
                             Utf8(circuit->Circuit().Name()).c_str());
            }
        }
        if (!solved) {
            for (const std::string& line : ReportLines(doc)) {
                std::fprintf(stderr, "  %s\n", line.c_str());
            }
        }
        // Time goes on even when a circuit failed: the page is still drawn with whatever did
        // start, and the failure shows in the exit status.
        page.AdvanceSeconds(kRunSeconds);
        for (int i = 0; i < kArrowTicks; ++i) {
            page.ArrowsTick();
        }
        for (int i = 0; i < kFanTicks; ++i) {
            page.FanTick();
        }
    }
    // Worked out in floating point and tested before Render allocates the image. A page of 1024 x
    // 768 at scale 2 gives 2048 x 1536, about 3.1 million pixels, against a limit of about 268
    // million.
    const QSizeF pixels = QSizeF(page.size()) * options.scale;
    if (pixels.width() * pixels.height() > kMaxPixels) {
        std::fprintf(stderr,
                     "odctool: cannot write %s: a picture of %.0f x %.0f pixels is too large "
                     "(take a smaller --scale)\n",
                     options.output.c_str(), pixels.width(), pixels.height());
        return kExitFailed;
    }
    const QImage image = page.Render(options.scale);
    if (!WritePicture(options.output, image, *format)) {
        return kExitFailed;
    }
    // The picture has been written by now, so kExitFailed here means a complete file that shows a
    // lesson with a failed circuit.
    return solved ? kExitOk : kExitFailed;
}

} // namespace

} // namespace odctool

namespace {
// Render sits in an unnamed namespace inside odctool, yet the qualified name finds it because this
// is the same source file.
const odctool::CommandRegistration kRenderCommand({"render", odctool::kRenderUsage, odctool::Render,
                                                   60});
} // namespace
