/*
 * Turns file modification times into UTC date-times, finds the current time by the clock of
 * whatever serves a folder, and converts times to and from ISO text. ServerNow gets its answer by
 * creating a temporary file in the folder and reading that file's own modification time. Failures
 * come back as an empty optional.
 */
#include "voltaria/classroom/filetimes.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::classroom {

namespace {
// Nanoseconds are cut, not rounded: 1 s and 999999999 ns give 1999 ms.
QDateTime FromTimespec(const timespec& time) {
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(time.tv_sec) * 1000 +
                                              time.tv_nsec / 1000000,
                                          Qt::UTC);
}
} // namespace

std::optional<QDateTime> FileTime(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FromTimespec(info.st_mtim);
}

std::optional<QDateTime> ServerNow(const std::filesystem::path& folder, QString* error) {
    // mkostemp replaces the X's in this string, so afterwards it holds the real path for the stat
    // and the unlink.
    std::string pattern = (folder / ".ora.XXXXXX").string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        if (error) {
            *error = QString::fromLocal8Bit(std::strerror(errno));
        }
        return std::nullopt;
    }
    // A write, so that the server stamps the file now whatever it does on
    // creation; the time is read after the close, when a network file
    // system has handed the write to the server.
    const char mark = '\n';
    const bool written = ::write(fd, &mark, 1) == 1;
    // Kept at once, because the close and unlink below may overwrite errno; the first failure is
    // the one reported.
    int savedErrno = errno;
    const bool closed = ::close(fd) == 0;
    savedErrno = written && !closed ? errno : savedErrno;
    struct stat info {};
    const bool stated = written && closed && ::stat(pattern.c_str(), &info) == 0;
    if (written && closed && !stated) {
        savedErrno = errno;
    }
    ::unlink(pattern.c_str());
    if (!stated) {
        if (error) {
            *error = QString::fromLocal8Bit(std::strerror(savedErrno));
        }
        return std::nullopt;
    }
    return FromTimespec(info.st_mtim);
}

QString TimeText(const QDateTime& time) {
    // ISODate has no milliseconds, so a time read back by ParseTime is in whole seconds.
    return time.toUTC().toString(Qt::ISODate);
}

std::optional<QDateTime> ParseTime(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return std::nullopt;
    }
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!time.isValid()) {
        return std::nullopt;
    }
    // Text without a zone is read as local time and shifted to UTC here.
    return time.toUTC();
}

} // namespace voltaria::classroom
