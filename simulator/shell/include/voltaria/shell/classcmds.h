// The class folder in the student's program: File › "Attività della
// classe..." (the open activities, one opened as the student's own copy) and
// File › "Consegna al docente" (the shown lesson returned to the teacher).
// The rules are the classroom library's; this only asks and tells.
#pragma once

#include "voltaria/classroom/classfolder.h"
#include "voltaria/classroom/studentwork.h"

#include <QObject>
#include <QString>

#include <optional>

class CMainFrame;
class CVL32EApp;

namespace voltaria::shell {

class CClassCommands : public QObject {
    Q_OBJECT
public:
    CClassCommands(CMainFrame& frame, CVL32EApp& app);
    ~CClassCommands() override;

    // The frame's class commands, made on first use.
    static CClassCommands& Of(CMainFrame& frame, CVL32EApp& app);

    // The class folder in force (command line, environment, settings).
    std::optional<classroom::ClassFolder> Folder() const;
    // The student as the settings know them.
    classroom::Student CurrentStudent() const;
    // Keeps the folder and the display name in the settings.
    void Remember(const QString& folder, const QString& displayName);

    // "Attività della classe...": the dialog; the chosen activity opens.
    void Activities();
    // Opens an activity as the student's copy and shows it; false after a
    // message when it could not be opened.
    bool OpenActivity(const QString& activity);
    // "Consegna al docente": returns the shown lesson. The activity is the
    // one the lesson is a copy of; `activity` chooses another (the dialog
    // asks when the lesson is no activity's copy). The result, also shown.
    classroom::ReturnResult ReturnToTeacher(const QString& activity = {});

private:
    CMainFrame& frame_;
    CVL32EApp& app_;
};

} // namespace voltaria::shell
