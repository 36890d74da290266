// Drawing of the sources: the battery's charge bar.
#include "drawkit.h"
#include "sources.h"
#include "units.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace voltmdls {
namespace {

// The charge bar over a battery's picture: along the bottom eighth of a
// lying battery (the right eighth of a standing one), its ends pulled in by a
// fifth of the length; a black outline on white, filled for the charge left
// (from the left, or from the bottom) in green, yellow or red.
void DrawChargeBar(QPainter* dc, const VRect& r, int orientation, double fraction) {
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const bool vertical = draw::IsVertical(orientation);
    const VRect bar = vertical ? VRect{r.right - w / 8, r.top + h / 5, r.right, r.bottom - h / 5}
                               : VRect{r.left + w / 5, r.bottom - h / 8, r.right - w / 5, r.bottom};
    if (bar.right - bar.left < 1 || bar.bottom - bar.top < 1) {
        return;
    }
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    const QRect outline = draw::ToQRect(bar);
    dc->fillRect(outline, Qt::white);
    dc->setPen(QPen(Qt::black, 0));
    dc->setBrush(Qt::NoBrush);
    dc->drawRect(outline.adjusted(0, 0, -1, -1));
    // Inside the outline, one pixel in.
    const QRect inside = outline.adjusted(1, 1, -1, -1);
    const int length = vertical ? inside.height() : inside.width();
    const int filled = static_cast<int>(std::lround(length * std::clamp(fraction, 0.0, 1.0)));
    if (filled > 0 && inside.isValid()) {
        QColor colour(255, 0, 0);
        if (2 * filled > length) {
            colour = QColor(0, 255, 0);
        } else if (4 * filled > length) {
            colour = QColor(255, 255, 0);
        }
        const QRect part =
            vertical ? QRect(inside.left(), inside.bottom() - filled + 1, inside.width(), filled)
                     : QRect(inside.left(), inside.top(), filled, inside.height());
        dc->fillRect(part, colour);
    }
    dc->restore();
}

} // namespace

void CVoltage_DC::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font,
                                _strAnlZ* anlz, CCompCellCore* cell) {
    if (!draw || !dc) {
        return;
    }
    if (!anlz || anlz->ticking != 1) {
        Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
    }
    if (!DischargeStep(cell, anlz)) {
        return;
    }
    const VoltageSourceData* b = DataOf<VoltageSourceData>(cell);
    NormalData(cell);
    // The charge left over the nominal capacity, both in ampere-hours now.
    double fraction = 0.0;
    if (b->charge > kIdealLow && b->capacity > 0.0) {
        fraction = b->charge / b->capacity;
    }
    UnNormalData(cell);
    DrawChargeBar(dc, draw->bmpRect, draw->orientation, std::isfinite(fraction) ? fraction : 0.0);
}

void CSupl_DC::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                             CCompCellCore* cell) {
    Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
}

} // namespace voltmdls
