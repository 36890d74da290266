// A cell laid out and drawn the way a circuit window does it: through the
// MEx entry points, in the drawing font, onto a white off-screen image.
#pragma once

#include "modelcell.h"

#include "voltaria/platform/fonts.h"
#include "voltmdls/mex.h"

#include <QImage>
#include <QPainter>

#include <cstring>

namespace drawtest {

class DrawnCell : public modeltest::ModelCell {
public:
    DrawnCell(unsigned modelId, int orientation, int presentation, const char* name = "X1")
        : ModelCell(modelId) {
        std::strncpy(label, name, sizeof label - 1);
        cell.draw.label = label;
        cell.draw.orientation = orientation;
        cell.draw.presentation = presentation;
        Place({kWidth / 2, kHeight / 2});
    }

    // A short is placed by its two ends; everything else centred on `p`.
    void Place(VPoint p, CompSet mode = CompSetCentre0) {
        VSize size{0, 0};
        if (cell.modelId == 600) {
            const bool vertical = cell.draw.orientation == 1;
            VPoint first{p.x - (vertical ? 0 : 20), p.y - (vertical ? 20 : 0)};
            VPoint second{p.x + (vertical ? 0 : 20), p.y + (vertical ? 20 : 0)};
            MExSetDrawStruct(index, nullptr, &font, &cell.draw, size, first, CompSetCentre1);
            MExSetDrawStruct(index, nullptr, &font, &cell.draw, size, second, CompSetCentre0);
            return;
        }
        MExSetDrawStruct(index, nullptr, &font, &cell.draw, size, p, mode);
    }

    // Draws the cell onto `surface` (white when none is given).
    QImage Render(QImage surface = {}) {
        if (surface.isNull()) {
            surface = QImage(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
            surface.fill(Qt::white);
        }
        QPainter painter(&surface);
        MExUpdateOneCell(index, &cell.draw, &painter, &font, &anlz, &cell);
        painter.end();
        return surface;
    }

    QRect Picture() const {
        const VRect& r = cell.draw.bmpRect;
        return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
    }
    QPoint At(VPoint p) const { return QPoint(p.x, p.y); }

    static constexpr int kWidth = 160;
    static constexpr int kHeight = 120;

    char label[22] = {};
    QFont font = voltaria::platform::DrawingFont();
};

inline int NonWhitePixels(const QImage& image, const QRect& area) {
    int count = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                ++count;
            }
        }
    }
    return count;
}

inline bool SameIn(const QImage& a, const QImage& b, const QRect& area) {
    return a.copy(area) == b.copy(area);
}

} // namespace drawtest
