// Drawing of shorts, grounds and resistors: the wire line, the colour bands,
// and the slider of the variable resistor.
#include "drawkit.h"
#include "passive.h"

#include <QPainter>

#include <algorithm>

namespace voltmdls {

using draw::IsVertical;

// Short

void CShort::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont*, _strAnlZ*,
                           CCompCellCore*) {
    if (!draw || !dc) {
        return;
    }
    const VPoint& a = draw->points[0];
    const VPoint& b = draw->points[1];
    if (a.x != kIntMax && b.x != kIntMax) {
        dc->save();
        dc->setRenderHint(QPainter::Antialiasing, false);
        dc->setPen(QPen(Qt::black, 0));
        dc->drawLine(QPoint(a.x, a.y), QPoint(b.x, b.y));
        dc->restore();
    }
    const bool selected = (draw->flags & kFlagSelected) != 0;
    draw::DrawTerminalDot(dc, a, selected);
    draw::DrawTerminalDot(dc, b, selected);
}

// Ground

void CGrnd::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                          CCompCellCore*) {
    if (!draw || !dc) {
        return;
    }
    DrawPicture(draw, dc, font, GetBmpHandle(draw, anlz));
    DrawMarks(draw, dc, font, false);
}

// Resistor

void CResistor::SetDim(_str_DRAWCOMP* draw) {
    if (!draw) {
        return;
    }
    Cmpmdl::SetDim(draw);
    const VRect& r = draw->bmpRect;
    const bool vertical = IsVertical(draw->orientation);
    const int length = vertical ? r.bottom - r.top : r.right - r.left;
    const int thickness = vertical ? r.right - r.left : r.bottom - r.top;
    const int w = length / 20;
    // Across the body, measured from the top (lying) or the left (standing).
    const int from = thickness / 3 + w / 2 + 1;
    const int to = 2 * (thickness / 3) + w / 2 - w - 1;
    // Along the body, a quarter of the length in from the first terminal's edge.
    switch (draw->orientation) {
    case 0:
        draw->points[2] = {r.left + length / 4, r.top + from};
        draw->points[3] = {r.left + length / 4, r.top + to};
        break;
    case 1:
        draw->points[2] = {r.left + from, r.bottom - length / 4};
        draw->points[3] = {r.left + to, r.bottom - length / 4};
        break;
    case 2:
        draw->points[2] = {r.right - length / 4, r.top + from};
        draw->points[3] = {r.right - length / 4, r.top + to};
        break;
    default:
        draw->points[2] = {r.left + from, r.top + length / 4};
        draw->points[3] = {r.left + to, r.top + length / 4};
        break;
    }
    draw->ModelExtra(0) = w;
}

void CResistor::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                              CCompCellCore* cell) {
    if (!draw || !dc) {
        return;
    }
    Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
    const ResistorData* b = DataOf<ResistorData>(cell);
    if (!b || draw->presentation != 1 || draw->StateWord() != kColourCodeMarker ||
        draw->points[2].x == kIntMax) {
        return;
    }
    // A pen of at least one pixel, whatever a damaged record says.
    const int w = std::max(draw->ModelExtra(0), 1);
    // Each further band 2w on, away from the first terminal.
    int stepX = 0;
    int stepY = 0;
    switch (draw->orientation) {
    case 0:
        stepX = 2 * w;
        break;
    case 1:
        stepY = -2 * w;
        break;
    case 2:
        stepX = -2 * w;
        break;
    default:
        stepY = 2 * w;
        break;
    }
    const VPoint a = draw->points[2];
    const VPoint z = draw->points[3];
    for (int band = 0; band < 4; ++band) {
        // A line of a pen w wide with square ends covers w pixels across it
        // and reaches w/2 beyond each end.
        const QPoint p(a.x + stepX * band, a.y + stepY * band);
        const QPoint q(z.x + stepX * band, z.y + stepY * band);
        QRect rect;
        if (p.x() == q.x()) {
            rect = QRect(QPoint(p.x() - w / 2, std::min(p.y(), q.y()) - w / 2),
                         QPoint(p.x() - w / 2 + w - 1, std::max(p.y(), q.y()) + w / 2));
        } else {
            rect = QRect(QPoint(std::min(p.x(), q.x()) - w / 2, p.y() - w / 2),
                         QPoint(std::max(p.x(), q.x()) + w / 2, p.y() - w / 2 + w - 1));
        }
        dc->fillRect(rect, draw::FromColorRef(b->band[band]));
    }
}

// Variable resistor

void CResistor_Var::SetDim(_str_DRAWCOMP* draw) {
    if (!draw) {
        return;
    }
    Cmpmdl::SetDim(draw);
    const VRect& r = draw->bmpRect;
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    if (IsVertical(draw->orientation)) {
        draw->points[2] = {r.left + w / 2, r.top + h / 10};
    } else {
        draw->points[2] = {r.left + w - w / 10, r.top + h / 2};
    }
    // The rheostat has no state: its model-extra words stay unused, so that
    // nothing left in them can meet the anchor or the knob.
    draw->points[4] = {kIntMax, kIntMax};
}

void CResistor_Var::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font,
                                  _strAnlZ* anlz, CCompCellCore* cell) {
    if (!draw || !dc) {
        return;
    }
    Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
    const VarResistorData* b = DataOf<VarResistorData>(cell);
    if (!b) {
        return;
    }
    const QImage* knob = Knob(draw->presentation, draw->orientation);
    const QSize knobSize = LogicalSize(knob);
    const VPoint at = KnobPosition(*draw, *b);
    StoreKnobPosition(*draw, at);
    const VPoint anchor = draw->points[2];
    if (anchor.x != kIntMax) {
        dc->save();
        dc->setRenderHint(QPainter::Antialiasing, false);
        dc->setPen(QPen(Qt::black, 0));
        dc->drawLine(QPoint(at.x + knobSize.width() / 2, at.y + knobSize.height() / 2),
                     QPoint(anchor.x, anchor.y));
        dc->restore();
    }
    draw::DrawAt(dc, knob, at.x, at.y);
    int32_t rects[12];
    SliderRects(*draw, at, rects);
    const bool vertical = IsVertical(draw->orientation);
    draw::DrawAt(dc, Arrow(vertical, true), rects[4], rects[5]);
    draw::DrawAt(dc, Arrow(vertical, false), rects[8], rects[9]);
}

} // namespace voltmdls
