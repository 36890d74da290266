// The circuit of a network as a SPICE netlist (see netlist.h).
#include "voltaria/circuit/netlist.h"

#include "fasttopo.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/readings.h"

#include "diode_block.h"

#include <cstdio>
#include <optional>
#include <string>
#include <unordered_map>

namespace voltaria::circuit {

namespace {

using detail::PointKey;
using detail::PointSets;
using detail::ValidPoint;

// From this resistance on a part is an open circuit (a burnt lamp, a blown
// fuse, an open switch).
constexpr double kOpen = 1e11 * (1.0 - 1e-12);

std::string Number(double value) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.17g", value);
    return buffer;
}

// Printable ASCII; any other byte as \xNN, so that a name cannot end the
// comment it stands in.
std::string Printable(const std::string& bytes) {
    std::string out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        }
    }
    return out;
}

bool Conducting(const CCompCell& cell) {
    if (!cell.data || cell.DataSize() < sizeof(voltmdls::DiodeBlock)) {
        return false;
    }
    return reinterpret_cast<const voltmdls::DiodeBlock*>(cell.data)->conducting != 0;
}

// What the part is, in a few words, with the state that decides its
// resistance.
std::string KindOf(const CCompCell& cell, double ohms) {
    const bool open = ohms >= kOpen;
    switch (cell.modelId) {
    case voltmdls::kModelResistor:
        return "resistor";
    case voltmdls::kModelVarResistor:
        return "variable resistor";
    case voltmdls::kModelCurrentSource:
        return "current source";
    case voltmdls::kModelBattery:
        return "battery";
    case voltmdls::kModelSupplier:
        return "supplier";
    case voltmdls::kModelDiode:
        return Conducting(cell) ? "diode, conducting" : "diode, blocking";
    case voltmdls::kModelSwitch:
        return open ? "switch, open" : "switch, closed";
    case voltmdls::kModelPushButton:
        return open ? "push button, open" : "push button, closed";
    case voltmdls::kModelLamp:
        return open ? "lamp, burnt out" : "lamp";
    case voltmdls::kModelBell:
        return open ? "bell, burnt out" : "bell";
    case voltmdls::kModelFan:
        return open ? "fan, burnt out" : "fan";
    case voltmdls::kModelFuse:
        return open ? "fuse, blown" : "fuse";
    case voltmdls::kModelVoltmeter:
        return "voltmeter";
    case voltmdls::kModelAmmeter:
        return "ammeter";
    default:
        return "component " + std::to_string(cell.modelId);
    }
}

// Node names of the grid points: points that wires join are one node, every
// ground is node 0, the others n1, n2, ... in the order the components
// reach them.
class NodeNames {
public:
    explicit NodeNames(const CElnArray& cells) {
        for (int i = 0; i < cells.GetSize(); ++i) {
            const CCompCell* cell = cells.CellAt(i);
            if (cell && cell->IsShort() && ValidPoint(cell->draw.points[0]) &&
                ValidPoint(cell->draw.points[1])) {
                sets_.Join(PointKey(cell->draw.points[0]), PointKey(cell->draw.points[1]));
            }
        }
        for (int i = 0; i < cells.GetSize(); ++i) {
            const CCompCell* cell = cells.CellAt(i);
            if (cell && cell->IsGround() && ValidPoint(cell->draw.points[0])) {
                names_[sets_.Find(PointKey(cell->draw.points[0]))] = "0";
                grounded_ = true;
            }
        }
    }

    bool Grounded() const { return grounded_; }

    // Makes the point's node the reference (for a circuit without ground).
    void Ground(const VPoint& p) {
        names_[sets_.Find(PointKey(p))] = "0";
        grounded_ = true;
    }

    std::string Of(const VPoint& p) {
        std::string& name = names_[sets_.Find(PointKey(p))];
        if (name.empty()) {
            name = "n" + std::to_string(++count_);
        }
        return name;
    }

private:
    PointSets sets_;
    std::unordered_map<uint64_t, std::string> names_;
    int count_ = 0;
    bool grounded_ = false;
};

bool IsComponent(const CCompCell* cell) {
    return cell && !cell->IsShort() && !cell->IsGround() && ValidPoint(cell->draw.points[0]) &&
           ValidPoint(cell->draw.points[1]);
}

} // namespace

std::string SpiceNetlist(CElnNetwork& network, const std::string& title) {
    CElnArray& cells = network.circuit;
    NodeNames nodes(cells);
    std::string out = "* " + Printable(title) + "\n";
    if (!nodes.Grounded()) {
        for (int i = 0; i < cells.GetSize(); ++i) {
            if (CCompCell* cell = cells.CellAt(i); IsComponent(cell)) {
                out += "* no ground: node 0 is the first terminal of " + Printable(cell->Name()) +
                       "\n";
                nodes.Ground(cell->draw.points[0]);
                break;
            }
        }
    }
    // In one loop the analysis turns current sources into Thevenin sources;
    // they then show the current they deliver.
    const bool oneLoop = network.branches.GetSize() < 2;
    int k = 0;
    for (int i = 0; i < cells.GetSize(); ++i) {
        CCompCell* cell = cells.CellAt(i);
        if (!IsComponent(cell)) {
            continue;
        }
        const std::string id = std::to_string(++k);
        const std::string a = nodes.Of(cell->draw.points[0]);
        const std::string b = nodes.Of(cell->draw.points[1]);
        // The program counts a part's current and drop from the terminal
        // its sign says the current enters.
        const bool forward = cell->sign >= 0;
        const std::string from = forward ? a : b;
        const std::string to = forward ? b : a;
        const std::string r = "R" + id;
        const double ohms = BaseValue(*cell, voltmdls::kValImpedance, network).re;
        const unsigned type = cell->OnePortType();
        std::string reading = "V(" + from + "," + to + ")";
        std::string current = "I(" + r + ")";
        std::string elements;
        if (type == kPortVoltageSource) {
            // The second terminal is the positive one: a, the internal
            // resistance, x, the EMF up to b.
            const std::string x = "x" + id;
            const double emf = BaseValue(*cell, voltmdls::kValSourceRaw, network).re;
            elements = r + " " + (forward ? a + " " + x : x + " " + a) + " " + Number(ohms) + "\n" +
                       "V" + id + " " + b + " " + x + " DC " + Number(emf) + "\n";
            reading = "V(" + b + "," + a + ")";
        } else if (type == kPortCurrentSource) {
            // The source drives its current out of its first terminal.
            const double j = BaseValue(*cell, voltmdls::kValSourceRaw, network).re;
            elements = r + " " + from + " " + to + " " + Number(ohms) + "\n" + "I" + id + " " + b +
                       " " + a + " DC " + Number(j) + "\n";
            reading = "V(" + a + "," + b + ")";
            if (oneLoop) {
                current = Number(forward ? j : -j) + "-" + current;
            }
        } else if (type == kPortDiode && Conducting(*cell)) {
            // The threshold against the current from the anode (the first
            // terminal), then the forward resistance.
            const std::string x = "x" + id;
            const double threshold =
                -cell->sign * BaseValue(*cell, voltmdls::kValVoltage, network).re;
            elements = "V" + id + " " + a + " " + x + " DC " + Number(threshold) + "\n" + r + " " +
                       (forward ? x + " " + b : b + " " + x) + " " + Number(ohms) + "\n";
        } else {
            elements = r + " " + from + " " + to + " " + Number(ohms) + "\n";
        }
        out += "* " + Printable(cell->Name()) + ": " + KindOf(*cell, ohms) + "; reading " +
               reading + ", current " + current + "\n" + elements;
    }
    out += ".op\n.end\n";
    return out;
}

} // namespace voltaria::circuit
