// Context ids: the numbered quantities and model facts, with their titles,
// units and graph defaults.
#pragma once

#include "voltmdls/records.h"

#include <string>

namespace voltmdls {

inline constexpr unsigned kCxtData = 5500;
inline constexpr unsigned kCxtCurrent = 5501;
inline constexpr unsigned kCxtVoltage = 5502;
inline constexpr unsigned kCxtPower = 5503;
inline constexpr unsigned kCxtTime = 5504;
inline constexpr unsigned kCxtConnectionPoints = 10703;

// Value ids of MExGetCompValue / MExSetCompValue.
inline constexpr unsigned kValImpedance = 700;
inline constexpr unsigned kValVoltage = 701;
inline constexpr unsigned kValCurrent = 702;

// Ideal components use limit values instead of special cases.
inline constexpr double kIdealHigh = 1e11;
inline constexpr double kIdealLow = 1e-11;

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
