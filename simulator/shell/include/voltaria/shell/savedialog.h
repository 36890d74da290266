// The save dialog for a lesson.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

class QWidget;

namespace voltaria::shell {

// Asks where to save a lesson, starting as SaveDialogStart says (the
// student's own folder rather than the program's), and returns the chosen
// name with the lesson extension: a name typed without it gets it, and when
// a lesson of that name exists the user is asked before it is replaced. A
// name that is no plain file (a folder, a device) is refused with a message
// and the dialog comes back. Nothing when cancelled.
std::optional<std::filesystem::path> AskLessonSavePath(QWidget* parent, const QString& proposal,
                                                       const std::filesystem::path& programDir);

} // namespace voltaria::shell
