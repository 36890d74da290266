// Rendering one drawing for a band and an orientation.
#pragma once

#include "voltaria/artlib/resload.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace voltaria::artlib {

// Renders SVG data at the band's size: the drawing's own width and height are
// its size in the smallest band, scaled and rounded as ScaledLength does. The
// result is ARGB32 premultiplied on a transparent background. A null image,
// with the reason in *error, when the data is no usable drawing or holds text
// (which could not be drawn before the program has an application object).
QImage RenderDrawing(const QByteArray& svg, const Band& band, QString* error);

// The image turned to an orientation: 0 unchanged, 1 a quarter turn
// counter-clockwise, 2 a half turn, 3 a quarter turn clockwise.
QImage Turned(const QImage& image, int turns);

} // namespace voltaria::artlib
