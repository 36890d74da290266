/*
 * Reads a whole file or descriptor into memory, never handing back more than the caller's limit.
 * Both entry points reset the refusal and share ReadToEnd; ReadRegularFile first checks type and
 * size and hands over a buffer of that size, while ReadDescriptor starts with an empty one. On
 * failure the refusal carries the reason and no partial bytes are returned.
 */
#include "voltaria/platform/inputfile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::platform {
namespace {

// Reads to the end into `bytes`, which may already be sized to what is
// expected (a file's size): it is filled first, and whatever comes beyond
// it is appended in chunks, up to the limit.
bool ReadToEnd(int fd, qint64 limit, QByteArray& bytes, InputRefusal& refusal) {
    qsizetype have = 0;
    char chunk[65536];
    for (;;) {
        // Once the block is full, reading moves to the chunk: a read with no room would return 0
        // and look like the end of the file.
        const bool inBlock = have < bytes.size();
        char* into = inBlock ? bytes.data() + have : chunk;
        const size_t room = inBlock ? static_cast<size_t>(bytes.size() - have) : sizeof chunk;
        const ssize_t n = ::read(fd, into, room);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            refusal.reason = std::strerror(errno);
            return false;
        }
        if (n == 0) {
            break;
        }
        if (inBlock) {
            have += n;
            continue;
        }
        // Only bytes beyond the block are checked here, so a presized block must already be within
        // the limit. With 100 bytes in the block and a limit of 150, a further 60 are refused;
        // exactly 50 pass.
        if (have + n > limit) {
            refusal.tooLarge = true;
            refusal.reason = "it is larger than " + std::to_string(limit) + " bytes";
            return false;
        }
        bytes.append(chunk, n);
        have += n;
    }
    // A file that shrank since its size was taken leaves an uninitialised tail, which is cut off
    // here.
    bytes.truncate(have);
    return true;
}

} // namespace

std::optional<QByteArray> ReadRegularFile(const std::filesystem::path& file, qint64 limit,
                                          InputRefusal& refusal) {
    refusal = InputRefusal{};
    // O_NONBLOCK keeps the open from waiting on a pipe without a writer. The type is then checked
    // on the open descriptor, so it describes the very file that is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        refusal.reason = std::strerror(errno);
        return std::nullopt;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        refusal.reason =
            S_ISDIR(info.st_mode) ? "it is a folder, not a file" : "it is not a regular file";
        ::close(fd);
        return std::nullopt;
    }
    if (info.st_size > limit) {
        refusal.tooLarge = true;
        refusal.reason = "it is larger than " + std::to_string(limit) + " bytes";
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
    const bool ok = ReadToEnd(fd, limit, bytes, refusal);
    ::close(fd);
    if (!ok) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<QByteArray> ReadDescriptor(int fd, qint64 limit, InputRefusal& refusal) {
    refusal = InputRefusal{};
    QByteArray bytes;
    if (!ReadToEnd(fd, limit, bytes, refusal)) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace voltaria::platform
