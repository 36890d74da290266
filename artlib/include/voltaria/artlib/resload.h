// The contract between the model library and a picture library.
//
// A picture library is a shared object named after its screen band
// (ARTLIB_46.so, ARTLIB_68.so, ARTLIB_71.so) that exports two C entry
// points. Pictures are numbered; a picture block is four numbers n..n+3, one
// per orientation: 0 as drawn (first terminal on the left), 1 turned a quarter
// counter-clockwise (first terminal at the bottom), 2 a half turn (first
// terminal on the right), 3 a quarter clockwise (first terminal at the top).
#pragma once

class QImage;

extern "C" {
// Returns a new image that the caller owns (delete it), or null when the
// library has no picture of that number. The image is ARGB32 premultiplied
// with a transparent background, one image pixel per logical pixel, and owns
// its pixels: it stays valid after the library is closed. `library` is the
// handle the library was opened with; it is not used to find pictures.
using ResLoadBitmapsFn = QImage* (*)(void* library, unsigned number);

// The same picture drawn for a screen whose device pixels are
// `devicePixelRatio` times finer than its logical pixels (0.25 to 8): the
// image holds round(logical size x ratio) pixels and carries the ratio
// (QImage::devicePixelRatio), so it stays sharp when the logical screen is
// scaled up. Its logical size is qRound(width() / devicePixelRatio()) by
// qRound(height() / devicePixelRatio()), the size ResLoadBitmaps gives. Null
// for an unknown number or a ratio out of range (with a warning).
using ResLoadBitmapsAtRatioFn = QImage* (*)(void* library, unsigned number,
                                            double devicePixelRatio);
}

namespace voltaria::artlib {

inline constexpr const char* kResLoadBitmapsSymbol = "ResLoadBitmaps";
// Optional for callers: a library without it serves ratio 1 only.
inline constexpr const char* kResLoadBitmapsAtRatioSymbol = "ResLoadBitmapsAtRatio";

// Screen bands and the library that serves each, with the scale of its
// pictures relative to the smallest band.
struct Band {
    const char* name; // "ARTLIB_46"
    int numerator;    // scale = numerator / denominator
    int denominator;
};

inline constexpr Band kBand46{"ARTLIB_46", 1, 1};
inline constexpr Band kBand68{"ARTLIB_68", 5, 4};
inline constexpr Band kBand71{"ARTLIB_71", 8, 5};

// A picture's length along its terminals, from the smallest band to another:
// rounded to the nearest pixel, halves up (32 -> 40 -> 51, 16 -> 20 -> 26),
// so that two terminals stay as far apart as the lesson's scaled coordinates
// put them.
constexpr int ScaledLength(int length, const Band& band) {
    return (2 * length * band.numerator + band.denominator) / (2 * band.denominator);
}

// A picture's thickness across its terminals: the nearest even number of
// pixels (halves up), so that the leads, two pixels thick, sit exactly on the
// middle (16 -> 20 -> 26, 24 -> 30 -> 38, 28 -> 36 -> 44, 32 -> 40 -> 52).
constexpr int ScaledThickness(int thickness, const Band& band) {
    return 2 * ((thickness * band.numerator + band.denominator) / (2 * band.denominator));
}

} // namespace voltaria::artlib
