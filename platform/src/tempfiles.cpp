#include "voltaria/platform/tempfiles.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::platform {
namespace {

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::uint32_t RandomStart() {
    std::random_device device;
    std::uint32_t value = device();
    // Mix in the process id so that two processes seeded alike still differ.
    return value ^ (std::uint32_t(getpid()) * 2654435761u);
}

} // namespace

std::filesystem::path TempFolder() {
    const char* dir = std::getenv("TMPDIR");
    if (dir && *dir) {
        return dir;
    }
    return "/tmp";
}

bool IsTempFileName(std::string_view fileName, std::string_view prefix) {
    constexpr std::string_view suffix = ".tmp";
    if (prefix.empty() || fileName.size() < prefix.size() + 1 + suffix.size() ||
        fileName.substr(0, prefix.size()) != prefix ||
        fileName.substr(fileName.size() - suffix.size()) != suffix) {
        return false;
    }
    const std::string_view number =
        fileName.substr(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    for (char c : number) {
        if (!IsHexDigit(c)) {
            return false;
        }
    }
    return true;
}

std::optional<std::filesystem::path> CreateTempFile(std::string_view prefix, std::string* error) {
    if (prefix.empty() || prefix.find('/') != std::string_view::npos ||
        prefix.find('\0') != std::string_view::npos) {
        if (error) {
            *error = "invalid temporary file prefix \"" + std::string(prefix) + "\"";
        }
        return std::nullopt;
    }
    const std::filesystem::path folder = TempFolder();
    // Counting on from a random start finds a free number at once in practice,
    // and still finds one when many leftovers are lying around.
    std::uint32_t number = RandomStart();
    constexpr int kAttempts = 1 << 16;
    int lastError = EEXIST;
    for (int attempt = 0; attempt < kAttempts; ++attempt, ++number) {
        if (number == 0) {
            continue;
        }
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", unsigned(number));
        std::filesystem::path candidate = folder / (std::string(prefix) + hex + ".tmp");
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            return candidate;
        }
        lastError = errno;
        if (lastError != EEXIST && lastError != EINTR) {
            break;
        }
    }
    if (error) {
        *error = "cannot create a temporary file in " + folder.string() + ": " +
                 std::strerror(lastError);
    }
    return std::nullopt;
}

std::optional<int> CreateUnnamedTempFile(std::string* error) {
    const std::filesystem::path folder = TempFolder();
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        return fd;
    }
    // Only a file system without unnamed files falls back to a name.
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        if (error) {
            *error = "cannot create a temporary file in " + folder.string() + ": " +
                     std::strerror(errno);
        }
        return std::nullopt;
    }
    // Named as the snapshots are, so that the program's clean-up at start
    // would find one left between its making and its removal.
    const auto named = CreateTempFile(kSnapshotPrefix, error);
    if (!named) {
        return std::nullopt;
    }
    fd = ::open(named->c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    const int openError = errno;
    ::unlink(named->c_str());
    if (fd < 0) {
        if (error) {
            *error = "cannot create a temporary file in " + folder.string() + ": " +
                     std::strerror(openError);
        }
        return std::nullopt;
    }
    return fd;
}

std::size_t RemoveOwnFiles(const std::filesystem::path& folder,
                           const std::function<bool(const char*)>& matches) {
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) {
        return 0;
    }
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return 0;
    }
    const uid_t me = ::geteuid();
    std::size_t removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if (!matches(entry->d_name)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(dirFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode) || info.st_uid != me) {
            continue;
        }
        // unlinkat removes the name itself: should it have become a link in the
        // meantime, the link goes and its target stays.
        if (::unlinkat(dirFd, entry->d_name, 0) == 0) {
            ++removed;
        }
    }
    ::closedir(dir); // also closes dirFd
    return removed;
}

std::size_t RemoveTempFiles(std::string_view prefix) {
    return RemoveOwnFiles(TempFolder(),
                          [prefix](const char* name) { return IsTempFileName(name, prefix); });
}

} // namespace voltaria::platform
