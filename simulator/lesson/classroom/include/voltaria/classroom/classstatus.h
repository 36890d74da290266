// The teacher's side of the class folder: making, closing and reopening
// activities, and what raccolta/<activity>/ says about each student.
#pragma once

#include "voltaria/classroom/activity.h"
#include "voltaria/classroom/classfolder.h"

#include <QDateTime>
#include <QString>

#include <filesystem>
#include <optional>
#include <vector>

namespace voltaria::classroom {

enum class StudentState {
    Opened,   // opened the activity, returned nothing yet
    Arriving, // a returned lesson is there but not yet whole ("in arrivo")
    Returned, // a whole lesson, as its receipt describes it
};

struct StudentRow {
    QString fileName;    // the student's part of the file names
    QString displayName; // from the receipt or the mark; empty when none
    std::optional<QDateTime> opened;   // the server's time of the mark
    std::optional<QDateTime> returned; // the server's time of the whole lesson
    StudentState state = StudentState::Opened;
    bool late = false;   // returned after the activity's closing time
    std::filesystem::path lesson; // the returned lesson (when there is one)

    QString ShownName() const { return displayName.isEmpty() ? fileName : displayName; }
};

// Every student that left something in raccolta/<activity>/, by file name.
// Temporary files of writes still under way are not students. `error`
// tells when the folder cannot be read.
std::vector<StudentRow> ScanReturns(const ClassFolder& classFolder, const Activity& activity,
                                    QString* error = nullptr);

// The activity's folder name for a title, and whether one is free.
QString ActivityFolderFor(const QString& title);

// Makes an activity: consegne/<folder>/ with the lesson as lezione.odc,
// raccolta/<folder>/ (group-writable as the umask allows, with the sticky
// bit: a student may not remove or replace another student's files), and
// attivita.json last, so that students never see a half-made activity.
// Refuses a folder that exists already and a lesson file that cannot be
// read. The activity made, or nothing with the reason in Italian.
std::optional<Activity> CreateActivity(const ClassFolder& classFolder, const QString& title,
                                       const std::filesystem::path& lesson,
                                       const std::optional<QDateTime>& opens,
                                       const std::optional<QDateTime>& closes,
                                       QString* error = nullptr);

// Closes an activity now, by the server's clock (its closing time becomes
// the present time), or reopens it with a new closing time (nothing: never
// closing). The activity as written, or nothing with the reason.
std::optional<Activity> CloseActivity(const ClassFolder& classFolder, const QString& folder,
                                      QString* error = nullptr);
std::optional<Activity> ReopenActivity(const ClassFolder& classFolder, const QString& folder,
                                       const std::optional<QDateTime>& closes,
                                       QString* error = nullptr);

// The Italian word for a state as the teacher's table shows it.
QString StateText(StudentState state);

} // namespace voltaria::classroom
