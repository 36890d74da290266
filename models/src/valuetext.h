// Number texts of the model library: a field of fixed width, "#" when the
// number does not fit, and the two marks that stand in for a number.
#pragma once

#include "units.h"

#include <limits>
#include <string>
#include <string_view>

namespace voltmdls {

// The largest text a value or parameter text may produce, terminator included.
// Callers of the text operations supply buffers of at least this size.
inline constexpr int kValueTextMax = 256;

// The infinity mark: a single byte that the component font shows as the
// infinity sign.
inline constexpr char kInfinityMark = '\x9C';

// The infinity mark as a text of its own.
inline std::string InfinityText() { return std::string(1, kInfinityMark); }

// No low mark: LimitValueText never writes "0" for this limit.
inline constexpr double kNoLowMark = -std::numeric_limits<double>::infinity();

// Prints `value` in a field `width` wide with `precision` decimals.
std::string FormatValue(double value, int width, int precision);

// The number, one space and the unit: "   4.700 K".
std::string ValueUnitText(double value, int width, int precision, std::string_view unit);

// A number that may stand at an ideal limit: the infinity mark alone when it
// is at or above `high`, "0" when it is at or below `low`, else its value
// text. Marks are written without field padding.
std::string LimitValueText(double value, int width, int precision, double high = kIdealHigh,
                           double low = kNoLowMark);

// Copies `text` into `buffer`, cut to the buffer limit above; no buffer, no text.
void CopyText(char* buffer, const std::string& text);

} // namespace voltmdls
