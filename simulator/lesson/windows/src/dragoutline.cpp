/*
 * Holds the state of one drag and paints it. Begin stores the background and switches the outline
 * on, the setters replace single parts of it, and End drops everything. Extent and Paint read the
 * same parts, so a part added to one needs its counterpart in the other, or its traces stay on the
 * screen. A caller needs Extent both before and after a setter to know the old and the new place.
 * The background is in client coordinates, all other parts are in cell coordinates.
 */
#include "dragoutline.h"

#include "voltaria/circuit/compcell.h"

#include <QPainter>

namespace {

// A VRect excludes its right and bottom edge while a QRect built from two points includes them:
// left 10 and right 20 give the points 10 and 19, a width of 10.
QRect ToQRect(const VRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// Room around a wire's preview for its pen and its end marks.
constexpr int kWireMargin = 4;

} // namespace

bool CDragOutline::Begin(QPixmap background) {
    // Clears the parts of an earlier drag first, so even a refused background leaves the outline
    // inactive and empty.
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
    followers_.clear();
}

void CDragOutline::SetPicture(QPixmap picture, QPoint at) {
    picture_ = std::move(picture);
    pictureAt_ = at;
}

// The cell is not owned or copied; it must live until End or until another cell is set.
void CDragOutline::SetCell(const CCompCell* cell) {
    cell_ = cell;
}

void CDragOutline::SetMarks(std::vector<voltaria::circuit::PlacementMark> marks) {
    marks_ = std::move(marks);
}

void CDragOutline::SetWire(QPolygon route, bool joins) {
    wire_ = std::move(route);
    wireJoins_ = joins;
}

void CDragOutline::SetFollowers(std::vector<QPolygon> routes) {
    followers_ = std::move(routes);
}

QRect CDragOutline::Extent() const {
    if (!active_) {
        return {};
    }
    QRect r;
    if (!picture_.isNull()) {
        // The size is taken in logical units, so a picture made for a dense screen is not counted
        // too large.
        r |= QRect(pictureAt_, picture_.deviceIndependentSize().toSize());
    }
    if (cell_) {
        r |= ToQRect(cell_->draw.cellRect).adjusted(-2, -2, 2, 2);
    }
    for (const auto& mark : marks_) {
        r |= ToQRect(mark.box).adjusted(-1, -1, 1, 1);
    }
    if (wire_) {
        r |= wire_->boundingRect().adjusted(-kWireMargin, -kWireMargin, kWireMargin, kWireMargin);
    }
    for (const QPolygon& route : followers_) {
        r |= route.boundingRect().adjusted(-kWireMargin, -kWireMargin, kWireMargin, kWireMargin);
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
    // The source rectangle counts the pixmap's own pixels: at a ratio of 1.5, client x 100 is read
    // from pixel 150.
    const double ratio = background_.devicePixelRatio();
    const QRect source(QPointF(wanted.topLeft() * ratio).toPoint(),
                       QSizeF(wanted.size() * ratio).toSize());
    dc.drawPixmap(wanted, background_, source);
    // Shifted only after the background is drawn, since that is already in client coordinates.
    // With a scroll of 30, cell x 50 then appears at 20.
    dc.translate(-scroll);
    if (!picture_.isNull()) {
        // Drawn with its white left out, so the page shows through it.
        dc.drawPixmap(pictureAt_, picture_);
    }
    if (cell_) {
        // Saved around the cell's drawing so that its pens and brushes do not leak into the wires
        // and marks.
        dc.save();
        const_cast<CCompCell*>(cell_)->MExUpdateOneCell(&dc, &font, anlz);
        dc.restore();
    }
    dc.setBrush(Qt::NoBrush);
    dc.setPen(QPen(Qt::black, 1));
    for (const QPolygon& route : followers_) {
        dc.drawPolyline(route);
    }
    if (wire_ && !wire_->isEmpty()) {
        dc.setPen(QPen(Qt::black, 1));
        dc.drawPolyline(*wire_);
        // Where the end joins: a green square; a free end: a small circle.
        const QPoint end = wire_->last();
        if (wireJoins_) {
            dc.setPen(QColor(0x00, 0xC0, 0x00));
            dc.setBrush(QColor(0x00, 0xC0, 0x00));
            dc.drawRect(QRect(end - QPoint(3, 3), QSize(7, 7)));
        } else {
            dc.setPen(QColor(0x00, 0x60, 0x00));
            dc.drawEllipse(end, 2, 2);
        }
    }
    for (const auto& mark : marks_) {
        const QColor colour(QRgb(0xFF000000u | mark.rgb));
        dc.setPen(colour);
        dc.setBrush(colour);
        const QRect box = ToQRect(mark.box);
        if (mark.shape == voltaria::circuit::PlacementMark::Square) {
            // A one pixel outline reaches one pixel beyond the given size, so the box is shrunk by
            // one to stay within the mark.
            dc.drawRect(box.adjusted(0, 0, -1, -1));
        } else {
            dc.drawEllipse(box.adjusted(0, 0, -1, -1));
        }
    }
    dc.restore();
}
