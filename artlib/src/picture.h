// Rendering one drawing at a device pixel ratio, and placing it in an
// orientation.
#pragma once

#include "manifest.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace voltaria::artlib {

// Ratios a picture may be rendered at; anything else is a caller's mistake.
inline constexpr double kSmallestRatio = 0.25;
inline constexpr double kLargestRatio = 8.0;

// Renders SVG data. The drawing's own width and height are the picture's size
// in logical pixels; the image holds that times `ratio` device pixels
// (rounded to the nearest) and carries `ratio` as its device pixel ratio. The
// result is ARGB32 premultiplied on a transparent background. A null image,
// with the reason in *error, when the data is no usable drawing, holds text
// (which could not be drawn before the program has an application object),
// or the ratio is out of range.
QImage RenderDrawing(const QByteArray& svg, double ratio, QString* error);

// The image mirrored left to right when asked, then turned by quarter turns
// counter-clockwise. Pixel moves only; the device pixel ratio is kept.
QImage Transformed(const QImage& image, Transform transform);

} // namespace voltaria::artlib
