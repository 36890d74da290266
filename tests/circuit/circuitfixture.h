// Circuits drawn as cells, for the tests of the circuit core.
//
// A builder places components, wires and grounds on grid points of a network's
// circuit, with the geometry the model library's layout gives them: terminals
// at the ends of the picture, wires with their box grown by 2. Every cell is
// named as the editor names it (R, R1, ...; wires "", "1", ...) unless a name
// is given.
#pragma once

#include "testsupport/testenv.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnarray.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/circuit/resvwmsg.h"

#include "blocks_passive.h"
#include "blocks_sources.h"
#include "diode_block.h"
#include "loads_block.h"
#include "meters_block.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace circuittest {

inline constexpr uint32_t kResistor = 602;
inline constexpr uint32_t kCurrentSource = 606;
inline constexpr uint32_t kBattery = 607;
inline constexpr uint32_t kDiode = 616;
inline constexpr uint32_t kSwitch = 621;
inline constexpr uint32_t kLamp = 622;
inline constexpr uint32_t kBell = 624;
inline constexpr uint32_t kFan = 625;
inline constexpr uint32_t kFuse = 626;
inline constexpr uint32_t kSupplier = 627;
inline constexpr uint32_t kVoltmeter = 686;
inline constexpr uint32_t kAmmeter = 687;

inline VPoint P(int x, int y) {
    return VPoint{x, y};
}

// A point as a comparable pair, for the checks.
using XY = std::pair<int, int>;
inline XY Pt(const VPoint& p) {
    return {p.x, p.y};
}

// Lays a component out between its two terminals: orientation 0 (first
// terminal left), 1 (first terminal below), 2 (first right) or 3 (first
// above), with a picture 8 pixels thick.
inline void PlaceComponent(CCompCell& cell, VPoint t1, VPoint t2) {
    _str_DRAWCOMP& d = cell.draw;
    if (t1.y == t2.y) {
        d.orientation = t1.x <= t2.x ? 0 : 2;
        d.bmpRect = VRect{std::min(t1.x, t2.x), t1.y - 4, std::max(t1.x, t2.x), t1.y + 4};
    } else {
        d.orientation = t1.y > t2.y ? 1 : 3;
        d.bmpRect = VRect{t1.x - 4, std::min(t1.y, t2.y), t1.x + 4, std::max(t1.y, t2.y)};
    }
    d.cellRect = d.bmpRect;
    d.labelRect = VRect{};
    d.points[0] = t1;
    d.points[1] = t2;
    d.points[2] = P(kIntMax, kIntMax);
    d.points[3] = P(kIntMax, kIntMax);
    d.points[4] = P(0, kNormalStateMarker);
}

// A wire between two points, its box grown by 2 as the short's layout does.
inline void PlaceWire(CCompCell& cell, VPoint a, VPoint b) {
    _str_DRAWCOMP& d = cell.draw;
    d.orientation = a.y == b.y ? 0 : (a.x == b.x ? 1 : 4);
    d.points[0] = a;
    d.points[1] = b;
    d.points[2] = P(kIntMax, kIntMax);
    d.points[3] = P(kIntMax, kIntMax);
    d.cellRect = VRect{std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2, std::max(a.x, b.x) + 2,
                       std::max(a.y, b.y) + 2};
    d.bmpRect = d.cellRect;
}

class Builder {
public:
    explicit Builder(CElnArray& list) : list_(list) {}

    CCompCell& Part(uint32_t model, VPoint t1, VPoint t2, std::string_view name = {}) {
        auto* cell = new CCompCell(model);
        PlaceComponent(*cell, t1, t2);
        return Add(cell, name);
    }
    CCompCell& Wire(VPoint a, VPoint b, std::string_view name = {}) {
        auto* cell = new CCompCell(600);
        PlaceWire(*cell, a, b);
        return Add(cell, name);
    }
    // A wire along several points, one short per segment.
    void Path(std::initializer_list<VPoint> points) {
        const VPoint* prev = nullptr;
        for (const VPoint& p : points) {
            if (prev) {
                Wire(*prev, p);
            }
            prev = &p;
        }
    }
    CCompCell& Ground(VPoint p, std::string_view name = {}) {
        auto* cell = new CCompCell(601);
        cell->draw.points[0] = p;
        for (int i = 1; i < 4; ++i) {
            cell->draw.points[i] = P(kIntMax, kIntMax);
        }
        cell->draw.bmpRect = VRect{p.x - 4, p.y, p.x + 4, p.y + 8};
        cell->draw.cellRect = cell->draw.bmpRect;
        return Add(cell, name);
    }

private:
    CCompCell& Add(CCompCell* cell, std::string_view name) {
        if (name.empty()) {
            cell->MakeUniqueName(list_, false);
        } else {
            cell->SetName(name);
        }
        list_.Add(cell);
        return *cell;
    }

    CElnArray& list_;
};

// The model data block of a cell, for setting values in tests.
template <class Block>
Block& BlockOf(CCompCell& cell) {
    EXPECT_GE(cell.DataSize(), sizeof(Block));
    return *reinterpret_cast<Block*>(cell.data);
}

// Component values, in base units.
inline CCompCell& Ohms(CCompCell& cell, double r) {
    BlockOf<voltmdls::ResistorData>(cell).resistance = r;
    return cell;
}
inline CCompCell& Source(CCompCell& cell, double e, double r) {
    auto& b = BlockOf<voltmdls::VoltageSourceData>(cell);
    b.voltage = e;
    b.resistance = r;
    b.ideal = 0;
    return cell;
}
inline CCompCell& CurrentSource(CCompCell& cell, double j, double r) {
    auto& b = BlockOf<voltmdls::CurrentSourceData>(cell);
    b.current = j;
    b.resistance = r;
    b.ideal = 0;
    return cell;
}
inline CCompCell& SwitchState(CCompCell& cell, bool closed, double on = 1e-11, double off = 1e11) {
    auto& b = BlockOf<voltmdls::SwitchBlock>(cell);
    b.closed = closed ? 1 : 0;
    b.closedResistance = on;
    b.openResistance = off;
    return cell;
}
inline CCompCell& MeterOhms(CCompCell& cell, double r) {
    auto& b = BlockOf<voltmdls::MeterBlock>(cell);
    b.resistance = r;
    b.ideal = 0;
    return cell;
}
// A lamp, bell or fan of rated voltage and power.
inline CCompCell& Rating(CCompCell& cell, double v0, double p) {
    auto& b = BlockOf<voltmdls::LampBlock>(cell);
    b.voltage = v0;
    b.power = p;
    b.resistance = v0 * v0 / p;
    b.ratedCurrent = v0 / b.resistance;
    return cell;
}
inline CCompCell& DiodeValues(CCompCell& cell, double rf, double vd) {
    auto& b = BlockOf<voltmdls::DiodeBlock>(cell);
    b.forwardResistance = rf;
    b.threshold = vd;
    b.ideal = 0;
    return cell;
}

// Names of the cells of a list, in order.
inline std::vector<std::string> Names(const CElnArray& list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.GetSize(); ++i) {
        if (const CCompCell* cell = list.CellAt(i)) {
            names.push_back(cell->Name());
        }
    }
    return names;
}

// A test with recorded messages whose global ids start from a clean counter
// set of its own, so that allocation checks can be watched.
class CircuitTest : public testsupport::RecordingTest {
protected:
    CircuitTest() { voltaria::circuit::SetGlobalIds(&ids); }
    ~CircuitTest() override { voltaria::circuit::SetGlobalIds(nullptr); }

    voltaria::circuit::GlobalIds ids;
};

// A network with a report list, started as the circuit control starts it.
class NetworkTest : public CircuitTest {
protected:
    ~NetworkTest() override { messages.DeleteAll(0); }

    void Run(voltaria::circuit::GraphProvider* graphs = nullptr) {
        CircuitRunInfo info;
        info.caption = "Circuito";
        info.documentTitle = "Lezione";
        info.circuitId = 77;
        info.graphs = graphs;
        net.RunCircuit(info);
    }
    CCompCell& Cell(std::string_view name) {
        CCompCell* cell = net.circuit.GetCell(name);
        EXPECT_NE(cell, nullptr) << name;
        return *cell;
    }
    // The report lines after the header.
    std::vector<std::string> ReportLines() const;

    CElnArray messages;
    CElnNetwork net{nullptr, &messages};
    Builder b{net.circuit};
};

inline std::vector<std::string> NetworkTest::ReportLines() const {
    std::vector<std::string> lines;
    for (int i = 0; i < messages.GetSize(); ++i) {
        if (auto* m = dynamic_cast<CResVwMsg*>(messages.GetAt(i))) {
            lines.push_back(m->text);
        }
    }
    return lines;
}

} // namespace circuittest
