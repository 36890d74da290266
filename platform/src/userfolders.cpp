/*
 * Answers the "Voltaria" folder inside the user's documents, or inside the home folder when no
 * documents location is known, creating it if needed; an empty path means that failed.
 */
#include "voltaria/platform/userfolders.h"

#include <QDir>
#include <QStandardPaths>

namespace voltaria::platform {

std::filesystem::path StudentLessonFolder() {
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) {
        documents = QDir::homePath();
    }
    const QString folder = QDir(documents).filePath(QStringLiteral("Voltaria"));
    if (!QDir().mkpath(folder)) {
        return {};
    }
    return std::filesystem::path(folder.toStdString());
}

} // namespace voltaria::platform
