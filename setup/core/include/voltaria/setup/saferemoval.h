// The one rule for everything a removal deletes.
//
// A recorded path is deleted only when it is absolute, holds no NUL and no
// empty, "." or ".." component, lies below a place the setup program itself
// chose (the product's folder, the user's applications or mime folder, the
// launcher's folder) and is reached from that place without passing a link,
// the place itself included. The walk opens every folder on the way with
// O_NOFOLLOW and removes the last name relative to the folder it opened, so
// a link put in place meanwhile is not followed either. Whatever breaks the
// rule is refused with the reason, and the caller goes on with the rest.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace voltaria::setup {

// A path as text for a message: control characters (a NUL above all) shown
// as \xNN, so the message names the whole recorded path.
std::string PrintablePath(std::string_view path);

// True when path is absolute with no NUL and no empty, "." or ".."
// component, the form of every path the setup program records; otherwise
// false and, when asked, why.
bool IsRecordedForm(std::string_view path, std::string* why = nullptr);

// Why a folder the setup program recorded cannot serve as a place to delete
// below (relative, a NUL, a dot component, the root, the home folder or one
// of its parents, a folder directly below the root); empty when it can.
std::string WhyNotAPlace(std::string_view place);

enum class RemoveOutcome {
    Removed,
    Gone,    // nothing of that name: already removed
    Kept,    // a folder that still holds something
    Refused, // breaks the rule above; `why` says how
    Failed,  // the system refused; `why` says why
};

struct RemoveResult {
    RemoveOutcome outcome = RemoveOutcome::Refused;
    std::string why;
};

// Deletes a recorded file below place (a link recorded as a file is removed
// itself, never what it points to); a folder in its place is refused.
RemoveResult RemoveRecordedFile(const std::filesystem::path& place, std::string_view recorded);
// Deletes a recorded folder at or below place when it is empty.
RemoveResult RemoveRecordedFolder(const std::filesystem::path& place, std::string_view recorded);

} // namespace voltaria::setup
