// Axis arithmetic of graphs: tick steps and ranges that fit recorded values.
// The graph window draws its ticks with these; automatic plot ranges come
// from them, so that an automatic axis ends on a tick.
#pragma once

#include <utility>
#include <vector>

namespace voltaria::lesson {

// A step of 1, 2 or 5 times a power of ten that divides `span` into at most
// `ticks` parts; 0 when the span is not a positive finite number.
double NiceStep(double span, int ticks);

// The tick values from `low` to `high` (both included when they lie on a
// tick) for that step; empty when the step is 0 or would give more than 100
// ticks.
std::vector<double> Ticks(double low, double high, double step);

// A range that holds every finite value given and ends on ticks; a range
// starting a little above 0 starts at 0. {0, 1} when no value is finite; a
// single value gets a range around it.
std::pair<double, double> FitRange(const std::vector<double>& values);

} // namespace voltaria::lesson
