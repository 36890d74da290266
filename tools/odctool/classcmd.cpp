// odctool class: the class folder from the command line, for a student
// (list, open, return) and for a teacher (create, status, csv, close,
// reopen), with the same code as the simulator and the teacher's window.
#include "commands.h"
#include "lessonio.h"

#include "voltaria/classroom/classfiles.h"
#include "voltaria/classroom/classstatus.h"
#include "voltaria/classroom/filetimes.h"
#include "voltaria/classroom/readingscsv.h"
#include "voltaria/classroom/studentwork.h"
#include "voltaria/platform/settings.h"
#include "voltaria/platform/userfolders.h"

#include <QDateTime>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <map>

namespace odctool {

namespace {

namespace cr = voltaria::classroom;

const char* const kClassUsage =
    "  class [--class-dir DIR] [--name NAME] ACTION [ARGUMENTS]\n"
    "            the class folder (docs/classroom.md): DIR, else $VOLTARIA_CLASS_DIR,\n"
    "            else the simulator's setting. For a student (named by the login,\n"
    "            shown as NAME): list (the open activities), open ACTIVITY (copies\n"
    "            its lesson into the documents folder and prints its path), return\n"
    "            ACTIVITY [LESSON] (the copy, or LESSON, to the teacher); NAME, else\n"
    "            the name typed in the simulator. For a teacher: create TITLE\n"
    "            LESSON [--opens TIME] [--closes TIME],\n"
    "            status ACTIVITY, csv ACTIVITY (every returned lesson's table\n"
    "            readings), close ACTIVITY, reopen ACTIVITY [--closes TIME]; TIME is\n"
    "            ISO 8601 (2026-12-18T10:00:00Z). Exit status 1 when the class\n"
    "            folder refused (closed, unreachable), 2 for bad arguments\n";

// An empty string stands for an option that was not given, so "--name" with an empty value acts
// like no "--name". The words without dashes keep their order: words[0] is the action, then the
// activity or title, then the lesson file.
struct ClassOptions {
    QString classDir;
    QString name;
    QString opens;
    QString closes;
    std::vector<QString> words;
};

// Hands back the status it is given, so a caller can report and return in one statement. With
// status 0 it serves as a plain notice on standard error.
int Fail(const QString& text, int status) {
    std::fprintf(stderr, "odctool: class: %s\n", text.toUtf8().constData());
    return status;
}

// Options may stand before, between or after the words: "reopen lab --closes T" gives the words
// "reopen" and "lab" and sets closes to T. An option given twice keeps its last value. Which
// options suit which action is not checked here.
bool Parse(const std::vector<std::string>& args, ClassOptions& options) {
    std::map<std::string, QString*> valued = {
        {"--class-dir", &options.classDir}, {"--name", &options.name}, {"--opens", &options.opens},
        {"--closes", &options.closes}};
    for (size_t k = 0; k < args.size(); ++k) {
        const auto it = valued.find(args[k]);
        if (it != valued.end()) {
            // This test must come before the index moves on, since the value is taken from the
            // next argument whatever it looks like, even one that starts with dashes.
            if (k + 1 >= args.size()) {
                Fail(QStringLiteral("%1 needs a value").arg(QString::fromStdString(args[k])), 2);
                return false;
            }
            *it->second = QString::fromStdString(args[++k]);
        } else if (args[k].rfind("--", 0) == 0) {
            // Only two dashes make an option; an argument such as "-x" goes on as an ordinary
            // word.
            Fail(QStringLiteral("unknown option \"%1\"").arg(QString::fromStdString(args[k])), 2);
            return false;
        } else {
            options.words.push_back(QString::fromStdString(args[k]));
        }
    }
    return true;
}

// A missing time prints as "-", so the columns of a tab-separated line keep their places.
QString Shown(const std::optional<QDateTime>& time) {
    return time ? cr::TimeText(*time) : QStringLiteral("-");
}

// Class calls this only for "list", "open" and "return", with at least one word present. The first
// two return from their own branches, and whatever is left is handled as a return.
int Student(const cr::ClassFolder& folder, const ClassOptions& options) {
    const QString& action = options.words[0];
    cr::Student student{cr::CurrentLogin(), options.name};
    // One UTC moment serves the whole command, so an activity is judged open or closed against a
    // single time.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (action == QLatin1String("list")) {
        QString error;
        const auto open = cr::OpenActivities(folder, now, &error);
        // An empty list is a normal result: with no open activity nothing is printed and the
        // status is 0. Only a filled error text means failure.
        if (!error.isEmpty()) {
            return Fail(error, 1);
        }
        for (const cr::Activity& activity : open) {
            std::printf("%s\t%s\t%s\n", activity.folder.toUtf8().constData(),
                        activity.title.toUtf8().constData(), Shown(activity.closes).toUtf8().constData());
        }
        return 0;
    }
    // "list" is done by now; both other actions read words[1], which does not exist before this
    // check.
    if (options.words.size() < 2) {
        return Fail(QStringLiteral("%1 needs an activity").arg(action), 2);
    }
    const QString& activity = options.words[1];
    const auto documents = voltaria::platform::StudentLessonFolder();
    if (action == QLatin1String("open")) {
        const cr::OpenResult opened = cr::OpenActivity(folder, activity, student, documents, now);
        if (!opened.ok) {
            return Fail(opened.message, 1);
        }
        // An activity can open and still bring a message. It goes to standard error with the
        // returned 0 ignored, so standard output holds the path alone and a script can use it
        // directly.
        if (!opened.message.isEmpty()) {
            Fail(opened.message, 0);
        }
        std::printf("%s\n", opened.copy.c_str());
        return 0;
    }
    // return
    const std::filesystem::path lesson = options.words.size() > 2
                                             ? cr::PathOf(options.words[2])
                                             : cr::StudentCopy(documents, activity);
    QString why;
    // Without a LESSON word the file is the copy in the same documents folder that "open" is
    // given. A file that cannot be read ends with 2, as a bad argument; 1 is kept for a return
    // that the class folder refuses.
    const auto bytes = cr::ReadWholeFile(lesson, cr::kMaxLessonFile, &why);
    if (!bytes) {
        return Fail(why, 2);
    }
    const cr::ReturnResult result = cr::ReturnLesson(folder, activity, student, *bytes, {});
    // Any status other than Returned counts as a refusal, and its message goes to standard error
    // instead of standard output.
    if (result.status != cr::ReturnStatus::Returned) {
        return Fail(result.message, 1);
    }
    std::printf("%s\n", result.message.toUtf8().constData());
    return 0;
}

// Class calls this only for the five teacher actions. "create", "close" and "reopen" are finished
// first; "csv" and "status" share the reading of the activity and its returns, and what is not
// "csv" prints the status table.
int Teacher(const cr::ClassFolder& folder, const ClassOptions& options) {
    const QString& action = options.words[0];
    // Both times are parsed before the action is looked at, so an unreadable one stops the command
    // before anything is created or changed.
    const auto opens = cr::ParseTime(options.opens);
    const auto closes = cr::ParseTime(options.closes);
    for (const auto& [text, time] : {std::pair{options.opens, opens}, std::pair{options.closes, closes}}) {
        // An option left out has empty text and passes; only text that was given but yields no
        // time is refused.
        if (!text.isEmpty() && !time) {
            return Fail(QStringLiteral("\"%1\" is not an ISO 8601 time").arg(text), 2);
        }
    }
    QString error;
    if (action == QLatin1String("create")) {
        // The count is exact, so a title of several words must be quoted: create Ohm law a.odc has
        // four words and is refused, create "Ohm law" a.odc has three.
        if (options.words.size() != 3) {
            return Fail(QStringLiteral("create needs a title and a lesson"), 2);
        }
        const auto made = cr::CreateActivity(folder, options.words[1], cr::PathOf(options.words[2]),
                                             opens, closes, &error);
        if (!made) {
            return Fail(error, 1);
        }
        std::printf("%s\n", made->folder.toUtf8().constData());
        return 0;
    }
    if (options.words.size() != 2) {
        return Fail(QStringLiteral("%1 needs an activity").arg(action), 2);
    }
    const QString& name = options.words[1];
    // These two change the activity by its name and need no returns, so they finish before the
    // reading below. A new closing time is passed on by "reopen" alone.
    if (action == QLatin1String("close") || action == QLatin1String("reopen")) {
        const auto changed = action == QLatin1String("close")
                                 ? cr::CloseActivity(folder, name, &error)
                                 : cr::ReopenActivity(folder, name, closes, &error);
        return changed ? 0 : Fail(error, 1);
    }
    const auto activity = cr::ReadActivity(folder, name, &error);
    if (!activity) {
        return Fail(error, 1);
    }
    const auto rows = cr::ScanReturns(folder, *activity, &error);
    // The rows cannot show a failure themselves, since an activity without returns may simply have
    // none; the error text decides.
    if (!error.isEmpty()) {
        return Fail(error, 1);
    }
    if (action == QLatin1String("csv")) {
        std::fputs(cr::ReadingsCsv(rows).c_str(), stdout);
        return 0;
    }
    // Each line has five tab-separated columns: file name, shown name, state, opened and returned.
    // A late return adds a sixth, so a reader of this output must accept both lengths.
    for (const cr::StudentRow& row : rows) {
        std::printf("%s\t%s\t%s\t%s\t%s%s\n", row.fileName.toUtf8().constData(),
                    row.ShownName().toUtf8().constData(), cr::StateText(row.state).toUtf8().constData(),
                    Shown(row.opened).toUtf8().constData(), Shown(row.returned).toUtf8().constData(),
                    row.late ? "\tdopo la chiusura" : "");
    }
    return 0;
}

// Settles the folder and the name, then picks the role from the action word. Help is answered
// first, so it works without a class folder.
int Class(const std::vector<std::string>& args, const GlobalOptions&) {
    if (WantsHelp(args)) {
        PrintHelp(kClassUsage);
        return 0;
    }
    ClassOptions options;
    if (!Parse(args, options)) {
        return 2;
    }
    if (options.words.empty()) {
        return Fail(QStringLiteral("an action is needed (see odctool class --help)"), 2);
    }
    const auto settings = voltaria::platform::SettingsStore::ForSimulator();
    const auto root = cr::ChooseClassFolder(
        options.classDir, QString::fromStdString(settings.GetString(cr::kSettingsSection,
                                                                   cr::kFolderValue, "")));
    if (!root) {
        return Fail(QStringLiteral("no class folder: give --class-dir or set %1")
                        .arg(QLatin1String(cr::kClassDirVariable)),
                    2);
    }
    // "--name" wins over the stored name. With neither, the name stays empty and the student is
    // known by the login alone.
    if (options.name.isEmpty()) {
        // The name the student typed in the simulator.
        options.name = QString::fromStdString(
            settings.GetString(cr::kSettingsSection, cr::kDisplayNameValue, ""));
    }
    const cr::ClassFolder folder(*root);
    // A new action must be added to one of these lists and also get its own branch in Student or
    // Teacher; otherwise it would run as "return" or as "status", their last cases.
    static const std::vector<QString> student = {QStringLiteral("list"), QStringLiteral("open"),
                                                 QStringLiteral("return")};
    static const std::vector<QString> teacher = {QStringLiteral("create"), QStringLiteral("status"),
                                                 QStringLiteral("csv"), QStringLiteral("close"),
                                                 QStringLiteral("reopen")};
    const QString& action = options.words[0];
    if (std::find(student.begin(), student.end(), action) != student.end()) {
        return Student(folder, options);
    }
    if (std::find(teacher.begin(), teacher.end(), action) != teacher.end()) {
        return Teacher(folder, options);
    }
    // Reached only once a class folder is found; without one, a mistyped action gets the message
    // about the folder instead.
    return Fail(QStringLiteral("unknown action \"%1\"").arg(action), 2);
}

// The static object enters the command in the list before main runs; 90 puts it after commands
// with smaller numbers, such as check with 35.
const CommandRegistration kClassCommand({"class", kClassUsage, Class, 90});

} // namespace

} // namespace odctool
