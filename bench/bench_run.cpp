// Benchmarks of a circuit run: RunCircuit on generated circuits (the grids
// from 3 x 3 to 100 x 100, ladders, bridges, trees, a classroom circuit and
// the example lessons when they are built), a graph sweep of 1,000 points,
// and reading and writing a large lesson.
#include "benchcircuits.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"

#include <QApplication>
#include <QByteArray>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

namespace {

using voltaria::circuit::GraphProvider;
using voltaria::circuit::GraphSweep;

// Runs the circuit once per iteration, each time on a fresh copy of its
// cells (a run cleans the circuit's wires for good).
void RunCells(benchmark::State& state, const CElnArray& cells) {
    CElnArray messages;
    for (auto _ : state) {
        state.PauseTiming();
        auto net = std::make_unique<CElnNetwork>(nullptr, &messages);
        cells.Copy(true, net->circuit);
        CircuitRunInfo info;
        info.caption = "bench";
        state.ResumeTiming();
        net->RunCircuit(info);
        benchmark::DoNotOptimize(net->anlz.pass);
        state.PauseTiming();
        if (net->anlz.pass != 1) {
            state.SkipWithError("the circuit was not solved");
        }
        net.reset();
        messages.DeleteAll(0);
        state.ResumeTiming();
    }
    state.counters["cells"] = cells.GetSize();
}

void RunCircuit(benchmark::State& state, const circuitgen::Circuit& circuit) {
    CElnArray cells;
    circuitgen::Build(circuit, cells);
    RunCells(state, cells);
    cells.DeleteAll(0);
}

void BM_Grid(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    RunCircuit(state, bench::Grid(side));
    state.counters["nodes"] = side * side;
}
BENCHMARK(BM_Grid)
    ->Arg(3)->Arg(5)->Arg(10)->Arg(20)->Arg(30)->Arg(50)->Arg(70)->Arg(100)
    ->Unit(benchmark::kMillisecond);

void BM_Ladder(benchmark::State& state) {
    RunCircuit(state, bench::Ladder(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Ladder)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_Bridges(benchmark::State& state) {
    RunCircuit(state, bench::Bridges(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Bridges)->Arg(3)->Arg(30)->Arg(300)->Unit(benchmark::kMillisecond);

void BM_SeriesTree(benchmark::State& state) {
    RunCircuit(state, bench::Tree(static_cast<int>(state.range(0)), true));
}
BENCHMARK(BM_SeriesTree)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

void BM_ParallelTree(benchmark::State& state) {
    RunCircuit(state, bench::Tree(static_cast<int>(state.range(0)), false));
}
BENCHMARK(BM_ParallelTree)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

// A battery feeding resistors side by side: the parallel merges build one
// composite name of every resistor, and the orientation of each member walks
// past the others.
void BM_ParallelParts(benchmark::State& state) {
    RunCircuit(state, bench::Parallel(static_cast<int>(state.range(0)), false));
}
BENCHMARK(BM_ParallelParts)
    ->Arg(300)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// A classroom circuit: a random circuit of the tests' generator with wired
// terminals, about 40 cells.
void BM_Classroom(benchmark::State& state) {
    circuitgen::Options options;
    options.minNodes = 8;
    options.maxNodes = 9;
    options.maxExtraParts = 10;
    circuitgen::Circuit circuit = circuitgen::Generate(7, options);
    for (size_t k = 0; k < circuit.parts.size(); ++k) {
        circuit.parts[k].wiredA = true;
        circuit.parts[k].wiredB = true;
    }
    RunCircuit(state, circuit);
}
BENCHMARK(BM_Classroom)->Unit(benchmark::kMicrosecond);

class OneGraph : public GraphProvider {
public:
    std::vector<GraphSweep*> GraphsSweptBy(int32_t) override { return {&graph}; }
    GraphSweep graph;
};

// A sweep of 1,000 points of a 20-cell circuit: one resistor's value.
void BM_Sweep1000(benchmark::State& state) {
    circuitgen::Options options;
    options.minNodes = 5;
    options.maxNodes = 5;
    options.maxExtraParts = 6;
    circuitgen::Circuit circuit = circuitgen::Generate(11, options);
    for (size_t k = 0; k < circuit.parts.size(); k += 2) {
        circuit.parts[k].wiredA = true;
    }
    CElnArray messages;
    CElnNetwork net(nullptr, &messages);
    circuitgen::Build(circuit, net.circuit);
    const CCompCell* swept = nullptr;
    for (int i = 0; i < net.circuit.GetSize() && !swept; ++i) {
        if (net.circuit.CellAt(i)->modelId == 602) {
            swept = net.circuit.CellAt(i);
        }
    }
    OneGraph graphs;
    GraphSweep& g = graphs.graph;
    g.xVariableSet = 1;
    g.x.fields.circuitId = 5;
    g.x.fields.componentId = swept->CellId();
    g.x.fields.quantityId = 5500;
    g.x.fields.defaults.start = 1.0;
    g.x.fields.defaults.end = 1001.0;
    g.x.fields.defaults.step = 1.0;
    g.y[0].fields.circuitId = 5;
    g.y[0].fields.componentId = swept->CellId();
    g.y[0].fields.quantityId = 5501;
    g.y[1].fields.circuitId = -1;
    g.y[2].fields.circuitId = -1;
    g.mapping.plot = VRect{0, 0, 1000, 1000};
    g.mapping.xMax = 1001.0;
    g.mapping.yMax = 10.0;
    g.mapping.xScale = 1.0;
    g.mapping.yScale = 100.0;
    CircuitRunInfo info;
    info.caption = "bench";
    info.circuitId = 5;
    info.graphs = &graphs;
    net.RunCircuit(info); // the checks clean the wires once
    for (auto _ : state) {
        net.RunGraphs(&graphs, 5);
        benchmark::DoNotOptimize(g.y[0].points.data());
    }
    state.counters["points"] = static_cast<double>(g.y[0].points.size());
    state.counters["cells"] = net.circuit.GetSize();
    messages.DeleteAll(0);
}
BENCHMARK(BM_Sweep1000)->Unit(benchmark::kMillisecond);

// Reading and writing a lesson of a 70 x 70 grid (about 14,000 cells).
class LessonFile {
public:
    LessonFile() {
        std::string error;
        path_ = std::filesystem::temp_directory_path() / "voltaria-bench-grid70.odc";
        if (!circuitgen::WriteLesson(bench::Grid(70), app_, path_, &error)) {
            path_.clear();
        }
    }
    ~LessonFile() {
        if (!path_.empty()) {
            std::filesystem::remove(path_);
        }
    }
    const std::filesystem::path& Path() const { return path_; }
    CLessonApp& App() { return app_; }

private:
    CLessonApp app_;
    std::filesystem::path path_;
};

LessonFile& LargeLesson() {
    static LessonFile file;
    return file;
}

void BM_ReadLargeLesson(benchmark::State& state) {
    LessonFile& file = LargeLesson();
    if (file.Path().empty()) {
        state.SkipWithError("cannot write the lesson");
        return;
    }
    for (auto _ : state) {
        CVL32EDoc doc(file.App());
        if (doc.ReadFile(file.Path()) != ReadStatus::Ok) {
            state.SkipWithError("cannot read the lesson");
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(file.Path()));
}
BENCHMARK(BM_ReadLargeLesson)->Unit(benchmark::kMillisecond);

void BM_WriteLargeLesson(benchmark::State& state) {
    LessonFile& file = LargeLesson();
    CVL32EDoc doc(file.App());
    if (file.Path().empty() || doc.ReadFile(file.Path()) != ReadStatus::Ok) {
        state.SkipWithError("cannot read the lesson");
        return;
    }
    for (auto _ : state) {
        auto bytes = doc.WriteBytes();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_WriteLargeLesson)->Unit(benchmark::kMillisecond);

// RunCircuit on the circuit of that lesson: the grid drawn as the editor
// draws it, a wire from each resistor to the next grid point.
void BM_RunLargeLesson(benchmark::State& state) {
    LessonFile& file = LargeLesson();
    CVL32EDoc doc(file.App());
    if (file.Path().empty() || doc.ReadFile(file.Path()) != ReadStatus::Ok) {
        state.SkipWithError("cannot read the lesson");
        return;
    }
    auto* control = dynamic_cast<COUT_VW_CrcCtl*>(doc.controls.At(0));
    RunCells(state, control->network->circuit);
}
BENCHMARK(BM_RunLargeLesson)->Unit(benchmark::kMillisecond);

// Reading and running a lesson whose resistors side by side all carry one
// name, as a damaged or hand-made lesson may: reading gives each a name of
// its own.
void BM_SameNamedPartsLesson(benchmark::State& state) {
    CLessonApp app;
    const auto path = std::filesystem::temp_directory_path() / "voltaria-bench-same-named.odc";
    std::string error;
    if (!circuitgen::WriteLesson(bench::Parallel(static_cast<int>(state.range(0)), true), app, path,
                            &error)) {
        state.SkipWithError("cannot write the lesson");
        return;
    }
    for (auto _ : state) {
        CVL32EDoc doc(app);
        if (doc.ReadFile(path) != ReadStatus::Ok) {
            state.SkipWithError("cannot read the lesson");
            break;
        }
        auto* control = dynamic_cast<COUT_VW_CrcCtl*>(doc.controls.At(0));
        CElnNetwork& net = *control->network;
        CircuitRunInfo info;
        info.caption = "bench";
        net.RunCircuit(info);
        if (net.anlz.pass != 1) {
            state.SkipWithError("the circuit was not solved");
        }
    }
    std::filesystem::remove(path);
}
BENCHMARK(BM_SameNamedPartsLesson)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond);

// The example lessons built beside the benchmark (lessons/*.odc in bin/).
void BM_ExampleLesson(benchmark::State& state, std::filesystem::path path) {
    CLessonApp app;
    CVL32EDoc doc(app);
    if (doc.ReadFile(path) != ReadStatus::Ok) {
        state.SkipWithError("cannot read the lesson");
        return;
    }
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        auto* control = dynamic_cast<COUT_VW_CrcCtl*>(doc.controls.At(i));
        if (control && control->network && !control->bare) {
            RunCells(state, control->network->circuit);
            return;
        }
    }
    state.SkipWithError("no circuit");
}

} // namespace

int main(int argc, char** argv) {
    // Headless: nothing is shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication qt(argc, argv);
    voltaria::platform::RecordingSink sink;
    voltaria::platform::ScopedMessageSink scoped(sink);
    const std::filesystem::path bin = std::filesystem::path(argv[0]).parent_path();
    std::error_code ec;
    for (const auto& folder : {bin / "lessons", bin}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
            if (entry.path().extension() == ".odc") {
                benchmark::RegisterBenchmark(("BM_Lesson/" + entry.path().filename().string()).c_str(),
                                             BM_ExampleLesson, entry.path())
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
