// Reading and writing the class folder's files, with the reasons in
// Italian for the windows' messages.
#pragma once

#include <QByteArray>
#include <QString>

#include <filesystem>
#include <optional>

namespace voltaria::classroom {

// Lessons are small; a larger file in the class folder is not one.
inline constexpr qint64 kMaxLessonFile = 64ll * 1024 * 1024;
// The JSON files beside them are smaller still.
inline constexpr qint64 kMaxSmallFile = 64 * 1024;

// Reads a regular file whole; nothing when it cannot be read or is larger
// than `limit` bytes.
std::optional<QByteArray> ReadWholeFile(const std::filesystem::path& path, qint64 limit,
                                        QString* error = nullptr);

// Writes a file whole or not at all (platform/atomicfile.h): a temporary
// name in its folder, then renamed over it.
bool WriteWholeFile(const std::filesystem::path& path, const QByteArray& bytes,
                    QString* error = nullptr);

} // namespace voltaria::classroom
