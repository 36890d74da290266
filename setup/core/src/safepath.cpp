/*
 * Checks names and paths and reads files for the setup core. A name becomes a relative path only
 * if it cannot climb, a file is opened or read only when it is a regular one, and folders are made
 * one level at a time without stepping through links. Failures come back as an empty optional, or
 * as false with a message in error. The comparisons work on the text of the paths and resolve no
 * links, so two spellings of one folder through a link count as different.
 */
#include "voltaria/setup/safepath.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::setup {

namespace fs = std::filesystem;

// Cuts the name at either kind of slash and refuses empty and dot components. "DATA\maps/a.txt"
// gives DATA/maps/a.txt, while "a//b", "a/" and "a/../b" give nothing, so the result cannot climb
// above the folder it is joined to.
std::optional<fs::path> SafeRelativePath(std::string_view name) {
    if (name.empty() || name.front() == '\\' || name.front() == '/' ||
        name.find('\0') != std::string_view::npos || name.find(':') != std::string_view::npos) {
        return std::nullopt;
    }
    fs::path out;
    while (true) {
        const std::size_t at = name.find_first_of("\\/");
        const std::string_view part = name.substr(0, at);
        if (part.empty() || part == "." || part == "..") {
            return std::nullopt;
        }
        out /= std::string(part);
        if (at == std::string_view::npos) {
            break;
        }
        name.remove_prefix(at + 1);
    }
    return out;
}

namespace {

// The file opened without blocking, when it is a regular file.
int OpenPlainFile(const fs::path& file, std::string& error, off_t* size) {
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no writer. The type is then asked
    // of the descriptor, not of the path, so the answer holds for the very object that gets read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        error = file.string() + ": " + std::strerror(errno);
        return -1;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        error = file.string() + " is not a plain file";
        return -1;
    }
    if (size) {
        *size = info.st_size;
    }
    return fd;
}

} // namespace

bool IsPlainFile(const fs::path& file, std::string& error) {
    const int fd = OpenPlainFile(file, error, nullptr);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool ReadMediaFile(const fs::path& file, std::size_t maxBytes, std::string& text,
                   std::string& error) {
    off_t size = 0;
    const int fd = OpenPlainFile(file, error, &size);
    if (fd < 0) {
        return false;
    }
    if (size < 0 || static_cast<unsigned long long>(size) > maxBytes) {
        ::close(fd);
        error = file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
        return false;
    }
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The file may grow after fstat gave its size, so the running total is tested as well.
        // Exactly maxBytes still passes.
        if (n < 0 || text.size() + static_cast<std::size_t>(n) > maxBytes) {
            error = n < 0
                        ? file.string() + ": " + std::strerror(errno)
                        : file.string() + " is larger than " + std::to_string(maxBytes) + " bytes";
            ::close(fd);
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool IsLink(const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

// The root itself is neither tested nor created, so it must exist already. Folders made before a
// failure stay.
bool MakeFoldersBelow(const fs::path& root, const fs::path& relative, std::string& error) {
    fs::path folder = root;
    for (const fs::path& part : relative) {
        folder /= part;
        struct stat info {};
        if (::lstat(folder.c_str(), &info) == 0) {
            if (S_ISLNK(info.st_mode)) {
                error = folder.string() + " is a link; not followed";
                return false;
            }
            if (!S_ISDIR(info.st_mode)) {
                error = folder.string() + " is not a folder";
                return false;
            }
            continue;
        }
        if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
            error = "cannot create " + folder.string() + ": " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

fs::path NormalPath(const fs::path& path) {
    fs::path out = (path.is_absolute() ? path : fs::current_path() / path).lexically_normal();
    // A normal form such as "/a/b/" ends in an empty filename and becomes "/a/b";
    // has_relative_path leaves "/" alone.
    if (out.has_relative_path() && out.filename().empty()) {
        out = out.parent_path();
    }
    return out;
}

// Compares whole components, so /opt/app does not contain /opt/apple, while a path does contain
// itself.
bool PathContains(const fs::path& outer, const fs::path& inner) {
    const fs::path a = NormalPath(outer);
    const fs::path b = NormalPath(inner);
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end(); ++ia, ++ib) {
        if (ib == b.end() || *ia != *ib) {
            return false;
        }
    }
    return true;
}

bool SamePath(const fs::path& a, const fs::path& b) {
    return NormalPath(a) == NormalPath(b);
}

} // namespace voltaria::setup
