// Simulation runs: starting a circuit, and the graph sweeps it drives.
#include "voltaria/circuit/elnnetwork.h"

#include "voltaria/circuit/circuitstrings.h"
#include "voltaria/circuit/readings.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/platform/messages.h"
#include "voltmdls/ids.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

using namespace voltaria::circuit;

void CElnNetwork::ClearMessages() {
    if (messages) {
        messages->DeleteAll(0);
    }
    if (mainFrame) {
        mainFrame->ShowReport(false);
    }
}

// Checks the circuit and then either runs its graphs or reports why it cannot run. The main frame
// may be null, in which case the user interface steps are skipped. The mouse mode is saved at the
// start and put back on both outcomes.
void CElnNetwork::RunCircuit(const CircuitRunInfo& info) {
    int mouseMode = 0;
    if (mainFrame) {
        if (mainFrame->ComponentTool() > 600) {
            mainFrame->SetComponentTool(600);
        }
        mainFrame->ShowFloatingBars(false);
        VSize grab{0, 0};
        if (mainFrame->CurrentCircuitWindow(&grab)) {
            mainFrame->RestoreDragBackground();
        }
        mouseMode = mainFrame->MouseMode();
        mainFrame->SetMouseMode(9);
        mainFrame->BeginWaitCursor();
    }

    ClearMessages();
    Report(CResVwMsg::kPlain, (info.caption.empty() ? info.controlName : info.caption) + " - " +
                                  info.documentTitle);
    Report(CResVwMsg::kPlain, "=========================");

    std::vector<std::string> names;
    std::vector<int> strings;
    PreRunChecks(names, strings);
    if (mainFrame) {
        mainFrame->EndWaitCursor();
    }

    // Only status 1 lets the run go on. RunGraphs clears the messages again, so the heading lines
    // above are meant to be read with the errors of a refused run.
    if (anlz.status == 1) {
        RunGraphs(info.graphs, info.circuitId);
    } else {
        anlz.pass = 3;
        // Names and string ids are parallel lists, paired by index; the shorter one sets the
        // limit.
        for (size_t k = 0; k < names.size() && k < strings.size(); ++k) {
            if (!circuit.GetCell(names[k])) {
                continue; // the clean-up passes removed it
            }
            char name[64];
            // The name is brought to exactly three characters: "R1" becomes " R1" and "R123"
            // becomes "R12".
            std::snprintf(name, sizeof name, "%3.3s", names[k].c_str());
            Report(CResVwMsg::kError, std::string(name) + CircuitString(strings[k]));
        }
        if (mainFrame) {
            mainFrame->ShowReport(true);
        }
    }

    if (mainFrame) {
        mainFrame->ShowFloatingBars(true);
        mainFrame->SetMouseMode(mouseMode);
    }
}

// Runs each graph that sweeps a variable of this circuit, or a single analysis when there is none.
// All cells are normalised around the runs, and RunGraphLoop counts on that: it hands the model
// values in base units.
void CElnNetwork::RunGraphs(GraphProvider* graphs, int32_t circuitId) {
    anlz.sweeping = 1;
    ClearMessages();
    if (mainFrame) {
        mainFrame->BeginWaitCursor();
    }
    std::vector<GraphSweep*> swept;
    if (graphs) {
        for (GraphSweep* graph : graphs->GraphsSweptBy(circuitId)) {
            if (graph && graph->xVariableSet == 1 && graph->x.fields.circuitId == circuitId) {
                swept.push_back(graph);
            }
        }
    }
    for (int k = 0; k < circuit.GetSize(); ++k) {
        if (CCompCell* cell = circuit.CellAt(k)) {
            cell->MExNormalData();
        }
    }
    if (swept.empty()) {
        RunAnalysis();
    } else {
        for (GraphSweep* graph : swept) {
            RunGraphLoop(*graph);
        }
    }
    // Undoes the normalising above, one call per cell, so the two loops must stay paired.
    for (int k = 0; k < circuit.GetSize(); ++k) {
        if (CCompCell* cell = circuit.CellAt(k)) {
            cell->MExUnNormalData();
        }
    }
    anlz.sweeping = 0;
    if (mainFrame) {
        mainFrame->EndWaitCursor();
    }
}

namespace voltaria::circuit {

// Converts a display value to base units by letting the cell do it: the value is set with the
// normalising undone, then read back once it is applied again. If normalising scales by 1000, 2
// comes back as 2000. The cell is left holding the value, so a caller that needs the old one must
// save its data first.
double ThroughCell(CCompCell& cell, unsigned parameter, double value, _strAnlZ* anlz) {
    // A source takes its value by its context id (5511 current, 5513
    // voltage) and tells it back only as its raw source value.
    const unsigned readBack = parameter == 5511 || parameter == 5513 ? voltmdls::kValSourceRaw : parameter;
    // Read once, so that the second loop makes as many calls as the first, whatever those calls do
    // to normDepth.
    const int depth = cell.normDepth;
    for (int k = 0; k < depth; ++k) {
        cell.MExUnNormalData();
    }
    cell.MExSetCompValue(parameter, CCmplx(value, 0.0), anlz);
    for (int k = 0; k < depth; ++k) {
        cell.MExNormalData();
    }
    return cell.MExGetCompValue(readBack, anlz).re;
}

// Counts the points of a sweep, both ends included where the step reaches the end. From 0 to 1 by
// 0.3 gives 4 points, the last at 0.9. Equal ends give 1 point with any step except 0. NaN marks a
// range that cannot be swept: a value that is not finite, a zero step, or a step leading away from
// the end.
double SweepPointCount(double start, double end, double step) {
    const double span = end - start;
    const bool finite = std::isfinite(start) && std::isfinite(end) && std::isfinite(step);
    if (!finite || step == 0.0 || (span != 0.0 && (span < 0.0) != (step < 0.0))) {
        return std::nan("");
    }
    double steps = span / step;
    // A few units of rounding off a whole number of steps are that number.
    const double whole = std::round(steps);
    // In double, 0.3 / 0.1 comes out just below 3, and floor alone would lose the last of the 4
    // points. The tolerance grows with the number of steps, as the rounding error does.
    if (std::abs(steps - whole) <= 64.0 * std::numeric_limits<double>::epsilon() *
                                          std::max(1.0, std::abs(whole))) {
        steps = whole;
    }
    return std::floor(steps) + 1.0;
}

// Takes a byte copy of the cell's data for RestoreData; a cell without data gives an empty vector.
std::vector<unsigned char> DataOf(const CCompCell& cell) {
    const unsigned char* bytes = cell.data;
    return bytes ? std::vector<unsigned char>(bytes, bytes + cell.DataSize())
                 : std::vector<unsigned char>();
}

// Writes into the existing buffer, and only if its size is still that of the saved bytes;
// otherwise the cell stays as it is.
void RestoreData(CCompCell& cell, const std::vector<unsigned char>& bytes) {
    if (cell.data && bytes.size() == cell.DataSize() && !bytes.empty()) {
        std::memcpy(cell.data, bytes.data(), bytes.size());
    }
}

} // namespace voltaria::circuit

namespace {

void ClearPoints(GraphSweep& graph) {
    for (GraphVariable& y : graph.y) {
        y.points.clear();
    }
    graph.samples.clear();
}

} // namespace

// Steps the X component through the range, analyses the circuit at each point and stores up to
// three Y readings. It works in two units side by side: base units for the model, display units
// for the graph. Bad ranges are reported and leave the graph without points.
void CElnNetwork::RunGraphLoop(GraphSweep& graph) {
    const _strGrphDefaults& range = graph.x.fields.defaults;
    const double start = range.start;
    const double end = range.end;
    const double step = range.step;

    // A range that cannot be swept is refused before anything is touched.
    const double points = SweepPointCount(start, end, step);
    if (std::isnan(points)) {
        Report(CResVwMsg::kError, "RunGraphLoop: invalid sweep range (the step must not be 0 "
                                  "and must lead from the start to the end)!");
        ClearPoints(graph);
        if (mainFrame) {
            mainFrame->ShowReport(true);
        }
        return;
    }
    // Tested before the conversion to int, which is undefined for values out of its range. A
    // quotient that overflows to infinity is refused here too.
    if (!(points <= kMaxSweepPoints)) {
        Report(CResVwMsg::kError, "RunGraphLoop: too many sweep points (at most " +
                                      std::to_string(kMaxSweepPoints) + ")!");
        ClearPoints(graph);
        if (mainFrame) {
            mainFrame->ShowReport(true);
        }
        return;
    }
    const int count = static_cast<int>(points);
    // The points are laid out in advance because the sweep fills them by index, while samples grow
    // one by one.
    for (GraphVariable& y : graph.y) {
        y.points.assign(static_cast<size_t>(count), GraphPoint{});
    }
    graph.samples.clear();

    CCompCell* xCell = circuit.FindById(graph.x.fields.componentId);
    if (!xCell) {
        voltaria::platform::ShowMessage("RunGraphLoop: X Component not found!");
        return;
    }
    CCompCell* yCells[3] = {};
    for (int c = 0; c < 3; ++c) {
        // A circuit id of -1 marks an unused Y variable; its cell stays null and its samples are
        // NaN.
        if (graph.y[c].fields.circuitId == -1) {
            continue;
        }
        yCells[c] = circuit.FindById(graph.y[c].fields.componentId);
        if (!yCells[c]) {
            voltaria::platform::ShowMessage("RunGraphLoop: Y" + std::to_string(c + 1) +
                                            " Component not found!");
            return;
        }
    }

    // The swept component gets back the value it had: a sweep must not
    // change what the student set (nor what a save would keep).
    const std::vector<unsigned char> kept = DataOf(*xCell);
    const auto parameter = static_cast<unsigned>(graph.x.fields.quantityId);
    // These three calls overwrite the component's value, which is why its data was saved just
    // before.
    const double baseStart = ThroughCell(*xCell, parameter, start, &anlz);
    const double baseEnd = ThroughCell(*xCell, parameter, end, &anlz);
    const double baseStep = ThroughCell(*xCell, parameter, step, &anlz);
    // Written as a negation so that a NaN from the conversion is refused as well. The saved data
    // must go back on this way out too.
    if (!(baseStart < baseEnd)) {
        RestoreData(*xCell, kept);
        ClearPoints(graph);
        return;
    }

    // The model gets base units; the graph's mapping gets the display units
    // of the range. Each point is worked out from the start, so that no
    // rounding accumulates along the sweep.
    for (int k = 0; k < count; ++k) {
        const double x = baseStart + k * baseStep;
        const double shown = start + k * step;
        // Set directly, without ThroughCell, because x is already in base units and the cell is
        // normalised.
        xCell->MExSetCompValue(parameter, CCmplx(x, 0.0), &anlz);
        RunAnalysis();
        GraphSample sample;
        sample.x = shown;
        for (int c = 0; c < 3; ++c) {
            sample.y[c] = std::nan("");
            if (!yCells[c]) {
                continue;
            }
            const auto quantity = static_cast<unsigned>(graph.y[c].fields.quantityId);
            const double y = ShownReading(*yCells[c], quantity, *this);
            sample.y[c] = y;
            graph.y[c].points[static_cast<size_t>(k)] = graph.mapping.Map(shown, y);
        }
        graph.samples.push_back(sample);
    }
    // The circuit then shows the readings of its own values.
    RestoreData(*xCell, kept);
    // Needed because the last analysis was made at the final sweep value, not at the restored one.
    RunAnalysis();
}
