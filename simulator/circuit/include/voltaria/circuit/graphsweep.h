// What a graph sweep works on: the data part of a graph control.
//
// The lesson's graph control owns these (its four graph variables and its
// point mapping); the network sweeps them when its circuit is run. The
// network finds the graphs of its circuit through a GraphProvider that the
// lesson document implements.
#pragma once

#include "voltmdls/records.h"

#include <cmath>
#include <cstdint>
#include <vector>

class CCompCell;

namespace voltaria::circuit {

// Sets a parameter given in the cell's display units and reads it back in
// the units the cell holds at its present normalisation depth (base units
// once normalised). The cell ends at the depth it had. A sweep converts its
// range with this, in a run and in the lesson tool alike.
double ThroughCell(CCompCell& cell, unsigned parameter, double value, _strAnlZ* anlz);

// A curve's value at one point. The measured quantities (current, voltage,
// power) are the cell's own results, as the table columns show them: asked of
// the model by their context id, a resistor would answer its resistance.
double MeasuredValue(CCompCell& cell, unsigned quantity, _strAnlZ* anlz);

struct GraphPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// A graph variable: the library's fields (owner value, circuit id, component
// id, quantity id, name, symbol, defaults with the sweep range and unit) and
// the recorded points. A circuit id of -1 marks a curve that is not used.
struct GraphVariable {
    _strGrphVar fields{};
    std::vector<GraphPoint> points;
};

// Turns a value pair into a pixel point of the graph.
struct PointMapping {
    VRect plot{};
    double xMin = 0.0;
    double xMax = 0.0;
    double yMin = 0.0;
    double yMax = 0.0;
    double xScale = 0.0;
    double yScale = 0.0;

    // Values outside the axis ranges are clamped: x to its range (y then left
    // as it is), otherwise y to its range. Offsets keep their low 16 bits as a
    // signed value, as the plot coordinates of the original did.
    GraphPoint Map(double x, double y) const {
        if (x < xMin) {
            x = xMin;
        } else if (x > xMax) {
            x = xMax;
        } else if (y > yMax) {
            y = yMax;
        } else if (y < yMin) {
            y = yMin;
        }
        return {plot.left + Low16((x - xMin) * xScale), plot.bottom - Low16((y - yMin) * yScale)};
    }

    static int32_t Low16(double v) {
        if (!std::isfinite(v)) {
            return 0;
        }
        const double t = std::trunc(v);
        // Wrap through 64 bits first so that huge values do not overflow.
        const auto wide = static_cast<int64_t>(std::fmod(t, 4294967296.0));
        return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(wide) & 0xFFFFu));
    }
};

// The graph of a lesson as the sweep sees it.
struct GraphSweep {
    int32_t xVariableSet = 0; // 1 when the X variable has been set up
    GraphVariable x;
    GraphVariable y[3];
    PointMapping mapping;
};

// The lesson's graph controls, as the network asks for them.
class GraphProvider {
public:
    virtual ~GraphProvider() = default;
    // The graphs swept by the circuit control with that global id, in page
    // order: their X variable is set and carries that id.
    virtual std::vector<GraphSweep*> GraphsSweptBy(int32_t circuitId) = 0;
};

} // namespace voltaria::circuit
