/*
 * Converts record rectangles and colours into Qt's types and paints the small pieces the component
 * models share. FloodFill recolours a picture in memory, with PicturePixel turning a logical point
 * into the pixel to start from. PrintPicture flattens a picture through DeviceIndependent before
 * stretching it, while DrawCentred works out a corner and leaves the painting to DrawAt. No state
 * is kept between calls, and painter settings changed here are restored.
 */
#include "drawkit.h"

#include "bmparray.h"

#include <QPaintEngine>
#include <QPainter>

#include <cmath>
#include <vector>

namespace voltmdls::draw {

QRect ToQRect(const VRect& r) {
    // QRect's two-corner constructor counts the second corner as inside, hence the -1: left 10 and
    // right 30 give a width of 20.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

bool IsVertical(int orientation) {
    return orientation == 1 || orientation == 3;
}

bool IsPrinting(const QPainter* dc) {
    if (!dc || !dc->device()) {
        return false;
    }
    if (dc->device()->devType() == QInternal::Printer) {
        return true;
    }
    // A PDF writer is a paged device of unknown type; its engine tells.
    const QPaintEngine* engine = dc->paintEngine();
    return engine && engine->type() == QPaintEngine::Pdf;
}

QColor FromColorRef(uint32_t colour) {
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QPoint PicturePixel(const QImage& image, const VRect& bmpRect, VPoint p) {
    // With a ratio of 2, a point 3 units right of the edge gives (3 + 0.5) * 2 = 7, so pixel
    // column 7.
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    // The middle of the logical pixel, in picture pixels.
    return QPoint(static_cast<int>(std::floor((p.x - bmpRect.left + 0.5) * ratio)),
                  static_cast<int>(std::floor((p.y - bmpRect.top + 0.5) * ratio)));
}

void FloodFill(QImage& image, QPoint start, QRgb over, QRgb with) {
    const QRect bounds = image.rect();
    // If both colours were equal, filled pixels would still match and the loop would seed them
    // again without end.
    if (!bounds.contains(start) || image.pixel(start) != over || over == with) {
        return;
    }
    // Runs along rows: fill a run, then look for runs above and below it.
    std::vector<QPoint> seeds{start};
    while (!seeds.empty()) {
        const QPoint seed = seeds.back();
        seeds.pop_back();
        const int y = seed.y();
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Another run may have filled this seed's pixel after it was pushed.
        if (row[seed.x()] != over) {
            continue;
        }
        int left = seed.x();
        while (left > 0 && row[left - 1] == over) {
            --left;
        }
        int right = seed.x();
        while (right + 1 < image.width() && row[right + 1] == over) {
            ++right;
        }
        for (int x = left; x <= right; ++x) {
            row[x] = with;
        }
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= image.height()) {
                continue;
            }
            const auto* next = reinterpret_cast<const QRgb*>(image.constScanLine(ny));
            // One seed per unbroken stretch is enough, since the seed widens to its full run when
            // popped, even beyond left and right.
            bool inRun = false;
            for (int x = left; x <= right; ++x) {
                if (next[x] == over) {
                    if (!inRun) {
                        seeds.emplace_back(x, ny);
                        inRun = true;
                    }
                } else {
                    inRun = false;
                }
            }
        }
    }
}

QImage DeviceIndependent(const QImage& picture) {
    QImage opaque(picture.size(), QImage::Format_RGB32);
    // Set before the painter opens, so that it works in the same logical units as the picture and
    // pixels map one to one.
    opaque.setDevicePixelRatio(picture.devicePixelRatio());
    opaque.fill(Qt::white);
    QPainter painter(&opaque);
    painter.drawImage(QPointF(0, 0), picture);
    painter.end();
    return opaque;
}

void PrintPicture(QPainter* dc, const QImage& picture, const QRectF& target) {
    if (!dc || picture.isNull()) {
        return;
    }
    const QImage dib = DeviceIndependent(picture);
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
    // The source rectangle is in picture pixels, so the whole picture is taken whatever its pixel
    // ratio.
    dc->drawImage(target, dib, QRectF(dib.rect()));
    dc->restore();
}

void DrawCentred(QPainter* dc, const QImage* picture, const VRect& bmpRect) {
    if (!dc || !picture) {
        return;
    }
    const QSize size = LogicalSize(picture);
    // A picture 20 wide in a rectangle 48 wide starts 14 in; a larger one overhangs on both sides.
    DrawAt(dc, picture, bmpRect.left + (bmpRect.right - bmpRect.left - size.width()) / 2,
           bmpRect.top + (bmpRect.bottom - bmpRect.top - size.height()) / 2);
}

void DrawAt(QPainter* dc, const QImage* picture, int x, int y) {
    if (!dc || !picture) {
        return;
    }
    dc->drawImage(QRect(QPoint(x, y), LogicalSize(picture)), *picture);
}

void DrawTerminalDot(QPainter* dc, VPoint p, bool selected) {
    // kIntMax in x marks a point that is not set.
    if (!dc || p.x == kIntMax) {
        return;
    }
    const QColor colour = selected ? QColor(192, 192, 192) : QColor(Qt::black);
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(colour);
    dc->setBrush(colour);
    // The one-pixel pen adds a column and a row, so the mark spans p.x - 2 to p.x + 2.
    dc->drawEllipse(QRect(p.x - 2, p.y - 2, 4, 4));
    dc->restore();
}

} // namespace voltmdls::draw
