// A circuit as a SPICE netlist: the same circuit for a circuit simulator,
// to check the analysis against an independent solver or to take a circuit
// into another program.
#pragma once

#include <string>

class CElnNetwork;

namespace voltaria::circuit {

// The network's circuit, in the state its last analysis left it, as an
// operating-point netlist that ngspice runs as it is (a title line, the
// elements, ".op" and ".end"). Wires join nodes and every ground is node 0
// (without a ground, the first terminal of the first component is). Each
// component is written as what it is electrically, after a comment line
//
//   * NAME: KIND; reading V(P,N), current I(Rk)
//
// that says how the program's readings are found in the solution: its
// voltage reading is V(P) - V(N), its current the current through the
// element Rk from its first node to its second. Resistors, lamps, bells,
// fans, fuses, switches, push buttons and meters are a resistor of their
// present resistance (a burnt lamp, a blown fuse and an open switch
// 1e11 ohm); batteries and suppliers a voltage source behind their
// internal resistance; current sources a current source across theirs; a
// conducting diode its threshold as a source against the current behind
// its forward resistance, a blocking one 1e11 ohm. In a circuit of one loop
// a current source shows the current it delivers, written "J-I(Rk)".
// Names are written in printable ASCII (other bytes as \xNN), so that no
// name can end a comment line.
std::string SpiceNetlist(CElnNetwork& network, const std::string& title);

} // namespace voltaria::circuit
