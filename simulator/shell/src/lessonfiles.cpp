/*
 * Reads lesson files within a size limit, words the reason when one is refused, and works out
 * where a save dialog starts. A failed read returns no bytes and leaves its reason in the caller's
 * string; NotALessonReason serves for bytes that were read but are no lesson. For saving,
 * SaveDialogStart settles the file name and leaves the folder to WritableFolder, which turns away
 * from the program's own folder to the student's.
 */
#include "voltaria/shell/lessonfiles.h"

#include "voltaria/platform/userfolders.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::shell {

namespace {

constexpr const char* kLessonExtension = ".odc";

// Closes a descriptor on every way out.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // A copy would close the same descriptor a second time.
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Compares whole path components after resolving links, so "/opt/app2" is not inside "/opt/app",
// while a folder does count as inside itself. An empty root contains nothing.
bool IsInside(const std::filesystem::path& folder, const std::filesystem::path& root) {
    if (root.empty()) {
        return false;
    }
    std::error_code ec;
    const std::filesystem::path a = std::filesystem::weakly_canonical(folder, ec);
    const std::filesystem::path b = std::filesystem::weakly_canonical(root, ec);
    auto it = a.begin();
    for (const auto& part : b) {
        if (part.empty()) {
            continue; // the trailing "" of a path ending in a separator
        }
        if (it == a.end() || *it != part) {
            return false;
        }
        ++it;
    }
    return true;
}

} // namespace

std::optional<QByteArray> ReadLessonFile(const std::filesystem::path& file, std::int64_t limit,
                                         std::string* why) {
    // Each refusal leaves through here. The caller may pass null for why, and on success the
    // string is not touched.
    const auto fail = [why](std::string reason) -> std::optional<QByteArray> {
        if (why) {
            *why = std::move(reason);
        }
        return std::nullopt;
    };
    // Opened without waiting: a FIFO with no writer must not hold the program.
    Fd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.get() < 0) {
        return fail(std::strerror(errno));
    }
    struct stat st {};
    // Asked of the open descriptor, not of the path, so the checks concern the very file that is
    // read below.
    if (::fstat(fd.get(), &st) != 0) {
        return fail(std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) {
        return fail("è una cartella, non una lezione");
    }
    if (!S_ISREG(st.st_mode)) {
        return fail("non è un file normale, ma un dispositivo, una coda o un socket");
    }
    if (st.st_size > limit) {
        return fail("il file è troppo grande per una lezione");
    }
    // The file may still grow while it is read: one byte past the limit is
    // the most ever read.
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(st.st_size));
    char chunk[65536];
    while (bytes.size() <= limit) {
        // With a limit of 100 and 100 bytes read, room is 1: the end of the file accepts them, one
        // more byte makes 101 and the file is refused after the loop.
        const std::int64_t room = limit + 1 - bytes.size();
        const ssize_t n = ::read(fd.get(), chunk,
                                 static_cast<size_t>(std::min<std::int64_t>(room, sizeof chunk)));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(std::strerror(errno));
        }
        if (n == 0) {
            break;
        }
        bytes.append(chunk, static_cast<qsizetype>(n));
    }
    if (bytes.size() > limit) {
        return fail("il file è troppo grande per una lezione");
    }
    return bytes;
}

// Looks past leading white space, but only within the first 256 bytes.
bool IsJsonLesson(const QByteArray& bytes) {
    // A lesson file starts with its header size (636), never with a brace.
    return bytes.left(256).trimmed().startsWith('{');
}

std::string NotALessonReason(const std::filesystem::path& file, const QByteArray& bytes) {
    const QString extension = QString::fromStdString(file.extension().string());
    // Tested before emptiness, so an empty file named .json gets the JSON answer.
    if (IsJsonLesson(bytes) ||
        extension.compare(QLatin1String(".json"), Qt::CaseInsensitive) == 0) {
        return "è una lezione in forma di testo JSON: va prima costruita con "
               "\"odctool build\"";
    }
    if (bytes.isEmpty()) {
        return "il file è vuoto";
    }
    return "non è una lezione di Voltaria";
}

std::filesystem::path StudentLessonFolder() {
    return platform::StudentLessonFolder();
}

// An empty name stays empty and does not become ".odc"; an extension already there counts in
// either case.
QString WithLessonExtension(const QString& file) {
    if (file.isEmpty() || file.endsWith(QLatin1String(kLessonExtension), Qt::CaseInsensitive)) {
        return file;
    }
    return file + QLatin1String(kLessonExtension);
}

QString SaveDialogStart(const QString& proposal, const std::filesystem::path& programDir,
                        const std::filesystem::path& studentFolder) {
    // Lessons name folders with either separator.
    QString text = proposal;
    text.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const qsizetype slash = text.lastIndexOf(QLatin1Char('/'));
    const QString folder = slash >= 0 ? text.left(slash + 1) : QString();
    QString name = slash >= 0 ? text.mid(slash + 1) : text;
    // Another extension is replaced: "LEZIONI\PROVA.TXT" gives the folder "LEZIONI/" and the name
    // "PROVA.odc". A dot in first place is not taken for an extension, and a proposal without a
    // name becomes "NEWNAME.odc".
    if (!name.endsWith(QLatin1String(kLessonExtension), Qt::CaseInsensitive)) {
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        if (dot > 0) {
            name.truncate(dot);
        }
        if (name.isEmpty() || name == QLatin1String(".")) {
            name = QStringLiteral("NEWNAME");
        }
        name += QLatin1String(kLessonExtension);
    }
    const std::filesystem::path dir =
        WritableFolder(std::filesystem::path(folder.toStdString()),
                       programDir, studentFolder);
    // Happens when the proposed folder is not usable and the student folder is empty: the name
    // goes out alone.
    if (dir.empty()) {
        return name;
    }
    return QDir(QString::fromStdString(dir.string())).filePath(name);
}

// The proposed folder must exist, be writable and lie outside the program's folder. The student
// folder is handed back as given, without these tests.
std::filesystem::path WritableFolder(const std::filesystem::path& folder,
                                     const std::filesystem::path& programDir,
                                     const std::filesystem::path& studentFolder) {
    std::error_code ec;
    const bool usable = !folder.empty() && std::filesystem::is_directory(folder, ec) &&
                        ::access(folder.c_str(), W_OK) == 0 && !IsInside(folder, programDir);
    return usable ? folder : studentFolder;
}

} // namespace voltaria::shell
