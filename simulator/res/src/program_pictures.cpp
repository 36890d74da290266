/*
 * Loads SVG drawings from the Qt resources by number, rasterises them, lists which numbers exist
 * and extracts their titles. The loaders build a resource path, read the bytes and hand them to
 * one shared renderer; nothing is cached, so each call reads and draws again. Failure travels as
 * an empty value: an unreadable drawing becomes empty bytes, then a null image or an empty title.
 */
#include "voltaria/res/program_pictures.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

// The resources live in this static library; make sure they are linked and
// registered whoever uses the loader.
static void InitArtResources() {
    // The macro declares a global function, so this helper must stay outside the namespaces or
    // linking fails.
    Q_INIT_RESOURCE(art);
}

namespace voltaria::res {
namespace {

const QString kProgramFolder = QStringLiteral(":/voltstu/art/");
const QString kSetupFolder = QStringLiteral(":/voltstu/art/setup/");

void EnsureResources() {
    static const bool registered = [] {
        InitArtResources();
        return true;
    }();
    static_cast<void>(registered);
}

QByteArray ReadDrawing(const QString& path) {
    EnsureResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

QImage Render(const QByteArray& svg, QSizeF logicalSize, double ratio) {
    // Written as a negated range so that a NaN ratio is refused too.
    if (svg.isEmpty() || !(ratio >= 0.25 && ratio <= 8.0)) {
        return {};
    }
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        return {};
    }
    // The numbered loaders pass an empty size to ask for the drawing's own.
    if (logicalSize.isEmpty()) {
        logicalSize = renderer.defaultSize();
    }
    if (logicalSize.isEmpty()) {
        return {};
    }
    // Device pixels: 33 x 20 at ratio 1.25 gives 41 x 25, and a very thin drawing keeps at least
    // one pixel.
    const QSize size(qMax(1, qRound(logicalSize.width() * ratio)),
                     qMax(1, qRound(logicalSize.height() * ratio)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        return {};
    }
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    // Set only after painting: on an image that already has a ratio, the painter would scale its
    // coordinates again and overshoot the edges.
    image.setDevicePixelRatio(ratio);
    return image;
}

std::vector<unsigned> NumbersIn(const QString& folder) {
    EnsureResources();
    std::vector<unsigned> numbers;
    const QStringList names = QDir(folder).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& name : names) {
        bool ok = false;
        // "153.svg" yields 153, while "voltaria.svg" fails to convert and is skipped.
        const unsigned number = name.chopped(4).toUInt(&ok);
        if (ok) {
            numbers.push_back(number);
        }
    }
    // The folder lists by name, which puts 10 before 9.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// The drawings open with a comment that says what they show.
QString TitleOf(const QString& path) {
    const QByteArray svg = ReadDrawing(path);
    // The dot stops at a line break, so title and "Drawn by" must share a line.
    static const QRegularExpression comment(QStringLiteral("<!-- (.*?) Drawn by"));
    const QRegularExpressionMatch match = comment.match(QString::fromUtf8(svg));
    return match.hasMatch() ? match.captured(1) : QString();
}

QString NumberedPath(const QString& folder, unsigned number) {
    return folder + QString::number(number) + QStringLiteral(".svg");
}

} // namespace

QImage LoadProgramPicture(unsigned number, double devicePixelRatio) {
    return Render(ReadDrawing(NumberedPath(kProgramFolder, number)), {}, devicePixelRatio);
}

QImage LoadSetupPicture(unsigned number, double devicePixelRatio) {
    return Render(ReadDrawing(NumberedPath(kSetupFolder, number)), {}, devicePixelRatio);
}

QImage LoadApplicationIcon(int size) {
    if (size < 1 || size > 1024) {
        return {};
    }
    return Render(ReadDrawing(kProgramFolder + QStringLiteral("voltaria.svg")), QSizeF(size, size),
                  1.0);
}

std::vector<unsigned> ProgramPictureNumbers() {
    return NumbersIn(kProgramFolder);
}

std::vector<unsigned> SetupPictureNumbers() {
    return NumbersIn(kSetupFolder);
}

QString ProgramPictureTitle(unsigned number) {
    return TitleOf(NumberedPath(kProgramFolder, number));
}

QString SetupPictureTitle(unsigned number) {
    return TitleOf(NumberedPath(kSetupFolder, number));
}

} // namespace voltaria::res
