// Temporary files named "<prefix><hex>.tmp" in the temporary folder.
//
// Undo snapshots use the prefix "vs32"; the program deletes the leftovers of
// earlier runs at start and at exit.
#pragma once

#include "voltaria/platform/export.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace voltaria::platform {

inline constexpr std::string_view kSnapshotPrefix = "vs32";

// $TMPDIR when set and not empty, else /tmp.
VOLTPLATFORM_API std::filesystem::path TempFolder();

// Creates a new, empty file "<prefix><hex>.tmp" in the temporary folder,
// exclusively (never reuses or truncates an existing file) and readable by the
// owner only. The number is upper-case hexadecimal without leading zeros. The
// prefix must not be empty nor contain '/' or NUL. On failure returns nothing
// and, when error is given, a sentence naming the folder and the reason.
VOLTPLATFORM_API std::optional<std::filesystem::path> CreateTempFile(std::string_view prefix,
                                                                     std::string* error = nullptr);

// Creates a temporary file without a name in the temporary folder, open for
// reading and writing: it goes with its last descriptor, also when the
// process is killed, so nothing is ever left behind. Where the file system
// cannot make one, a named file is made and its name removed at once. On
// failure returns nothing and, when error is given, a sentence naming the
// folder and the reason.
VOLTPLATFORM_API std::optional<int> CreateUnnamedTempFile(std::string* error = nullptr);

// True when a file name is exactly prefix + one or more hexadecimal digits
// (either case) + ".tmp".
VOLTPLATFORM_API bool IsTempFileName(std::string_view fileName, std::string_view prefix);

// Deletes the leftover files of that pattern in the temporary folder: regular
// files of the current user only; links, folders and every other name are left
// alone, and links are never followed. Returns how many files were deleted.
VOLTPLATFORM_API std::size_t RemoveTempFiles(std::string_view prefix);

// Removes, from `folder`, the regular files of this user whose names
// `matches` accepts; links and other users' files stay. Answers how many
// went. Shared by the clean-ups of leftover temporary files.
VOLTPLATFORM_API std::size_t RemoveOwnFiles(const std::filesystem::path& folder,
                                            const std::function<bool(const char*)>& matches);

} // namespace voltaria::platform
