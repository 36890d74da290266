// The ranges a lesson's values must keep, shared by the file reader and the
// JSON text form, so that whatever one accepts the other accepts too and
// nothing computed from a stored value can overflow.
//
// Each check returns an empty text for a value in range, otherwise what is
// wrong, in English, for the reader's "damaged" reason or the JSON error.
#pragma once

#include "voltaria/lesson/logfont.h"
#include "voltmdls/records.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace voltaria::lesson {

// Controls on one page. Every control is a window of the page, and the
// windowing system paints overlapping sibling windows recursively, one level
// for each; a page is a screen or so, and real lessons hold a few dozen.
inline constexpr int32_t kMaxControls = 1000;
// Control rectangles, like component cells, lie within ±2^20 pixels.
inline constexpr int32_t kRectLimit = 1 << 20;
// Font height and width in pixels (either sign), escapement and orientation
// in tenths of a degree, weight from 0 to 1000.
inline constexpr int32_t kFontSizeLimit = 4096;
inline constexpr int32_t kFontAngleLimit = 3600;
inline constexpr int32_t kFontWeightMax = 1000;
// A text's frame width in pixels.
inline constexpr int32_t kFrameWidthLimit = 1000;
// A table's column gap and data column width in characters.
inline constexpr int32_t kTableWidthLimit = 1000;

std::string ControlCountProblem(int64_t count);
std::string RectProblem(const VRect& rect);
std::string FontProblem(const LogFontA& font);
std::string FrameWidthProblem(int32_t width);
std::string TableWidthProblem(const char* what, int32_t width);
std::string ClockProblem(double clock);
// A component's or a control's name: no control bytes (see text1252.h).
std::string NameProblem(std::string_view name);

// A font height kept within the limit (after rescaling).
int32_t ClampFontSize(int32_t height);

} // namespace voltaria::lesson
