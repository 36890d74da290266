#include "dragoutline.h"

#include "voltaria/circuit/compcell.h"

#include <QPainter>

namespace {

QRect ToQRect(const VRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Room around a wire's preview for its pen and its end marks.
constexpr int kWireMargin = 4;

} // namespace

bool CDragOutline::Begin(QPixmap background) {
    End();
    if (background.isNull()) {
        return false;
    }
    background_ = std::move(background);
    active_ = true;
    return true;
}

void CDragOutline::End() {
    active_ = false;
    background_ = QPixmap();
    picture_ = QPixmap();
    cell_ = nullptr;
    marks_.clear();
    wire_.reset();
}

void CDragOutline::SetPicture(QPixmap picture, QPoint at) {
    picture_ = std::move(picture);
    pictureAt_ = at;
}

void CDragOutline::SetCell(const CCompCell* cell) {
    cell_ = cell;
}

void CDragOutline::SetMarks(std::vector<voltaria::circuit::PlacementMark> marks) {
    marks_ = std::move(marks);
}

void CDragOutline::SetWire(QPoint from, QPoint to, bool snapped) {
    wire_ = QRect(from, to);
    wireSnapped_ = snapped;
}

QRect CDragOutline::Extent() const {
    if (!active_) {
        return {};
    }
    QRect r;
    if (!picture_.isNull()) {
        r |= QRect(pictureAt_, picture_.deviceIndependentSize().toSize());
    }
    if (cell_) {
        r |= ToQRect(cell_->draw.cellRect).adjusted(-2, -2, 2, 2);
    }
    for (const auto& mark : marks_) {
        r |= ToQRect(mark.box).adjusted(-1, -1, 1, 1);
    }
    if (wire_) {
        r |= wire_->normalized().adjusted(-kWireMargin, -kWireMargin, kWireMargin, kWireMargin);
    }
    return r;
}

void CDragOutline::Paint(QPainter& dc, const QRect& cellArea, QPoint scroll, const QFont& font,
                         _strAnlZ* anlz) const {
    if (!active_) {
        return;
    }
    dc.save();
    dc.setClipRect(cellArea, Qt::IntersectClip);
    // Only the part being repainted is copied from the saved background.
    QRect wanted = cellArea;
    if (dc.hasClipping()) {
        wanted &= dc.clipBoundingRect().toAlignedRect();
    }
    const double ratio = background_.devicePixelRatio();
    const QRect source(QPointF(wanted.topLeft() * ratio).toPoint(),
                       QSizeF(wanted.size() * ratio).toSize());
    dc.drawPixmap(wanted, background_, source);
    dc.translate(-scroll);
    if (!picture_.isNull()) {
        // Drawn with its white left out, so the page shows through it.
        dc.drawPixmap(pictureAt_, picture_);
    }
    if (cell_) {
        dc.save();
        const_cast<CCompCell*>(cell_)->MExUpdateOneCell(&dc, &font, anlz);
        dc.restore();
    }
    if (wire_) {
        dc.setPen(QPen(Qt::black, 1));
        dc.drawLine(wire_->topLeft(), wire_->bottomRight());
        const QColor end = wireSnapped_ ? QColor(0x00, 0xC0, 0x00) : QColor(0x00, 0x60, 0x00);
        dc.setPen(end);
        dc.setBrush(end);
        dc.drawEllipse(wire_->bottomRight(), 2, 2);
    }
    for (const auto& mark : marks_) {
        const QColor colour(QRgb(0xFF000000u | mark.rgb));
        dc.setPen(colour);
        dc.setBrush(colour);
        const QRect box = ToQRect(mark.box);
        if (mark.shape == voltaria::circuit::PlacementMark::Square) {
            dc.drawRect(box.adjusted(0, 0, -1, -1));
        } else {
            dc.drawEllipse(box.adjusted(0, 0, -1, -1));
        }
    }
    dc.restore();
}
