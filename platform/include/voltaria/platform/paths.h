// Lesson file names on a case-sensitive file system.
//
// Lessons name other lessons as their authors typed them on a system that
// ignores case and separates folders with backslashes: "..\Cap2\Lez3.odc",
// "%ROOT%\B.ODC" after expansion, or a path made upper case as a whole. The
// resolver finds the file such a name means.
//
// Rules:
// - Backslashes and slashes both separate folders; repeated separators count
//   as one, and a trailing one is ignored.
// - A name starting with a separator is absolute (from the file system root);
//   any other name is relative to the base folder (the current folder when the
//   base is empty). The base itself is resolved by the same rules, so a base
//   that was made upper case is found too.
// - A drive prefix (one ASCII letter and a colon, "C:") is dropped: "C:\A\B"
//   means "/A/B" and "C:B" means B in the base folder. This machine has one
//   root, and an old absolute name then still finds a tree copied to the same
//   place under the root.
// - "." and ".." are applied to the text before anything is looked up, as the
//   original system does, so "Missing\..\B.odc" is "B.odc"; ".." never climbs
//   above the root.
// - Each component is looked up in its folder: an entry with exactly that name
//   wins; otherwise the entries equal to it without regard to case (Unicode
//   case folding) are candidates, and the one whose name sorts first by its
//   bytes is taken. Folders on the way must be folders (links to folders
//   count); the last component may be an entry of any kind.
// - Names are Unicode text; entries on disk are decoded as Qt decodes file
//   names (UTF-8). Callers decode lesson bytes with DecodeCp1252 first.
#pragma once

#include "voltaria/platform/export.h"

#include <QString>

#include <filesystem>
#include <optional>

namespace voltaria::platform {

// False for names that cannot name a file: empty or blank names, and names
// holding NUL or another control character (below U+0020). Characters that
// other systems forbid (< > " | ? * :) are ordinary here, since the lesson
// folder that callers put in front of a name may contain them.
VOLTPLATFORM_API bool IsLegalPathName(const QString& name);

// The real, absolute path of the file or folder that name means, or nothing
// when the name is not legal or nothing exists there.
VOLTPLATFORM_API std::optional<std::filesystem::path>
ResolvePath(const QString& name, const std::filesystem::path& base = {});

} // namespace voltaria::platform
