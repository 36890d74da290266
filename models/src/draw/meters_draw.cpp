// Drawing of the meters: the needle over the dial.
#include "drawkit.h"
#include "meters.h"

#include <QPainter>

namespace voltmdls {

void CMeter::UpdateOneCell(_str_DRAWCOMP* draw, QPainter* dc, const QFont* font, _strAnlZ* anlz,
                           CCompCellCore* cell) {
    if (!draw || !dc) {
        return;
    }
    Cmpmdl::UpdateOneCell(draw, dc, font, anlz, cell);
    const bool analysed = draw::HasResults(anlz);
    if (!kind_ || !cell || !DataOf<MeterBlock>(cell) || draw->presentation != 1 || !analysed ||
        draw->points[2].x == kIntMax || draw->points[4].x == kIntMax) {
        return;
    }
    NormalData(cell);
    const MeterNeedle needle = Needle(*draw, cell);
    UnNormalData(cell);
    const VPoint rest = draw->points[2];
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, true);
    // The 2-pixel line on whole-pixel coordinates covers the two pixel rows
    // (columns) of the rest needle drawn in the dial, and nothing beside it.
    dc->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::FlatCap));
    dc->drawLine(QPointF(rest.x, rest.y), QPointF(needle.pivot.x, needle.pivot.y));
    dc->setPen(QPen(needle.colour, 2, Qt::SolidLine, Qt::RoundCap));
    dc->drawLine(QPointF(needle.pivot.x, needle.pivot.y), QPointF(needle.tip.x, needle.tip.y));
    dc->restore();
}

} // namespace voltmdls
