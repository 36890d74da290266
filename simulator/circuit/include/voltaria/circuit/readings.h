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

// The model's value of a cell (MExGetCompValue) in base units, whatever
// normalisation depth the cell is at.
CCmplx BaseValue(CCompCell& cell, unsigned valueId, const CElnNetwork& network);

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

// The one number every face of the program shows for a quantity of a cell
// (a table column, a viewer, a curve point), in base units:
// - current (5501): an ammeter's reading, else the stored current;
// - voltage (5502): a voltmeter's reading; batteries and suppliers their
//   source value less the stored drop (the table rule: the terminal voltage
//   while they deliver); every other part its TerminalVoltage;
// - power (5503): what a source produces (its EMF times its current, a
//   current source's source current times its terminal voltage), what any
//   other part takes (its current times its terminal voltage);
// - any other quantity (a battery's charge, a resistance...): the model's
//   value in base units.
double ShownReading(CCompCell& cell, unsigned quantity, const CElnNetwork& network);

// A reading as a teacher writes it, in UTF-8: four significant digits and
// the unit with its prefix ("12.35 mA", "4.5 V"); what the solver leaves
// below a nano is no reading at all ("0 V"), and never "-0".
std::string ReadingText(double value, const char* unit);

} // namespace voltaria::circuit
