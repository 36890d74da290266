// The contract between the model library and a picture library.
//
// A picture library is a shared object named after its screen band
// (ARTLIB_46.so, ARTLIB_68.so, ARTLIB_71.so) that exports one C entry point.
// Pictures are numbered; a picture block is four numbers n..n+3, one per
// orientation: 0 as drawn (first terminal on the left), 1 turned a quarter
// counter-clockwise (first terminal at the bottom), 2 a half turn, 3 a quarter
// clockwise (first terminal at the top).
#pragma once

class QImage;

extern "C" {
// Returns a new image that the caller owns (delete it), or null when the
// library has no picture of that number. The image is ARGB32 premultiplied
// with a transparent background, and owns its pixels: it stays valid after
// the library is closed. `library` is the handle the library
// was opened with; it is not used to find pictures.
using ResLoadBitmapsFn = QImage* (*)(void* library, unsigned number);
}

namespace voltaria::artlib {

inline constexpr const char* kResLoadBitmapsSymbol = "ResLoadBitmaps";

// Screen bands and the library that serves each, with the scale of its
// pictures relative to the smallest band.
struct Band {
    const char* name;  // "ARTLIB_46"
    int numerator;     // scale = numerator / denominator
    int denominator;
};

inline constexpr Band kBand46{"ARTLIB_46", 1, 1};
inline constexpr Band kBand68{"ARTLIB_68", 5, 4};
inline constexpr Band kBand71{"ARTLIB_71", 8, 5};

// A length of the smallest band in the given band, in whole pixels: rounded
// to the nearest, halves up (32 -> 40 -> 51, 16 -> 20 -> 26).
constexpr int ScaledLength(int length, const Band& band) {
    return (2 * length * band.numerator + band.denominator) / (2 * band.denominator);
}

} // namespace voltaria::artlib
