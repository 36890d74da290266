// Windows-1252 texts.
//
// Lesson files and the model library keep their texts as 8-bit Windows-1252
// bytes, and lengths and column widths count those bytes; texts are decoded
// only where Qt draws them.
//
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) decode to the control characters of the same number, as Windows
// itself does, so every byte string survives a decode and encode unchanged.
#pragma once

#include "voltaria/platform/export.h"

#include <QString>

#include <string>
#include <string_view>

namespace voltaria::platform {

// The infinity sign and the thin vertical separator of the component and
// table fonts. The separator is U+2502 (box drawings light vertical), which
// DejaVu Sans draws as a thin full-height line.
inline constexpr char16_t kInfinitySign = u'\u221E';
inline constexpr char16_t kThinSeparator = u'\u2502';
inline constexpr unsigned char kInfinityByte = 0x9C;
inline constexpr unsigned char kSeparatorByte = 0xBF;

VOLTPLATFORM_API QString DecodeCp1252(std::string_view bytes);

// Characters without a Windows-1252 byte become '?', one per character (a
// character outside the basic plane counts once).
VOLTPLATFORM_API std::string EncodeCp1252(const QString& text);

// As DecodeCp1252, but 0x9C is the infinity sign and 0xBF the thin vertical
// separator, as the component and table fonts show them.
VOLTPLATFORM_API QString DecodeForComponentFont(std::string_view bytes);

// Where the first byte whose character is a control character lies (0x00 to
// 0x1F, 0x7F, and the five undefined bytes, which decode to C1 controls), or
// npos. Names of components and controls never hold one: a NUL would cut the
// stored name and an escape sequence would reach a terminal.
VOLTPLATFORM_API std::size_t FindControlByte(std::string_view bytes);

// Empty for a name without control bytes, otherwise what is wrong, in
// English: "it holds the control byte 0x1B (at character 1)".
VOLTPLATFORM_API std::string ControlByteProblem(std::string_view bytes);

} // namespace voltaria::platform
