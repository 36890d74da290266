// The user's own folders, as the desktop names them (XDG user folders).
#pragma once

#include "voltaria/platform/export.h"

#include <filesystem>

namespace voltaria::platform {

// The folder for the student's own lessons: "Voltaria" in the user's
// documents folder (the home folder when there is none), made when missing.
// Empty when it cannot be made.
VOLTPLATFORM_API std::filesystem::path StudentLessonFolder();

} // namespace voltaria::platform
