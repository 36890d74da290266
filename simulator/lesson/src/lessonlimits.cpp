/*
 * Checks values against the lesson limits and words the result for a message. An empty string
 * means the value is accepted; otherwise the text names the value, and for numeric ranges the
 * bounds too. The caller decides what to do with it, as the table reader does by throwing.
 * ClampFontSize instead corrects the value.
 */
#include "voltaria/lesson/lessonlimits.h"

#include "voltaria/platform/text1252.h"

#include <algorithm>
#include <cmath>

namespace voltaria::lesson {

namespace {

// Both ends are included. The 64-bit parameters let a 32-bit value be compared without overflow,
// even the smallest one.
bool Within(int64_t v, int64_t limit) {
    return v >= -limit && v <= limit;
}

// For "the frame width", 12, -10 and 10 this gives "the frame width 12 is out of range (-10 to
// 10)".
std::string OutOfRange(const std::string& what, int64_t v, int64_t low, int64_t high) {
    return what + " " + std::to_string(v) + " is out of range (" + std::to_string(low) + " to " +
           std::to_string(high) + ")";
}

} // namespace

std::string ControlCountProblem(int64_t count) {
    if (count > kMaxControls) {
        return "the page has " + std::to_string(count) + " controls, more than " +
               std::to_string(kMaxControls);
    }
    return {};
}

std::string RectProblem(const VRect& r) {
    // Reports the first coordinate that fails, in the order left, top, right, bottom. The order of
    // the edges is not checked, so a rectangle with left beyond right passes.
    for (const int32_t v : {r.left, r.top, r.right, r.bottom}) {
        if (!Within(v, kRectLimit - 1)) {
            return OutOfRange("the rectangle coordinate", v, -(kRectLimit - 1), kRectLimit - 1);
        }
    }
    return {};
}

std::string FontProblem(const LogFontA& f) {
    if (!Within(f.height, kFontSizeLimit)) {
        return OutOfRange("the font height", f.height, -kFontSizeLimit, kFontSizeLimit);
    }
    if (!Within(f.width, kFontSizeLimit)) {
        return OutOfRange("the font width", f.width, -kFontSizeLimit, kFontSizeLimit);
    }
    if (!Within(f.escapement, kFontAngleLimit)) {
        return OutOfRange("the font escapement", f.escapement, -kFontAngleLimit, kFontAngleLimit);
    }
    if (!Within(f.orientation, kFontAngleLimit)) {
        return OutOfRange("the font orientation", f.orientation, -kFontAngleLimit, kFontAngleLimit);
    }
    // Weight has a floor of 0, unlike the sizes and angles above, which may be negative.
    if (f.weight < 0 || f.weight > kFontWeightMax) {
        return OutOfRange("the font weight", f.weight, 0, kFontWeightMax);
    }
    return {};
}

std::string FrameWidthProblem(int32_t width) {
    if (!Within(width, kFrameWidthLimit)) {
        return OutOfRange("the frame width", width, -kFrameWidthLimit, kFrameWidthLimit);
    }
    return {};
}

std::string TableWidthProblem(const char* what, int32_t width) {
    if (!Within(width, kTableWidthLimit)) {
        return OutOfRange(what, width, -kTableWidthLimit, kTableWidthLimit);
    }
    return {};
}

std::string ClockProblem(double clock) {
    // Catches NaN as well as both infinities.
    if (!std::isfinite(clock)) {
        return "the clock calibration is not a finite number";
    }
    return {};
}

std::string NameProblem(std::string_view name) {
    const std::string problem = voltaria::platform::ControlByteProblem(name);
    // Replaces the first three characters of the platform's message with "the name ", so this line
    // depends on how that message begins and needs at least three characters.
    return problem.empty() ? problem : "the name " + problem.substr(3);
}

int32_t ClampFontSize(int32_t height) {
    return std::clamp(height, -kFontSizeLimit, kFontSizeLimit);
}

} // namespace voltaria::lesson
