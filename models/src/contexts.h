// Context ids: the numbered quantities and model facts, with their titles,
// units and graph defaults.
#pragma once

#include "units.h"
#include "voltmdls/ids.h"
#include "voltmdls/records.h"

#include <string>

namespace voltmdls {

// The title of a context id from the library's string table; null when the
// table has no string of that number.
const char* ContextTitle(unsigned contextId);

// The units list of a context id ("K,M,Ohm"), empty when it has none.
const char* ContextUnits(unsigned contextId);

// English column titles of the first four quantities; null for other ids.
const char* ContextEnglishTitle(unsigned contextId);

// Fills the symbol and the defaults block of a graph variable.
void FillGraphDefaults(unsigned contextId, _strGrphVar* variable);

} // namespace voltmdls
