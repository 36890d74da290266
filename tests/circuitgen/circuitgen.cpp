#include "circuitgen.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnarray.h"

#include "blocks_passive.h"
#include "blocks_sources.h"
#include "loads_block.h"
#include "meters_block.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <set>
#include <sstream>

namespace circuitgen {
namespace {

constexpr int kNodePitch = 200;
constexpr int kWireStep = 20;

uint32_t ModelOf(PartKind kind) {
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

bool IsVoltageSource(PartKind kind) {
    return kind == PartKind::Battery || kind == PartKind::Supplier;
}

// Values in ranges a school circuit would use, never the ideal limits.
double LogUniform(std::mt19937& rng, double low, double high) {
    std::uniform_real_distribution<double> d(std::log(low), std::log(high));
    return std::round(std::exp(d(rng)) * 1000.0) / 1000.0;
}

void Values(Part& p, std::mt19937& rng) {
    switch (p.kind) {
    case PartKind::Resistor:
        p.value = LogUniform(rng, 1.0, 10000.0);
        break;
    case PartKind::Battery:
    case PartKind::Supplier:
        p.value = LogUniform(rng, 1.5, 24.0);
        p.internal = LogUniform(rng, 0.05, 5.0);
        break;
    case PartKind::CurrentSource:
        p.value = LogUniform(rng, 0.001, 0.5);
        p.internal = LogUniform(rng, 1000.0, 100000.0);
        break;
    case PartKind::ClosedSwitch:
        p.value = LogUniform(rng, 0.01, 0.5);
        break;
    case PartKind::OpenSwitch:
        p.value = 1e11;
        break;
    case PartKind::Voltmeter:
        p.value = LogUniform(rng, 1e4, 1e7);
        break;
    case PartKind::Ammeter:
        p.value = LogUniform(rng, 0.01, 1.0);
        break;
    }
}

std::string NodeName(const Circuit& c, int n) {
    const int groundNode = c.ground >= 0 ? c.ground : 0;
    return n == groundNode ? std::string("0") : "n" + std::to_string(n);
}

} // namespace

const char* KindName(PartKind kind) {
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
    std::mt19937 rng(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
    Circuit c;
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
        int b = pick(0, c.nodes - 2);
        if (b >= a) {
            ++b;
        }
        edges.emplace_back(a, b);
    }

    static constexpr PartKind kKinds[] = {
        PartKind::Resistor,     PartKind::Resistor,   PartKind::Resistor,  PartKind::Battery,
        PartKind::Supplier,     PartKind::CurrentSource, PartKind::ClosedSwitch,
        PartKind::OpenSwitch,   PartKind::Voltmeter,  PartKind::Ammeter,
    };
    std::set<int> voltageNodes;
    std::set<int> currentNodes;
    bool haveLoad = false;
    bool haveSource = false;
    for (size_t k = 0; k < edges.size(); ++k) {
        Part p;
        p.kind = kKinds[pick(0, static_cast<int>(std::size(kKinds)) - 1)];
        p.a = edges[k].first;
        p.b = edges[k].second;
        if (pick(0, 1)) {
            std::swap(p.a, p.b);
        }
        std::set<int>& taken = IsVoltageSource(p.kind) ? voltageNodes : currentNodes;
        if (IsVoltageSource(p.kind) || p.kind == PartKind::CurrentSource) {
            if (taken.count(p.a) || taken.count(p.b)) {
                p.kind = PartKind::Resistor;
            } else {
                taken.insert(p.a);
                taken.insert(p.b);
                haveSource = true;
            }
        }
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
                const int left = loads - (isLoad(p.kind) ? 1 : 0);
                p.kind = PartKind::Battery;
                haveLoad = left > 0;
                break;
            }
        }
    }
    if (!haveLoad) {
        for (Part& p : c.parts) {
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
    auto stronglyConnected = [&] {
        std::vector<int> group(static_cast<size_t>(c.nodes));
        for (int n = 0; n < c.nodes; ++n) {
            group[static_cast<size_t>(n)] = n;
        }
        std::function<int(int)> find = [&](int n) {
            const auto i = static_cast<size_t>(n);
            if (group[i] != n) {
                group[i] = find(group[i]);
            }
            return group[i];
        };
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

    int counter = 0;
    for (Part& p : c.parts) {
        Values(p, rng);
        p.wiredA = pick(0, 1) == 1;
        p.wiredB = pick(0, 1) == 1;
        p.name = "P" + std::to_string(++counter);
    }
    c.ground = pick(-1, c.nodes - 1);
    return c;
}

void Build(const Circuit& circuit, CElnArray& cells) {
    int slot = 0;
    auto terminal = [&](int node, bool wired) {
        const VPoint at{node * kNodePitch, 0};
        if (!wired) {
            return at;
        }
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
        const VPoint t1 = terminal(p.a, p.wiredA);
        const VPoint t2 = terminal(p.b, p.wiredB);
        cell->draw.points[0] = t1;
        cell->draw.points[1] = t2;
        cell->draw.points[2] = VPoint{kIntMax, kIntMax};
        cell->draw.points[3] = VPoint{kIntMax, kIntMax};
        cell->draw.bmpRect = VRect{std::min(t1.x, t2.x), std::min(t1.y, t2.y) - 4,
                                   std::max(t1.x, t2.x), std::max(t1.y, t2.y) + 4};
        cell->draw.cellRect = cell->draw.bmpRect;
        unsigned char* data = cell->data;
        switch (p.kind) {
        case PartKind::Resistor:
            reinterpret_cast<voltmdls::ResistorData*>(data)->resistance = p.value;
            break;
        case PartKind::Battery:
        case PartKind::Supplier: {
            auto* b = reinterpret_cast<voltmdls::VoltageSourceData*>(data);
            b->voltage = p.value;
            b->resistance = p.internal;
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
        cells.Add(cell);
    }
    if (circuit.ground >= 0) {
        auto* ground = new CCompCell(601);
        const VPoint at{circuit.ground * kNodePitch, 0};
        ground->draw.points[0] = at;
        for (int j = 1; j < 5; ++j) {
            ground->draw.points[j] = VPoint{kIntMax, kIntMax};
        }
        ground->draw.bmpRect = VRect{at.x - 4, at.y - 8, at.x + 4, at.y};
        ground->draw.cellRect = ground->draw.bmpRect;
        ground->SetName("g");
        cells.Add(ground);
    }
}

std::string SpiceNetlist(const Circuit& circuit) {
    std::ostringstream out;
    out.precision(17);
    out << "* voltaria circuit\n";
    int k = 0;
    for (const Part& p : circuit.parts) {
        ++k;
        const std::string a = NodeName(circuit, p.a);
        const std::string b = NodeName(circuit, p.b);
        switch (p.kind) {
        case PartKind::Battery:
        case PartKind::Supplier: {
            // The second terminal is the positive one.
            const std::string x = "x" + std::to_string(k);
            out << "R" << k << " " << a << " " << x << " " << p.internal << "\n";
            out << "V" << k << " " << b << " " << x << " DC " << p.value << "\n";
            break;
        }
        case PartKind::CurrentSource:
            // The source drives its current out of its first terminal.
            out << "R" << k << " " << a << " " << b << " " << p.internal << "\n";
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
            if (node != "0" && printed.insert(node).second) {
                out << "print v(" << node << ")\n";
            }
        }
    }
    out << ".endc\n.end\n";
    return out.str();
}

std::map<std::string, double> ParseSpiceOutput(const std::string& output) {
    std::map<std::string, double> values;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        char name[128];
        double value = 0.0;
        if (std::sscanf(line.c_str(), " v(%127[^)]) = %lf", name, &value) == 2) {
            values[name] = value;
        }
    }
    return values;
}

bool ExpectedReadings(const Circuit& circuit, const std::map<std::string, double>& volts,
                      std::vector<Reading>& readings) {
    readings.clear();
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
            r.voltage = va - vx;
            r.current = r.voltage / p.internal;
        } else if (p.kind == PartKind::CurrentSource) {
            r.voltage = va - vb;
            r.current = r.voltage / p.internal;
        } else {
            r.voltage = va - vb;
            r.current = r.voltage / p.value;
        }
        readings.push_back(r);
    }
    return true;
}

} // namespace circuitgen
