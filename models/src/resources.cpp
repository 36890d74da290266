#include "resources.h"

#include <QFile>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

namespace voltmdls {

QImage LoadButtonPicture(unsigned number) {
    const QString path = QStringLiteral(":/voltmdls/buttons/%1.svg").arg(number);
    if (!QFile::exists(path)) {
        return {};
    }
    QSvgRenderer renderer(path);
    if (!renderer.isValid()) {
        return {};
    }
    QImage image(kButtonSize, kButtonSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    return image;
}

} // namespace voltmdls
