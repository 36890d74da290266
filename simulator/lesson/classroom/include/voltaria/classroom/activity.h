// An activity: a lesson the teacher hands out to the class, described by
// consegne/<activity>/attivita.json:
//
//   {"titolo": "Legge di Ohm", "lezione": "lezione.odc",
//    "apertura": "2026-12-18T08:00:00Z", "chiusura": "2026-12-18T10:00:00Z"}
//
// "apertura" and "chiusura" may be null (open from the start, never
// closing). The activity is open from its opening time to its closing time,
// measured by the server's clock (filetimes.h).
#pragma once

#include "voltaria/classroom/classfolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace voltaria::classroom {

struct Activity {
    QString folder; // its folder's name under consegne/ and raccolta/
    QString title;
    QString lesson = QString::fromLatin1(kHandoutLesson); // a file in its folder
    std::optional<QDateTime> opens;
    std::optional<QDateTime> closes;

    // Open at that time: opened and not yet closed.
    bool IsOpenAt(const QDateTime& now) const;
    // Closed at that time (a closing time reached); not yet opened is not
    // closed.
    bool IsClosedAt(const QDateTime& now) const;
};

// The JSON text of an activity, and the activity of a JSON text. Reading
// refuses (nothing, with the reason in Italian) a text that is not such an
// object, a title that is missing, a lesson that is not a plain file name
// (no folders, no "..") and a time that cannot be read.
QByteArray ActivityJson(const Activity& activity);
std::optional<Activity> ParseActivity(const QByteArray& json, const QString& folder,
                                      QString* error = nullptr);

// Reads consegne/<folder>/attivita.json.
std::optional<Activity> ReadActivity(const ClassFolder& classFolder, const QString& folder,
                                     QString* error = nullptr);

struct ActivityEntry {
    QString folder;
    std::optional<Activity> activity; // nothing: `error` says why
    QString error;
};

// Every activity folder under consegne/ that holds an attivita.json, by
// folder name (an activity still being made has none yet and is left out).
// `error` tells when consegne/ itself cannot be read (the server is down).
std::vector<ActivityEntry> ListActivities(const ClassFolder& classFolder, QString* error = nullptr);

} // namespace voltaria::classroom
