/*
 * Feeds the time curves of a circuit with samples taken from its network. Both entry points choose
 * their graphs through the same filter, so a circuit without a document or a network gets no
 * samples. Starting empties the stored samples and the drawn points, then takes a first point at
 * the current elapsed time. Later calls append one sample per graph and map its curves again.
 */
#include "voltaria/lesson/graphtime.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/readings.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/graphsettings.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/vl32edoc.h"

#include <cmath>

namespace voltaria::lesson {

namespace {

// The set-up time curves of the circuit, in page order. A graph whose
// settings no longer hold (a component deleted) takes no point.
std::vector<COUT_VW_GrphCtl*> TimeCurvesOf(const COUT_VW_CrcCtl& circuit) {
    std::vector<COUT_VW_GrphCtl*> graphs;
    if (!circuit.doc || !circuit.network) {
        return graphs;
    }
    for (COUT_VW_GrphCtl* graph : circuit.doc->controls.GraphsTimedBy(circuit.globalId)) {
        if (graph->hasSettings && graph->IsTimeCurve() && GraphSettingsProblem(*graph).empty()) {
            graphs.push_back(graph);
        }
    }
    return graphs;
}

} // namespace

void StartTimeCurves(COUT_VW_CrcCtl& circuit) {
    for (COUT_VW_GrphCtl* graph : TimeCurvesOf(circuit)) {
        graph->samples.clear();
        for (auto& y : graph->y) {
            y.points.clear();
        }
    }
    RecordTimePoint(circuit);
}

bool RecordTimePoint(COUT_VW_CrcCtl& circuit) {
    bool recorded = false;
    for (COUT_VW_GrphCtl* graph : TimeCurvesOf(circuit)) {
        // A full graph is passed over until StartTimeCurves empties it, while the circuit's other
        // graphs go on recording.
        if (graph->samples.size() >= static_cast<size_t>(kMaxTimePoints)) {
            continue;
        }
        CElnNetwork& net = *circuit.network;
        voltaria::circuit::GraphSample sample;
        sample.x = net.anlz.elapsedTime;
        for (int c = 0; c < 3; ++c) {
            // NaN stands for "no reading", both for an unset variable and for a component that is
            // not found, so slot c of a sample still belongs to y[c].
            sample.y[c] = std::nan("");
            const auto& v = graph->y[c];
            if (v.fields.circuitId == -1) {
                continue;
            }
            if (CCompCell* cell = net.circuit.FindById(v.fields.componentId)) {
                sample.y[c] = voltaria::circuit::ShownReading(
                    *cell, static_cast<unsigned>(v.fields.quantityId), net);
            }
        }
        graph->samples.push_back(sample);
        graph->Remap();
        recorded = true;
    }
    return recorded;
}

} // namespace voltaria::lesson
