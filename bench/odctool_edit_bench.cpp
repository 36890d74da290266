// odctool edit on long scripts: 100,000 steps moving a part to and fro on
// the template lesson, without undo (no snapshot is needed), and with an
// undo after every second step (a snapshot for each step an undo reaches).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / "voltaria-edit-bench";
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

void Edit(benchmark::State& state, bool undos) {
    const int steps = static_cast<int>(state.range(0));
    const fs::path script = Folder() / "steps.edit";
    {
        std::ofstream out(script);
        out << "place resistor 100 100 as R\n";
        for (int i = 1; i < steps; ++i) {
            if (undos && i % 3 == 2) {
                out << "undo\n";
            } else {
                out << (i % 2 ? "move R 10 0\n" : "move R -10 0\n");
            }
        }
    }
    const std::string command = std::string("\"") + ODCTOOL_PATH + "\" edit \"" + TEMPLATE_LESSON +
                                "\" -o \"" + (Folder() / "out.odc").string() + "\" --script \"" +
                                script.string() + "\" 2>/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("odctool edit failed");
            break;
        }
    }
}

BENCHMARK_CAPTURE(Edit, moves, false)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Edit, moves_and_undos, true)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
