/*
 * Works out the texts shown beside the cells of a circuit: component values as the model prints
 * them, tidied for display, and meter readings while the circuit runs. CircuitFigures walks the
 * cells, picks the kind of figure for each from the circuit's flags, and calls MainValueText for
 * components that are not meters.
 */
#include "voltaria/lesson/crcfigures.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/readings.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/platform/text1252.h"
#include "voltmdls/ids.h"
#include "voltmdls/mex.h"

#include <QRegularExpression>

namespace voltaria::lesson {

namespace {

bool IsMeter(const CCompCell& cell) {
    return cell.modelId == voltmdls::kModelVoltmeter || cell.modelId == voltmdls::kModelAmmeter;
}

} // namespace

// The steps build on each other: the text is cut at the first comma before the zeros are trimmed,
// and Ohm is matched at the end of what is left.
QString MainValueText(CCompCell& cell) {
    char buffer[512] = {};
    MExGetValStr(cell.modelIdx, 12, 3, buffer, &cell);
    // The last byte is cleared again, so the decoding stops inside the buffer even if the model
    // filled it completely.
    buffer[sizeof buffer - 1] = '\0';
    QString text = voltaria::platform::DecodeForComponentFont(buffer);
    // A model that shows several values lists its main one first.
    text = text.section(QLatin1Char(','), 0, 0).simplified();
    // "100.000" -> "100", "4.500" -> "4.5".
    static const QRegularExpression zeros(
        QStringLiteral("^(-?\\d+)(?:\\.0+|(\\.\\d*[1-9])0+)(?=\\s|$)"));
    // Group 2 holds a fraction worth keeping and is empty for a whole number, so "4.500 kOhm"
    // gives "4.5 kOhm" and "100.000" gives "100".
    text.replace(zeros, QStringLiteral("\\1\\2"));
    static const QRegularExpression ohms(QStringLiteral("([KkM]?)Ohm$"));
    const QRegularExpressionMatch ohm = ohms.match(text);
    if (ohm.hasMatch()) {
        // A capital K is written as the small k, while M stays: "4.7 KOhm" becomes "4.7 k"
        // followed by the omega sign.
        const QString prefix = ohm.captured(1) == QLatin1String("M") ? QStringLiteral("M")
                               : ohm.captured(1).isEmpty()           ? QString()
                                                                     : QStringLiteral("k");
        text.replace(ohm.capturedStart(), ohm.capturedLength(), prefix + QChar(0x03A9));
    }
    if (text.startsWith(QLatin1String("-0")) && text.mid(1).toDouble() == 0.0) {
        text.remove(0, 1);
    }
    return text;
}

// The result holds pointers to the circuit's own cells, so it must be used before cells are
// removed or replaced. Wires, grounds and empty slots give no figure.
std::vector<CellFigure> CircuitFigures(const COUT_VW_CrcCtl& circuit, bool running) {
    std::vector<CellFigure> figures;
    const CElnNetwork& net = *circuit.network;
    const bool values = (circuit.figures & COUT_VW_CrcCtl::kFigureValues) != 0;
    const bool readings = (circuit.figures & COUT_VW_CrcCtl::kFigureReadings) != 0 && running &&
                          (net.anlz.pass == 1 || net.anlz.pass == 2);
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        CCompCell* cell = net.circuit.CellAt(i);
        if (!cell || cell->IsShort() || cell->IsGround()) {
            continue;
        }
        if (IsMeter(*cell)) {
            double reading = 0.0;
            if (readings && voltaria::circuit::MeterReading(*cell, reading)) {
                const char* unit = cell->modelId == voltmdls::kModelAmmeter ? "A" : "V";
                figures.push_back(
                    {cell, QString::fromStdString(voltaria::circuit::ReadingText(reading, unit))});
            }
            // A meter leaves the loop here with or without a reading, so it never falls through to
            // a component value.
            continue;
        }
        if (values) {
            const QString text = MainValueText(*cell);
            if (!text.isEmpty()) {
                figures.push_back({cell, text});
            }
        }
    }
    return figures;
}

} // namespace voltaria::lesson
