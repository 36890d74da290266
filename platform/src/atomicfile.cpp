/*
 * Replaces a file's contents so that the target name holds either the old bytes or the new ones.
 * WriteFileAtomically follows links to the real file, asks MayReplaceFile, clears the leftovers of
 * interrupted writes, then fills a new file in the same folder and renames it over the target. It
 * has to be the same folder because a rename cannot cross file systems. TempPrefix shapes both the
 * names created here and those IsAtomicTempName recognises, so the two must change together.
 */
#include "voltaria/platform/atomicfile.h"
#include "voltaria/platform/tempfiles.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::platform {

namespace {

namespace fs = std::filesystem;

// Temporary names keep at most this much of the target's name, so that they
// stay within the 255 bytes a file name may have.
constexpr size_t kNameKept = 200;
constexpr std::string_view kTempSuffix = ".tmp";
// mkostemps replaces exactly six X characters before the suffix. The longest name is thus 1 + 200
// + 1 + 6 + 4 = 212 bytes.
constexpr size_t kRandomChars = 6;
// Links followed before a chain counts as a loop (as the system does).
constexpr int kMaxLinks = 40;

// "VOLTSTU.ini" gives ".VOLTSTU.ini.", and a whole temporary name looks like
// ".VOLTSTU.ini.a1B2c3.tmp".
std::string TempPrefix(std::string_view targetName) {
    return "." + std::string(targetName.substr(0, kNameKept)) + ".";
}

bool IsRandomChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Reason(const char* what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// write may take only part of the bytes, so the loop advances by what was taken; a call
// interrupted by a signal is repeated. On failure errno is left for the caller's message.
bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// The mask can only be read by setting it, hence the second call that puts it back. A mask of 022
// gives 0666 & ~022 = 0644.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

// A rename onto a link would replace the link, not the file behind it. The walk also ends at a
// name that does not exist, so a dangling link yields the place it points to.
fs::path ResolveWriteTarget(const fs::path& target) {
    fs::path current = target;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return current;
        }
        std::error_code ec;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) {
            return current;
        }
        // A relative link counts from the folder that holds it: /a/x pointing to b/y gives /a/b/y.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return current;
}

bool MayReplaceFile(const fs::path& target, std::string* reason) {
    const auto refuse = [&](std::string why) {
        if (reason) {
            *reason = std::move(why);
        }
        return false;
    };
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            return true;
        }
        return refuse(Reason("cannot reach the file", errno));
    }
    if (S_ISDIR(info.st_mode)) {
        return refuse("a folder of that name is in the way");
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse("it is not a regular file");
    }
    // A rename needs write permission on the folder only and would replace a read-only file, so
    // the file's own permission is asked for here.
    if (::access(target.c_str(), W_OK) != 0) {
        return refuse(errno == EROFS ? Reason("the file is read-only", errno)
                                     : std::string("the file is read-only"));
    }
    // The superuser may write anything; a file that nobody may write is
    // still read-only for the program.
    if (::geteuid() == 0 && (info.st_mode & 0222) == 0) {
        return refuse("the file is read-only");
    }
    return true;
}

bool IsAtomicTempName(std::string_view name, std::string_view targetName) {
    const std::string prefix = TempPrefix(targetName);
    if (targetName.empty() || name.size() != prefix.size() + kRandomChars + kTempSuffix.size() ||
        name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - kTempSuffix.size()) != kTempSuffix) {
        return false;
    }
    for (char c : name.substr(prefix.size(), kRandomChars)) {
        if (!IsRandomChar(c)) {
            return false;
        }
    }
    return true;
}

std::size_t RemoveAtomicLeftovers(const fs::path& target) {
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string targetName = target.filename().string();
    if (targetName.empty()) {
        return 0;
    }
    return RemoveOwnFiles(
        folder, [&targetName](const char* name) { return IsAtomicTempName(name, targetName); });
}

bool WriteFileAtomically(const fs::path& target, std::string_view bytes, std::string* error) {
    const auto fail = [&](std::string reason) {
        if (error) {
            *error = std::move(reason);
        }
        return false;
    };
    if (target.empty() || target.filename().empty()) {
        return fail("no file name");
    }
    const fs::path real = ResolveWriteTarget(target);
    std::string reason;
    if (!MayReplaceFile(real, &reason)) {
        return fail(reason);
    }
    const fs::path folder = real.has_parent_path() ? real.parent_path() : fs::path(".");
    RemoveAtomicLeftovers(real);

    std::string pattern = (folder / (TempPrefix(real.filename().string()) +
                                     std::string(kRandomChars, 'X') + std::string(kTempSuffix)))
                              .string();
    const int fd = ::mkostemps(pattern.data(), static_cast<int>(kTempSuffix.size()), O_CLOEXEC);
    if (fd < 0) {
        return fail(Reason("cannot create a file in the folder", errno));
    }
    const fs::path temp = pattern;
    const auto abandon = [&](const char* what, bool open) {
        // Taken before close and unlink, which may change errno.
        const std::string why = Reason(what, errno);
        if (open) {
            ::close(fd);
        }
        ::unlink(temp.c_str());
        return fail(why);
    };
    // The new file keeps the permissions of the one it replaces.
    struct stat old {};
    const mode_t mode = ::stat(real.c_str(), &old) == 0 ? (old.st_mode & 07777) : NewFileMode();
    // mkostemps makes the file for its owner only; fchmod, unlike open, is not narrowed by the
    // umask, so the mode is set exactly.
    if (::fchmod(fd, mode) != 0) {
        return abandon("cannot set the permissions", true);
    }
    if (!WriteAll(fd, bytes.data(), bytes.size())) {
        return abandon("cannot write", true);
    }
    // The bytes must be on disk before the rename; otherwise a crash could leave the new name on a
    // file without its contents.
    if (::fsync(fd) != 0) {
        return abandon("cannot write to the disk", true);
    }
    if (::close(fd) != 0) {
        return abandon("cannot write to the disk", false);
    }
    if (::rename(temp.c_str(), real.c_str()) != 0) {
        return abandon("cannot replace the file", false);
    }
    // The rename itself reaches the disk with its folder.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so a folder that cannot be opened does not turn the write
    // into a failure.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

} // namespace voltaria::platform
