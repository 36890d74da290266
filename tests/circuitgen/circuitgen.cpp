/*
 * Makes random circuits from a seed and works out the readings their parts should show. Generate
 * yields a plain Circuit of numbered nodes and parts, which Build lays out as cells for the
 * simulator. The expected readings come by two routes: SpiceNetlist, RunNgspice, ParseSpiceOutput
 * and ExpectedReadings go through ngspice, while ReferenceReadings solves the node equations here
 * in wide arithmetic. Both routes take the same grounds from IsGroundNode and the same polarity
 * for sources, and return readings in the order of circuit.parts. A change to a part's electrical
 * meaning therefore has to be made in Build's SetValues, in the netlist and in SolveWide alike.
 */
#include "circuitgen.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnarray.h"

#include "blocks_passive.h"
#include "blocks_sources.h"
#include "loads_block.h"
#include "meters_block.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <sstream>

namespace circuitgen {
namespace {

// Node n sits at x = n * 200, y = 0. Parts are joined by having equal end points, so the pitch
// must keep different nodes on different points.
constexpr int kNodePitch = 200;
constexpr int kWireStep = 20;


// Both kinds are handled as a voltage in series with the resistance `internal`, which gives them a
// hidden middle node in the netlist.
bool IsVoltageSource(PartKind kind) {
    return kind == PartKind::Battery || kind == PartKind::Supplier;
}

// Values in ranges a school circuit would use, never the ideal limits.
double LogUniform(std::mt19937& rng, double low, double high) {
    // Drawing the logarithm evenly gives each decade the same share: from 1 to 10000, about a
    // quarter of the values fall below 10. `low` must be above zero, and at least 0.001 here, or
    // rounding to three decimals could return 0, which is later used as a divisor.
    std::uniform_real_distribution<double> d(std::log(low), std::log(high));
    return std::round(std::exp(d(rng)) * 1000.0) / 1000.0;
}

void Values(Part& p, std::mt19937& rng, bool ideal) {
    // One coin is tossed for a part of any kind, even one that ignores the result. With `ideal`
    // false the && skips the draw, so the same seed gives other values when the option changes.
    const bool makeIdeal = ideal && std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    switch (p.kind) {
    case PartKind::Resistor:
        p.value = LogUniform(rng, 1.0, 10000.0);
        break;
    case PartKind::Battery:
    case PartKind::Supplier:
        p.value = LogUniform(rng, 1.5, 24.0);
        p.internal = makeIdeal ? 1e-11 : LogUniform(rng, 0.05, 5.0);
        break;
    case PartKind::CurrentSource:
        p.value = LogUniform(rng, 0.001, 0.5);
        p.internal = LogUniform(rng, 1000.0, 100000.0);
        break;
    case PartKind::ClosedSwitch:
        p.value = makeIdeal ? 1e-11 : LogUniform(rng, 0.01, 0.5);
        break;
    case PartKind::OpenSwitch:
        // SetValues writes the same 1e11 as the open resistance, so the simulator's cell and the
        // reference solution agree on this part.
        p.value = 1e11;
        break;
    case PartKind::Voltmeter:
        p.value = LogUniform(rng, 1e4, 1e7);
        break;
    case PartKind::Ammeter:
        p.value = makeIdeal ? 1e-10 : LogUniform(rng, 0.01, 1.0);
        break;
    }
}

bool IsGroundNode(const Circuit& c, int n) {
    // A ground of -1 means that none was chosen; node 0 then serves as the zero of potential,
    // since node voltages need one reference.
    const int groundNode = c.ground >= 0 ? c.ground : 0;
    return n == groundNode ||
           std::find(c.moreGrounds.begin(), c.moreGrounds.end(), n) != c.moreGrounds.end();
}

std::string NodeName(const Circuit& c, int n) {
    // All grounded nodes share the name "0", which ties them together in SPICE. With grounds on
    // nodes 2 and 5, both are written as "0" and node 3 stays "n3".
    return IsGroundNode(c, n) ? std::string("0") : "n" + std::to_string(n);
}

} // namespace

const char* KindName(PartKind kind) {
    // With no default label, a compiler can warn when a new kind has no case; the return after the
    // switch covers values outside the enum.
    switch (kind) {
    case PartKind::Resistor:
        return "resistor";
    case PartKind::Battery:
        return "battery";
    case PartKind::Supplier:
        return "supplier";
    case PartKind::CurrentSource:
        return "current source";
    case PartKind::ClosedSwitch:
        return "closed switch";
    case PartKind::OpenSwitch:
        return "open switch";
    case PartKind::Voltmeter:
        return "voltmeter";
    case PartKind::Ammeter:
        return "ammeter";
    }
    return "?";
}

Circuit Generate(uint32_t seed, const Options& options) {
    // Every random choice comes from this one generator, so adding, removing or reordering a draw
    // changes all that follows it for a given seed. The standard leaves the distributions'
    // algorithms open, so another standard library may build a different circuit from the same
    // seed.
    std::mt19937 rng(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    Circuit c;
    // minNodes must be at least 2, because the chords below need two different nodes, and
    // maxExtraParts at least 1, because the draw starts there.
    c.nodes = pick(options.minNodes, options.maxNodes);
    // A ring through every node keeps the circuit free of cut points; the
    // extra parts are chords (or, with two nodes, further parallel parts).
    std::vector<std::pair<int, int>> edges;
    for (int n = 0; n < c.nodes; ++n) {
        edges.emplace_back(n, (n + 1) % c.nodes);
    }
    if (c.nodes == 2) {
        edges.pop_back();
        edges.emplace_back(1, 0);
    }
    const int extra = pick(1, options.maxExtraParts);
    for (int k = 0; k < extra; ++k) {
        const int a = pick(0, c.nodes - 1);
        // Drawing from one node fewer and stepping over `a` gives a different node with equal
        // chances, without retrying. With 4 nodes and a = 1, draws 0, 1, 2 become 0, 2, 3.
        int b = pick(0, c.nodes - 2);
        if (b >= a) {
            ++b;
        }
        edges.emplace_back(a, b);
    }

    // A kind's chance is its number of entries: a resistor comes up 3 times in 10, each other kind
    // once.
    static constexpr PartKind kKinds[] = {
        PartKind::Resistor,     PartKind::Resistor,   PartKind::Resistor,  PartKind::Battery,
        PartKind::Supplier,     PartKind::CurrentSource, PartKind::ClosedSwitch,
        PartKind::OpenSwitch,   PartKind::Voltmeter,  PartKind::Ammeter,
    };
    // Nodes already touched by a voltage source and by a current source. The sets are separate, so
    // a battery may meet a current source.
    std::set<int> voltageNodes;
    std::set<int> currentNodes;
    bool haveLoad = false;
    bool haveSource = false;
    for (size_t k = 0; k < edges.size(); ++k) {
        Part p;
        p.kind = kKinds[pick(0, static_cast<int>(std::size(kKinds)) - 1)];
        p.a = edges[k].first;
        p.b = edges[k].second;
        // Ring edges all run the same way round, so the swap varies the polarity of sources and
        // the sign of readings.
        if (pick(0, 1)) {
            std::swap(p.a, p.b);
        }
        std::set<int>& taken = IsVoltageSource(p.kind) ? voltageNodes : currentNodes;
        if (IsVoltageSource(p.kind) || p.kind == PartKind::CurrentSource) {
            // The earlier source keeps the node and the later one turns into a resistor. With a
            // battery on nodes 0 and 1, a supplier drawn for nodes 1 and 2 is changed. This keeps
            // two nearly ideal sources from forming a loop limited by their internal resistances
            // alone.
            if (taken.count(p.a) || taken.count(p.b)) {
                p.kind = PartKind::Resistor;
            } else {
                taken.insert(p.a);
                taken.insert(p.b);
                haveSource = true;
            }
        }
        // Tested after the possible change to a resistor, so a rejected source counts as a load.
        haveLoad = haveLoad || p.kind == PartKind::Resistor || p.kind == PartKind::Voltmeter ||
                   p.kind == PartKind::Ammeter;
        c.parts.push_back(p);
    }
    // A load is what the pre-run checks count as one: not a source and not a
    // switch.
    auto isLoad = [](PartKind kind) {
        return kind == PartKind::Resistor || kind == PartKind::Voltmeter ||
               kind == PartKind::Ammeter;
    };
    auto isSource = [](PartKind kind) {
        return IsVoltageSource(kind) || kind == PartKind::CurrentSource;
    };
    if (!haveSource) {
        // No source yet, so no node is taken: any part that is not the only
        // load becomes a battery.
        int loads = 0;
        for (const Part& p : c.parts) {
            loads += isLoad(p.kind) ? 1 : 0;
        }
        for (Part& p : c.parts) {
            if (!isLoad(p.kind) || loads > 1) {
                // Loads that remain once this part is a battery. For resistor, open switch,
                // ammeter the count is 2, so the resistor is converted and 1 is left. With
                // switches alone it is 0, and the next step makes a load.
                const int left = loads - (isLoad(p.kind) ? 1 : 0);
                p.kind = PartKind::Battery;
                haveLoad = left > 0;
                break;
            }
        }
    }
    if (!haveLoad) {
        for (Part& p : c.parts) {
            // Sources are passed over so that gaining a load cannot cost the circuit its source.
            if (!isSource(p.kind)) {
                p.kind = PartKind::Resistor;
                haveLoad = true;
                break;
            }
        }
    }
    if (!haveLoad) {
        Part p;
        p.a = 0;
        p.b = 1;
        c.parts.push_back(p);
    }
    // Open switches (1e-11 S) and voltmeters (down to 1e-7 S) are weak ties.
    // A part of the circuit, or its ground, held by weak ties alone floats:
    // its potential is set by them against conductances of up to 100 S, a
    // condition that no double-precision solution keeps to 1e-6. Weak parts
    // become strong ones (an open switch closes, a voltmeter becomes a
    // resistor) until the strong parts hold every node together.
    auto weak = [](PartKind kind) {
        return kind == PartKind::OpenSwitch || kind == PartKind::Voltmeter;
    };
    // Union-find over the strong parts. It is rebuilt on each call because the loop below changes
    // kinds between calls.
    auto stronglyConnected = [&] {
        std::vector<int> group(static_cast<size_t>(c.nodes));
        for (int n = 0; n < c.nodes; ++n) {
            group[static_cast<size_t>(n)] = n;
        }
        std::function<int(int)> find = [&](int n) {
            const auto i = static_cast<size_t>(n);
            if (group[i] != n) {
                // Path compression: the node is pointed straight at its group's root, so later
                // lookups are short.
                group[i] = find(group[i]);
            }
            return group[i];
        };
        // Each part that joins two separate groups lowers the count by one; a part within a group
        // changes nothing. Reaching 1 means that every node hangs together.
        int groups = c.nodes;
        for (const Part& p : c.parts) {
            if (weak(p.kind)) {
                continue;
            }
            const int ga = find(p.a);
            const int gb = find(p.b);
            if (ga != gb) {
                group[static_cast<size_t>(ga)] = gb;
                --groups;
            }
        }
        return groups == 1;
    };
    // Parts are strengthened in list order, one per pass, even where a given one joins nothing
    // new. The loop is sure to succeed, because the ring alone connects all nodes once its parts
    // are strong. Loads stay loads and switches stay switches, so the earlier guarantees hold.
    for (Part& p : c.parts) {
        if (stronglyConnected()) {
            break;
        }
        if (p.kind == PartKind::OpenSwitch) {
            p.kind = PartKind::ClosedSwitch;
        } else if (p.kind == PartKind::Voltmeter) {
            p.kind = PartKind::Resistor;
        }
    }

    // Dead ends: from a node of the circuit to a node of their own that
    // carries a ground, through a part, two parts in series (joined by a
    // node of their own) or two in parallel. Like parts in series or in
    // parallel are merged into one group by the analysis.
    std::vector<int> deadNodes;
    // Without dead ends no number is drawn, so the rest of the sequence does not shift.
    const int deadEnds = options.maxDeadEnds > 0 ? pick(0, options.maxDeadEnds) : 0;
    static constexpr PartKind kDeadKinds[] = {
        PartKind::Resistor, PartKind::Resistor,     PartKind::Resistor, PartKind::Ammeter,
        PartKind::Voltmeter, PartKind::ClosedSwitch, PartKind::Battery,
    };
    for (int d = 0; d < deadEnds; ++d) {
        // Chosen before the new node is added, so it cannot be the dead node itself. It may be a
        // node of an earlier dead end, which lets them chain.
        const int from = pick(0, c.nodes - 1);
        const int dead = c.nodes++;
        deadNodes.push_back(dead);
        // Makes a part without adding it to the circuit, since the caller may still change its
        // kind. The voltage source nodes recorded for the main circuit are used and extended here.
        auto part = [&](int a, int b) {
            Part p;
            p.kind = kDeadKinds[pick(0, static_cast<int>(std::size(kDeadKinds)) - 1)];
            // As in the circuit, two voltage sources never share a node.
            if (IsVoltageSource(p.kind)) {
                if (voltageNodes.count(a) || voltageNodes.count(b)) {
                    p.kind = PartKind::Resistor;
                } else {
                    voltageNodes.insert(a);
                    voltageNodes.insert(b);
                }
            }
            p.a = a;
            p.b = b;
            if (pick(0, 1)) {
                std::swap(p.a, p.b);
            }
            return p;
        };
        switch (pick(0, 2)) {
        case 0:
            c.parts.push_back(part(from, dead));
            break;
        case 1: {
            const int middle = c.nodes++;
            Part first = part(from, middle);
            Part second = part(middle, dead);
            if (pick(0, 1)) {
                // A voltage source is not copied, as the two parts share the middle node and would
                // break the rule on sources. The second part then keeps the kind it drew, which
                // `part` has already kept from being a voltage source.
                second.kind = IsVoltageSource(first.kind) ? second.kind : first.kind; // merged in series
            }
            c.parts.push_back(first);
            c.parts.push_back(second);
            break;
        }
        default: {
            Part first = part(from, dead);
            Part second = part(from, dead);
            if (pick(0, 1)) {
                // In parallel the two parts share both nodes, so copying a voltage source would
                // again put two on one node.
                second.kind = IsVoltageSource(first.kind) ? second.kind : first.kind; // merged in parallel
            }
            c.parts.push_back(first);
            c.parts.push_back(second);
            break;
        }
        }
    }

    int counter = 0;
    for (Part& p : c.parts) {
        // Values come last because their ranges depend on the kind, which the steps above may have
        // changed.
        Values(p, rng, options.idealParts);
        p.wiredA = pick(0, 1) == 1;
        p.wiredB = pick(0, 1) == 1;
        // Names count from 1 in list order, so part P3 is element R3 in the netlist.
        p.name = "P" + std::to_string(++counter);
    }
    if (deadNodes.empty()) {
        // The lower bound of -1 lets some circuits go without a ground.
        c.ground = pick(-1, c.nodes - 1);
    } else {
        // Every dead end needs its ground (a part that ends on nothing is
        // not connected); sometimes the circuit has one of its own too.
        c.ground = deadNodes.front();
        // With a single dead end and no other ground, no current flows through it, as there is no
        // way back. A second grounded node closes a path through ground, so dead ends can then
        // carry current.
        c.moreGrounds.assign(deadNodes.begin() + 1, deadNodes.end());
        if (pick(0, 2) == 0) {
            // The draw covers all nodes, including grounded ones. A repeat makes no difference to
            // IsGroundNode, but Build places another ground cell on that point.
            c.moreGrounds.push_back(pick(0, c.nodes - 1));
        }
    }
    return c;
}

uint32_t ModelOf(PartKind kind) {
    // Both switch kinds share a model; the `closed` field set in SetValues tells them apart.
    switch (kind) {
    case PartKind::Resistor:
        return 602;
    case PartKind::Battery:
        return 607;
    case PartKind::Supplier:
        return 627;
    case PartKind::CurrentSource:
        return 606;
    case PartKind::ClosedSwitch:
    case PartKind::OpenSwitch:
        return 621;
    case PartKind::Voltmeter:
        return 686;
    case PartKind::Ammeter:
        return 687;
    }
    return 602;
}

void SetValues(CCompCell& cell, const Part& p) {
    // The cell's data bytes are viewed through the struct of its model, so each cast must match
    // the model that ModelOf gives for the same kind.
    unsigned char* data = cell.data;
    switch (p.kind) {
    case PartKind::Resistor:
        reinterpret_cast<voltmdls::ResistorData*>(data)->resistance = p.value;
        break;
    case PartKind::Battery:
    case PartKind::Supplier: {
        auto* b = reinterpret_cast<voltmdls::VoltageSourceData*>(data);
        b->voltage = p.value;
        b->resistance = p.internal;
        // The flag stays 0 even for a nearly ideal part, whose tiny resistance is passed as an
        // ordinary value. The reference solution uses that same resistance.
        b->ideal = 0;
        break;
    }
    case PartKind::CurrentSource: {
        auto* b = reinterpret_cast<voltmdls::CurrentSourceData*>(data);
        b->current = p.value;
        b->resistance = p.internal;
        b->ideal = 0;
        break;
    }
    case PartKind::ClosedSwitch:
    case PartKind::OpenSwitch: {
        auto* b = reinterpret_cast<voltmdls::SwitchBlock*>(data);
        b->closed = p.kind == PartKind::ClosedSwitch ? 1 : 0;
        b->closedResistance = p.kind == PartKind::ClosedSwitch ? p.value : 1e-11;
        b->openResistance = 1e11;
        break;
    }
    case PartKind::Voltmeter:
    case PartKind::Ammeter: {
        auto* b = reinterpret_cast<voltmdls::MeterBlock*>(data);
        b->resistance = p.value;
        b->ideal = 0;
        break;
    }
    }
}

void Build(const Circuit& circuit, CElnArray& cells) {
    int slot = 0;
    // Returns the point where a part's end goes: the node's own point, or the far end of a new
    // vertical wire that starts there.
    auto terminal = [&](int node, bool wired) {
        const VPoint at{node * kNodePitch, 0};
        if (!wired) {
            return at;
        }
        // `slot` runs on through the whole circuit and is raised before use, so no two wires end
        // at the same point and none has zero length. Node 3 with slot 2 gives a wire from (600,
        // 0) to (600, 40).
        const VPoint end{at.x, kWireStep * ++slot};
        auto* wire = new CCompCell(600);
        wire->draw.orientation = 1;
        wire->draw.points[0] = at;
        wire->draw.points[1] = end;
        wire->draw.points[2] = VPoint{kIntMax, kIntMax};
        wire->draw.points[3] = VPoint{kIntMax, kIntMax};
        wire->draw.cellRect = VRect{at.x - 2, at.y - 2, end.x + 2, end.y + 2};
        wire->draw.bmpRect = wire->draw.cellRect;
        wire->SetName("w" + std::to_string(slot));
        cells.Add(wire);
        return end;
    };
    for (const Part& p : circuit.parts) {
        auto* cell = new CCompCell(ModelOf(p.kind));
        cell->SetName(p.name);
        // The two calls are separate statements so that the first terminal's wire gets its slot
        // first. Wires are added ahead of their part, so a part's place in `cells` differs from
        // its index in circuit.parts; its name still identifies it.
        const VPoint t1 = terminal(p.a, p.wiredA);
        const VPoint t2 = terminal(p.b, p.wiredB);
        cell->draw.points[0] = t1;
        cell->draw.points[1] = t2;
        cell->draw.points[2] = VPoint{kIntMax, kIntMax};
        cell->draw.points[3] = VPoint{kIntMax, kIntMax};
        // The margin of 4 gives height to a part lying flat between two unwired terminals: nodes 1
        // and 3 give the rectangle 200, -4, 600, 4.
        cell->draw.bmpRect = VRect{std::min(t1.x, t2.x), std::min(t1.y, t2.y) - 4,
                                   std::max(t1.x, t2.x), std::max(t1.y, t2.y) + 4};
        cell->draw.cellRect = cell->draw.bmpRect;
        SetValues(*cell, p);
        cells.Add(cell);
    }
    std::vector<int> grounds = circuit.moreGrounds;
    if (circuit.ground >= 0) {
        // The main ground goes first and so gets the plain name "g"; the others become "g2", "g3"
        // and so on. With no ground chosen, no cell is made for it, although the reference
        // solution still measures from node 0.
        grounds.insert(grounds.begin(), circuit.ground);
    }
    int groundCount = 0;
    for (int node : grounds) {
        auto* ground = new CCompCell(601);
        const VPoint at{node * kNodePitch, 0};
        ground->draw.points[0] = at;
        for (int j = 1; j < 5; ++j) {
            ground->draw.points[j] = VPoint{kIntMax, kIntMax};
        }
        ground->draw.bmpRect = VRect{at.x - 4, at.y - 8, at.x + 4, at.y};
        ground->draw.cellRect = ground->draw.bmpRect;
        ground->SetName(groundCount++ == 0 ? std::string("g") : "g" + std::to_string(groundCount));
        cells.Add(ground);
    }
}

std::string SpiceNetlist(const Circuit& circuit) {
    std::ostringstream out;
    // Seventeen significant digits let a double be read back unchanged, so ngspice works on the
    // same values.
    out.precision(17);
    // SPICE takes the first line as the title, so an element placed here would be ignored.
    out << "* voltaria circuit\n";
    int k = 0;
    for (const Part& p : circuit.parts) {
        // Numbering from 1 names both the elements and the hidden x nodes; ExpectedReadings must
        // count in the same way to find them.
        ++k;
        const std::string a = NodeName(circuit, p.a);
        const std::string b = NodeName(circuit, p.b);
        switch (p.kind) {
        case PartKind::Battery:
        case PartKind::Supplier: {
            // The second terminal is the positive one.
            const std::string x = "x" + std::to_string(k);
            // The resistor sits between the first terminal and the hidden node, so its voltage
            // gives the source's current. The V line then sets V(b) - V(x) to the source voltage.
            out << "R" << k << " " << a << " " << x << " " << p.internal << "\n";
            out << "V" << k << " " << b << " " << x << " DC " << p.value << "\n";
            break;
        }
        case PartKind::CurrentSource:
            // The source drives its current out of its first terminal.
            out << "R" << k << " " << a << " " << b << " " << p.internal << "\n";
            // SPICE current passes through the source from the first named node to the second, so
            // naming b first delivers it to a.
            out << "I" << k << " " << b << " " << a << " DC " << p.value << "\n";
            break;
        default:
            out << "R" << k << " " << a << " " << b << " " << p.value << "\n";
            break;
        }
    }
    // One print per node, so that each answer names its node.
    out << ".control\nset numdgt=15\nop\n";
    std::set<std::string> printed;
    k = 0;
    for (const Part& p : circuit.parts) {
        ++k;
        std::vector<std::string> names = {NodeName(circuit, p.a), NodeName(circuit, p.b)};
        if (IsVoltageSource(p.kind)) {
            names.push_back("x" + std::to_string(k));
        }
        for (const std::string& node : names) {
            // Ground is left out as it is known to be 0, and the set keeps a node shared by
            // several parts from being printed twice.
            if (node != "0" && printed.insert(node).second) {
                out << "print v(" << node << ")\n";
            }
        }
    }
    out << ".endc\n.end\n";
    return out.str();
}

std::string FindNgspice() {
    for (const char* candidate : {"/usr/bin/ngspice", "/usr/local/bin/ngspice"}) {
        if (std::filesystem::exists(candidate)) {
            return candidate;
        }
    }
    // An empty result means that no ngspice was found at either path.
    return {};
}

std::string RunNgspice(const std::string& program, const std::string& netlist) {
    // `netlist` is the path of a file, not the netlist text. Error output is merged in, so
    // messages from ngspice appear in the returned text.
    const std::string command = program + " -b '" + netlist + "' 2>&1";
    std::string output;
    // If the process cannot be started the output stays empty; parsing then finds no voltages and
    // ExpectedReadings returns false at the first node that is not ground.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            output.append(buffer, n);
        }
        pclose(pipe);
    }
    return output;
}

std::map<std::string, double> ParseSpiceOutput(const std::string& output) {
    std::map<std::string, double> values;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        char name[128];
        double value = 0.0;
        // A line such as "v(n3) = 1.25" stores 1.25 under "n3"; lines of any other form are
        // skipped. The width of 127 leaves room for the closing zero in `name`.
        if (std::sscanf(line.c_str(), " v(%127[^)]) = %lf", name, &value) == 2) {
            values[name] = value;
        }
    }
    return values;
}

bool ExpectedReadings(const Circuit& circuit, const std::map<std::string, double>& volts,
                      std::vector<Reading>& readings) {
    readings.clear();
    // Looks up a node's voltage and reports a missing one as a failure, not as 0, so a failed
    // ngspice run is not taken for a dead circuit. On failure `readings` may already hold the
    // earlier parts.
    auto v = [&](const std::string& node, double& out) {
        if (node == "0") {
            out = 0.0;
            return true;
        }
        const auto it = volts.find(node);
        if (it == volts.end()) {
            return false;
        }
        out = it->second;
        return true;
    };
    int k = 0;
    for (const Part& p : circuit.parts) {
        ++k;
        double va = 0.0;
        double vb = 0.0;
        if (!v(NodeName(circuit, p.a), va) || !v(NodeName(circuit, p.b), vb)) {
            return false;
        }
        Reading r;
        if (IsVoltageSource(p.kind)) {
            double vx = 0.0;
            if (!v("x" + std::to_string(k), vx)) {
                return false;
            }
            // Current counts as positive from a to b. Take a 9 V battery of 1 ohm, a at 0 V and b
            // at 8 V: x is at -1 V, so the reading is 1 V and 1 A.
            r.voltage = va - vx;
            r.current = r.voltage / p.internal;
        } else if (p.kind == PartKind::CurrentSource) {
            r.voltage = va - vb;
            // This is the current through the internal resistance alone; the source's own p.value
            // is not part of it.
            r.current = r.voltage / p.internal;
        } else {
            r.voltage = va - vb;
            r.current = r.voltage / p.value;
        }
        readings.push_back(r);
    }
    return true;
}

namespace {

#ifdef __SIZEOF_FLOAT128__
using Wide = __float128;
#else
using Wide = long double;
#endif

// The standard library is not bound to offer an abs for __float128, so a plain comparison serves
// both choices of Wide.
Wide Abs(Wide x) {
    return x < 0 ? -x : x;
}

struct WideReading {
    Wide voltage = 0;
    Wide current = 0;
};

// The readings with every part's value (and internal resistance) multiplied
// by the given factors.
bool SolveWide(const Circuit& circuit, const std::vector<Wide>& scaleValue,
               const std::vector<Wide>& scaleInternal, std::vector<WideReading>& readings,
               Wide* voltScale) {
    // Nodal analysis: conductances and source currents are summed into one equation per free node,
    // solved by Gaussian elimination, and the readings follow from the node voltages. On failure
    // `readings` stays empty.
    readings.clear();
    // Unknowns: every node but the ground ones (node 0 is the reference
    // when there is no ground).
    std::vector<int> row(static_cast<size_t>(circuit.nodes), -1);
    // `row` maps a node to its equation, with -1 for a grounded one. If all nodes are grounded m
    // is 0, the solving loops do nothing and every node voltage is 0.
    int m = 0;
    for (int n = 0; n < circuit.nodes; ++n) {
        if (!IsGroundNode(circuit, n)) {
            row[static_cast<size_t>(n)] = m++;
        }
    }
    // Stored row by row with m + 1 columns; column m holds the current driven into each node.
    std::vector<Wide> a(static_cast<size_t>(m) * static_cast<size_t>(m + 1), 0);
    auto at = [&](int r, int c) -> Wide& {
        return a[static_cast<size_t>(r) * static_cast<size_t>(m + 1) + static_cast<size_t>(c)];
    };
    // Adds a conductance between two nodes. A 2 ohm resistor adds 0.5 to both diagonal entries and
    // takes 0.5 from the two cross entries. A grounded end needs no row or cross entry, as its
    // voltage is 0.
    auto stamp = [&](int p, int q, Wide g) {
        const int rp = row[static_cast<size_t>(p)];
        const int rq = row[static_cast<size_t>(q)];
        if (rp >= 0) {
            at(rp, rp) += g;
        }
        if (rq >= 0) {
            at(rq, rq) += g;
        }
        if (rp >= 0 && rq >= 0) {
            at(rp, rq) -= g;
            at(rq, rp) -= g;
        }
    };
    // A current `j` driven into node p (and out of node q).
    auto inject = [&](int p, int q, Wide j) {
        if (row[static_cast<size_t>(p)] >= 0) {
            at(row[static_cast<size_t>(p)], m) += j;
        }
        if (row[static_cast<size_t>(q)] >= 0) {
            at(row[static_cast<size_t>(q)], m) -= j;
        }
    };
    for (size_t k = 0; k < circuit.parts.size(); ++k) {
        Part p = circuit.parts[k];
        const Wide value = Wide(p.value) * scaleValue[k];
        const Wide internal = Wide(p.internal) * scaleInternal[k];
        if (IsVoltageSource(p.kind)) {
            // The second terminal is the positive one: i(a -> b) = G (Va - Vb + E).
            const Wide g = Wide(1) / internal;
            stamp(p.a, p.b, g);
            // The constant part G * E leaves a and enters b, so no extra unknown is needed for the
            // source. For 9 V and 1 ohm, 9 A go into b. `internal` must not be zero.
            inject(p.b, p.a, g * value);
        } else if (p.kind == PartKind::CurrentSource) {
            stamp(p.a, p.b, Wide(1) / internal);
            inject(p.a, p.b, value);
        } else {
            stamp(p.a, p.b, Wide(1) / value);
        }
    }
    // The row with the largest entry in the column becomes the pivot, which limits rounding errors
    // when conductances differ by many orders of magnitude.
    for (int k = 0; k < m; ++k) {
        int pivot = k;
        for (int r = k + 1; r < m; ++r) {
            if (Abs(at(r, k)) > Abs(at(pivot, k))) {
                pivot = r;
            }
        }
        // No usable entry is left, so the equations have no single solution, as when a group of
        // nodes has no tie to the reference.
        if (at(pivot, k) == 0) {
            return false;
        }
        for (int c = k; c <= m; ++c) {
            std::swap(at(pivot, c), at(k, c));
        }
        for (int r = k + 1; r < m; ++r) {
            // The factor is held in a local because the loop's first pass, c = k, overwrites the
            // entry it comes from.
            const Wide l = at(r, k) / at(k, k);
            for (int c = k; c <= m; ++c) {
                at(r, c) -= l * at(k, c);
            }
        }
    }
    std::vector<Wide> x(static_cast<size_t>(m), 0);
    // Runs from the last row up, as each row needs the unknowns that follow it.
    for (int r = m - 1; r >= 0; --r) {
        Wide sum = at(r, m);
        for (int c = r + 1; c < m; ++c) {
            sum -= at(r, c) * x[static_cast<size_t>(c)];
        }
        x[static_cast<size_t>(r)] = sum / at(r, r);
    }
    auto v = [&](int node) {
        const int r = row[static_cast<size_t>(node)];
        return r < 0 ? Wide(0) : x[static_cast<size_t>(r)];
    };
    // The largest node voltage, measured from the reference; the hidden nodes inside voltage
    // sources are not counted.
    Wide scale = 0;
    for (int n = 0; n < circuit.nodes; ++n) {
        scale = std::max(scale, Abs(v(n)));
    }
    for (size_t k = 0; k < circuit.parts.size(); ++k) {
        const Part& p = circuit.parts[k];
        // The same factors as in the equations must be applied again, or a reading would mix
        // changed voltages with unchanged resistances.
        const Wide value = Wide(p.value) * scaleValue[k];
        const Wide internal = Wide(p.internal) * scaleInternal[k];
        const Wide drop = v(p.a) - v(p.b);
        WideReading r;
        if (IsVoltageSource(p.kind)) {
            // Vx is Vb - E, so this is the same voltage that ExpectedReadings takes from ngspice.
            r.voltage = drop + value; // Va - Vx
            r.current = r.voltage / internal;
        } else if (p.kind == PartKind::CurrentSource) {
            r.voltage = drop;
            r.current = drop / internal;
        } else {
            r.voltage = drop;
            r.current = drop / value;
        }
        readings.push_back(r);
    }
    if (voltScale) {
        *voltScale = scale;
    }
    return true;
}

} // namespace

bool ReferenceReadings(const Circuit& circuit, std::vector<Reading>& readings, double* voltScale,
                       std::vector<Reading>* sensitivity) {
    // Results are rounded to double at the very end. When the equations cannot be solved the
    // result is false, `readings` is empty, and voltScale and sensitivity are left untouched; both
    // of these may be null.
    readings.clear();
    const size_t n = circuit.parts.size();
    std::vector<Wide> ones(n, Wide(1));
    std::vector<WideReading> exact;
    Wide scale = 0;
    if (!SolveWide(circuit, ones, ones, exact, &scale)) {
        return false;
    }
    for (const WideReading& r : exact) {
        readings.push_back(Reading{static_cast<double>(r.voltage), static_cast<double>(r.current)});
    }
    if (voltScale) {
        *voltScale = static_cast<double>(scale);
    }
    if (!sensitivity) {
        return true;
    }
    // The first-order change of every reading when each value of the data
    // moves by its own size: sum over the values of |d reading / d value| x
    // |value|, by differences with a step far below double precision.
    const Wide step = Wide(1e-9);
    sensitivity->assign(n, Reading{});
    std::vector<Wide> sum(2 * n, Wide(0));
    // Scaling a value by 1 + step moves it by step times its size, so dividing by step gives the
    // derivative times the value. With 10 V held across 5 ohms, the 2 A drop by about 2e-9, which
    // adds about 2. The differences are taken in Wide because double would keep only about seven
    // digits of them.
    auto add = [&](const std::vector<Wide>& scaleValue, const std::vector<Wide>& scaleInternal) {
        std::vector<WideReading> moved;
        if (!SolveWide(circuit, scaleValue, scaleInternal, moved, nullptr)) {
            return;
        }
        for (size_t k = 0; k < n; ++k) {
            // Voltage and current sums alternate: part k uses entries 2k and 2k + 1.
            sum[2 * k] += Abs(moved[k].voltage - exact[k].voltage) / step;
            sum[2 * k + 1] += Abs(moved[k].current - exact[k].current) / step;
        }
    };
    // One value is moved at a time, at the cost of a full solve each. Taking absolute values
    // before summing keeps opposite effects from cancelling.
    for (size_t j = 0; j < n; ++j) {
        std::vector<Wide> scaled = ones;
        scaled[j] = Wide(1) + step;
        add(scaled, ones);
        // SolveWide uses `internal` for sources alone, so a part without one is spared a second
        // solve.
        if (circuit.parts[j].internal > 0.0) {
            add(ones, scaled);
        }
    }
    for (size_t k = 0; k < n; ++k) {
        (*sensitivity)[k] = Reading{static_cast<double>(sum[2 * k]), static_cast<double>(sum[2 * k + 1])};
    }
    return true;
}

} // namespace circuitgen
