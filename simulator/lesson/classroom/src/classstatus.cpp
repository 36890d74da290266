/*
 * Makes activities, moves their closing times and works out each student's state from the files in
 * raccolta/. ScanReturns first groups the file names by student, then reads marks, receipts and
 * lessons to fill the rows; CheckReturned decides whether a lesson is whole. Creating, closing and
 * reopening all end in Rewrite, which replaces attivita.json. The folder is the only record, so
 * each call reads it afresh.
 */
#include "voltaria/classroom/classstatus.h"

#include "voltaria/classroom/classfiles.h"
#include "voltaria/classroom/filetimes.h"
#include "voltaria/classroom/receipt.h"
#include "voltaria/classroom/safename.h"

#include <map>
#include <system_error>

#include <sys/stat.h>

namespace voltaria::classroom {

namespace fs = std::filesystem;

namespace {

// The text must be longer than the suffix, so the stem is never empty: "s1.odc" gives "s1", while
// ".odc" alone is refused. On false, `stem` is left as it was.
bool EndsWith(const std::string& text, const char* suffix, std::string* stem) {
    const std::string tail(suffix);
    if (text.size() <= tail.size() || text.compare(text.size() - tail.size(), tail.size(), tail) != 0) {
        return false;
    }
    *stem = text.substr(0, text.size() - tail.size());
    return true;
}

// Whether the lesson is whole: its receipt is there and describes it.
void CheckReturned(const fs::path& lesson, const fs::path& receiptFile, StudentRow& row) {
    const auto receiptBytes = ReadWholeFile(receiptFile, kMaxSmallFile);
    const auto receipt = receiptBytes ? ParseReceipt(*receiptBytes) : std::nullopt;
    // The receipt's name replaces the one from the mark, even if the lesson is not whole yet; a
    // blank one leaves the mark's name.
    if (receipt && !receipt->displayName.trimmed().isEmpty()) {
        row.displayName = receipt->displayName.trimmed();
    }
    std::error_code ec;
    // Comparing sizes first avoids reading and hashing a large lesson that is still arriving.
    // Returning here leaves the state at Arriving, as ScanReturns set it.
    if (!receipt || !fs::is_regular_file(lesson, ec) ||
        static_cast<qint64>(fs::file_size(lesson, ec)) != receipt->size) {
        return;
    }
    const auto bytes = ReadWholeFile(lesson, kMaxLessonFile);
    // The size alone is not enough: a second return of the same length beside the first one's
    // receipt is told apart only by its hash.
    if (bytes && Matches(*receipt, *bytes)) {
        row.state = StudentState::Returned;
        // The time is that of the lesson file, not the receipt. If it cannot be read, the row is
        // still Returned but has no time and is not marked late.
        row.returned = FileTime(lesson);
    }
}

std::optional<Activity> Rewrite(const ClassFolder& classFolder, Activity activity, QString* error) {
    if (!WriteWholeFile(classFolder.ActivityFile(activity.folder), ActivityJson(activity), error)) {
        return std::nullopt;
    }
    return activity;
}

} // namespace

std::vector<StudentRow> ScanReturns(const ClassFolder& classFolder, const Activity& activity,
                                    QString* error) {
    const fs::path folder = classFolder.ReturnFolder(activity.folder);
    struct Found {
        bool mark = false, lesson = false, receipt = false;
    };
    // The map joins a student's files in whatever order the directory gives them, and its sorted
    // keys put the rows in file name order.
    std::map<std::string, Found> found;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec && error) {
        *error = QStringLiteral("la cartella %1 non si può leggere: %2")
                     .arg(PathText(folder), QString::fromStdString(ec.message()));
    }
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string stem;
        if (name.empty() || name[0] == '.') {
            continue; // writes under way, probes of the server's clock
        }
        // None of the three suffixes is the tail of another, so the order of these tests does not
        // matter. Files with other endings are ignored.
        if (EndsWith(name, kOpenedSuffix, &stem)) {
            found[stem].mark = true;
        } else if (EndsWith(name, kReceiptSuffix, &stem)) {
            found[stem].receipt = true;
        } else if (EndsWith(name, kLessonSuffix, &stem)) {
            found[stem].lesson = true;
        }
    }
    std::vector<StudentRow> rows;
    for (const auto& [stem, what] : found) {
        StudentRow row;
        row.fileName = QString::fromStdString(stem);
        if (what.mark) {
            // The path uses the stem as found rather than OpenedMark, which would pass it through
            // SafeName and could lead to another file.
            const fs::path mark = folder / (stem + kOpenedSuffix);
            row.opened = FileTime(mark);
            if (const auto bytes = ReadWholeFile(mark, kMaxSmallFile)) {
                row.displayName = OpenedDisplayName(*bytes);
            }
        }
        // A receipt without its lesson also counts as arriving; `lesson` then names a file that
        // was not seen.
        if (what.lesson || what.receipt) {
            row.state = StudentState::Arriving;
            row.lesson = folder / (stem + kLessonSuffix);
            CheckReturned(row.lesson, folder / (stem + kReceiptSuffix), row);
            // With a closing time of 10:00:00, a lesson dated exactly 10:00:00 is not late, and
            // one dated 10:00:01 is. The closing time is the present one, so reopening with a
            // later time can clear the flag.
            row.late = row.state == StudentState::Returned && row.returned && activity.closes &&
                       *row.returned > *activity.closes;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

QString ActivityFolderFor(const QString& title) {
    return SafeName(title.trimmed());
}

std::optional<Activity> CreateActivity(const ClassFolder& classFolder, const QString& title,
                                       const fs::path& lesson, const std::optional<QDateTime>& opens,
                                       const std::optional<QDateTime>& closes, QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<Activity> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    if (title.trimmed().isEmpty()) {
        return fail(QStringLiteral("l'attività ha bisogno di un titolo"));
    }
    Activity activity;
    activity.folder = ActivityFolderFor(title);
    activity.title = title.trimmed();
    activity.opens = opens;
    activity.closes = closes;
    const fs::path handout = classFolder.HandoutFolder(activity.folder);
    const fs::path returns = classFolder.ReturnFolder(activity.folder);
    std::error_code ec;
    // A returns folder left without its handout also blocks the name, so old returns cannot show
    // up under a new activity.
    if (fs::exists(handout, ec) || fs::exists(returns, ec)) {
        return fail(QStringLiteral("un'attività \"%1\" esiste già").arg(activity.folder));
    }
    QString why;
    // The lesson is read before any folder is made, so an unreadable file leaves nothing behind.
    const auto bytes = ReadWholeFile(lesson, kMaxLessonFile, &why);
    if (!bytes) {
        return fail(why);
    }
    // create_directories also answers false when the folder is already there, so one made by
    // somebody else since the check above is refused here.
    if (!fs::create_directories(handout, ec) || !fs::create_directories(returns, ec)) {
        return fail(QStringLiteral("le cartelle dell'attività non si possono creare in %1: %2")
                        .arg(PathText(classFolder.Root()), QString::fromStdString(ec.message())));
    }
    // Students must not remove or replace each other's returns.
    struct stat info {};
    // The mask keeps the permission bits and drops the file type, then the sticky bit is added:
    // 0775 becomes 01775.
    if (::stat(returns.c_str(), &info) == 0) {
        ::chmod(returns.c_str(), (info.st_mode & 07777) | S_ISVTX);
    }
    if (!WriteWholeFile(handout / PathOf(activity.lesson), *bytes, error)) {
        return std::nullopt;
    }
    return Rewrite(classFolder, activity, error);
}

std::optional<Activity> CloseActivity(const ClassFolder& classFolder, const QString& folder,
                                      QString* error) {
    auto activity = ReadActivity(classFolder, folder, error);
    if (!activity) {
        return std::nullopt;
    }
    QString why;
    // The time comes from the server because returns are judged by file times it gives; the
    // teacher's own clock could be minutes off. Reading it needs write access to the handout
    // folder.
    const auto now = ServerNow(classFolder.HandoutFolder(folder), &why);
    if (!now) {
        if (error) {
            *error = QStringLiteral("l'ora del server non si può leggere: %1").arg(why);
        }
        return std::nullopt;
    }
    // IsClosedAt includes the closing time itself, so the activity is closed from this moment. One
    // that was closed earlier gets the later time.
    activity->closes = *now;
    return Rewrite(classFolder, *activity, error);
}

std::optional<Activity> ReopenActivity(const ClassFolder& classFolder, const QString& folder,
                                       const std::optional<QDateTime>& closes, QString* error) {
    auto activity = ReadActivity(classFolder, folder, error);
    if (!activity) {
        return std::nullopt;
    }
    // The opening time stays as it was. Nothing is written as null, and a time already past leaves
    // the activity closed.
    activity->closes = closes;
    return Rewrite(classFolder, *activity, error);
}

QString StateText(StudentState state) {
    // There is no default case, so compilers can warn when a new state has no word here; the empty
    // text below serves only values outside the enum.
    switch (state) {
    case StudentState::Opened:
        return QStringLiteral("aperta");
    case StudentState::Arriving:
        return QStringLiteral("in arrivo");
    case StudentState::Returned:
        return QStringLiteral("consegnata");
    }
    return {};
}

} // namespace voltaria::classroom
