// What a graph sweep works on: the data part of a graph control.
//
// The lesson's graph control owns these (its four graph variables and its
// point mapping); the network sweeps them when its circuit is run. The
// network finds the graphs of its circuit through a GraphProvider that the
// lesson document implements.
#pragma once

#include "voltmdls/records.h"

#include <algorithm>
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

// How many points a sweep from `start` to `end` in steps of `step` has,
// counted once with a tolerance: a span that is a whole number of steps but
// for rounding (0.1 V to 0.7 V in steps of 0.1 V) reaches its end. Point k
// lies at start + k step. NaN when the range cannot be swept: a value that is
// not finite, a step of 0, or one that does not lead from the start to the
// end. The count may be very large; callers hold it to their limit.
double SweepPointCount(double start, double end, double step);

// A cell's model data block, to be put back after a sweep changed it.
std::vector<unsigned char> DataOf(const CCompCell& cell);
void RestoreData(CCompCell& cell, const std::vector<unsigned char>& bytes);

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
    // as it is), otherwise y to its range. The offsets are worked out in
    // doubles and held inside the plot rectangle before they become pixels,
    // so that no value (huge, infinite or not a number) can wrap round or
    // land outside the plot.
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
        const double width = static_cast<double>(plot.right) - plot.left;
        const double height = static_cast<double>(plot.bottom) - plot.top;
        return {plot.left + Offset((x - xMin) * xScale, width),
                plot.bottom - Offset((y - yMin) * yScale, height)};
    }

    // An offset held within 0 to `size`; not a number counts as 0.
    static int32_t Offset(double v, double size) {
        if (std::isnan(v) || !(size > 0.0)) {
            return 0;
        }
        v = std::clamp(v, 0.0, size);
        return static_cast<int32_t>(std::trunc(v));
    }

    // Sets the scales from the rectangle and the ranges; an empty range gets
    // the scale 0 (every point on the axis).
    void UpdateScales() {
        const double width = static_cast<double>(plot.right) - plot.left;
        const double height = static_cast<double>(plot.bottom) - plot.top;
        xScale = xMax > xMin && std::isfinite(xMax - xMin) ? width / (xMax - xMin) : 0.0;
        yScale = yMax > yMin && std::isfinite(yMax - yMin) ? height / (yMax - yMin) : 0.0;
    }
};

// One point of a sweep or a time curve as values: the swept value (in the
// units of the range, seconds for time) and each curve's value (base units),
// NaN for a curve not in use.
struct GraphSample {
    double x = 0.0;
    double y[3] = {};
};

// The graph of a lesson as the sweep sees it.
struct GraphSweep {
    int32_t xVariableSet = 0; // 1 when the X variable has been set up
    GraphVariable x;
    GraphVariable y[3];
    PointMapping mapping;
    // The values behind the points of the last sweep or time curve.
    std::vector<GraphSample> samples;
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
