// Saving a large lesson: 900 texts of 32 KB (a 29 MB lesson), written as
// the program's Save writes it (the whole document into memory, then
// atomically over the file). The window is busy for as long as this takes;
// the aim is under 0.5 s. Reading it back is measured beside it.
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lesson/txtctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/pagewidget.h"
#include "voltaria/platform/screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace vp = voltaria::platform;

class BenchApp : public CLessonApp {
public:
    vp::ScreenSize CurrentScreen() const override { return vp::kScreen640; }
};

fs::path LessonPath() {
    const fs::path folder = fs::temp_directory_path() / "voltaria-save-bench";
    fs::create_directories(folder);
    return folder / "large.odc";
}

void FillTexts(CVL32EDoc& doc, int count, size_t bytes) {
    for (int i = 0; i < count; ++i) {
        auto text = std::make_unique<COUT_VW_TxtCtl>(&doc);
        text->SetName("T" + std::to_string(i));
        text->rect = VRect{(i % 30) * 20, (i / 30) * 15, (i % 30) * 20 + 18, (i / 30) * 15 + 12};
        text->text.assign(bytes, static_cast<char>('a' + i % 26));
        doc.controls.Add(std::move(text));
    }
}

void SaveLargeLesson(benchmark::State& state) {
    BenchApp app;
    CVL32EDoc doc(app);
    FillTexts(doc, static_cast<int>(state.range(0)), 32 * 1024);
    std::string error;
    for (auto _ : state) {
        if (!doc.WriteFile(LessonPath(), &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["MB"] = static_cast<double>(fs::file_size(LessonPath())) / 1e6;
}

void ReadLargeLesson(benchmark::State& state) {
    BenchApp app;
    {
        CVL32EDoc doc(app);
        FillTexts(doc, static_cast<int>(state.range(0)), 32 * 1024);
        doc.WriteFile(LessonPath());
    }
    for (auto _ : state) {
        CVL32EDoc doc(app);
        if (doc.ReadFile(LessonPath()) != ReadStatus::Ok) {
            state.SkipWithError("the lesson does not read");
            break;
        }
    }
}

// What the window pays when every control window of that page is asked to
// repaint: the whole page drawn once, every text laid out.
void PaintLargePage(benchmark::State& state) {
    BenchApp app;
    CVL32EDoc doc(app);
    FillTexts(doc, static_cast<int>(state.range(0)), 32 * 1024);
    CPageWidget page(doc, app);
    page.resize(640, 480);
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        page.render(&image);
    }
}

BENCHMARK(SaveLargeLesson)->Arg(100)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLargeLesson)->Arg(900)->Unit(benchmark::kMillisecond);
BENCHMARK(PaintLargePage)->Arg(900)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
