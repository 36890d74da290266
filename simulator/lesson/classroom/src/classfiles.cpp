/*
 * Reads and writes whole files, holding each read to the caller's limit and leaving the replacing
 * of a file to WriteFileAtomically. On failure both functions put a reason with the path into
 * `error`, which may be null; on success they leave it alone.
 */
#include "voltaria/classroom/classfiles.h"

#include "voltaria/classroom/classfolder.h"
#include "voltaria/platform/atomicfile.h"

#include <QFile>

#include <string>
#include <system_error>

namespace voltaria::classroom {

namespace fs = std::filesystem;

std::optional<QByteArray> ReadWholeFile(const fs::path& path, qint64 limit, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<QByteArray> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) {
        return fail(QStringLiteral("%1 non c'è o non è un file").arg(PathText(path)));
    }
    QFile file(PathText(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return fail(QStringLiteral("%1 non si può leggere: %2").arg(PathText(path), file.errorString()));
    }
    // One byte more than the limit is asked for: with a limit of 65536, getting 65537 bytes shows
    // the file is too large without reading the rest.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit) {
        return fail(QStringLiteral("%1 è troppo grande").arg(PathText(path)));
    }
    return bytes;
}

bool WriteWholeFile(const fs::path& path, const QByteArray& bytes, QString* error) {
    std::string why;
    if (platform::WriteFileAtomically(path, std::string_view(bytes.constData(), bytes.size()), &why)) {
        return true;
    }
    if (error) {
        *error = QStringLiteral("%1 non si può scrivere: %2")
                     .arg(PathText(path), QString::fromStdString(why));
    }
    return false;
}

} // namespace voltaria::classroom
