// The figures a circuit shows on its page beside its parts, when its
// properties ask for them: each component's main value beside its name
// ("R1 100 Ω", "E 4.5 V"), and each meter's reading while the circuit runs.
// No widgets: the circuit window draws what this decides.
#pragma once

#include <QString>

#include <vector>

class CCompCell;
class COUT_VW_CrcCtl;

namespace voltaria::lesson {

struct CellFigure {
    const CCompCell* cell = nullptr;
    QString text;
};

// The figures of a circuit: with values shown, every component but wires,
// grounds and meters with its main value; with readings shown and the
// circuit running and solved, every meter with its reading.
std::vector<CellFigure> CircuitFigures(const COUT_VW_CrcCtl& circuit, bool running);

// A component's main value as a person writes it: the first value its model
// shows, without padding or trailing zeros, ohms as "Ω" ("100 Ω",
// "4.7 kΩ", "4.5 V"); empty when the model shows none.
QString MainValueText(CCompCell& cell);

} // namespace voltaria::lesson
