/*
 * Builds resistor networks driven by one battery and prints them as SPICE-style netlists. Each
 * builder numbers its nodes from 0, sets the ground and the node count, and appends parts made by
 * Resistor and Battery; a running k keeps the default resistor names distinct. OpNetlist reads
 * only the finished parts and the ground, so it works for any of these shapes.
 */
#include "benchcircuits.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltmdls/mex.h"

#include "blocks_passive.h"
#include "blocks_sources.h"

#include <memory>
#include <sstream>

namespace bench {

namespace {

using circuitgen::Part;
using circuitgen::PartKind;

// The kind stays at Part's default; OpNetlist writes every part that is not a battery as a
// resistor.
Part Resistor(int a, int b, double ohms, int k) {
    Part p;
    p.a = a;
    p.b = b;
    p.value = ohms;
    p.name = "R" + std::to_string(k);
    return p;
}

Part Battery(int a, int b) {
    Part p;
    p.kind = PartKind::Battery;
    p.a = a;
    p.b = b;
    p.value = 9.0;
    p.internal = 0.5;
    p.name = "E";
    return p;
}

} // namespace

circuitgen::Circuit Grid(int side) {
    circuitgen::Circuit c;
    c.nodes = side * side;
    c.ground = 0;
    int k = 0;
    for (int r = 0; r < side; ++r) {
        for (int col = 0; col < side; ++col) {
            const int n = r * side + col;
            if (col + 1 < side) {
                // 37 and 90 share no factor, so the values run through all of 10 to 99 before
                // repeating: k = 0, 1, 2, 3 gives 10, 47, 84, 31 ohms.
                c.parts.push_back(Resistor(n, n + 1, 10.0 + (k * 37 % 90), k + 1));
                ++k;
            }
            if (r + 1 < side) {
                c.parts.push_back(Resistor(n, n + side, 10.0 + (k * 37 % 90), k + 1));
                ++k;
            }
        }
    }
    // Node side - 1 ends the first row, so with side 3 the battery spans nodes 0 and 2.
    c.parts.push_back(Battery(0, side - 1));
    return c;
}

circuitgen::Circuit Ladder(int rungs) {
    circuitgen::Circuit c;
    // Even nodes form the top rail and odd ones the bottom rail. Three rungs need 8 nodes, and the
    // last section joins 4 to 6, 5 to 7 and 6 to 7.
    c.nodes = 2 * (rungs + 1);
    c.ground = 1;
    int k = 0;
    c.parts.push_back(Battery(1, 0));
    for (int i = 0; i < rungs; ++i) {
        const int top = 2 * i;
        const int bottom = top + 1;
        c.parts.push_back(Resistor(top, top + 2, 10.0, ++k));
        c.parts.push_back(Resistor(bottom, bottom + 2, 22.0, ++k));
        c.parts.push_back(Resistor(top + 2, bottom + 2, 47.0 + i, ++k));
    }
    return c;
}

circuitgen::Circuit Bridges(int count) {
    circuitgen::Circuit c;
    // Node 0 is the battery's negative end; bridge i spans nodes s_i to
    // s_(i+1) with two middle nodes.
    c.nodes = 1 + 3 * count + 1;
    c.ground = 0;
    int k = 0;
    int start = 0;
    for (int i = 0; i < count; ++i) {
        const int left = 1 + 3 * i;
        const int right = left + 1;
        const int end = left + 2;
        c.parts.push_back(Resistor(start, left, 10.0, ++k));
        c.parts.push_back(Resistor(start, right, 15.0, ++k));
        // The arms are unbalanced (10 * 12 against 15 * 20), so this middle resistor carries
        // current.
        c.parts.push_back(Resistor(left, right, 33.0, ++k));
        c.parts.push_back(Resistor(left, end, 20.0, ++k));
        c.parts.push_back(Resistor(right, end, 12.0, ++k));
        start = end;
    }
    // start is now the end of the last bridge and the highest node: two bridges end at node 6,
    // giving 7 nodes.
    c.nodes = start + 1;
    c.parts.push_back(Battery(start, 0));
    return c;
}

circuitgen::Circuit Tree(int depth, bool series) {
    // Each level splits every node in two (parallel) or strings two
    // resistors (series) on the way to the next level; all leaves return to
    // node 0 through one resistor each.
    circuitgen::Circuit c;
    c.ground = 0;
    int k = 0;
    // Nodes 0 and 1 are already taken by the return and the root.
    int nextNode = 2;
    std::vector<int> level{1};
    for (int d = 0; d < depth; ++d) {
        std::vector<int> next;
        for (int node : level) {
            // A series level hands on one node for each it receives, so the whole circuit stays a
            // single chain.
            if (series) {
                const int mid = nextNode++;
                const int out = nextNode++;
                c.parts.push_back(Resistor(node, mid, 10.0 + d, ++k));
                c.parts.push_back(Resistor(mid, out, 12.0 + d, ++k));
                next.push_back(out);
            } else {
                const int out = nextNode++;
                c.parts.push_back(Resistor(node, out, 10.0 + d, ++k));
                c.parts.push_back(Resistor(node, out, 15.0 + d, ++k));
                next.push_back(out);
                // Only even levels branch: depth 3 goes from 1 node to 2, 2 and then 4 leaves,
                // with 10 nodes in all.
                if (d % 2 == 0) {
                    const int other = nextNode++;
                    c.parts.push_back(Resistor(node, other, 20.0 + d, ++k));
                    next.push_back(other);
                }
            }
        }
        // The new level is gathered apart because adding to level while looping over it would
        // invalidate the loop.
        level = std::move(next);
    }
    for (int leaf : level) {
        c.parts.push_back(Resistor(leaf, 0, 100.0, ++k));
    }
    c.nodes = nextNode;
    c.parts.push_back(Battery(0, 1));
    return c;
}

circuitgen::Circuit Parallel(int count, bool sameName) {
    circuitgen::Circuit c;
    c.nodes = 2;
    c.ground = 0;
    for (int k = 1; k <= count; ++k) {
        c.parts.push_back(Resistor(1, 0, 10.0 + (k * 37 % 90), k));
        if (sameName) {
            // Repeated names do not clash in the netlist, where OpNetlist numbers the parts
            // itself.
            c.parts.back().name = "R";
        }
    }
    c.parts.push_back(Battery(0, 1));
    return c;
}

std::string OpNetlist(const circuitgen::Circuit& circuit) {
    std::ostringstream out;
    // 17 significant digits let a double be read back exactly.
    out.precision(17);
    out << "* voltaria grid\n";
    // The prefix keeps an ungrounded node 0, as in Ladder, apart from the netlist's ground "0".
    auto node = [&](int n) { return n == circuit.ground ? std::string("0") : "n" + std::to_string(n); };
    int k = 0;
    for (const Part& p : circuit.parts) {
        ++k;
        if (p.kind == PartKind::Battery) {
            // The inner node carries the part's number, so it is unique. A grid of side 2 has its
            // battery as part 5: "RI5 0 x5 0.5", then "V5 n1 x5 DC 9".
            out << "RI" << k << " " << node(p.a) << " x" << k << " " << p.internal << "\n";
            out << "V" << k << " " << node(p.b) << " x" << k << " DC " << p.value << "\n";
        } else {
            out << "R" << k << " " << node(p.a) << " " << node(p.b) << " " << p.value << "\n";
        }
    }
    out << ".op\n.end\n";
    return out.str();
}

} // namespace bench
