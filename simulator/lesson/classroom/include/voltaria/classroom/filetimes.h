// Times on the shared folder. The PCs of a lab do not agree on the time, so
// every time that decides something (when a lesson was returned, whether an
// activity is still open) is a file time the server gave.
#pragma once

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>

namespace voltaria::classroom {

// The modification time of a file or folder (UTC), nothing when it cannot
// be reached.
std::optional<QDateTime> FileTime(const std::filesystem::path& path);

// The server's present time: a small file made in `folder` (which the
// caller may write), its modification time read and the file removed.
// Nothing, with the reason in `error`, when the folder cannot be written.
std::optional<QDateTime> ServerNow(const std::filesystem::path& folder, QString* error = nullptr);

// Times in the class folder's JSON files: ISO 8601 in UTC
// ("2026-12-18T10:30:00Z"); an empty text or anything else reads as nothing.
QString TimeText(const QDateTime& time);
std::optional<QDateTime> ParseTime(const QString& text);

} // namespace voltaria::classroom
