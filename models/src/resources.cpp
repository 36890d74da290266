#include "resources.h"

#include <QFile>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace voltmdls {

QImage LoadButtonPicture(unsigned number, double ratio) {
    const QString path = QStringLiteral(":/voltmdls/buttons/%1.svg").arg(number);
    if (!QFile::exists(path)) {
        return {};
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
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
