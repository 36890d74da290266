/*
 * Finds a button's SVG in the Qt resources by its number and gives it out as a scalable icon or as
 * an image rendered for one pixel ratio.
 */
#include "resources.h"

#include <QFile>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace voltmdls {

namespace {

QString ButtonPath(unsigned number) {
    return QStringLiteral(":/voltmdls/buttons/%1.svg").arg(number);
}

} // namespace

QIcon ButtonIcon(unsigned number) {
    const QString path = ButtonPath(number);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QImage LoadButtonPicture(unsigned number, double ratio) {
    const QString path = ButtonPath(number);
    if (!QFile::exists(path)) {
        return {};
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    // The negated range test also catches NaN, which falls back to 1. A ratio of 1.5 gives 36
    // device pixels a side.
    if (!(ratio >= 0.25 && ratio <= 8.0)) {
        ratio = 1.0;
    }
    const int side = qRound(kButtonSize * ratio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

} // namespace voltmdls
