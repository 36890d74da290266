// Cells of a circuit in the JSON lesson form.
#pragma once

#include "lessonjson.h"

#include <string>
#include <vector>

class CCompCell;
class COUT_VW_CrcCtl;
class QByteArray;

namespace odctool::form {

// A cell in the exact form: every stored field.
Json CellJson(const CCompCell& cell);

// The cells of each circuit as the file stores them, in file order. A read
// lays the cells out again and applies the models' ideal values, so the
// document's cells may differ from the stored ones; the exact form keeps the
// stored ones, and building it writes them back unchanged.
std::vector<Json> StoredCircuitCells(const QByteArray& bytes);

// Adds the "cells", "components", "wires" and "grounds" of a circuit's JSON
// object to the circuit, laid out and joined where wires meet.
void BuildCircuitCells(COUT_VW_CrcCtl& circuit, const Json& j, const std::string& path);

} // namespace odctool::form
