// The page fits the display: the logical screen and zoom chosen for a
// display, and every example lesson shown whole, without a scroll bar, in a
// main window sized by the program.
#include "shellfixture.h"

#include "voltaria/shell/pagefit.h"
#include "voltaria/shell/windowfit.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

using namespace shelltest;
namespace vs = voltaria::shell;

struct FitCase {
    const char* what;
    vp::ScreenSize display;
    std::optional<vp::ScreenSize> asked;
    vs::DisplayFit expected;
};

TEST(DisplayFit, TakesTheLargestScreenThatFitsWithItsBarsAndZoomsItToTheDisplay) {
    const FitCase cases[] = {
        {"laptop", {1366, 768}, std::nullopt, {vp::kScreen800, 1.0}},
        {"full HD", {1920, 1080}, std::nullopt, {vp::kScreen1024, 1.15}},
        {"QHD", {2560, 1440}, std::nullopt, {vp::kScreen1024, 1.55}},
        {"5:4", {1280, 1024}, std::nullopt, {vp::kScreen1024, 1.10}},
        {"netbook: zoomed down", {1024, 600}, std::nullopt, {vp::kScreen640, 0.9}},
        {"tiny: never below half", {320, 240}, std::nullopt, {vp::kScreen640, 0.5}},
        {"800 asked on full HD", {1920, 1080}, vp::kScreen800, {vp::kScreen800, 1.4}},
        {"1024 asked on a laptop", {1366, 768}, vp::kScreen1024, {vp::kScreen1024, 0.8}},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.what);
        const vs::DisplayFit fit = vs::FitDisplay(c.display, c.asked);
        EXPECT_EQ(fit.screen, c.expected.screen);
        EXPECT_NEAR(fit.zoom, c.expected.zoom, 1e-9);
        if (fit.zoom > vs::kMinZoom) {
            // The zoomed page with its bars is on the display...
            EXPECT_LE((fit.screen.width + vs::kWindowAllowance.width) * fit.zoom,
                      c.display.width + 1e-6);
            EXPECT_LE((fit.screen.height + vs::kWindowAllowance.height) * fit.zoom,
                      c.display.height + 1e-6);
            // ...and one step more would not be.
            const double more = fit.zoom + vs::kZoomStep;
            EXPECT_TRUE((fit.screen.width + vs::kWindowAllowance.width) * more > c.display.width ||
                        (fit.screen.height + vs::kWindowAllowance.height) * more >
                            c.display.height);
        }
    }
    char text[16];
    EXPECT_STREQ(vs::ZoomText(1.15, text), "1.15");
    EXPECT_STREQ(vs::ZoomText(0.5, text), "0.50");
}

// The example lessons, Ohm's law first (it shows every bar, so the window is
// sized for them at start) and the index second (it shows no component bar:
// the window must grow back for the lesson after it).
std::vector<std::filesystem::path> ExampleLessons() {
    std::vector<std::filesystem::path> lessons;
    for (const auto& entry : std::filesystem::directory_iterator(SHELL_LESSONS_DIR)) {
        if (entry.path().extension() == ".odc") {
            lessons.push_back(entry.path());
        }
    }
    const auto rank = [](const std::filesystem::path& p) {
        return p.stem() == "ohm" ? 0 : p.stem() == "indice" ? 1 : 2;
    };
    std::sort(lessons.begin(), lessons.end(), [&](const auto& a, const auto& b) {
        return rank(a) != rank(b) ? rank(a) < rank(b) : a < b;
    });
    return lessons;
}

class PageFit : public ShellTest {};

TEST_F(PageFit, EveryExampleLessonIsWholeWithoutScrollBarsOnCommonDisplays) {
    const std::vector<std::filesystem::path> lessons = ExampleLessons();
    ASSERT_GE(lessons.size(), 10u);
    ASSERT_EQ(lessons.front().stem(), "ohm");
    const FitCase displays[] = {
        {"1366 x 768", {1366, 768}, std::nullopt, {}},
        {"1920 x 1080", {1920, 1080}, std::nullopt, {}},
        {"2560 x 1440", {2560, 1440}, std::nullopt, {}},
        {"800 x 600 on 1920 x 1080", {1920, 1080}, vp::kScreen800, {}},
        {"1024 x 768 on 2560 x 1440", {2560, 1440}, vp::kScreen1024, {}},
    };
    for (const FitCase& display : displays) {
        const vs::DisplayFit fit = vs::FitDisplay(display.display, display.asked);
        // Zoomed, the display holds this many logical pixels; everything the
        // program lays out is zoomed alike, so the fit is checked in them.
        const QRect area(0, 0, static_cast<int>(std::floor(display.display.width / fit.zoom)),
                         static_cast<int>(std::floor(display.display.height / fit.zoom)));
        auto options = Options(lessons.front());
        options.screen = fit.screen;
        ASSERT_TRUE(Start(options)) << display.what;
        const QSize page(fit.screen.width, fit.screen.height);
        Drain();
        // As the program sized it before showing it, unbounded off screen.
        EXPECT_EQ(View().viewport()->size(), page) << display.what;
        // Now within the display.
        vs::FitWindowToPage(Frame(), page, area, false);
        Frame().show();
        for (const auto& lesson : lessons) {
            const std::string what = std::string(display.what) + ", " + lesson.stem().string();
            SCOPED_TRACE(what);
            if (lesson != lessons.front()) {
                // Opened from the lesson before, as a student would.
                ASSERT_TRUE(app->OpenLesson(lesson));
            }
            Drain();
            EXPECT_TRUE(area.contains(Frame().geometry()))
                << "the window leaves the display: " << Frame().geometry().x() << ","
                << Frame().geometry().y() << " " << Frame().width() << "x" << Frame().height()
                << " on " << area.width() << "x" << area.height();
            CStudVw& view = View();
            const QRect seen(QPoint(0, 0), view.viewport()->size());
            EXPECT_GE(seen.width(), page.width())
                << Frame().width() << "x" << Frame().height() << " view " << view.width() << "x"
                << view.height() << " at " << view.y();
            EXPECT_GE(seen.height(), page.height());
            EXPECT_FALSE(view.horizontalScrollBar()->isVisible());
            EXPECT_FALSE(view.verticalScrollBar()->isVisible());
            EXPECT_EQ(view.Page()->size(), page) << "the scroll range is not the page";
            for (const auto& window : view.ControlWindows()) {
                const QRect g = window->geometry();
                EXPECT_TRUE(seen.contains(g))
                    << window->Profile().Name() << " is cut off: " << g.x() << "," << g.y() << " "
                    << g.width() << "x" << g.height() << " in " << seen.width() << "x"
                    << seen.height();
            }
        }
        app.reset();
    }
}

TEST_F(PageFit, TheScrollRangeFollowsAControlBeyondTheScreenButNotBeyondThePage) {
    const auto lesson = Lesson("a.odc", {.circuits = {"C1"}});
    ASSERT_TRUE(Start(Options(lesson)));
    CStudVw& view = View();
    EXPECT_EQ(view.Page()->size(), QSize(640, 480));
    COutCrcCtlWin* circuit = Circuit("C1");
    circuit->move(900, 700);
    Drain();
    EXPECT_EQ(view.Page()->size(),
              QSize(circuit->geometry().right() + 11, circuit->geometry().bottom() + 11));
    circuit->move(5000, 10);
    Drain();
    EXPECT_EQ(view.Page()->width(), Doc().PageWidth());
}

} // namespace
