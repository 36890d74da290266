// The circuits of the reports that showed faults in the readings: ideal
// parts beside ordinary ones, grounds on dead ends, current sources side by
// side. The readings tests check them against a reference worked out in the
// test, the lesson tests through odctool against ngspice.
#pragma once

#include "circuitgen.h"

#include <string>
#include <utility>
#include <vector>

namespace circuittest {

// Hand-built direct-current circuits, each paired with a text that says which shape it exercises.
// FixturePart fills in one part, and the circuit helper inside ReadingFixtures joins a node count,
// the grounds and a list of parts into a netlist whose parts all have names. Each call builds the
// whole list afresh and returns it by value, so a test may alter its copy without affecting
// another. The readings test looks cells up by part name, so names must stay unique within a
// circuit.
struct ReadingFixture {
    // Printed when a check fails. It is a bare pointer that owns nothing, so give it a string
    // literal or other text that outlives the fixture.
    const char* what;
    circuitgen::Circuit circuit;
};

// For a battery or current source, value is the volts or amperes and internal the resistance in
// ohms; for resistors, meters and switches value is itself the resistance and internal stays 0.
// The readings test takes internal as the ohms only when it is above 0, so an ideal battery is
// given 1e-11 here: with 0, its 12 V would be taken for 12 ohms. Swapping a and b turns the part
// round.
inline circuitgen::Part FixturePart(circuitgen::PartKind kind, int a, int b, double value,
                                    double internal = 0.0, std::string name = {}) {
    // Fields not set below, such as wiredA and wiredB, keep the defaults of Part; tests that need
    // them set them afterwards.
    circuitgen::Part p;
    p.kind = kind;
    p.a = a;
    p.b = b;
    p.value = value;
    p.internal = internal;
    p.name = std::move(name);
    return p;
}

// Every part named (unnamed ones P1, P2, ...).
inline std::vector<ReadingFixture> ReadingFixtures() {
    using circuitgen::Circuit;
    using circuitgen::PartKind;
    // Parts refer to nodes by index, so a and b must lie between 0 and nodes - 1. A ground of -1
    // means the circuit has none; more lists further grounded nodes.
    auto circuit = [](int nodes, int ground, std::vector<circuitgen::Part> parts,
                      std::vector<int> more = {}) {
        Circuit c;
        c.nodes = nodes;
        c.ground = ground;
        c.moreGrounds = std::move(more);
        c.parts = std::move(parts);
        int counter = 0;
        for (circuitgen::Part& p : c.parts) {
            // The counter moves only for unnamed parts: "E", "", "" becomes E, P1, P2. Nothing
            // checks for a clash with a P1 given by hand.
            if (p.name.empty()) {
                p.name = "P" + std::to_string(++counter);
            }
        }
        return c;
    };
    // In the first circuit no current can return through R2 and R3, so both read 0 and the loop
    // carries 12 / (1 + 100), about 0.119 A.
    return {
        {"dead end of two resistors in series, ground on the far one",
         circuit(4, 3,
                 {FixturePart(PartKind::Battery, 0, 1, 12.0, 1.0, "E"),
                  FixturePart(PartKind::Resistor, 1, 0, 100.0, 0.0, "R1"),
                  FixturePart(PartKind::Resistor, 2, 1, 47.0, 0.0, "R2"),
                  FixturePart(PartKind::Resistor, 3, 2, 33.0, 0.0, "R3")})},
        {"dead end of two resistors in parallel",
         circuit(3, 2,
                 {FixturePart(PartKind::Battery, 0, 1, 12.0, 1.0, "E"),
                  FixturePart(PartKind::Resistor, 1, 0, 100.0, 0.0, "R1"),
                  FixturePart(PartKind::Resistor, 2, 1, 47.0, 0.0, "R2"),
                  FixturePart(PartKind::Resistor, 1, 2, 33.0, 0.0, "R3")})},
        {"dead end from a node of a bridge",
         circuit(4, 3,
                 {FixturePart(PartKind::Battery, 0, 1, 9.0, 0.5, "E"),
                  FixturePart(PartKind::Resistor, 1, 2, 100.0, 0.0, "R1"),
                  FixturePart(PartKind::Resistor, 2, 0, 200.0, 0.0, "R2"),
                  FixturePart(PartKind::Resistor, 1, 0, 300.0, 0.0, "R3"),
                  FixturePart(PartKind::Ammeter, 3, 2, 0.1, 0.0, "A")})},
        {"dead-end ideal battery",
         circuit(3, 2,
                 {FixturePart(PartKind::Battery, 0, 1, 12.0, 1.0, "E"),
                  FixturePart(PartKind::Resistor, 1, 0, 100.0, 0.0, "R1"),
                  FixturePart(PartKind::Battery, 2, 1, 4.5, 1e-11, "E2")})},
        {"dead end from a wire of a circuit that has its ground",
         circuit(4, 2,
                 {FixturePart(PartKind::Battery, 0, 1, 12.0, 1.0, "E"),
                  FixturePart(PartKind::Resistor, 1, 3, 100.0, 0.0, "R1"),
                  FixturePart(PartKind::Ammeter, 3, 0, 1e-10, 0.0, "A"),
                  FixturePart(PartKind::Resistor, 2, 3, 47.0, 0.0, "R2")},
                 {0})},
        {"closed ideal switch to a 100 kohm load",
         circuit(3, 0,
                 {FixturePart(PartKind::Battery, 0, 1, 12.0, 1e-11, "E"),
                  FixturePart(PartKind::Resistor, 1, 0, 500.0, 0.0, "R"),
                  FixturePart(PartKind::ClosedSwitch, 1, 2, 1e-11, 0.0, "S"),
                  FixturePart(PartKind::Resistor, 2, 0, 100000.0, 0.0, "R5"),
                  FixturePart(PartKind::Voltmeter, 2, 0, 1e7, 0.0, "V")})},
        {"ideal ammeter after an ideal battery",
         circuit(3, 0,
                 {FixturePart(PartKind::Battery, 0, 1, 12.0, 1e-11, "E"),
                  FixturePart(PartKind::Ammeter, 1, 2, 1e-10, 0.0, "A"),
                  FixturePart(PartKind::Resistor, 2, 0, 1000.0, 0.0, "R"),
                  FixturePart(PartKind::Voltmeter, 2, 0, 1e6, 0.0, "V")})},
        {"ideal current sources side by side into one load",
         circuit(2, 0,
                 {FixturePart(PartKind::CurrentSource, 0, 1, 0.1, 1e11, "J1"),
                  FixturePart(PartKind::CurrentSource, 0, 1, 0.2, 1e11, "J2"),
                  FixturePart(PartKind::Resistor, 0, 1, 100.0, 0.0, "R")})},
        {"current sources side by side, one against the others, into two loads",
         circuit(2, -1,
                 {FixturePart(PartKind::CurrentSource, 0, 1, 0.1, 1000.0, "J1"),
                  FixturePart(PartKind::CurrentSource, 0, 1, 0.25, 470.0, "J2"),
                  FixturePart(PartKind::CurrentSource, 1, 0, 0.05, 1e11, "J3"),
                  FixturePart(PartKind::Resistor, 0, 1, 100.0, 0.0, "R1"),
                  FixturePart(PartKind::Resistor, 1, 0, 220.0, 0.0, "R2")})},
        {"ideal ammeter in a bridge without ground",
         circuit(4, -1,
                 {FixturePart(PartKind::Battery, 0, 1, 12.0, 1e-11, "E"),
                  FixturePart(PartKind::Resistor, 1, 2, 100.0, 0.0, "R1"),
                  FixturePart(PartKind::Resistor, 2, 0, 220.0, 0.0, "R2"),
                  FixturePart(PartKind::Resistor, 1, 3, 330.0, 0.0, "R3"),
                  FixturePart(PartKind::Resistor, 3, 0, 470.0, 0.0, "R4"),
                  FixturePart(PartKind::Ammeter, 2, 3, 1e-10, 0.0, "A")})},
    };
}

} // namespace circuittest
