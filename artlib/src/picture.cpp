#include "picture.h"

#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cstdint>

namespace voltaria::artlib {
namespace {

// Text needs Qt's font database, which exists only with an application
// object, and without one Qt ends the process. Pictures may be loaded before
// the program has one, so drawings carry their letters as paths instead.
bool HasText(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement) {
            const auto name = reader.name();
            if (name == u"text" || name == u"textArea" || name == u"tspan") {
                return true;
            }
        }
    }
    return false;
}

} // namespace

QImage RenderDrawing(const QByteArray& svg, double ratio, QString* error) {
    if (!(ratio >= kSmallestRatio && ratio <= kLargestRatio)) {
        *error = QStringLiteral("the device pixel ratio %1 is outside %2..%3")
                     .arg(ratio)
                     .arg(kSmallestRatio)
                     .arg(kLargestRatio);
        return {};
    }
    if (HasText(svg)) {
        *error = QStringLiteral("the drawing holds text; draw letters as paths");
        return {};
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        *error = QStringLiteral("not a readable SVG drawing");
        return {};
    }
    const QSize logical = renderer.defaultSize();
    if (logical.isEmpty()) {
        *error = QStringLiteral("the drawing has no width and height");
        return {};
    }
    // No screen is wider than 1024 logical pixels; a drawing beyond that is a
    // mistake, not a picture, and would only eat memory.
    constexpr int kLargest = 1024;
    if (logical.width() > kLargest || logical.height() > kLargest) {
        *error = QStringLiteral("the drawing is %1 x %2, larger than any picture can be")
                     .arg(logical.width())
                     .arg(logical.height());
        return {};
    }
    const QSize size(qMax(1, qRound(logical.width() * ratio)),
                     qMax(1, qRound(logical.height() * ratio)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        *error =
            QStringLiteral("no memory for a %1 x %2 picture").arg(size.width()).arg(size.height());
        return {};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The drawing fills the whole image, so that terminals drawn at its edges
    // stay on the edges whatever the rounding of the device size.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    image.setDevicePixelRatio(ratio);
    return image;
}

QImage Transformed(const QImage& source, Transform transform) {
    const int turns = transform.turns & 3;
    if ((turns == 0 && !transform.mirror) || source.isNull()) {
        return source;
    }
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    QImage turned(turns % 2 ? QSize(h, w) : QSize(w, h), QImage::Format_ARGB32_Premultiplied);
    if (turned.isNull()) {
        return {};
    }
    // Pixel moves are exact, unlike a general transformation with its
    // filtering and rounding of the bounds.
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
        for (int sx = 0; sx < w; ++sx) {
            const int x = transform.mirror ? w - 1 - sx : sx;
            int tx = x;
            int ty = y;
            switch (turns) {
            case 1: // counter-clockwise: the left side comes to the bottom
                tx = y;
                ty = w - 1 - x;
                break;
            case 2:
                tx = w - 1 - x;
                ty = h - 1 - y;
                break;
            case 3: // clockwise: the left side comes to the top
                tx = h - 1 - y;
                ty = x;
                break;
            default:
                break;
            }
            reinterpret_cast<uint32_t*>(turned.scanLine(ty))[tx] = row[sx];
        }
    }
    turned.setDevicePixelRatio(source.devicePixelRatio());
    return turned;
}

} // namespace voltaria::artlib
