// The fonts the control windows draw with: the application's four shared
// fonts, and the fonts that text and button profiles describe.
#pragma once

#include <QFont>

struct LogFontA;

namespace voltaria::lessonwnd {

// Labels and values of circuit cells and the node numbers; the font the
// model library lays cells out and draws them with.
QFont DrawingFont();
// Rows of tables (byte 0x9C is the infinity sign, 0xBF the column separator).
QFont TableFont();
// Stopwatch times.
QFont StopwatchFont();
// Titles of tables and captions of circuits.
QFont CaptionFont();

// A stored font description as a Qt font: the face mapped to the fonts the
// program ships with (sans, serif or monospace), the height in pixels (a
// negative height is the character height, a positive one the cell height),
// weight, italic, underline and strike-out.
QFont FontFromLogFont(const LogFontA& font);

// Whether the font draws every character of the text (without its glyphs Qt
// would silently draw nothing).
bool FontHasGlyphs(const QFont& font, const QString& text);

} // namespace voltaria::lessonwnd
