/*
 * Lays a generated circuit out as drawn cells in a new lesson and saves it. Nodes go row by row on
 * a square grid whose pitch is measured from the pictures of the models in use. Parts between
 * nodes of one row or column lie on the grid, the others run through lanes above it. The cells go
 * into the control's network first, then the control moves into the document, which writes the
 * file.
 */
#include "circuitlesson.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltmdls/mex.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace circuitgen {

namespace {

CCompCell* Place(CElnNetwork& net, uint32_t modelId, VPoint at, int orientation) {
    auto* cell = new CCompCell(modelId);
    cell->draw.orientation = orientation;
    cell->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, at, CompSetFirstTerminal);
    MExResetIdeal(cell->modelIdx, cell);
    net.circuit.Add(cell);
    return cell;
}

// The counter belongs to the caller and moves on only when a wire is really made, so the names run
// w1, w2 and on through the lesson without gaps.
void Wire(CElnNetwork& net, VPoint a, VPoint b, int& wires) {
    if (a.x == b.x && a.y == b.y) {
        return;
    }
    auto* wire = new CCompCell(600);
    wire->SetName("w" + std::to_string(++wires));
    wire->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, a, CompSetCentre1);
    wire->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, b, CompSetCentre2);
    net.circuit.Add(wire);
}

} // namespace

bool WriteLesson(const Circuit& circuit, CLessonApp& app, const std::filesystem::path& path,
                 std::string* error) {
    CVL32EDoc doc(app);
    auto control = std::make_unique<COUT_VW_CrcCtl>(&doc);
    control->SetName("Grid");
    control->rect = VRect{10, 10, 630, 470};
    CElnNetwork& net = *control->network;

    // The pitch of the grid: the longest picture of the circuit's models
    // plus room for a wire.
    int side = 1;
    // The smallest square that holds the nodes: 5 nodes give side 3, since 2 x 2 is too few.
    while (side * side < circuit.nodes) {
        ++side;
    }
    int pitch = 0;
    for (const Part& p : circuit.parts) {
        CCompCell probe(ModelOf(p.kind));
        for (int orientation : {0, 3}) {
            probe.draw.orientation = orientation;
            probe.MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, VPoint{0, 0},
                                   CompSetFirstTerminal);
            pitch = std::max({pitch, std::abs(probe.draw.points[1].x - probe.draw.points[0].x),
                              std::abs(probe.draw.points[1].y - probe.draw.points[0].y)});
        }
    }
    // Rounds down to a ten and adds two tens: 57 becomes 70 and 60 becomes 80. That leaves 11 to
    // 20 units for the wire and keeps nodes on multiples of 10.
    pitch = (pitch / 10 + 2) * 10;
    const int margin = 4 * pitch;
    auto at = [&](int node) {
        return VPoint{margin + (node % side) * pitch, margin + (node / side) * pitch};
    };
    int wires = 0;
    // Gives each detour a lane of its own, 20 units above the last: with pitch 80 the margin is
    // 320 and the lanes are 220, 200 and so on.
    int detours = 0;
    for (const Part& p : circuit.parts) {
        const VPoint a = at(p.a);
        const VPoint b = at(p.b);
        const uint32_t model = ModelOf(p.kind);
        if (a.y == b.y || a.x == b.x) {
            // Along the row or the column: the part from a, a wire on to b.
            const int orientation = a.y == b.y ? (a.x < b.x ? 0 : 2) : (a.y < b.y ? 3 : 1);
            CCompCell* cell = Place(net, model, a, orientation);
            cell->SetName(p.name);
            SetValues(*cell, p);
            Wire(net, cell->draw.points[1], b, wires);
            continue;
        }
        // Elsewhere: up above the grid, across, and down again.
        const int lane = margin - pitch - 20 * ++detours;
        const VPoint upA{a.x, lane};
        const VPoint upB{b.x, lane};
        Wire(net, a, upA, wires);
        CCompCell* cell = Place(net, model, upA, upA.x < upB.x ? 0 : 2);
        cell->SetName(p.name);
        SetValues(*cell, p);
        Wire(net, cell->draw.points[1], upB, wires);
        Wire(net, upB, b, wires);
    }
    std::vector<int> grounds = circuit.moreGrounds;
    if (circuit.ground >= 0) {
        grounds.insert(grounds.begin(), circuit.ground);
    }
    int count = 0;
    for (int node : grounds) {
        auto* ground = new CCompCell(601);
        // The first ground is "g"; count has moved on by the time a later name is formed, so those
        // are g2, g3.
        ground->SetName(count++ == 0 ? std::string("g") : "g" + std::to_string(count));
        const VPoint point = at(node);
        ground->MExSetDrawStruct(nullptr, VSize{0, 0}, nullptr, point, CompSetFirstTerminal);
        net.circuit.Add(ground);
        Wire(net, ground->draw.points[0], point, wires);
    }
    doc.controls.Add(std::move(control));
    return doc.WriteFile(path, error);
}

} // namespace circuitgen
