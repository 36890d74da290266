/*
 * Builds the text of a lesson table and runs the parameter sweep behind a graph. FillTable works
 * on results already held in the cells: it makes one row for each part it finds, then decides
 * which columns stay, and only then fixes widths and joins the centred lines, because both depend
 * on all rows. SweepGraph instead runs the analysis itself, once for each point, with the X
 * component set to a new value, and puts that component's data back at the end. Both take the
 * values they show from ShownReading, so a table and a curve agree on a part's reading.
 */
#include "voltaria/lesson/tblfill.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/circuit/readings.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/tblctl.h"
#include "voltmdls/mex.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace voltaria::lesson {

namespace {

constexpr uint32_t kCurrentSource = voltmdls::kModelCurrentSource;
constexpr uint32_t kVoltageSource = voltmdls::kModelBattery;
constexpr uint32_t kSupplier = voltmdls::kModelSupplier;
constexpr uint32_t kVoltmeter = voltmdls::kModelVoltmeter;
constexpr uint32_t kAmmeter = voltmdls::kModelAmmeter;
constexpr double kOverflow = 1e11;

bool IsVoltageSource(uint32_t model) {
    return model == kVoltageSource || model == kSupplier;
}

// The width before the point of a "W.P" format. Formats come from the
// lesson file: the width is held to what number formatting itself accepts,
// so a damaged table cannot ask for columns gigabytes wide.
int LeadingNumber(const char* text) {
    // strtol stops at the first character that is no digit, so "7.2" gives 7, and text without a
    // number gives 0. The clamp is done on the long, before the cast could cut a huge value down
    // to a harmless looking int.
    const long value = std::strtol(text, nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, 0, CCmplx::kFormatMaxWidth));
}

int FormatWidth(const std::string& format) {
    return LeadingNumber(format.c_str());
}

// A number as a column shows it: the complex text form without the
// imaginary part, the overflow byte from 1e11 on, cut to the column.
std::string NumberText(double value, const std::string& format, int width) {
    // The test is negated so that NaN, for which every comparison is false, also ends up as the
    // overflow byte.
    if (!(std::fabs(value) < kOverflow)) {
        return std::string(1, '\x9C');
    }
    char buffer[2 * CCmplx::kFormatMaxWidth + 2] = {};
    CCmplx(value, 0.0).Format(false, buffer, format.c_str());
    std::string text(buffer);
    // The cut drops the last characters: "12.50" in a column of 3 becomes "12.". A width of 0
    // leaves an empty text, which later counts as no value for the column.
    if (static_cast<int>(text.size()) > width) {
        text.resize(static_cast<size_t>(width));
    }
    return text;
}

// A field of blanks with "~" in its middle: a meter of a stopped circuit.
std::string NoReading(int width) {
    // At least one blank is made, so the index in the middle exists even for width 0. Width 7 puts
    // the "~" at index 3.
    std::string blanks(static_cast<size_t>(std::max(width, 1)), ' ');
    blanks[blanks.size() / 2] = '~';
    return blanks;
}

// A text as wide as the column or wider comes back uncut. An odd blank goes to the right: 4
// characters in a width of 7 get 1 blank before and 2 after.
std::string Centred(const std::string& text, int width) {
    const int length = static_cast<int>(text.size());
    if (length >= width) {
        return text;
    }
    const int left = (width - length) / 2;
    return std::string(static_cast<size_t>(left), ' ') + text +
           std::string(static_cast<size_t>(width - length - left), ' ');
}

// Only the first letter counts: "mA" gives 1000, so 0.02 becomes 20, while "A" or an empty unit
// gives 1.
double Milli(const std::string& unit) {
    return !unit.empty() && unit[0] == 'm' ? 1000.0 : 1.0;
}

} // namespace

// Returns an empty fill when the table has no source or the source has no network. The running
// flag matters to meters alone: other parts are formatted from their cells whether the circuit
// runs or not.
TableFill FillTable(const COUT_VW_TblCtl& table, bool running) {
    TableFill fill;
    if (!table.source || !table.source->network) {
        return fill;
    }
    CElnNetwork& network = *table.source->network;

    // Step 3: formats and widths.
    std::string dataFormat = table.dataFormat;
    // A format needs a point and at least three characters, so "7" and ".2" both become "7.2". The
    // precision below relies on this, as it searches for the point without checking the result.
    if (dataFormat.find('.') == std::string::npos || dataFormat.size() < 3) {
        dataFormat = "7.2";
    }
    const int dataWidth = FormatWidth(dataFormat);
    const int dataPrecision = LeadingNumber(dataFormat.c_str() + dataFormat.find('.') + 1);
    const int currentWidth = FormatWidth(table.currentFormat);
    const int voltageWidth = FormatWidth(table.voltageFormat);
    // Room for two numbers and the comma between them: a format width of 7 gives 15.
    const int powerWidth = 2 * FormatWidth(table.powerFormat) + 1;
    const std::array<bool, kColumnCount> shown{table.dataShown != 0, table.currentShown != 0,
                                               table.voltageShown != 0, table.powerShown != 0};

    fill.nameHeader = "Comp.";
    fill.headers = {"Dati", "Corrente(" + table.currentUnit + ")",
                    "Tensione(" + table.voltageUnit + ")", "Potenza(" + table.powerUnit + ")"};
    const double currentFactor = Milli(table.currentUnit);
    const double voltageFactor = Milli(table.voltageUnit);
    const double powerFactor = Milli(table.powerUnit);

    // Step 4: the rows.
    for (int32_t id : table.rows) {
        // An id whose part is no longer in the circuit gives no row, so row numbers need not match
        // the positions in table.rows; cellId tells which part a row belongs to.
        CCompCell* cell = network.circuit.FindById(id);
        if (!cell) {
            continue;
        }
        TableRow row;
        row.cellId = id;
        row.name = cell->Name();
        const uint32_t model = cell->modelId;
        // These stored values serve only the second power number of a source; whatever else is
        // shown comes from ShownReading.
        const double current = cell->current.re;
        const double voltage = cell->voltage.re;
        const bool meter = model == kVoltmeter || model == kAmmeter;
        if (shown[kColumnData]) {
            if (!running && meter) {
                row.texts[kColumnData] = NoReading(dataWidth);
            } else {
                char buffer[512] = {};
                MExGetValStr(cell->modelIdx, dataWidth, dataPrecision, buffer, cell);
                // Ends the text inside the buffer, whatever was written there, before it is copied
                // into the row.
                buffer[sizeof buffer - 1] = '\0';
                row.texts[kColumnData] = buffer;
            }
        }
        // A meter shows its reading in the column of what it measures (an
        // ammeter under the current, a voltmeter under the voltage), with
        // the sign its needle shows; the other columns say nothing of it.
        if (meter) {
            const bool ammeter = model == kAmmeter;
            const double reading = voltaria::circuit::ShownReading(
                *cell, ammeter ? voltmdls::kCxtCurrent : voltmdls::kCxtVoltage, network);
            const int column = ammeter ? kColumnCurrent : kColumnVoltage;
            if (shown[column]) {
                const int width = ammeter ? currentWidth : voltageWidth;
                if (!running) {
                    // While the circuit is stopped only the text is set, and the row's number for
                    // this column stays without a value.
                    row.texts[column] = NoReading(width);
                } else {
                    const double value = reading * (ammeter ? currentFactor : voltageFactor);
                    (ammeter ? row.current : row.voltage) = value;
                    row.texts[column] = NumberText(
                        value, ammeter ? table.currentFormat : table.voltageFormat, width);
                }
            }
            // A meter's row ends here, so its power text stays empty.
            fill.rows.push_back(std::move(row));
            continue;
        }
        // A current source gets no text here. A table made of current sources alone therefore
        // loses its current column further down.
        if (shown[kColumnCurrent] && model != kCurrentSource) {
            row.current =
                voltaria::circuit::ShownReading(*cell, voltmdls::kCxtCurrent, network) *
                currentFactor;
            row.texts[kColumnCurrent] = NumberText(*row.current, table.currentFormat, currentWidth);
        }
        if (shown[kColumnVoltage]) {
            // What curves and viewers show too (a diode reads its threshold).
            row.voltage = voltaria::circuit::ShownReading(*cell, voltmdls::kCxtVoltage, network) *
                          voltageFactor;
            row.texts[kColumnVoltage] = NumberText(*row.voltage, table.voltageFormat, voltageWidth);
        }
        if (shown[kColumnPower]) {
            const int single = FormatWidth(table.powerFormat);
            // The first number is what curves and viewers show: the power a
            // source produces, or the power a part takes; a source's second
            // is what its internal resistance takes.
            row.power = {voltaria::circuit::ShownReading(*cell, voltmdls::kCxtPower, network) *
                         powerFactor};
            if (model == kCurrentSource || IsVoltageSource(model)) {
                // The plain product of the stored results: 0.5 A and 2 V shown in a unit starting
                // with "m" give 1000.
                row.power.push_back(current * voltage * powerFactor);
            }
            std::string text;
            for (size_t k = 0; k < row.power.size(); ++k) {
                if (k > 0) {
                    text += ',';
                }
                text += NumberText(row.power[k], table.powerFormat, single);
            }
            // Each number is already cut to its own width, so two of them and the comma normally
            // fit. The cut matters for a format width of 0, where an overflow byte still takes one
            // character.
            if (static_cast<int>(text.size()) > powerWidth) {
                text.resize(static_cast<size_t>(powerWidth));
            }
            row.texts[kColumnPower] = text;
        }
        fill.rows.push_back(std::move(row));
    }

    // A column appears when a row gave it a value (a blank text does not
    // count).
    for (int c = 0; c < kColumnCount; ++c) {
        // The "~" of a stopped meter is not blank, so it keeps its column on the screen while the
        // circuit stands still.
        fill.kept[c] =
            shown[c] && std::any_of(fill.rows.begin(), fill.rows.end(), [&](const TableRow& r) {
                return r.texts[c].find_first_not_of(' ') != std::string::npos;
            });
    }

    // Step 5: widths, then the centred lines.
    fill.nameWidth = static_cast<int>(fill.nameHeader.size());
    for (const TableRow& r : fill.rows) {
        fill.nameWidth = std::max(fill.nameWidth, static_cast<int>(r.name.size()));
    }
    fill.widths[kColumnData] =
        std::max(table.dataMinWidth, static_cast<int>(fill.headers[0].size()));
    // Data texts come from the model library and are not cut to a column, so the column widens to
    // the longest. The other columns need no such pass, as their texts were cut to the format
    // width.
    for (const TableRow& r : fill.rows) {
        fill.widths[kColumnData] =
            std::max(fill.widths[kColumnData], static_cast<int>(r.texts[kColumnData].size()));
    }
    // The first entry only fills the place of the data column, whose width is already set; the
    // loop starts at the current column.
    const std::array<int, kColumnCount> formatWidths{0, currentWidth, voltageWidth, powerWidth};
    for (int c = kColumnCurrent; c < kColumnCount; ++c) {
        fill.widths[c] = std::max(formatWidths[c], static_cast<int>(fill.headers[c].size()));
    }
    fill.widthChars = fill.nameWidth;
    fill.headerLine = Centred(fill.nameHeader, fill.nameWidth);
    for (int c = 0; c < kColumnCount; ++c) {
        if (fill.kept[c]) {
            // The total in characters: a name column of 5 and one kept column of 12 with a gap of
            // 3 make 20.
            fill.widthChars += fill.widths[c] + table.columnGap;
            fill.headerLine += kTableSeparator + Centred(fill.headers[c], fill.widths[c]);
        }
    }
    for (const TableRow& r : fill.rows) {
        std::string line = Centred(r.name, fill.nameWidth);
        for (int c = 0; c < kColumnCount; ++c) {
            if (fill.kept[c]) {
                line += kTableSeparator + Centred(r.texts[c], fill.widths[c]);
            }
        }
        fill.lines.push_back(std::move(line));
    }
    return fill;
}

namespace {

// Takes the operation as a member pointer, so that the same walk serves to normalise the cells and
// to undo it. Positions without a cell are skipped.
void ForEachCell(CElnNetwork& network, void (CCompCell::*op)()) {
    for (int k = 0; k < network.circuit.GetSize(); ++k) {
        if (CCompCell* cell = network.circuit.CellAt(k)) {
            (cell->*op)();
        }
    }
}

} // namespace

// Everything that can be refused is checked before the graph's points and samples are touched, so
// an error up to the circuit checks leaves the old curve in place. The result is ok only when all
// points were calculated; otherwise its error text says why.
SweepValues SweepGraph(CElnNetwork& network, voltaria::circuit::GraphSweep& graph) {
    SweepValues result;
    const _strGrphDefaults& range = graph.x.fields.defaults;
    const double start = range.start;
    const double end = range.end;
    const double step = range.step;
    const double count = voltaria::circuit::SweepPointCount(start, end, step);
    if (std::isnan(count)) {
        result.error = "invalid sweep range (the step must not be 0 and must lead from the "
                       "start to the end)";
        return result;
    }
    // The count stays a double until it has passed this limit, so the cast to int further down
    // cannot overflow.
    if (!(count <= CElnNetwork::kMaxSweepPoints)) {
        result.error =
            "too many sweep points (at most " + std::to_string(CElnNetwork::kMaxSweepPoints) + ")";
        return result;
    }
    CCompCell* xCell = network.circuit.FindById(graph.x.fields.componentId);
    if (!xCell) {
        result.error = "the X component is not in the circuit";
        return result;
    }
    std::array<CCompCell*, 3> yCells{};
    for (int c = 0; c < 3; ++c) {
        // A circuit id of -1 marks a curve that is not used: its cell pointer stays null and no
        // component is looked up.
        if (graph.y[c].fields.circuitId == -1) {
            continue;
        }
        yCells[static_cast<size_t>(c)] = network.circuit.FindById(graph.y[c].fields.componentId);
        if (!yCells[static_cast<size_t>(c)]) {
            result.error = "the Y" + std::to_string(c + 1) + " component is not in the circuit";
            return result;
        }
    }

    std::vector<std::string> names;
    std::vector<int> strings;
    if (network.PreRunChecks(names, strings) != 1) {
        network.anlz.pass = 3;
        result.error = "the circuit cannot be analysed";
        return result;
    }
    // The checks may have removed wires, never components: the cells found
    // above are still there.
    const int points = static_cast<int>(count);
    // The points get their full number at once and are filled by index. An unused curve keeps its
    // default points.
    for (auto& y : graph.y) {
        y.points.assign(static_cast<size_t>(points), voltaria::circuit::GraphPoint{});
    }
    graph.samples.clear();

    // There must be no return between here and the end: the cells are now normalised, the X
    // component's data changes with each point, and the last lines put all of this back.
    network.anlz.sweeping = 1;
    ForEachCell(network, &CCompCell::MExNormalData);
    // This copy is taken after the cells are normalised, so it has to be restored before they are
    // turned back. The closing steps keep that reverse order.
    const std::vector<unsigned char> kept = voltaria::circuit::DataOf(*xCell);
    const auto parameter = static_cast<unsigned>(graph.x.fields.quantityId);
    // The range is passed through the X component, so the loop steps in the values the cell really
    // takes, while the curve is still labelled with the range as it was entered.
    const double baseStart =
        voltaria::circuit::ThroughCell(*xCell, parameter, start, &network.anlz);
    const double baseEnd = voltaria::circuit::ThroughCell(*xCell, parameter, end, &network.anlz);
    const double baseStep = voltaria::circuit::ThroughCell(*xCell, parameter, step, &network.anlz);
    // Fails when the component maps both ends to the same value, or gives NaN. The points then
    // stay at their defaults and the samples stay empty.
    if (!(baseStart < baseEnd)) {
        result.error = "the X component does not take the swept value";
    } else {
        for (int k = 0; k < points; ++k) {
            // Both values are worked out from k instead of adding the step each time, so rounding
            // errors do not pile up: start 0 and step 0.5 give 1.5 at k = 3.
            const double x = baseStart + k * baseStep;
            const double shown = start + k * step;
            xCell->MExSetCompValue(parameter, CCmplx(x, 0.0), &network.anlz);
            network.RunAnalysis();
            SweepPoint point;
            point.x = shown;
            voltaria::circuit::GraphSample sample;
            sample.x = shown;
            for (size_t c = 0; c < 3; ++c) {
                // NaN stands for "no curve here" and is overwritten below when the curve has a
                // component.
                sample.y[c] = std::nan("");
                if (!yCells[c]) {
                    continue;
                }
                const auto quantity = static_cast<unsigned>(graph.y[c].fields.quantityId);
                const double y =
                    voltaria::circuit::ShownReading(*yCells[c], quantity, network);
                point.y[c] = y;
                sample.y[c] = y;
                point.plot[c] = graph.mapping.Map(shown, y);
                graph.y[c].points[static_cast<size_t>(k)] = point.plot[c];
            }
            result.points.push_back(point);
            graph.samples.push_back(sample);
        }
        result.ok = true;
    }
    voltaria::circuit::RestoreData(*xCell, kept);
    ForEachCell(network, &CCompCell::MExUnNormalData);
    network.anlz.sweeping = 0;
    return result;
}

} // namespace voltaria::lesson
