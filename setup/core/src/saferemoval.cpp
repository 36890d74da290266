/*
 * Removes recorded files and folders below a place and refuses records that lead elsewhere. Both
 * removers go through Reach and Walk: the path is checked as text, the place's parent is opened,
 * and each folder below it is opened relative to the one before, with links refused. The last name
 * is then examined and unlinked relative to that same open folder, so swapping a folder on the
 * path for a link after the walk does not redirect the removal. Inside the walk, the outcome
 * Removed only means that it arrived.
 */
#include "voltaria/setup/saferemoval.h"

#include "voltaria/setup/remover.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::setup {
namespace {

namespace fs = std::filesystem;

// An open folder, closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    // Swapping hands the old descriptor to other, whose destructor closes it. In Walk this closes
    // the parent folder of each step when next goes out of scope.
    Fd& operator=(Fd&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int Get() const { return fd_; }

private:
    int fd_;
};

// The components of an absolute path, or nothing when it is not one the
// setup program could have written.
std::optional<std::vector<std::string>> Components(std::string_view path, std::string& why) {
    if (path.find('\0') != std::string_view::npos) {
        why = "holds a NUL character";
        return std::nullopt;
    }
    if (path.empty() || path.front() != '/') {
        why = "is not an absolute path";
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::string_view rest = path.substr(1);
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == "." || part == "..") {
            why = "has an empty, \".\" or \"..\" component";
            return std::nullopt;
        }
        parts.emplace_back(part);
        rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
        // A trailing slash leaves rest empty, which would end the loop unnoticed, so "/a/b/" is
        // turned down here. The bare "/" skips the loop and gives an empty list.
        if (slash != std::string_view::npos && rest.empty()) {
            why = "has an empty, \".\" or \"..\" component";
            return std::nullopt;
        }
    }
    return parts;
}

std::string Errno(int error) {
    return std::strerror(error);
}

// The folder holding the recorded name, opened by the no-link walk from
// the place's parent, and the name itself.
struct Walked {
    Fd folder;
    std::string name;
    RemoveResult stop; // outcome Removed: the walk went through
};

Walked Walk(const fs::path& place, std::string_view recorded, bool placeItself) {
    Walked w;
    // Refused is the starting outcome, so a refusal below need only fill in why; Gone and Failed
    // are set where they apply.
    w.stop.outcome = RemoveOutcome::Refused;
    if (const std::string why = WhyNotAPlace(place.string()); !why.empty()) {
        w.stop.why = "its place " + PrintablePath(place.string()) + " " + why;
        return w;
    }
    std::string why;
    const auto at = Components(place.string(), why);
    const auto path = Components(recorded, why);
    // Only path is tested, because WhyNotAPlace has already put the same place text through
    // Components and at therefore holds a value.
    if (!path) {
        w.stop.why = why;
        return w;
    }
    const std::size_t depth = at->size();
    // The place must match as whole components, and the size test comes first so that std::equal
    // does not run past the end of path. For /opt/app, the record /opt/apple/x is outside, and
    // /opt/app itself counts only with placeItself.
    const bool inside = path->size() >= depth &&
                        std::equal(at->begin(), at->end(), path->begin()) &&
                        (path->size() > depth || placeItself);
    if (!inside) {
        w.stop.why = "lies outside " + PrintablePath(place.string());
        return w;
    }
    // The place's parent is reached as the system resolves it; from the
    // place down, no link is passed.
    std::string parent = "/";
    for (std::size_t i = 0; i + 1 < depth; ++i) {
        parent += (*at)[i] + (i + 2 < depth ? "/" : "");
    }
    w.folder = Fd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (w.folder.Get() < 0) {
        w.stop.outcome = errno == ENOENT ? RemoveOutcome::Gone : RemoveOutcome::Failed;
        w.stop.why = parent + ": " + Errno(errno);
        return w;
    }
    // Starts at the place's own name and stops before the last component. With place /opt/app and
    // record /opt/app/bin/x, the parent is /opt, the loop opens app and then bin, and x becomes
    // the name. When the record is the place itself, the loop does not run and the name is app,
    // held in /opt.
    for (std::size_t i = depth - 1; i + 1 < path->size(); ++i) {
        const std::string& part = (*path)[i];
        Fd next(::openat(w.folder.Get(), part.c_str(),
                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.Get() < 0) {
            // Kept aside because the fstatat below may overwrite errno.
            const int error = errno;
            if (error == ENOENT) {
                w.stop.outcome = RemoveOutcome::Gone;
                return w;
            }
            struct stat info {};
            // The open error alone does not tell a link from a plain file, as both can give
            // ENOTDIR, so the name is looked at again to word the reason.
            if (::fstatat(w.folder.Get(), part.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(info.st_mode)) {
                w.stop.why = "is reached through the link " + part;
            } else if (error == ENOTDIR) {
                w.stop.why = "is reached through " + part + ", which is not a folder";
            } else {
                w.stop.outcome = RemoveOutcome::Failed;
                w.stop.why = Errno(error);
            }
            return w;
        }
        w.folder = std::move(next);
    }
    w.name = path->back();
    w.stop.outcome = RemoveOutcome::Removed;
    return w;
}

// What an error of the system means for a removal: a name already gone, or
// a failure.
RemoveResult SystemResult(int error) {
    return error == ENOENT ? RemoveResult{RemoveOutcome::Gone, {}}
                           : RemoveResult{RemoveOutcome::Failed, Errno(error)};
}

// Walks to the recorded name and reads what it is, without following it;
// outcome Removed when it got there, otherwise why not.
RemoveResult Reach(const fs::path& place, std::string_view recorded, bool placeItself, Walked& w,
                   struct stat& info) {
    w = Walk(place, recorded, placeItself);
    if (w.stop.outcome != RemoveOutcome::Removed) {
        return w.stop;
    }
    if (::fstatat(w.folder.Get(), w.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        return SystemResult(errno);
    }
    return {RemoveOutcome::Removed, {}};
}

} // namespace

std::string PrintablePath(std::string_view path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // A newline comes out as \x0A. Bytes from 0x80 up pass unchanged, which keeps UTF-8 names
        // readable.
        if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out;
}

bool IsRecordedForm(std::string_view path, std::string* why) {
    std::string reason;
    if (Components(path, reason)) {
        return true;
    }
    if (why) {
        *why = reason;
    }
    return false;
}

// An empty result means that the place is acceptable.
std::string WhyNotAPlace(std::string_view place) {
    std::string why;
    if (!Components(place, why)) {
        return why;
    }
    if (IsProtectedFolder(fs::path(place))) {
        return "is the root, the home folder, one of its parents or a folder directly below "
               "the root";
    }
    return {};
}

RemoveResult RemoveRecordedFile(const fs::path& place, std::string_view recorded) {
    Walked w;
    struct stat info {};
    if (const RemoveResult reached = Reach(place, recorded, false, w, info);
        reached.outcome != RemoveOutcome::Removed) {
        return reached;
    }
    if (S_ISDIR(info.st_mode)) {
        return {RemoveOutcome::Refused, "is a folder, recorded as a file"};
    }
    // unlinkat does not follow a link in the last name, so a recorded link goes and its target
    // stays.
    if (::unlinkat(w.folder.Get(), w.name.c_str(), 0) != 0) {
        return SystemResult(errno);
    }
    return {RemoveOutcome::Removed, {}};
}

RemoveResult RemoveRecordedFolder(const fs::path& place, std::string_view recorded) {
    Walked w;
    struct stat info {};
    if (const RemoveResult reached = Reach(place, recorded, true, w, info);
        reached.outcome != RemoveOutcome::Removed) {
        return reached;
    }
    if (S_ISLNK(info.st_mode)) {
        return {RemoveOutcome::Refused, "is a link"};
    }
    if (!S_ISDIR(info.st_mode)) {
        return {RemoveOutcome::Refused, "is not a folder"};
    }
    if (::unlinkat(w.folder.Get(), w.name.c_str(), AT_REMOVEDIR) != 0) {
        // Only an empty folder can go. One that still holds entries is reported as Kept, not as a
        // failure; systems differ in which of the two codes they give.
        if (errno == ENOTEMPTY || errno == EEXIST) {
            return {RemoveOutcome::Kept, {}};
        }
        return SystemResult(errno);
    }
    return {RemoveOutcome::Removed, {}};
}

} // namespace voltaria::setup
