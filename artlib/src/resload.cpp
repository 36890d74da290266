// The one entry point of a picture library. Each library is built from these
// sources for one band (VOLTARIA_ARTLIB_BAND) and carries the art folder as
// Qt resources under ":/<library name>/", so that libraries loaded side by
// side each read their own copy.
#include "voltaria/artlib/resload.h"

#include "manifest.h"
#include "picture.h"

#include <QFile>
#include <QImage>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <optional>
#include <string_view>
#include <type_traits>

#ifndef VOLTARIA_ARTLIB_BAND
#error "VOLTARIA_ARTLIB_BAND names the band this library is built for"
#endif

namespace voltaria::artlib {
namespace {

constexpr const Band& kThisBand = VOLTARIA_ARTLIB_BAND;
// The file name, the resource prefix and the band must agree.
static_assert(std::string_view(kThisBand.name) == VOLTARIA_ARTLIB_NAME);

QString ResourcePath(const QString& file) {
    return QStringLiteral(":/%1/%2").arg(QLatin1String(kThisBand.name), file);
}

QByteArray ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// Read once; the embedded table cannot change while the library is loaded.
const Manifest& LibraryManifest() {
    static const Manifest manifest = [] {
        const QString path = ResourcePath(QStringLiteral("manifest.txt"));
        const QByteArray text = ReadResource(path);
        if (text.isEmpty()) {
            qWarning("%s: the picture list %s is missing or empty", kThisBand.name,
                     qPrintable(path));
        }
        Manifest parsed = Manifest::Parse(std::string_view(text.constData(), text.size()));
        for (const std::string& error : parsed.Errors()) {
            qWarning("%s: picture list, %s", kThisBand.name, error.c_str());
        }
        return parsed;
    }();
    return manifest;
}

QImage* LoadPicture(unsigned number, double ratio) {
    const std::optional<PictureRef> ref = LibraryManifest().Find(number);
    if (!ref) {
        return nullptr;
    }
    const QString path = ResourcePath(QString::fromStdString(ref->file));
    const QByteArray svg = ReadResource(path);
    if (svg.isEmpty()) {
        qWarning("%s: picture %u: drawing %s is missing", kThisBand.name, number, qPrintable(path));
        return nullptr;
    }
    QString error;
    QImage image = RenderDrawing(svg, ratio, &error);
    if (image.isNull()) {
        qWarning("%s: picture %u: %s: %s", kThisBand.name, number, qPrintable(path),
                 qPrintable(error));
        return nullptr;
    }
    image = Transformed(image, ref->transform);
    if (image.isNull()) {
        return nullptr;
    }
    return new QImage(std::move(image));
}

} // namespace
} // namespace voltaria::artlib

namespace {

// Nothing may escape through a C entry point; a failure is "no picture".
QImage* LoadGuarded(unsigned number, double ratio) {
    try {
        return voltaria::artlib::LoadPicture(number, ratio);
    } catch (const std::exception& e) {
        qWarning("%s: picture %u: %s", voltaria::artlib::kThisBand.name, number, e.what());
    } catch (...) {
        qWarning("%s: picture %u: unexpected failure", voltaria::artlib::kThisBand.name, number);
    }
    return nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) QImage* ResLoadBitmaps(void* library,
                                                                         unsigned number) {
    // The handle is the caller's business: pictures are found by number.
    static_cast<void>(library);
    static_assert(std::is_same_v<decltype(&ResLoadBitmaps), ResLoadBitmapsFn>);
    return LoadGuarded(number, 1.0);
}

extern "C" __attribute__((visibility("default"))) QImage*
ResLoadBitmapsAtRatio(void* library, unsigned number, double devicePixelRatio) {
    static_cast<void>(library);
    static_assert(std::is_same_v<decltype(&ResLoadBitmapsAtRatio), ResLoadBitmapsAtRatioFn>);
    return LoadGuarded(number, devicePixelRatio);
}
