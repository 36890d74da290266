// The fonts that circuit drawings use, shared by the program and the model
// library so that a label is measured with the same face it is drawn in.
//
// The drawing font is a small fixed-pitch face for the labels and values of
// circuit cells and the node numbers; it grows with the logical screen as the
// component pictures do. The component font shows the component values,
// tables and viewers, where the byte 0x9C is the infinity sign (decode those
// texts with DecodeForComponentFont). Both are DejaVu Sans Mono, which has
// the infinity sign and the thin separator.
#pragma once

#include "voltaria/platform/screen.h"

#include <QFont>
#include <QSize>

#include <string_view>

#if defined(VOLTPLATFORMGUI_BUILDING)
#define VOLTFONTS_API __attribute__((visibility("default")))
#else
#define VOLTFONTS_API
#endif

class QPaintDevice;

namespace voltaria::platform {

inline constexpr const char* kDrawingFamily = "DejaVu Sans Mono";

// Pixel size of the drawing font for a screen class (the width decides, as
// for the picture libraries): 10 at 640, 13 at 800, 16 at 1024, the
// pictures' own growth of 1, 1.25 and 1.6 rounded half up.
VOLTFONTS_API int DrawingFontPixelSize(ScreenSize screen);

// The drawing font for a screen class, and for the logical screen.
VOLTFONTS_API QFont DrawingFont(ScreenSize screen);
VOLTFONTS_API QFont DrawingFont();

// The component font of table rows and viewers for a screen class (14, 18
// and 22 pixels, grown like the pictures), and at a given pixel size (the value
// fields of the dialogs use 12).
VOLTFONTS_API QFont ComponentFont(ScreenSize screen);
VOLTFONTS_API QFont ComponentFontAt(int pixelSize);

// Width (horizontal advance) and line height of a Windows-1252 label in a
// font, measured for the device it will be drawn on (the screen when none).
// Needs a QGuiApplication; without one the label measures 0 x 0.
VOLTFONTS_API QSize MeasureLabel(const QFont& font, std::string_view label,
                                 const QPaintDevice* device = nullptr);

} // namespace voltaria::platform
