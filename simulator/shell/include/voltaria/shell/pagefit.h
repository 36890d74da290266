// How a lesson page fits the display: the logical screen the page is laid
// out for, and the zoom that brings that page, with the window's bars around
// it, onto the real display. No widgets.
#pragma once

#include "voltaria/platform/screen.h"

#include <optional>

namespace voltaria::shell {

// The room the main window takes around its page at zoom 1: the menu, the
// tool bar, the status bar, the component bar at the left, and the frame and
// caption a window manager adds. It is reckoned before any window exists, so
// it errs on the generous side.
inline constexpr platform::ScreenSize kWindowAllowance{64, 160};

// Zooms are multiples of this step, never above kMaxZoom nor below kMinZoom.
inline constexpr double kZoomStep = 0.05;
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 4.0;

struct DisplayFit {
    platform::ScreenSize screen; // the logical screen
    double zoom = 1.0;           // display pixels per logical pixel
    friend bool operator==(const DisplayFit&, const DisplayFit&) = default;
};

// The largest zoom (a multiple of kZoomStep) at which a page of `page`
// logical pixels with the allowance around it fits in `available` display
// pixels.
double FitZoom(platform::ScreenSize page, platform::ScreenSize available,
               platform::ScreenSize allowance = kWindowAllowance);

// The logical screen and zoom for a display whose free area (without panels)
// is `available`: the `fixed` screen when one is asked for; otherwise the
// largest screen class whose page fits at zoom 1 or more, zoomed up to fill
// the display; on a display too small even for 640 x 480 with its bars,
// 640 x 480 zoomed down to fit.
DisplayFit FitDisplay(platform::ScreenSize available, std::optional<platform::ScreenSize> fixed,
                      platform::ScreenSize allowance = kWindowAllowance);

// The zoom as the QT_SCALE_FACTOR text ("1.15").
const char* ZoomText(double zoom, char (&buffer)[16]);

} // namespace voltaria::shell
