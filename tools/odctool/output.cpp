#include "output.h"

#include "voltaria/platform/atomicfile.h"

#include <QBuffer>
#include <QImageWriter>
#include <QString>

#include <cstdio>
#include <filesystem>
#include <string_view>

namespace odctool {

bool OutputIsInput(const char* command, const std::string& input, const std::string& output) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path real = voltaria::platform::ResolveWriteTarget(output);
    // The same file by any name: same device and inode (a missing output
    // cannot be the input).
    const bool same = fs::equivalent(input, real, ec) && !ec;
    if (same) {
        std::fprintf(stderr,
                     "odctool: %s: the output %s is the input file; write to another file\n",
                     command, output.c_str());
    }
    return same;
}

bool WriteOutput(const std::string& path, const QByteArray& bytes) {
    std::string error;
    if (!voltaria::platform::WriteFileAtomically(
            path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error)) {
        std::fprintf(stderr, "odctool: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

std::optional<QByteArray> PictureFormatFor(const char* command, const std::string& path) {
    const QString suffix =
        QString::fromStdString(std::filesystem::path(path).extension().string()).mid(1).toLower();
    if (!suffix.isEmpty()) {
        const QByteArray wanted = suffix.toLatin1();
        for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
            if (format.toLower() == wanted) {
                return wanted == "jpg" ? QByteArray("jpeg") : wanted;
            }
        }
    }
    QByteArray list;
    for (const char* known : {"png", "jpg", "bmp", "ppm"}) {
        if (QImageWriter::supportedImageFormats().contains(known)) {
            list += (list.isEmpty() ? "." : ", .") + QByteArray(known);
        }
    }
    std::fprintf(stderr,
                 "odctool: %s: the picture format of %s is unknown: name the file with the "
                 "extension of a format (%s ...)\n",
                 command, path.c_str(), list.constData());
    return std::nullopt;
}

bool WritePicture(const std::string& path, const QImage& image, const QByteArray& format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Formats without transparency get the picture on white.
    QImage picture = image;
    if (format == "jpeg" || format == "bmp" || format == "ppm") {
        picture = image.convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull() || !writer.write(picture)) {
        std::fprintf(stderr, "odctool: cannot write %s: %s\n", path.c_str(),
                     image.isNull() ? "the picture could not be drawn"
                                    : writer.errorString().toStdString().c_str());
        return false;
    }
    buffer.close();
    return WriteOutput(path, bytes);
}

} // namespace odctool
