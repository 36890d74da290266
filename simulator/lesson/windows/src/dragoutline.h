// What a circuit window shows while something is dragged over it: the page
// under the drag as it was when the drag began (the saved background, a
// pixmap), and over it the dragged object (a picture of a group, or a
// component drawn live where it is laid out), its placement marks and a
// wire's preview. Each pointer move repaints only the old and the new place
// of the object, from the saved background, never the cells behind it.
#pragma once

#include "voltaria/circuit/editstate.h"

#include <QPixmap>
#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <optional>
#include <vector>

class CCompCell;
class QFont;
class QPainter;
struct _strAnlZ;

class CDragOutline {
public:
    // Starts showing an outline over the saved background (in client
    // coordinates, of the window's client size). A null background cannot
    // be shown: false.
    bool Begin(QPixmap background);
    void End();
    bool Active() const { return active_; }

    // The dragged object: a picture with its top-left corner in cell
    // coordinates, or a cell drawn as it is laid out.
    void SetPicture(QPixmap picture, QPoint at);
    void SetCell(const CCompCell* cell);
    void SetMarks(std::vector<voltaria::circuit::PlacementMark> marks);
    // A wire being drawn along its route (cell coordinates, straight or an
    // L); `joins` when its end lies on a connection point or a wire, which
    // a green square shows before the button is released.
    void SetWire(QPolygon route, bool joins);
    // The wires that follow a moved part, each along its route.
    void SetFollowers(std::vector<QPolygon> routes);
    const QPixmap& Picture() const { return picture_; }
    QPoint PictureAt() const { return pictureAt_; }

    // Where the outline shows now, in cell coordinates (empty when nothing
    // is dragged), grown to cover the marks.
    QRect Extent() const;

    // Paints the saved background inside `cellArea` (client coordinates)
    // and the outline over it; `scroll` turns cell into client coordinates.
    void Paint(QPainter& dc, const QRect& cellArea, QPoint scroll, const QFont& font,
               _strAnlZ* anlz) const;

private:
    bool active_ = false;
    QPixmap background_;
    QPixmap picture_;
    QPoint pictureAt_;
    const CCompCell* cell_ = nullptr;
    std::vector<voltaria::circuit::PlacementMark> marks_;
    std::optional<QPolygon> wire_;
    bool wireJoins_ = false;
    std::vector<QPolygon> followers_;
};
