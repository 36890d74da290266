// How long `odctool build` takes on large JSON lessons: many components,
// a long chain of wire pieces, a long wire that many others meet, and a page
// full of text controls. Each should grow about linearly with its size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path Folder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / "voltaria-build-bench";
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

std::string Circuit(const std::string& components, const std::string& wires) {
    return R"({"controls": [{"kind": "circuit", "name": "C", "rect": [0, 0, 600, 400],
               "components": [)" +
           components + R"(], "wires": [)" + wires + "]}]}";
}

// Resistors on a grid, each a component with a name the tool makes up.
std::string Components(int n) {
    std::string list = R"({"model": "battery", "name": "E", "at": [20, 100], "orientation": 1})";
    for (int i = 0; i < n; ++i) {
        list += R"(, {"model": "resistor", "at": [)" + std::to_string(100 + (i % 100) * 60) + ", " +
                std::to_string(100 + (i / 100) * 60) + "]}";
    }
    return Circuit(list, "");
}

// One path of n pieces, a staircase.
std::string Chain(int n) {
    std::string path = "[[0, 0]";
    int x = 0;
    int y = 0;
    for (int i = 0; i < n; ++i) {
        (i % 2 == 0 ? x : y) += 10;
        path += ", [" + std::to_string(x) + ", " + std::to_string(y) + "]";
    }
    return Circuit("", path + "]");
}

// One long wire that n short ones meet: it is cut into n + 1 pieces.
std::string Tees(int n) {
    std::string wires = "[[0, 0], [" + std::to_string(10 * n + 10) + ", 0]]";
    for (int i = 1; i <= n; ++i) {
        wires += ", [[" + std::to_string(10 * i) + ", 0], [" + std::to_string(10 * i) + ", -10]]";
    }
    return Circuit("", wires);
}

std::string Texts(int n) {
    std::string list;
    for (int i = 0; i < n; ++i) {
        list += std::string(i ? "," : "") + R"({"kind": "text", "name": "T)" + std::to_string(i) +
                R"(", "rect": [0, 0, 90, 20], "text": "x"})";
    }
    return R"({"controls": [)" + list + "]}";
}

void Build(benchmark::State& state, std::string (*lesson)(int)) {
    const int n = static_cast<int>(state.range(0));
    const fs::path json = Folder() / "lesson.json";
    std::ofstream(json) << lesson(n);
    const std::string command = std::string("\"") + ODCTOOL_PATH + "\" build \"" + json.string() +
                                "\" -o \"" + (Folder() / "lesson.odc").string() + "\"";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError("odctool build failed");
            break;
        }
    }
    state.SetComplexityN(n);
}

BENCHMARK_CAPTURE(Build, components, Components)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(Build, wire_chain, Chain)
    ->RangeMultiplier(10)
    ->Range(1000, 100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(Build, wires_met, Tees)
    ->RangeMultiplier(10)
    ->Range(100, 10000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();
BENCHMARK_CAPTURE(Build, texts, Texts)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

} // namespace

BENCHMARK_MAIN();
