/*
 * Carries what the commands produce to files, standard output and standard error, and turns
 * failures into messages and statuses. Pictures are encoded in memory and then take the same path
 * to disk as any other bytes. EscapeStandardError replaces stderr with a stream whose text passes
 * through Printable before it reaches the descriptor, so it has to run before anything is printed
 * there. FinishOutput comes last, since it closes standard output.
 */
#include "output.h"

#include "voltaria/platform/atomicfile.h"
#include "voltaria/platform/terminaltext.h"

#include <QBuffer>
#include <QImageWriter>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

namespace odctool {

// Prints the message itself, so a caller only has to stop on true. A comparison that fails, for
// instance because the output does not exist yet, counts as "not the same".
bool OutputIsInput(const char* command, const std::string& input, const std::string& output) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path real = voltaria::platform::ResolveWriteTarget(output);
    // The same file by any name: same device and inode (a missing output
    // cannot be the input).
    const bool same = fs::equivalent(input, real, ec) && !ec;
    if (same) {
        std::fprintf(stderr,
                     "odctool: %s: the output %s is the input file; write to another file\n",
                     command, output.c_str());
    }
    return same;
}

// The view borrows the bytes and carries their length, so zero bytes inside a picture are kept.
bool WriteOutput(const std::string& path, const QByteArray& bytes) {
    std::string error;
    if (!voltaria::platform::WriteFileAtomically(
            path, std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &error)) {
        std::fprintf(stderr, "odctool: cannot write %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Chooses the format by the extension alone, whatever its case. "Plan.JPG" gives the suffix "jpg"
// and, if Qt can write it, the result "jpeg"; a name without an extension goes straight to the
// error.
std::optional<QByteArray> PictureFormatFor(const char* command, const std::string& path) {
    const QString suffix =
        QString::fromStdString(std::filesystem::path(path).extension().string()).mid(1).toLower();
    if (!suffix.isEmpty()) {
        const QByteArray wanted = suffix.toLatin1();
        for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
            if (format.toLower() == wanted) {
                // One spelling for both extensions, because WritePicture compares the format with
                // "jpeg" only.
                return wanted == "jpg" ? QByteArray("jpeg") : wanted;
            }
        }
    }
    QByteArray list;
    // The message suggests only those of the four that this Qt can write.
    for (const char* known : {"png", "jpg", "bmp", "ppm"}) {
        if (QImageWriter::supportedImageFormats().contains(known)) {
            list += (list.isEmpty() ? "." : ", .") + QByteArray(known);
        }
    }
    std::fprintf(stderr,
                 "odctool: %s: the picture format of %s is unknown: name the file with the "
                 "extension of a format (%s ...)\n",
                 command, path.c_str(), list.constData());
    return std::nullopt;
}

// Encoding goes to a buffer first, so a picture that cannot be drawn or encoded leaves an existing
// file at path untouched.
bool WritePicture(const std::string& path, const QImage& image, const QByteArray& format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // Formats without transparency get the picture on white.
    QImage picture = image;
    if (format == "jpeg" || format == "bmp" || format == "ppm") {
        picture = image.convertToFormat(QImage::Format_RGB32);
    }
    if (image.isNull() || !writer.write(picture)) {
        std::fprintf(stderr, "odctool: cannot write %s: %s\n", path.c_str(),
                     image.isNull() ? "the picture could not be drawn"
                                    : writer.errorString().toStdString().c_str());
        return false;
    }
    buffer.close();
    return WriteOutput(path, bytes);
}

namespace {

// The bytes of a UTF-8 sequence cut by the end of one write, completed by
// the next.
std::string g_pendingError;

// Returns how many leading bytes can be written now. For "a" followed by 0xC3, the lead byte is
// found at back = 1 but announces two bytes, so the result is 1 and 0xC3 waits. Three bytes back
// are enough, since a sequence has at most four.
size_t CompletePart(const std::string& text) {
    // A sequence started in the last three bytes and not yet complete waits.
    for (size_t back = 1; back <= std::min<size_t>(3, text.size()); ++back) {
        const auto byte = static_cast<unsigned char>(text[text.size() - back]);
        if ((byte & 0xC0) == 0x80) {
            continue; // a continuation byte: look further back
        }
        const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? text.size() - back : text.size();
    }
    // Reached for empty text or when only continuation bytes were seen, as at the end of a whole
    // four-byte sequence; nothing is held back.
    return text.size();
}

// Writes to the descriptor and not to stderr, which may be the filtered stream and would lead back
// into WriteError. Short writes are continued and interrupted ones repeated; after any other error
// the rest is dropped.
void WriteAll(const std::string& text) {
    for (size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<size_t>(n);
    }
}

ssize_t WriteError(void*, const char* bytes, size_t size) {
    g_pendingError.append(bytes, size);
    const size_t complete = CompletePart(g_pendingError);
    WriteAll(
        voltaria::platform::Printable(std::string_view(g_pendingError).substr(0, complete), true));
    // Only after the write, because the view passed to Printable points into this string.
    g_pendingError.erase(0, complete);
    // Reports the whole size even when bytes were held back; a smaller number would look like a
    // failed write to the C library.
    return static_cast<ssize_t>(size);
}

// No further write can complete a sequence still waiting, so it goes out as it is.
int CloseError(void*) {
    WriteAll(voltaria::platform::Printable(g_pendingError, true));
    g_pendingError.clear();
    return 0;
}

} // namespace

void EscapeStandardError() {
    cookie_io_functions_t functions{};
    functions.write = WriteError;
    functions.close = CloseError;
    if (FILE* filtered = ::fopencookie(nullptr, "w", functions)) {
        // Unbuffered, so that it keeps its order with what others write to
        // the descriptor itself.
        std::setvbuf(filtered, nullptr, _IONBF, 0);
        // If the stream cannot be made, stderr stays as it was and messages still appear,
        // unfiltered.
        stderr = filtered;
    }
}

int FinishOutput(int status) {
    // A write that failed earlier left its reason behind: the command ends
    // right after its output.
    const int earlier = errno;
    // The flag outlasts the failed write: a flush with nothing left in the buffer can succeed
    // although earlier output was lost.
    const bool failedBefore = std::ferror(stdout) != 0;
    // Cleared so that a value found below comes from this flush or close; only if there is none
    // does the earlier one serve as the reason.
    errno = 0;
    if (std::fflush(stdout) == 0 && !failedBefore && std::fclose(stdout) == 0) {
        return status;
    }
    const int reason = errno != 0 ? errno : earlier;
    std::fprintf(stderr, "odctool: cannot write the output: %s\n",
                 reason != 0 ? std::strerror(reason) : "a write to standard output failed");
    // Lost output turns success into failure, but a command that had already failed keeps its own
    // status.
    return status == kExitOk ? kExitFailed : status;
}

} // namespace odctool
