// Random direct-current circuits for tests and benchmarks: the same circuit
// as cells of a network and as a SPICE netlist, and the readings the
// analysis must give, worked out from the node voltages of a SPICE solution.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CCompCell;
class CElnArray;

namespace circuitgen {

enum class PartKind {
    Resistor,
    Battery,
    Supplier,
    CurrentSource,
    ClosedSwitch,
    OpenSwitch,
    Voltmeter,
    Ammeter,
};

// One component between two nodes; its first terminal lies on node a.
struct Part {
    PartKind kind = PartKind::Resistor;
    int a = 0;
    int b = 1;
    double value = 0.0;    // ohms, EMF (V) or source current (A)
    double internal = 0.0; // internal resistance of a source (ohms)
    std::string name;
    bool wiredA = false; // the terminal reaches its node through a wire of its own
    bool wiredB = false;
};

struct Circuit {
    int nodes = 0;
    int ground = -1; // the node that carries a ground cell, -1 for none
    std::vector<int> moreGrounds; // further nodes with a ground (all are one node)
    std::vector<Part> parts;
};

struct Options {
    int minNodes = 2;
    int maxNodes = 5;
    int maxExtraParts = 4; // parts beyond the ring that joins every node
    // Ideal parts as the program makes them by default: batteries and
    // suppliers of 1e-11 ohm inside, closed switches of 1e-11 ohm and
    // ammeters of 1e-10 ohm, each in about half of the cases.
    bool idealParts = false;
    // Up to this many dead ends: a part, two in series or two in parallel
    // hanging from a node of the circuit down to a ground of their own. The
    // ground then reaches the circuit through that one node.
    int maxDeadEnds = 0;
};

// A connected circuit that every pre-run check accepts: each node joins at
// least two parts and no node is a cut point, there is at least one load and
// one source. Two voltage sources never share a node, nor do two current
// sources.
Circuit Generate(uint32_t seed, const Options& options = {});

// The model of a part, and its values set in a cell of that model (base
// units, straight into the model's data block).
uint32_t ModelOf(PartKind kind);
void SetValues(CCompCell& cell, const Part& part);

// Appends the circuit's cells to a list: node n lies on the grid point
// (200 n, 0); a wired terminal lies below its node at the end of a wire.
// Cell names are the parts' names.
void Build(const Circuit& circuit, CElnArray& cells);

// An operating-point netlist that prints every node voltage with 15 digits.
// Node n is "n<n>" ("0" for the ground node, or node 0 without a ground);
// a voltage source k has an internal node "x<k>".
std::string SpiceNetlist(const Circuit& circuit);

// The ngspice program, or an empty text when it is not installed.
std::string FindNgspice();
// What `ngspice -b NETLIST` printed (standard output and error together).
std::string RunNgspice(const std::string& program, const std::string& netlist);

// The node voltages that `ngspice -b` printed for such a netlist.
std::map<std::string, double> ParseSpiceOutput(const std::string& output);

// What the analysis stores for a part, taken from its first terminal to its
// second: for passive parts the voltage across and the current through it,
// for a voltage source the drop across its internal resistance and its
// current, for a current source the voltage across it and the current
// through its internal resistance.
struct Reading {
    double voltage = 0.0;
    double current = 0.0;
};
// False when a node voltage is missing from the solution.
bool ExpectedReadings(const Circuit& circuit, const std::map<std::string, double>& nodeVoltages,
                      std::vector<Reading>& readings);

// The readings worked out in the test itself: the nodal equations of the
// circuit (parts as conductances, sources as Norton equivalents) solved by
// elimination with partial pivoting in 113-bit floating point, and every
// reading formed from those node voltages before it is rounded to double.
// `voltScale` receives the largest node voltage. With `sensitivity`, each
// reading's first-order sensitivity to the data: the sum over every value of
// the circuit (resistances, EMFs, source currents, internal resistances) of
// |d reading / d value| x |value|. Round-off of relative size eps in the data
// moves a reading by at most eps times that. False when the equations are
// singular.
bool ReferenceReadings(const Circuit& circuit, std::vector<Reading>& readings,
                       double* voltScale = nullptr, std::vector<Reading>* sensitivity = nullptr);

const char* KindName(PartKind kind);

} // namespace circuitgen
