// What a person reads off a solved circuit: the voltage between a
// component's terminals and a meter's reading.
//
// The analysis stores in each cell what the models' own rules work with: for
// a source or a diode that is the drop over its internal resistance, not the
// voltage between its terminals. Tables, viewers and the lesson tool show
// readings through these functions instead, so that the voltages around a
// loop add up to nothing.
#pragma once

#include "voltaria/ccmplx.h"

#include <string>

class CCompCell;
class CElnNetwork;

namespace voltaria::circuit {

// The voltage between the terminals of a two-terminal component of the
// network's circuit after its last analysis:
// - loads, meters, switches and diodes: the drop in the direction their
//   stored current is counted (a conducting diode reads its threshold plus
//   the drop over its forward resistance);
// - batteries and suppliers: the positive terminal over the negative one,
//   the EMF less the drop over the internal resistance while they deliver;
// - current sources: the rise in the direction they drive their current.
// Sources that deliver power thus read positive.
// Before an analysis, or after one that failed, the stored voltage.
CCmplx TerminalVoltage(CCompCell& cell, const CElnNetwork& network);

// True for the components whose stored voltage is not their terminal
// voltage (sources and diodes).
bool StoresInternalDrop(const CCompCell& cell);

// What a meter shows: a voltmeter the voltage at its terminals counted from
// its negative terminal to its positive one, an ammeter the current entering
// its positive terminal (the needle's reading). Nothing for other cells.
bool MeterReading(const CCompCell& cell, double& reading);

// A reading as a teacher writes it, in UTF-8: four significant digits and
// the unit with its prefix ("12.35 mA", "4.5 V"); what the solver leaves
// below a nano is no reading at all ("0 V"), and never "-0".
std::string ReadingText(double value, const char* unit);

} // namespace voltaria::circuit
