/*
 * Carries a student's side of an activity: who the student is, which activities are open, the
 * local copy of the lesson, and its return to the class folder. Opening makes a local copy once
 * and leaves a mark in the class folder. Returning saves the work locally, checks the folder and
 * the closing time, then writes the lesson and after it the receipt. Outcomes are reported through
 * result objects with a status and an Italian message for the student.
 */
#include "voltaria/classroom/studentwork.h"

#include "voltaria/classroom/classfiles.h"
#include "voltaria/classroom/filetimes.h"
#include "voltaria/classroom/receipt.h"
#include "voltaria/classroom/safename.h"

#include <QLocale>

#include <cstdlib>
#include <system_error>

#include <pwd.h>
#include <unistd.h>

namespace voltaria::classroom {

namespace fs = std::filesystem;

namespace {

QString Shown(const QDateTime& time) {
    return QLocale(QLocale::Italian).toString(time.toLocalTime(), QStringLiteral("d/M/yyyy HH:mm"));
}

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    // With an error code the call does not throw on a file system error; a path that cannot be
    // examined counts as no folder.
    return fs::is_directory(path, ec);
}

} // namespace

QString Student::FileName() const {
    return SafeName(login);
}

QString Student::ShownName() const {
    return displayName.trimmed().isEmpty() ? login : displayName.trimmed();
}

QString CurrentLogin() {
    // USER comes before LOGNAME, and an empty variable is passed over like a missing one. After
    // them come the account of the effective user and finally a fixed name, so the result is not
    // empty merely because the environment is.
    for (const char* variable : {"USER", "LOGNAME"}) {
        const char* value = std::getenv(variable);
        if (value && *value) {
            return QString::fromLocal8Bit(value);
        }
    }
    if (const passwd* entry = ::getpwuid(::geteuid())) {
        return QString::fromLocal8Bit(entry->pw_name);
    }
    return QStringLiteral("studente");
}

std::vector<Activity> OpenActivities(const ClassFolder& classFolder, const QDateTime& now,
                                     QString* error) {
    std::vector<Activity> open;
    for (const ActivityEntry& entry : ListActivities(classFolder, error)) {
        // Entries that carry no activity are left out here, so the list may be shorter than what
        // ListActivities found.
        if (entry.activity && entry.activity->IsOpenAt(now)) {
            open.push_back(*entry.activity);
        }
    }
    return open;
}

fs::path StudentCopy(const fs::path& documents, const QString& activity) {
    // The activity name passes through SafeName, so separators in it cannot lead to another
    // folder.
    return documents / kCopiesFolder / PathOf(SafeName(activity) + QLatin1String(kLessonSuffix));
}

// The reverse of StudentCopy, judged from the path alone: the file need not exist. The answer is
// the file's stem, which equals the activity name where SafeName had left that name unchanged.
std::optional<QString> ActivityOfCopy(const fs::path& lesson) {
    if (lesson.parent_path().filename() != kCopiesFolder ||
        lesson.extension() != kLessonSuffix) {
        return std::nullopt;
    }
    const QString activity = QString::fromStdString(lesson.stem().string());
    if (activity.isEmpty() || !IsSafeName(activity)) {
        return std::nullopt;
    }
    return activity;
}

OpenResult OpenActivity(const ClassFolder& classFolder, const QString& activity,
                        const Student& student, const fs::path& documents, const QDateTime& now) {
    OpenResult result;
    QString why;
    const auto described = ReadActivity(classFolder, activity, &why);
    if (!described) {
        result.message = QStringLiteral("L'attività \"%1\" non si può aprire: %2").arg(activity, why);
        return result;
    }
    if (!described->IsOpenAt(now)) {
        result.message = QStringLiteral("L'attività \"%1\" non è aperta.").arg(described->title);
        return result;
    }
    // Set before the copy is made, so a result that fails further down still carries the path.
    result.copy = StudentCopy(documents, activity);
    std::error_code ec;
    if (fs::exists(result.copy, ec)) {
        // The student opened it before: the copy holds their work.
        result.existing = true;
    } else {
        // Read whole into memory, with kMaxLessonFile as the limit handed to the reader.
        const auto lesson = ReadWholeFile(classFolder.HandoutFolder(activity) /
                                              PathOf(described->lesson),
                                          kMaxLessonFile, &why);
        if (!lesson) {
            result.message = QStringLiteral("La lezione dell'attività \"%1\" non si può leggere: %2")
                                 .arg(described->title, why);
            return result;
        }
        // The error code is not examined: if the folder could not be made, the write below fails
        // and reports it.
        fs::create_directories(result.copy.parent_path(), ec);
        if (!WriteWholeFile(result.copy, *lesson, &why)) {
            result.message = QStringLiteral("La copia della lezione non si può salvare: %1").arg(why);
            return result;
        }
    }
    // The lesson is usable from here on. Failing to leave the mark adds a message but keeps ok
    // true, so a caller has to show the message on success too.
    result.ok = true;
    if (!WriteWholeFile(classFolder.OpenedMark(activity, student.FileName()),
                    OpenedJson(student.login, student.displayName), &why)) {
        result.message =
            QStringLiteral("Il docente non vedrà che hai aperto l'attività: %1").arg(why);
    }
    return result;
}

// The order of steps matters: own copy, folder, description, server time, closing time, lesson,
// receipt. Each failure returns at once with its status, and nothing is written to the class
// folder before the own copy is saved.
ReturnResult ReturnLesson(const ClassFolder& classFolder, const QString& activity,
                          const Student& student, const QByteArray& bytes, const fs::path& ownCopy,
                          const std::function<void(ReturnStep)>& between) {
    ReturnResult result;
    QString why;
    // A sentence added to the later failure messages, telling the student where the work is kept;
    // with an empty ownCopy it is empty and they end without it.
    const QString kept = ownCopy.empty()
                             ? QString()
                             : QStringLiteral(" Il tuo lavoro è salvato in %1.").arg(PathText(ownCopy));
    std::error_code ec;
    if (!ownCopy.empty()) {
        fs::create_directories(ownCopy.parent_path(), ec);
    }
    // An empty ownCopy skips the local save. If a wanted save fails, the return stops before
    // touching the class folder.
    if (!ownCopy.empty() && !WriteWholeFile(ownCopy, bytes, &why)) {
        result.status = ReturnStatus::NotSavedLocally;
        result.message =
            QStringLiteral("Il lavoro non si può salvare (%1): non è stato consegnato.").arg(why);
        return result;
    }
    const fs::path folder = classFolder.ReturnFolder(activity);
    const auto unreachable = [&](const QString& detail) {
        result.status = ReturnStatus::Unreachable;
        result.message = QStringLiteral("La cartella della classe non è raggiungibile (%1): la "
                                        "consegna non è avvenuta.%2 Riprova quando la rete "
                                        "funziona.")
                             .arg(detail, kept);
        return result;
    };
    // Tested first, so that a missing network folder is reported as such and not as a damaged
    // activity.
    if (!IsFolder(folder)) {
        return unreachable(PathText(folder));
    }
    const auto described = ReadActivity(classFolder, activity, &why);
    if (!described) {
        return unreachable(why);
    }
    // The server's clock decides, not this PC's.
    const auto now = ServerNow(folder, &why);
    if (!now) {
        // ServerNow fails both when writing is refused and when the folder has vanished; looking
        // again tells the two apart.
        result.status = IsFolder(folder) ? ReturnStatus::Failed : ReturnStatus::Unreachable;
        // Both texts go into one arg call, so a "%2" inside the error text is not mistaken for a
        // placeholder.
        result.message = QStringLiteral("Nella cartella della consegna non si può scrivere (%1): "
                                        "la consegna non è avvenuta.%2")
                             .arg(why, kept);
        return result;
    }
    // The message dereferences closes, so IsClosedAt may answer true only for an activity that has
    // a closing time.
    if (described->IsClosedAt(*now)) {
        result.status = ReturnStatus::Closed;
        result.message = QStringLiteral("L'attività \"%1\" è chiusa dal %2: la consegna non è più "
                                        "accettata.%3")
                             .arg(described->title, Shown(*described->closes), kept);
        return result;
    }
    // The callback is optional; it runs in the gaps between steps, here after the checks and
    // before the lesson is written.
    if (between) {
        between(ReturnStep::Checked);
    }
    // Used for both writes. The folder is looked up again, because a connection lost halfway
    // should be reported as unreachable and not with the write's own error.
    const auto failed = [&](const QString& detail) {
        const bool gone = !IsFolder(folder);
        result.status = gone ? ReturnStatus::Unreachable : ReturnStatus::Failed;
        result.message = QStringLiteral("La consegna non è avvenuta: %1.%2")
                             .arg(gone ? QStringLiteral("la cartella della classe non è più "
                                                        "raggiungibile")
                                       : detail,
                                  kept);
        return result;
    };
    // The lesson goes before its receipt. If the receipt then fails, the new lesson is already in
    // place but the result is not Returned, and a receipt left from different bytes does not match
    // it.
    if (!WriteWholeFile(classFolder.ReturnedLesson(activity, student.FileName()), bytes, &why)) {
        return failed(why);
    }
    if (between) {
        between(ReturnStep::LessonWritten);
    }
    // Computed from the bytes in memory, not read back from the folder, so it describes what the
    // student sent.
    const Receipt receipt = ReceiptFor(bytes, student.login, student.displayName);
    if (!WriteWholeFile(classFolder.Receipt(activity, student.FileName()), ReceiptJson(receipt), &why)) {
        return failed(why);
    }
    result.status = ReturnStatus::Returned;
    // The time stamped on the returned file is preferred; if it cannot be read, the server time
    // taken before the write stands in, and the return still counts.
    result.returnedAt =
        FileTime(classFolder.ReturnedLesson(activity, student.FileName())).value_or(*now);
    result.message = QStringLiteral("Lezione consegnata al docente (%1).").arg(Shown(result.returnedAt));
    return result;
}

} // namespace voltaria::classroom
