// Small drawing helpers shared by the models' drawing code.
#pragma once

#include "voltmdls/records.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QPainter;

namespace voltmdls::draw {

// A record rectangle as Qt's rectangle (right and bottom excluded, as the
// record keeps them).
QRect ToQRect(const VRect& r);

bool IsVertical(int orientation);

// True when the analysis record holds results of an analysis pass (1 or 2):
// only then do components show their lit, moving or ringing pictures.
inline bool HasResults(const _strAnlZ* anlz) {
    return anlz && (anlz->pass == 1 || anlz->pass == 2);
}

// True when the painter draws on paper or into a PDF: pictures then take the
// device-independent route.
bool IsPrinting(const QPainter* dc);

// A colour stored as 0x02BBGGRR (or 0x00BBGGRR) in a data block.
QColor FromColorRef(uint32_t colour);

// The pixel of `image` (laid out on `bmpRect`) under the logical point `p`:
// a picture made for a finer screen has more pixels per logical pixel.
QPoint PicturePixel(const QImage& image, const VRect& bmpRect, VPoint p);

// Four-connected flood fill over the pixels of exactly the opaque colour
// `over`, from `start`, with `with`. Nothing happens when the start pixel is
// outside the image or not of that colour. `image` must be ARGB32 or RGB32.
void FloodFill(QImage& image, QPoint start, QRgb over, QRgb with);

// The picture as a printer takes it: opaque, its transparent ground white.
QImage DeviceIndependent(const QImage& picture);

// Stretches a picture onto a target rectangle of a printer or PDF surface
// by way of its device-independent form.
void PrintPicture(QPainter* dc, const QImage& picture, const QRectF& target);

// Draws an overlay or animation frame centred on the bitmap rectangle; a
// picture with a transparent ground leaves what is under it visible.
void DrawCentred(QPainter* dc, const QImage* picture, const VRect& bmpRect);

// Draws a single picture with its top-left at (x, y), in its logical size.
void DrawAt(QPainter* dc, const QImage* picture, int x, int y);

// A terminal mark: a filled circle of radius 2 around the point, light grey
// for a selected cell, black otherwise.
void DrawTerminalDot(QPainter* dc, VPoint p, bool selected);

} // namespace voltmdls::draw
