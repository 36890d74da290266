/*
 * Holds the program's logical screen size and the rules for choosing one of the supported
 * resolutions. Sizes can be parsed from text, snapped from a width or picked to fit a real screen.
 * The current size is shared between threads in a single atomic word, which SetLogicalScreenSize
 * writes after checking it and LogicalScreenSize unpacks.
 */
#include "voltaria/platform/screen.h"

#include <atomic>
#include <charconv>
#include <cstdint>

namespace voltaria::platform {
namespace {

// Both halves in one word, so a reader never sees the width of one size with
// the height of another.
constexpr std::uint64_t Pack(ScreenSize size) {
    // The inner casts stop the sign of a negative height from spreading into the width's half.
    // 640x480 becomes 640 in the upper 32 bits and 480 in the lower.
    return (std::uint64_t(std::uint32_t(size.width)) << 32) | std::uint32_t(size.height);
}

constexpr ScreenSize Unpack(std::uint64_t packed) {
    return {int(std::uint32_t(packed >> 32)), int(std::uint32_t(packed))};
}

std::atomic<std::uint64_t> g_logicalScreen{Pack(kScreen640)};

std::string_view Trim(std::string_view text) {
    const std::string_view blanks = " \t\r\n";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

// A whole run of decimal digits, nothing else.
std::optional<int> ParseDimension(std::string_view digits) {
    // Six digits give at most 999999, which fits an int, so the conversion below cannot overflow.
    if (digits.empty() || digits.size() > 6) {
        return std::nullopt;
    }
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return value;
}

const char* const kClassList = "640x480, 800x600 or 1024x768";

} // namespace

bool IsSupportedResolution(ScreenSize size) {
    for (const ScreenSize& c : kScreenClasses) {
        if (c == size) {
            return true;
        }
    }
    return false;
}

ScreenSize SnapScreenSize(int width, int height) {
    // These widths keep the height they came with, even one that is not a supported resolution.
    // Other widths go by range: 749 gives kScreen640, 750 gives kScreen800 and 950 gives
    // kScreen1024.
    if (width == 640 || width == 800 || width == 1024) {
        return {width, height};
    }
    if (width < 750) {
        return kScreen640;
    }
    if (width < 950) {
        return kScreen800;
    }
    return kScreen1024;
}

ScreenSize LargestClassFitting(int realWidth, int realHeight) {
    ScreenSize best = kScreen640;
    for (const ScreenSize& c : kScreenClasses) {
        if (c.width <= realWidth && c.height <= realHeight) {
            // The last class that fits wins, so the list must run from small to large. When none
            // fits, kScreen640 remains.
            best = c;
        }
    }
    return best;
}

std::optional<ScreenSize> ParseScreenSize(std::string_view text, std::string* error) {
    const std::string_view trimmed = Trim(text);
    const auto cross = trimmed.find_first_of("xX");
    std::optional<int> width;
    std::optional<int> height;
    if (cross != std::string_view::npos) {
        width = ParseDimension(Trim(trimmed.substr(0, cross)));
        height = ParseDimension(Trim(trimmed.substr(cross + 1)));
    }
    // Text without a cross ends here, and so does "800x600x2", whose second part "600x2" is not
    // all digits.
    if (!width || !height) {
        if (error) {
            *error = "invalid screen size \"" + std::string(text) +
                     "\": expected WIDTHxHEIGHT, one of " + kClassList;
        }
        return std::nullopt;
    }
    const ScreenSize size{*width, *height};
    if (!IsSupportedResolution(size)) {
        if (error) {
            *error = "unsupported screen size " + FormatScreenSize(size) + ": use " + kClassList;
        }
        return std::nullopt;
    }
    return size;
}

std::string FormatScreenSize(ScreenSize size) {
    return std::to_string(size.width) + "x" + std::to_string(size.height);
}

bool SetLogicalScreenSize(ScreenSize size) {
    // A refused size leaves the current one as it was.
    if (!IsSupportedResolution(size)) {
        return false;
    }
    g_logicalScreen.store(Pack(size));
    return true;
}

ScreenSize LogicalScreenSize() {
    return Unpack(g_logicalScreen.load());
}

} // namespace voltaria::platform
