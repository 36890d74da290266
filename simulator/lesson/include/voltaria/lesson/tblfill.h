// What a table control shows, and the values of a graph sweep, worked out
// without a window: the table window and the lesson tool both use these.
#pragma once

#include "voltaria/circuit/graphsweep.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CElnNetwork;
class COUT_VW_TblCtl;

namespace voltaria::lesson {

// The columns after the name column, in the order a row shows them.
enum TableColumn { kColumnData = 0, kColumnCurrent, kColumnVoltage, kColumnPower, kColumnCount };

// One row of a filled table.
struct TableRow {
    int32_t cellId = 0;
    std::string name; // Windows-1252 bytes
    // The text of each column as computed (blank when the row gives none),
    // before centring.
    std::array<std::string, kColumnCount> texts;
    // The numbers behind the current, voltage and power texts, in the
    // column's unit (x 1000 for the "m" units). Power has two values for
    // sources ("a,b"), one otherwise; empty where the text is blank.
    std::optional<double> current;
    std::optional<double> voltage;
    std::vector<double> power;
};

struct TableFill {
    // Whether each column appears: shown by the profile and given a value
    // by at least one row.
    std::array<bool, kColumnCount> kept{};
    int nameWidth = 0;
    std::array<int, kColumnCount> widths{};
    // Header texts: "Comp.", "Dati", "Corrente(A)", ...
    std::string nameHeader;
    std::array<std::string, kColumnCount> headers;
    // The header line and the rows as the list shows them: centred texts
    // joined by the separator byte 0xBF.
    std::string headerLine;
    std::vector<std::string> lines;
    std::vector<TableRow> rows;
    // The table's width in characters (name column, then each kept column
    // with its width and the gap).
    int widthChars = 0;
};

// The separator byte between columns (drawn as a thin vertical line).
inline constexpr char kTableSeparator = '\xBF';

// Fills a table from its source circuit's cells as they stand. `running`
// says whether the circuit runs: a stopped circuit's meters show "~" in the
// data column. A table without a source gives an empty fill.
TableFill FillTable(const COUT_VW_TblCtl& table, bool running);

// One point of a sweep: the swept value (in the units of the sweep range)
// and, for each curve in use, the value read (base units) and its plot point.
struct SweepPoint {
    double x = 0.0;
    std::array<std::optional<double>, 3> y;
    std::array<voltaria::circuit::GraphPoint, 3> plot{};
};

struct SweepValues {
    bool ok = false;
    std::string error; // why nothing was swept
    std::vector<SweepPoint> points;
};

// Sweeps a graph over the network's circuit as a run does (the same range
// conversion, analysis and point mapping), keeping the values beside the
// plot points. The graph's curves receive the plot points as a run would
// leave them. The circuit's checks run first; a circuit that fails them
// sweeps nothing (its report lines are in the network's message list).
SweepValues SweepGraph(CElnNetwork& network, voltaria::circuit::GraphSweep& graph);

} // namespace voltaria::lesson
