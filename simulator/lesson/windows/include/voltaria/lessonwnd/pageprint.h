// A lesson page on paper: the header with the lesson's title, a frame, the
// page mapped into the frame, and every control window printing itself,
// texts last so that they lie on top. Works on any paint device: a printer,
// a PDF writer, or an image.
#pragma once

#include "voltaria/lessonwnd/pagehost.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <vector>

class QPainter;
class QPaintDevice;

namespace voltaria::lessonwnd {

// Where the page lands on the device. The page's left half (its width halved,
// fraction dropped) spans the frame; the mapping keeps the page's aspect.
struct PageMapping {
    // The frame, in device units.
    QRect frame;
    // The window extent, in page units.
    int extentX = 1;
    int extentY = 1;
    // Device units per page unit, the same across and down.
    double scale = 1.0;
    // The device point of a page point.
    QPointF ToDevice(QPoint page) const;
};

// The mapping for a device of `deviceSize` units whose header text is
// `titleHeight` units high, for a lesson page `pageWidth` units wide.
// Nothing sensible fits a device smaller than the header and margins: the
// frame is then empty and the scale 0.
PageMapping MapPage(QSize deviceSize, int titleHeight, int pageWidth);

// The windows in the order they print: every window that is not a text
// first, then the texts, each group in document order.
std::vector<COutControlWin*> PrintOrder(const CPageOps::Windows& windows);

// One control window printing itself at the painter's origin, in its own
// window units: circuits with their caption, cells (through the model
// library's printer path), run button and stopwatch; tables refilled, with
// their rows on white in a black box; texts without the screen's inset;
// buttons in their printed look.
void PrintControl(COutControlWin& window, QPainter& dc);

// Prints the page onto a painter that is active on its device (one page).
// `title` is the header. Returns the mapping used.
PageMapping PrintPage(QPainter& dc, const QString& title, int pageWidth,
                      const CPageOps::Windows& windows);

} // namespace voltaria::lessonwnd
