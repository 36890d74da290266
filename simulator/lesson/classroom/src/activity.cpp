/*
 * Turns activities into the JSON of attivita.json and back, and lists those in the class folder.
 * ReadActivity gets the file's bytes from ReadWholeFile and hands them to ParseActivity, which
 * checks title, lesson name and times before it gives an Activity. ListActivities does this for
 * the sub-folders that hold the file and keeps a failure as an entry with its reason. Nothing is
 * stored between calls, and the open and closed tests use the time the caller passes, so they are
 * only as good as that clock.
 */
#include "voltaria/classroom/activity.h"

#include "voltaria/classroom/classfiles.h"
#include "voltaria/classroom/filetimes.h"
#include "voltaria/classroom/safename.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <system_error>

namespace voltaria::classroom {

namespace fs = std::filesystem;

namespace {

// Both separators are refused because a backslash is an ordinary character on Linux but divides
// folders for Windows clients of the same share. Only the exact names "." and ".." are refused, so
// "a..b.odc" passes.
bool IsPlainFileName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QChar(0));
}

// A missing time is written as an explicit null, which ReadTime reads back as nothing.
QJsonValue TimeValue(const std::optional<QDateTime>& time) {
    return time ? QJsonValue(TimeText(*time)) : QJsonValue(QJsonValue::Null);
}

// A time field: null or absent is nothing; a text that is not a time fails.
bool ReadTime(const QJsonObject& object, const char* key, std::optional<QDateTime>& time,
              QString* error) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isNull() || value.isUndefined()) {
        time.reset();
        return true;
    }
    // Null has returned above, so a number, an object or an empty text ends as nothing here and
    // fails: "chiusura": "" is an error, not "never closing".
    time = value.isString() ? ParseTime(value.toString()) : std::nullopt;
    if (!time) {
        if (error) {
            *error = QStringLiteral("l'ora \"%1\" non è leggibile").arg(QLatin1String(key));
        }
        return false;
    }
    return true;
}

} // namespace

// The opening time is included and the closing time is not: from 08:00 to 10:00, it is open at
// 08:00:00 and no longer at 10:00:00. A closing time at or before the opening time leaves it never
// open.
bool Activity::IsOpenAt(const QDateTime& now) const {
    return (!opens || *opens <= now) && !IsClosedAt(now);
}

bool Activity::IsClosedAt(const QDateTime& now) const {
    return closes && *closes <= now;
}

QByteArray ActivityJson(const Activity& activity) {
    QJsonObject object;
    object.insert(QStringLiteral("titolo"), activity.title);
    object.insert(QStringLiteral("lezione"), activity.lesson);
    object.insert(QStringLiteral("apertura"), TimeValue(activity.opens));
    object.insert(QStringLiteral("chiusura"), TimeValue(activity.closes));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

std::optional<Activity> ParseActivity(const QByteArray& json, const QString& folder,
                                      QString* error) {
    const auto fail = [&](const QString& why) -> std::optional<Activity> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    QJsonParseError parse{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &parse);
    if (parse.error != QJsonParseError::NoError || !document.isObject()) {
        return fail(QStringLiteral("attivita.json non è un oggetto JSON leggibile"));
    }
    const QJsonObject object = document.object();
    Activity activity;
    activity.folder = folder;
    // toString gives an empty text for a missing or non-text value, so the one check below covers
    // those and a blank title.
    activity.title = object.value(QStringLiteral("titolo")).toString().trimmed();
    if (activity.title.isEmpty()) {
        return fail(QStringLiteral("attivita.json non ha un titolo"));
    }
    const QJsonValue lesson = object.value(QStringLiteral("lezione"));
    // An absent key keeps the default lesson name. A null or a number becomes an empty text and is
    // refused by the next check.
    if (!lesson.isUndefined()) {
        activity.lesson = lesson.toString();
    }
    // The lesson lies in the activity's own folder: a name that leads
    // elsewhere is refused.
    if (!IsPlainFileName(activity.lesson)) {
        return fail(QStringLiteral("la lezione \"%1\" non è un nome di file della cartella "
                                   "dell'attività")
                        .arg(activity.lesson));
    }
    // The reason is gathered locally so that fail alone deals with a null `error`; the first bad
    // time ends the test.
    QString why;
    if (!ReadTime(object, "apertura", activity.opens, &why) ||
        !ReadTime(object, "chiusura", activity.closes, &why)) {
        return fail(why);
    }
    return activity;
}

std::optional<Activity> ReadActivity(const ClassFolder& classFolder, const QString& folder,
                                     QString* error) {
    // The path is built from SafeName(folder), while the Activity keeps `folder` as given, so the
    // name passed should already be safe.
    const auto bytes = ReadWholeFile(classFolder.ActivityFile(folder), kMaxSmallFile, error);
    if (!bytes) {
        return std::nullopt;
    }
    return ParseActivity(*bytes, folder, error);
}

std::vector<ActivityEntry> ListActivities(const ClassFolder& classFolder, QString* error) {
    std::vector<ActivityEntry> entries;
    std::error_code ec;
    fs::directory_iterator it(classFolder.Handouts(), ec);
    if (ec) {
        if (error) {
            *error = QStringLiteral("la cartella %1 non si può leggere: %2")
                         .arg(PathText(classFolder.Handouts()), QString::fromStdString(ec.message()));
        }
        return entries;
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        const QString folder = QString::fromStdString(it->path().filename().string());
        if (folder.startsWith(QLatin1Char('.')) || !it->is_directory(ec)) {
            continue;
        }
        if (!fs::exists(it->path() / kActivityFile, ec)) {
            continue;
        }
        ActivityEntry entry;
        entry.folder = folder;
        // Folders are named by SafeName; one made by hand with another name
        // could not be reached the same way from every PC.
        if (IsSafeName(folder)) {
            entry.activity = ReadActivity(classFolder, folder, &entry.error);
        } else {
            // ActivityFile would change this name and look in another folder, so no read is tried.
            // The entry stays in the list to show the name it needs.
            entry.error = QStringLiteral("il nome della cartella \"%1\" non è adatto a una cartella "
                                         "condivisa: rinominarla come \"%2\"")
                              .arg(folder, SafeName(folder));
        }
        entries.push_back(std::move(entry));
    }
    // Directory iteration has no fixed order. The comparison goes by character code, so "Zeta"
    // comes before "alfa".
    std::sort(entries.begin(), entries.end(),
              [](const ActivityEntry& a, const ActivityEntry& b) { return a.folder < b.folder; });
    return entries;
}

} // namespace voltaria::classroom
