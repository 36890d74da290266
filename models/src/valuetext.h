// Number texts of the model library: a field of fixed width, "#" when the
// number does not fit.
#pragma once

#include <string>

namespace voltmdls {

// The largest text a value or parameter text may produce, terminator included.
// Callers of the text operations supply buffers of at least this size.
inline constexpr int kValueTextMax = 256;

// The infinity mark: a single byte that the component font shows as the
// infinity sign.
inline constexpr char kInfinityMark = '\x9C';

// Prints `value` in a field `width` wide with `precision` decimals.
std::string FormatValue(double value, int width, int precision);

// Copies `text` into `buffer`, cut to the buffer limit above.
void CopyText(char* buffer, const std::string& text);

} // namespace voltmdls
