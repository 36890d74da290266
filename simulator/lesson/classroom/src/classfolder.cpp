/*
 * Builds the paths of the class folder's files and chooses the folder in force. The path methods
 * only join names and do not touch the disk; activity and student names pass through SafeName, so
 * a reader and a writer given the same name reach the same file.
 */
#include "voltaria/classroom/classfolder.h"

#include "voltaria/classroom/safename.h"

#include <cstdlib>

namespace voltaria::classroom {

namespace fs = std::filesystem;

namespace {
// Every name put into a path goes through SafeName, so that no activity or
// student can name a file outside its folder ("..", "a/b").
fs::path Part(const QString& name) {
    return PathOf(SafeName(name));
}
} // namespace

fs::path ClassFolder::HandoutFolder(const QString& activity) const {
    return Handouts() / Part(activity);
}

fs::path ClassFolder::ReturnFolder(const QString& activity) const {
    return Returns() / Part(activity);
}

fs::path ClassFolder::ActivityFile(const QString& activity) const {
    return HandoutFolder(activity) / kActivityFile;
}

fs::path ClassFolder::ReturnedLesson(const QString& activity, const QString& student) const {
    // The suffix is added after SafeName, so a name that was cut or changed still ends in ".odc",
    // the ending ScanReturns looks for.
    return ReturnFolder(activity) / PathOf(SafeName(student) + QLatin1String(kLessonSuffix));
}

fs::path ClassFolder::Receipt(const QString& activity, const QString& student) const {
    return ReturnFolder(activity) / PathOf(SafeName(student) + QLatin1String(kReceiptSuffix));
}

fs::path ClassFolder::OpenedMark(const QString& activity, const QString& student) const {
    return ReturnFolder(activity) / PathOf(SafeName(student) + QLatin1String(kOpenedSuffix));
}

std::optional<fs::path> ChooseClassFolder(const QString& commandLine, const QString& settings) {
    if (!commandLine.trimmed().isEmpty()) {
        return PathOf(commandLine.trimmed());
    }
    const char* variable = std::getenv(kClassDirVariable);
    // An empty variable falls through to the settings. Unlike the two texts, its value is used
    // without trimming.
    if (variable && *variable) {
        return fs::path(variable);
    }
    if (!settings.trimmed().isEmpty()) {
        return PathOf(settings.trimmed());
    }
    return std::nullopt;
}

// The bytes are decoded as UTF-8; others are replaced, and PathOf cannot bring them back.
QString PathText(const fs::path& path) {
    return QString::fromStdString(path.string());
}

fs::path PathOf(const QString& text) {
    return fs::path(text.toStdString());
}

} // namespace voltaria::classroom
