// Whole pages drawn off screen and compared with golden images, stopped and
// running. VOLTARIA_UPDATE_GOLDENS=1 writes the images anew instead (look at
// them before keeping them). The example lessons of the build are drawn too.
#include "pagefixture.h"

#include "voltaria/lessonwnd/tblctlwin.h"

#include <QDir>
#include <QImageReader>

#include <cstdlib>
#include <filesystem>

namespace pagetest {
namespace {

// A pixel counts as different when a channel moves by more than this; a page
// may differ in this share of its pixels (text antialiasing of other font
// versions).
constexpr int kChannelTolerance = 48;
constexpr double kPixelShare = 0.01;

bool UpdatingGoldens() {
    const char* value = std::getenv("VOLTARIA_UPDATE_GOLDENS");
    return value && std::string(value) == "1";
}

void ExpectMatchesGolden(const QImage& page, const std::string& name) {
    const QString path = QStringLiteral(LESSONWND_GOLDEN_DIR "/") + QString::fromStdString(name);
    const QImage image = page.convertToFormat(QImage::Format_RGB32);
    if (UpdatingGoldens()) {
        ASSERT_TRUE(image.save(path, "png")) << path.toStdString();
        return;
    }
    const QImage golden = QImage(path).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(golden.isNull()) << path.toStdString()
                                  << " is missing: run with VOLTARIA_UPDATE_GOLDENS=1";
    ASSERT_EQ(golden.size(), image.size()) << name;
    const int different = DifferentPixels(golden, image, kChannelTolerance);
    const int allowed = static_cast<int>(kPixelShare * image.width() * image.height());
    if (different > allowed) {
        const QString actual = QDir::temp().filePath(QString::fromStdString("actual-" + name));
        image.save(actual, "png");
        ADD_FAILURE() << name << ": " << different << " pixels differ (" << allowed
                      << " allowed); this run's page is " << actual.toStdString();
    }
}

class GoldenTest : public PageTest {
protected:
    void SetUp() override {
        using namespace voltaria::lessonwnd;
        // Without the glyphs Qt would draw no text, and the images would
        // compare against an empty page.
        ASSERT_TRUE(FontHasGlyphs(CaptionFont(), QStringLiteral("Circuito 0123456789")));
        ASSERT_TRUE(FontHasGlyphs(TableFont(), QStringLiteral("Corrente(A) 0.18 ~")));
        ASSERT_TRUE(FontHasGlyphs(DrawingFont(), QStringLiteral("ESWLA")));
    }

    void BuildLessonPage() {
        COUT_VW_TxtCtl* text = AddText("Intro", "Guarda la lampadina", VRect{10, 8, 310, 34});
        text->textColour = 0x800000;
        text->layoutFlags = 0x25; // centred on one line
        COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{10, 40, 310, 190});
        AddTable(circuit, VRect{10, 196, 20, 206});
    }
};

TEST_F(GoldenTest, SmallPageStopped) {
    BuildLessonPage();
    CPageWidget& p = Build();
    ExpectMatchesGolden(p.Render(), "page-stopped.png");
}

TEST_F(GoldenTest, SmallPageRunning) {
    BuildLessonPage();
    CPageWidget& p = Build();
    p.StartAll();
    p.AdvanceSeconds(7);
    p.ArrowsTick();
    ExpectMatchesGolden(p.Render(), "page-running.png");
}

TEST_F(GoldenTest, AtTwiceTheRatioThePageIsDrawnSharperNotEnlarged) {
    BuildLessonPage();
    CPageWidget& p = Build();
    const QImage one = p.Render(1.0);
    const QImage two = p.Render(2.0);
    ASSERT_EQ(two.size(), one.size() * 2);
    // An enlarged page would be its pixels doubled; a sharp one has detail
    // between them.
    const QImage doubled =
        one.scaled(one.size() * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    EXPECT_GT(DifferentPixels(doubled, two, 64), two.width() * two.height() / 200);
}

// The example lessons of the build: each draws, stopped and running, with
// its circuits analysed. VOLTARIA_RENDER_DIR keeps the pages for a look.
TEST_F(GoldenTest, ExampleLessonsDrawAndRun) {
    const std::filesystem::path dir = LESSONWND_LESSONS_DIR;
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) {
        GTEST_SKIP() << "no example lessons built in " << dir;
    }
    const char* keep = std::getenv("VOLTARIA_RENDER_DIR");
    int drawn = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".odc") {
            continue;
        }
        SCOPED_TRACE(entry.path().string());
        page.reset();
        const auto design = CVL32EDoc::DesignOfFile(QString::fromStdString(entry.path().string()));
        voltaria::platform::SetLogicalScreenSize(design);
        font = voltaria::lessonwnd::DrawingFont();
        doc = std::make_unique<CVL32EDoc>(*app);
        ASSERT_EQ(doc->ReadFile(entry.path()), ReadStatus::Ok) << doc->LastReadError();
        CPageWidget& p =
            *(page = std::make_unique<CPageWidget>(*doc, *app, QSize(design.width, design.height)));
        const QImage stopped = p.Render();
        // Whether each circuit can be analysed is the lessons' own tests'
        // business; here a running circuit must show its run.
        p.StartAll();
        const int running = p.RunningCircuits();
        p.AdvanceSeconds(2);
        p.ArrowsTick();
        p.FanTick();
        const QImage runningPage = p.Render();
        QImage blank(stopped.size(), QImage::Format_ARGB32);
        blank.fill(Qt::white);
        EXPECT_GT(DifferentPixels(stopped, blank), stopped.width() * stopped.height() / 50)
            << "the page is nearly empty";
        if (running > 0) {
            EXPECT_GT(DifferentPixels(stopped, runningPage), 0) << "running shows nothing new";
        }
        if (keep) {
            const std::string stem = entry.path().stem().string();
            stopped.save(QString::fromStdString(std::string(keep) + "/" + stem + "-stopped.png"));
            runningPage.save(
                QString::fromStdString(std::string(keep) + "/" + stem + "-running.png"));
        }
        p.StopAll();
        ++drawn;
    }
    if (drawn == 0) {
        GTEST_SKIP() << "no example lessons built in " << dir;
    }
}

} // namespace
} // namespace pagetest
