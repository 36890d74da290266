// Conversions between the circuit library's rectangles and points and Qt's,
// shared by the circuit editor's files.
#pragma once

#include "voltaria/circuit/editstate.h"

#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <vector>

namespace crcedit {

inline QRect ToQRect(const VRect& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

inline VRect ToVRect(const QRect& r) {
    return VRect{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

inline VPoint ToVPoint(QPoint p) {
    return VPoint{p.x(), p.y()};
}

inline QPolygon ToPolygon(const std::vector<VPoint>& route) {
    QPolygon polygon;
    for (const VPoint& p : route) {
        polygon << QPoint(p.x, p.y);
    }
    return polygon;
}

inline bool Contains(const VRect& r, QPoint p) {
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

} // namespace crcedit
