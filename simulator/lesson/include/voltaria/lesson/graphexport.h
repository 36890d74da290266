// A graph's recorded points as CSV text: the swept value, then for each
// curve in use its value (base units) and its plot point. `odctool sweep
// --csv` prints this and the graph's context menu saves it.
#pragma once

#include <string>

class COUT_VW_GrphCtl;

namespace voltaria::lesson {

// The text (UTF-8), a header line and one line per point, with `separator`
// between the columns (a field holding it is quoted).
std::string GraphCsv(const COUT_VW_GrphCtl& graph, char separator = ',');

// The heading of a variable: its component, the library's name of the
// quantity and the unit of the values ("RL Corrente (A)"), UTF-8.
std::string GraphHeading(const COUT_VW_GrphCtl& graph, int variable);

// A CSV field: quoted (its quotes doubled) when it holds the separator, a
// quote or a line break.
std::string CsvField(const std::string& text, char separator = ',');

// The base unit of a quantity's values ("A", "V", "W", "Ohm", "sec").
const char* QuantityBaseUnit(int quantityId);

} // namespace voltaria::lesson
