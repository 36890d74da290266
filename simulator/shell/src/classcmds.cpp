/*
 * Runs the student's class commands: choosing the folder and an activity, opening the activity as
 * a lesson, and handing the current lesson in. The folder and display name live in the program
 * settings and are read again by each command, so what Remember writes is in force for the next
 * call. The class folder work is done by the classroom functions; the code here gathers their
 * arguments, tells the user the outcome and keeps the document's modified flag in step.
 */
#include "voltaria/shell/classcmds.h"

#include "voltaria/classroom/activity.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/settings.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/platform/userfolders.h"
#include "voltaria/shell/classactivitiesdlg.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/vl32eapp.h"

#include <QDateTime>
#include <QInputDialog>
#include <QStringList>

namespace voltaria::shell {

namespace cr = classroom;

namespace {

void Tell(const QString& text, platform::MsgIcon icon) {
    // The message road takes the program's 8-bit texts.
    platform::ShowMessage(platform::EncodeCp1252(text), {}, icon);
}

} // namespace

// The frame is the parent and so deletes this object. The object name is the key by which Of finds
// it again.
CClassCommands::CClassCommands(CMainFrame& frame, CVL32EApp& app)
    : QObject(&frame), frame_(frame), app_(app) {
    setObjectName(QStringLiteral("classCommands"));
}

CClassCommands::~CClassCommands() = default;

// One object per frame: the first call creates it, later calls find it among the frame's direct
// children. The name searched for must stay equal to the one set in the constructor, or each call
// would add another object.
CClassCommands& CClassCommands::Of(CMainFrame& frame, CVL32EApp& app) {
    if (auto* commands = frame.findChild<CClassCommands*>(QStringLiteral("classCommands"),
                                                          Qt::FindDirectChildrenOnly)) {
        return *commands;
    }
    return *new CClassCommands(frame, app);
}

// A missing setting reads as empty text, and ChooseClassFolder decides whether that gives a
// folder. Callers must be ready for no value.
std::optional<cr::ClassFolder> CClassCommands::Folder() const {
    const auto stored = app_.Settings().GetString(cr::kSettingsSection, cr::kFolderValue, "");
    const auto root = cr::ChooseClassFolder({}, QString::fromStdString(stored));
    if (!root) {
        return std::nullopt;
    }
    return cr::ClassFolder(*root);
}

cr::Student CClassCommands::CurrentStudent() const {
    const auto name = app_.Settings().GetString(cr::kSettingsSection, cr::kDisplayNameValue, "");
    return cr::Student{cr::CurrentLogin(), QString::fromStdString(name)};
}

void CClassCommands::Remember(const QString& folder, const QString& displayName) {
    auto& settings = app_.Settings();
    settings.SetString(cr::kSettingsSection, cr::kFolderValue, folder.toStdString());
    // An empty name removes the entry. CurrentStudent then reads its default, which is empty too.
    if (displayName.isEmpty()) {
        settings.Remove(cr::kSettingsSection, cr::kDisplayNameValue);
    } else {
        settings.SetString(cr::kSettingsSection, cr::kDisplayNameValue, displayName.toStdString());
    }
}

void CClassCommands::Activities() {
    const auto folder = Folder();
    CClassActivitiesDlg dialog(folder ? cr::PathText(folder->Root()) : QString(),
                               CurrentStudent().displayName, &frame_);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    // Done even when the dialog was closed without a choice, so the folder and name typed are
    // kept. It must also precede OpenActivity, which reads the folder from the settings and not
    // from the dialog.
    Remember(dialog.Folder(), dialog.DisplayName());
    if (chosen) {
        OpenActivity(dialog.Chosen());
    }
}

bool CClassCommands::OpenActivity(const QString& activity) {
    const auto folder = Folder();
    if (!folder) {
        Tell(QStringLiteral("Nessuna cartella della classe è impostata."), platform::MsgIcon::Warning);
        return false;
    }
    const auto documents = platform::StudentLessonFolder();
    const cr::OpenResult opened = cr::OpenActivity(*folder, activity, CurrentStudent(), documents,
                                                   QDateTime::currentDateTimeUtc());
    if (!opened.ok) {
        Tell(opened.message, platform::MsgIcon::Warning);
        return false;
    }
    // A successful opening may carry a message as well; it is shown before the lesson opens. The
    // final result is that of OpenLesson, so a copy that was made but did not load still returns
    // false.
    if (!opened.message.isEmpty()) {
        Tell(opened.message, platform::MsgIcon::Information);
    }
    return app_.OpenLesson(opened.copy);
}

// The activity comes from the argument, else from the document's path, else from a question to the
// student. Each early exit returns Failed before anything has been handed in.
cr::ReturnResult CClassCommands::ReturnToTeacher(const QString& chosen) {
    cr::ReturnResult result;
    CVL32EDoc* doc = frame_.CurrentDocument();
    const auto folder = Folder();
    // Fills the shared result, tells the user and returns it, so that a failing check is a single
    // statement.
    const auto fail = [&](const QString& text) {
        result.status = cr::ReturnStatus::Failed;
        result.message = text;
        Tell(text, platform::MsgIcon::Warning);
        return result;
    };
    if (!doc) {
        return fail(QStringLiteral("Nessuna lezione da consegnare."));
    }
    if (!folder) {
        return fail(QStringLiteral("Nessuna cartella della classe è impostata: sceglila in File › "
                                   "Attività della classe..."));
    }
    QString activity = chosen;
    if (activity.isEmpty()) {
        activity = cr::ActivityOfCopy(doc->path).value_or(QString());
    }
    if (activity.isEmpty()) {
        // Not an activity's copy: the student says which activity it answers.
        QString error;
        const auto open = cr::OpenActivities(*folder, QDateTime::currentDateTimeUtc(), &error);
        // An empty list has two meanings, told apart by the error text: nothing is open, or the
        // folder could not be read.
        if (open.empty()) {
            return fail(error.isEmpty() ? QStringLiteral("Nessuna attività aperta a cui consegnare.")
                                        : QStringLiteral("La cartella della classe non è "
                                                         "raggiungibile (%1).")
                                              .arg(error));
        }
        QStringList titles;
        for (const cr::Activity& a : open) {
            titles << a.title;
        }
        bool ok = false;
        const QString title = QInputDialog::getItem(&frame_, QStringLiteral("Consegna al docente"),
                                                    QStringLiteral("Attività:"), titles, 0, false, &ok);
        // Cancelling gives Failed with an empty message and shows nothing, since the student
        // already knows.
        if (!ok) {
            result.status = cr::ReturnStatus::Failed;
            return result;
        }
        activity = open[size_t(titles.indexOf(title))].folder;
    }
    const auto bytes = doc->WriteBytes();
    if (!bytes) {
        return fail(QStringLiteral("La lezione non si può scrivere: non è stata consegnata."));
    }
    // The work is kept in the student's own copy first, whatever the
    // network does next.
    const auto copy = cr::ActivityOfCopy(doc->path) == activity
                          ? doc->path
                          : cr::StudentCopy(platform::StudentLessonFolder(), activity);
    // The copy is the document's own path if that already belongs to this activity, otherwise a
    // path in the student's lesson folder. A lesson from elsewhere handed in for activity A
    // therefore goes to A's copy, not over its own file.
    result = cr::ReturnLesson(*folder, activity, CurrentStudent(), *bytes, copy);
    // The document counts as saved only if the local copy was written and is the very file it was
    // opened from. This holds even when the hand-in itself failed; when the copy went to another
    // path, the flag stays as it was.
    if (result.status != cr::ReturnStatus::NotSavedLocally && copy == doc->path) {
        doc->modified = false;
    }
    Tell(result.message, result.status == cr::ReturnStatus::Returned ? platform::MsgIcon::Information
                                                                       : platform::MsgIcon::Warning);
    return result;
}

} // namespace voltaria::shell
