// Writing a file so that it is either the old one or the whole new one.
//
// Every file the program and the lesson tool write for the user (lessons,
// JSON, pictures, tables) goes through WriteFileAtomically: the bytes go to a
// new temporary file ".<name>.XXXXXX.tmp" in the target's own folder, which
// is flushed to the disk and then renamed over the target. A full disk, a
// read-only folder or a crash in between leaves the old file as it was.
#pragma once

#include "voltaria/platform/export.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace voltaria::platform {

// Replaces (or creates) `target` with `bytes`. Refuses, leaving everything as
// it was, when the target exists and is not a regular file (a folder, a
// device) or is read-only: no write permission for us, or, for the
// superuser, for anyone. A symbolic link stays a link: the file it leads to
// is written. The new file keeps the permissions of the one it replaces (a
// new one gets 0666 less the umask). Leftover temporary files of earlier,
// interrupted writes of the same target are removed first. On failure
// returns false and, when `error` is given, the reason in English ("the file
// is read-only", "cannot write: No space left on device").
VOLTPLATFORM_API bool WriteFileAtomically(const std::filesystem::path& target,
                                          std::string_view bytes, std::string* error = nullptr);

// Whether an existing file may be replaced by WriteFileAtomically: false for
// a read-only file or anything that is not a regular file, with the reason.
// A missing file may be written.
VOLTPLATFORM_API bool MayReplaceFile(const std::filesystem::path& target,
                                     std::string* reason = nullptr);

// The file a write of `target` really replaces: the end of its chain of
// symbolic links (relative links resolved from their own folder), or the
// target itself.
VOLTPLATFORM_API std::filesystem::path ResolveWriteTarget(const std::filesystem::path& target);

// True when `name` is a temporary file name that a write of a file named
// `targetName` makes: "." + targetName + "." + six letters or digits + ".tmp".
VOLTPLATFORM_API bool IsAtomicTempName(std::string_view name, std::string_view targetName);

// Deletes the leftover temporary files of interrupted writes of `target`
// beside it: regular files of the current user whose name is exactly of the
// pattern above; links, folders, other users' files and other names are left
// alone. Returns how many files were deleted.
VOLTPLATFORM_API std::size_t RemoveAtomicLeftovers(const std::filesystem::path& target);

} // namespace voltaria::platform
