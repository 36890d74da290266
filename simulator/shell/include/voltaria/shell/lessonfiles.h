// Lesson files as the program meets them, without windows: reading one to
// open it, and where and under which name the student's own lessons are
// saved.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace voltaria::shell {

// Reads a lesson to open it: only a regular file (a folder, a device or a
// FIFO is refused at once, without waiting on it), and never more than
// `limit` bytes (a larger file is refused). Nothing, with the reason in
// Italian (UTF-8) in `why`, when the file cannot be read that way.
std::optional<QByteArray> ReadLessonFile(const std::filesystem::path& file, std::int64_t limit,
                                         std::string* why);

// A lesson still in its JSON text form (a lesson file never starts with "{").
bool IsJsonLesson(const QByteArray& bytes);
// Why a file that holds no lesson of this program is refused (UTF-8): a
// lesson still in its JSON text form says so.
std::string NotALessonReason(const std::filesystem::path& file, const QByteArray& bytes);

// The folder for the student's own lessons: "Voltaria" in the user's
// documents folder (XDG), made when missing. Empty when it cannot be made.
std::filesystem::path StudentLessonFolder();

// The lesson extension added to a name without it ("a" and "a.txt" become
// "a.odc" and "a.txt.odc"; "a.ODC" stays).
QString WithLessonExtension(const QString& file);

// `folder` when the user may write there and it is not the program's own
// folder (or inside it, where the example lessons lie); otherwise
// `studentFolder`.
std::filesystem::path WritableFolder(const std::filesystem::path& folder,
                                     const std::filesystem::path& programDir,
                                     const std::filesystem::path& studentFolder);

// Where the save dialog starts for a proposed name: the proposal's folder
// when the user may write there and it is not the program's own folder (or
// inside it, where the example lessons lie); otherwise `studentFolder`. The
// name keeps its stem and gets the lesson extension ("NEWNAME.CIR" becomes
// "NEWNAME.odc"); an empty name becomes "NEWNAME.odc".
QString SaveDialogStart(const QString& proposal, const std::filesystem::path& programDir,
                        const std::filesystem::path& studentFolder);

} // namespace voltaria::shell
