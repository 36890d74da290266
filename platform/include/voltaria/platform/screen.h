// The logical screen.
//
// The program lays out its pages for one of three screen sizes and Qt scales
// the logical pixels to the real display. Every resolution rule of the program
// (design size of a lesson, resolution watch, picture library band) works on
// these logical sizes.
#pragma once

#include "voltaria/platform/export.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace voltaria::platform {

struct ScreenSize {
    int width = 0;
    int height = 0;
    friend constexpr bool operator==(const ScreenSize&, const ScreenSize&) = default;
};

inline constexpr ScreenSize kScreen640{640, 480};
inline constexpr ScreenSize kScreen800{800, 600};
inline constexpr ScreenSize kScreen1024{1024, 768};
// Smallest first.
inline constexpr std::array<ScreenSize, 3> kScreenClasses{kScreen640, kScreen800, kScreen1024};

// True exactly for 640 x 480, 800 x 600 and 1024 x 768.
VOLTPLATFORM_API bool IsSupportedResolution(ScreenSize size);

// Reduces a screen size to its class. A width of exactly 640, 800 or 1024 is
// returned unchanged with its height (so 800 x 480 stays 800 x 480); otherwise
// widths below 750 give 640 x 480, 750 to 949 give 800 x 600, and 950 or more
// give 1024 x 768. Widths below 640 (and zero or negative ones) count as the
// smallest class: only a screen that shrinks while the program runs can have
// one, and it should keep the program in its smallest layout.
VOLTPLATFORM_API ScreenSize SnapScreenSize(int width, int height);
inline ScreenSize SnapScreenSize(ScreenSize size) {
    return SnapScreenSize(size.width, size.height);
}

// The largest class that fits entirely (width and height) on a real screen of
// the given size; 640 x 480 when none does.
VOLTPLATFORM_API ScreenSize LargestClassFitting(int realWidth, int realHeight);

// Parses an option text such as "800x600" (also "800X600" and "800 x 600"). Only the three classes
// are accepted; otherwise returns nothing and, when error is given, a sentence saying what is
// wrong.
VOLTPLATFORM_API std::optional<ScreenSize> ParseScreenSize(std::string_view text,
                                                           std::string* error = nullptr);

// "800x600".
VOLTPLATFORM_API std::string FormatScreenSize(ScreenSize size);

// The process-wide logical screen. It starts as 640 x 480 (the size the
// program assumes without a display context); the program sets it once at
// start from the command line, the settings or the real screen. Sizes other
// than the three classes are refused (false) and leave it unchanged.
VOLTPLATFORM_API bool SetLogicalScreenSize(ScreenSize size);
VOLTPLATFORM_API ScreenSize LogicalScreenSize();

} // namespace voltaria::platform
