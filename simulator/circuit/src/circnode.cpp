#include "voltaria/circuit/circnode.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QString>

VOLT_IMPLEMENT_DYNCREATE(CCircNode, CObject)

CCircNode::CCircNode(int index_, int x_, int y_) : index(index_), x(x_), y(y_) {}

CCircNode::~CCircNode() = default;

void CCircNode::Draw(QPainter* dc, const QFont* font) const {
    if (!dc) {
        return;
    }
    const QColor colour(0, 0, 200);
    dc->save();
    dc->fillRect(QRect(x - 3, y - 3, 6, 6), colour);
    if (font) {
        dc->setFont(*font);
    }
    dc->setPen(colour);
    dc->setBackgroundMode(Qt::TransparentMode);
    // A rectangle anchored at the top-left corner: the text starts there
    // rather than on its base line.
    dc->drawText(QRect(x + 5, y - 1, 1000, 1000), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                 QString::number(index));
    dc->restore();
}
