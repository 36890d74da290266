// File and folder names that every PC of a school lab can use on the shared
// folder, whatever serves it (SMB from a Windows server or a NAS, or NFS).
#pragma once

#include <QString>

namespace voltaria::classroom {

// The longest name (in UTF-8 bytes) SafeName gives. Well below the 255 of a
// file system, so that "<name>.aperta.json" and the temporary names made
// beside it fit, and so do the paths Windows clients still limit.
inline constexpr int kMaxSafeNameBytes = 64;

// A name for a file or folder made from a login, a display name or an
// activity's title:
// - characters SMB refuses (\ / : * ? " < > |) and control characters
//   become "_";
// - blanks at either end go, and so do dots and blanks at the end (Windows
//   drops them); a leading dot becomes "_" (it would hide the file here);
// - device names Windows reserves (CON, PRN, AUX, NUL, COM1-9, LPT1-9,
//   before any dot and in any case) get a "_" after them;
// - longer names are cut to kMaxSafeNameBytes, never inside a character;
// - an empty result becomes "_".
// A name that had to change gets "-" and six hexadecimal digits of a hash of
// the original at its end, so that two different names ("a:b", "a*b") never
// become the same file. A safe name is its own result.
QString SafeName(const QString& name);

// True when SafeName leaves the name as it is.
bool IsSafeName(const QString& name);

} // namespace voltaria::classroom
