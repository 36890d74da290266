// Circuits for the benchmarks: resistor grids, ladders, bridges, series and
// parallel trees, as cells of a network, as a lesson and as a netlist.
#pragma once

#include "circuitgen.h"
#include "circuitlesson.h"

#include <filesystem>
#include <string>

class CElnNetwork;
class CLessonApp;

namespace bench {

// An N x N grid of resistors (node (r, c) = r N + c), a battery from the
// first node to the last, grounded at the first.
circuitgen::Circuit Grid(int side);
// A ladder of `rungs` sections: series resistors along two rails, one
// resistor per rung, a battery at the start.
circuitgen::Circuit Ladder(int rungs);
// `count` Wheatstone bridges in a chain.
circuitgen::Circuit Bridges(int count);
// A battery feeding a binary tree of resistors, `depth` levels deep, whose
// branches run in series (`series`) or split in parallel.
circuitgen::Circuit Tree(int depth, bool series);
// A battery feeding `count` resistors side by side between the same two
// nodes; with `sameName` every resistor is called "R".
circuitgen::Circuit Parallel(int count, bool sameName);

// An operating-point netlist of the circuit for a circuit simulator in batch
// mode (.op only, no printing).
std::string OpNetlist(const circuitgen::Circuit& circuit);

} // namespace bench
