// The copy of a lesson that the teacher hands over: the student saves its
// work into the lesson it was given, so it is given a copy and the teacher's
// own file is never written.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace teacherpeer {

// Copies `lesson` into the private `folder` as "<stem>-<YYYYMMDD-HHMMSS>.odc"
// (local time; "-2", "-3"... when that name is taken), mode 0600, never over
// an existing file. Nothing, with the reason in `error`, when the lesson
// cannot be read or the copy cannot be written.
std::optional<std::filesystem::path> CopyForTest(const std::filesystem::path& lesson,
                                                 const std::filesystem::path& folder,
                                                 std::string* error);

} // namespace teacherpeer
