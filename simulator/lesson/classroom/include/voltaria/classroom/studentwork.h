// What a student's simulator does with the class folder: list the open
// activities, open one as a copy in the student's own documents, and return
// the lesson to the teacher.
#pragma once

#include "voltaria/classroom/activity.h"
#include "voltaria/classroom/classfolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace voltaria::classroom {

struct Student {
    QString login;       // the login name (files are named after it)
    QString displayName; // what the student typed, may be empty

    // The name of the student's files in raccolta/: the login made safe.
    QString FileName() const;
    // What the teacher reads: the display name, else the login.
    QString ShownName() const;
};

// The login name of this user: $USER, else $LOGNAME, else the password
// database's entry.
QString CurrentLogin();

// The open activities, as the student's clock sees them. The decisive check
// is the server's, made when the lesson is returned.
std::vector<Activity> OpenActivities(const ClassFolder& classFolder, const QDateTime& now,
                                     QString* error = nullptr);

// The student's copies live in <documents folder>/Classe/<activity>.odc.
inline constexpr const char* kCopiesFolder = "Classe";
std::filesystem::path StudentCopy(const std::filesystem::path& documents, const QString& activity);
// The activity a lesson path is the student's copy of, nothing for any
// other lesson.
std::optional<QString> ActivityOfCopy(const std::filesystem::path& lesson);

struct OpenResult {
    bool ok = false;
    std::filesystem::path copy; // the lesson to open
    bool existing = false;      // the copy was there already and is kept
    QString message;            // Italian: why it failed, or a note
};

// Opens an activity for the student: copies its lesson into the student's
// documents (a copy already there holds the student's work and is kept)
// and leaves the "opened" mark in raccolta/<activity>/. An activity that is
// not open is refused; a mark that cannot be written is only a note.
OpenResult OpenActivity(const ClassFolder& classFolder, const QString& activity,
                        const Student& student, const std::filesystem::path& documents,
                        const QDateTime& now);

enum class ReturnStatus {
    Returned,
    Closed,        // the activity no longer accepts returns
    Unreachable,   // the class folder (or the activity) cannot be reached
    Failed,        // the server refused the write
    NotSavedLocally, // the student's own copy could not be written: nothing sent
};

struct ReturnResult {
    ReturnStatus status = ReturnStatus::Failed;
    QString message;        // Italian, for the student
    QDateTime returnedAt;   // the server's time of the return
};

// Where a return is, for tests that make the folder fail between steps.
enum class ReturnStep { Checked, LessonWritten };

// Returns the lesson `bytes` for the student: first writes them over the
// student's own copy `ownCopy` (when given), so the work is kept whatever
// happens next; then, in raccolta/<activity>/, the lesson as
// <student>.odc (a temporary file renamed over the old one, so a first
// return is replaced only by a whole second one) and, last, its receipt
// <student>.consegna.json with its size and SHA-256. A return after the
// activity's closing time (by the server's clock) is refused.
ReturnResult ReturnLesson(const ClassFolder& classFolder, const QString& activity,
                          const Student& student, const QByteArray& bytes,
                          const std::filesystem::path& ownCopy,
                          const std::function<void(ReturnStep)>& between = {});

} // namespace voltaria::classroom
