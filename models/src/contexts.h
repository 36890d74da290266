// Context ids: the numbered quantities and model facts, with their titles,
// units and graph defaults.
#pragma once

#include "units.h"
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

inline constexpr unsigned kValSourceRaw = 998;  // the source value itself
inline constexpr unsigned kValSourceDual = 999; // short-circuit current / open-circuit voltage

// Model facts of MExGetModelParam besides the connection points.
inline constexpr unsigned kPrmKnobWidth = 10701;
inline constexpr unsigned kPrmKnobHeight = 10702;
inline constexpr unsigned kPrmSliderRects = 10704;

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
