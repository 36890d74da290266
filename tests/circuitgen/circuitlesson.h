// A random or hand-made circuit of circuitgen as a lesson file, for the
// tests that run lessons through odctool and for the benchmarks.
#pragma once

#include "circuitgen.h"

#include <filesystem>
#include <string>

class CLessonApp;

namespace circuitgen {

// The circuit as a lesson file with one circuit control named "Grid", its
// cells laid out by the model library as the editor lays them out (nodes on
// a square grid, terminals on the grid, wires where a picture is shorter
// than the pitch, parts between nodes of different rows and columns drawn
// above the grid), so that reading the lesson lays them out the same way.
// Every node of `ground` and `moreGrounds` gets a ground.
bool WriteLesson(const Circuit& circuit, CLessonApp& app, const std::filesystem::path& path,
                 std::string* error);

} // namespace circuitgen
