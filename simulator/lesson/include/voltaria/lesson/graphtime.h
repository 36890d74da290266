// Graphs over time: the curves of a graph whose X variable is the default
// time variable of its circuit (component id 5999) grow a point each tick
// while the circuit runs, at the circuit's stopwatch time. Starting the
// circuit starts new curves; stopping keeps them.
#pragma once

class COUT_VW_CrcCtl;

namespace voltaria::lesson {

// The most points a time curve keeps; later ticks add none.
inline constexpr int kMaxTimePoints = 10000;

// Empties the time curves of the circuit and records their first point.
void StartTimeCurves(COUT_VW_CrcCtl& circuit);
// Adds a point to each time curve of the circuit. Returns whether any graph
// took one.
bool RecordTimePoint(COUT_VW_CrcCtl& circuit);

} // namespace voltaria::lesson
