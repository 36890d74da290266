// teacherpeer: plays the teacher program of the student link, for tests and
// for teachers' scripts. "test" hands a lesson to the running student
// program, "wait" reports when the student left it or ended, "exit" ends the
// teacher, "show" prints the shared block. A resident teacher process
// (started by "test" when none runs) holds the mutex and the block and
// listens for the student program's messages.
#include "journal.h"
#include "lessoncopy.h"
#include "resident.h"
#include "voltaria/shell/localmsg.h"
#include "voltaria/shell/mapfileclient.h"
#include "voltaria/shell/teacherproto.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>
#include <QTimeZone>

#include <cstdio>
#include <string>
#include <vector>

namespace {

namespace vs = voltaria::shell;
namespace t = voltaria::shell::teacher;
using teacherpeer::Entry;
using teacherpeer::Journal;

// Exit statuses: done; the work failed (nobody answered, no teacher); the
// command line or its input is wrong.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadInput = 2;

void PrintUsage(std::FILE* out) {
    std::fputs("usage: teacherpeer COMMAND [--timeout SECONDS]\n"
               "\n"
               "  test LESSON.odc  hand a copy of the lesson to the running student program as\n"
               "                   a test and wait until the student program has joined\n"
               "                   (prints WANTSTUDENTTESTOK and the copy, where the\n"
               "                   student's work is saved; LESSON.odc is never written)\n"
               "  wait             wait until the student leaves the program with a changed\n"
               "                   lesson (prints VLS_LOSTACTIVE and the saved lesson) or\n"
               "                   ends it during a test (prints VLS_EXIT)\n"
               "  reload           ask the student program to read the test lesson again\n"
               "  exit             tell the student program that the teacher ends, and end it\n"
               "  show             print the shared block\n"
               "  serve            be the resident teacher in this process (\"test\" starts\n"
               "                   one when none runs)\n"
               "\n"
               "--timeout: how long test, reload and exit wait for the student program\n"
               "(default 30 seconds) and wait waits (default: until something comes).\n"
               "Exit status: 0 done, 1 the work failed (no student program answered, no\n"
               "teacher runs, nothing came in time), 2 a wrong command line or lesson.\n",
               out);
}

// Returns the status it was given, so that a caller can report and leave in one statement.
int Fail(int status, const std::string& text) {
    std::fprintf(stderr, "teacherpeer: %s\n", text.c_str());
    return status;
}

// Whether a teacher program holds the mutex (tested by taking it a moment).
bool TeacherRunning() {
    // Getting the mutex proves that nobody held it. A failure for another reason than an existing
    // holder also counts as no teacher, because only AlreadyExists() answers yes.
    vs::CNamedMutex probe;
    if (probe.Create(t::kTeacherMutex)) {
        return false;
    }
    return probe.AlreadyExists();
}

// The block of the running teacher, with its window in it.
bool AttachRunning(vs::CTeacherBlock& block, int waitMs) {
    // The body runs before the deadline is looked at, so a wait of 0 still makes one full try. The
    // resident writes its window handle last, after its socket listens; a handle other than 0
    // therefore means that it can take messages, while the mutex or the block alone could belong
    // to a teacher still starting.
    QDeadlineTimer deadline(waitMs);
    do {
        if (TeacherRunning() && block.Attach() && block.U32(t::kTeacherWindow) != 0) {
            return true;
        }
        block.Detach();
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

// Starts the resident teacher when none runs.
bool EnsureResident(vs::CTeacherBlock& block, std::string* error) {
    if (AttachRunning(block, 0)) {
        return true;
    }
    // Started detached, the resident outlives this command. Its three standard streams go to the
    // null device, because an inherited output pipe would stay open and keep a script waiting that
    // reads this command's output to the end.
    QProcess resident;
    resident.setProgram(QCoreApplication::applicationFilePath());
    resident.setArguments({QStringLiteral("serve")});
    resident.setStandardInputFile(QProcess::nullDevice());
    resident.setStandardOutputFile(QProcess::nullDevice());
    resident.setStandardErrorFile(QProcess::nullDevice());
    if (!resident.startDetached()) {
        *error = "the resident teacher cannot be started";
        return false;
    }
    // The resident itself tries for about two seconds to get the mutex (20 tries, 100 ms apart),
    // so the five seconds here leave room for that. If two commands start a resident at once, the
    // loser ends and both commands attach to the winner.
    if (!AttachRunning(block, 5000)) {
        *error = "the resident teacher did not start";
        return false;
    }
    return true;
}

// Zero stands for a time never set and prints as "-". Other values print in UTC with the raw
// number behind: 86400 gives "1970-01-02T00:00:00Z (86400)".
std::string TimeText(uint32_t seconds) {
    if (seconds == 0) {
        return "-";
    }
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
               .toString(Qt::ISODate)
               .toStdString() +
           " (" + std::to_string(seconds) + ")";
}

int Show() {
    vs::CTeacherBlock block;
    // Attaches without asking for a running teacher, unlike the commands that send messages, so a
    // block can be shown together with "teacher running: no".
    if (!block.Attach()) {
        return Fail(kFailed, "no block: " + block.Error());
    }
    auto path = [&](std::size_t offset) {
        // An empty field and an unreadable one both may lack a text; asking for emptiness
        // separately lets the first print as "-" and the second with its reason.
        const bool empty = block.PathFieldEmpty(offset);
        std::string why;
        const auto text = block.PathField(offset, &why);
        return text ? *text : empty ? std::string("-") : "(unreadable: " + why + ")";
    };
    std::printf("teacher running:  %s\n", TeacherRunning() ? "yes" : "no");
    std::printf("teacher window:   %u\n", block.U32(t::kTeacherWindow));
    std::printf("student window:   %u\n", block.U32(t::kStudentWindow));
    std::printf("student program:  %s\n", path(t::kProgramPath).c_str());
    std::printf("lesson:           %s\n", path(t::kLessonPath).c_str());
    std::printf("reference time:   %s\n", TimeText(block.U32(t::kReferenceTime)).c_str());
    std::printf("last save:        %s\n", TimeText(block.U32(t::kSaveTime)).c_str());
    std::printf("last load:        %s\n", TimeText(block.U32(t::kLoadTime)).c_str());
    std::printf("saved on leaving: %u\n", block.U32(t::kSavedFlag));
    std::printf("flag 808:         %u\n", block.U32(t::kTeacherFlag));
    return kDone;
}

// The first entry past the cursor with one of those names; the cursor moves
// past it.
std::optional<Entry> Next(const Journal& journal, std::initializer_list<std::string_view> names) {
    // Entries with other names that lie before the match are skipped for good. With the cursor at
    // 0 and the wanted name at index 2, the cursor becomes 3 and entries 0 and 1 are not looked at
    // again. Without a match the cursor stays, so a polling caller scans the same entries once
    // more together with the new ones.
    const std::vector<Entry> entries = journal.Read();
    for (std::size_t i = journal.Cursor(); i < entries.size(); ++i) {
        for (std::string_view name : names) {
            if (entries[i].name == name) {
                journal.SetCursor(i + 1);
                return entries[i];
            }
        }
    }
    return std::nullopt;
}

// Checks the lesson, copies it, makes sure a resident runs, then writes the copy's path into the
// block and asks a student program to take it. Success needs two things: the join message in the
// journal, which the resident writes, and the block still naming our copy afterwards.
int Test(const std::string& lesson, int timeoutMs) {
    const QFileInfo info(QString::fromStdString(lesson));
    if (!info.isFile() || !info.isReadable()) {
        return Fail(kBadInput, lesson + ": no readable lesson file");
    }
    std::string error;
    const auto journal = Journal::Open(&error);
    if (!journal) {
        return Fail(kFailed, error);
    }
    // The student saves its work into the lesson it was given: it gets a
    // copy, and the teacher's own file is never written.
    const auto copy =
        teacherpeer::CopyForTest(info.absoluteFilePath().toStdString(), journal->Folder(), &error);
    if (!copy) {
        return Fail(kFailed, error);
    }
    // A copy that was never handed over is not left behind.
    bool handed = false;
    // Covers each return below, such as a path that is too long, a resident that does not start or
    // a refusal by the student.
    const auto cleanup = qScopeGuard([&] {
        if (!handed) {
            std::error_code ec;
            std::filesystem::remove(*copy, ec);
        }
    });
    const std::string path = copy->string();
    // Tested before a resident is started, so a path that cannot fit the block's field has no
    // effect beyond the copy, which the guard removes.
    if (path.size() >= t::kPathFieldSize) {
        return Fail(kFailed, path + ": the path of the copy is longer than 259 bytes");
    }
    vs::CTeacherBlock block;
    if (!EnsureResident(block, &error)) {
        return Fail(kFailed, error);
    }
    // One deadline covers all attempts, the search for a student program and the wait for its
    // joining; a repeated attempt gets only the time that is left.
    QDeadlineTimer deadline(timeoutMs);
    // The student program writes the lesson it shows at 528 whenever it is
    // activated while a teacher runs; an activation that comes between our
    // writing and its reading joins it with another lesson. Then the lesson
    // is handed over again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The block has to be complete before the message goes out, since the student program
        // reads the lesson path from it when it handles the message.
        block.SetPathField(t::kLessonPath, path);
        block.SetU32(t::kReferenceTime, vs::BlockTimeNow());
        block.SetU32(t::kSavedFlag, 0);
        // Moves the cursor to the end of the journal before asking, so a join message from an
        // earlier test is not taken for this one. Done after the sending, it could skip the very
        // answer that is awaited.
        journal->SetCursor(journal->Read().size());

        // The linked student program, or any that answers; a student
        // program that is still starting is waited for.
        std::optional<int> answer;
        do {
            // The resident listens too and answers 0 to this message, which would look like a
            // refusal; its own handle is therefore left out of the candidates.
            const uint32_t teacher = block.U32(t::kTeacherWindow);
            std::vector<uint32_t> students;
            // The linked student program is asked first. The loop below leaves its handle out, so
            // it is not asked twice in one round.
            if (const uint32_t linked = block.U32(t::kStudentWindow); linked != 0) {
                students.push_back(linked);
            }
            for (uint32_t handle : vs::ListeningEndpoints()) {
                if (handle != teacher && (students.empty() || handle != students.front())) {
                    students.push_back(handle);
                }
            }
            for (uint32_t handle : students) {
                // The remaining time is 0 once the deadline has passed; the lower bound of 1 ms
                // keeps the timeout positive, so that even "--timeout 0" makes one attempt.
                answer = vs::SendMessageTo(
                    handle, t::kWantStudentTest,
                    static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
                if (answer) {
                    break;
                }
            }
            if (!answer) {
                QThread::msleep(100);
            }
        } while (!answer && !deadline.hasExpired());
        if (!answer) {
            return Fail(kFailed, "no student program answers");
        }
        // Once a student program has accepted, the copy may hold its work. The flag therefore
        // stays set when a later attempt is refused, and the guard keeps the file.
        handed = handed || *answer == 1;
        // The first program that answers decides: a refusal ends the command and is not passed on
        // to the next candidate.
        if (*answer != 1) {
            return Fail(kFailed, "the student program refused the test (the student is busy in a "
                                 "dialog, a menu or a drag, or the lesson cannot be opened)");
        }
        bool joined = false;
        do {
            if (Next(*journal, {t::kWantStudentTestOk})) {
                joined = true;
                break;
            }
            QThread::msleep(50);
        } while (!deadline.hasExpired());
        // No join message came before the deadline, so another attempt would have no time left.
        // The copy stays, as the student program did accept it.
        if (!joined) {
            break;
        }
        // A different path here means that the student program wrote its own lesson over ours
        // before reading it; the loop then writes the block again and asks anew, three attempts in
        // all.
        if (block.PathField(t::kLessonPath) == path) {
            // Past the joining: "wait" reports what comes after. The copy
            // handed over is where the student's work comes back.
            std::printf("%s %s\n", std::string(t::kWantStudentTestOk).c_str(), path.c_str());
            return kDone;
        }
    }
    return Fail(kFailed, "the student program did not join the test in time");
}

int Wait(int timeoutMs) {
    std::string error;
    const auto journal = Journal::Open(&error);
    if (!journal) {
        return Fail(kFailed, error);
    }
    // A negative value means that no --timeout was given, and the wait has no end. Zero looks once
    // and then gives up.
    QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever : QDeadlineTimer(timeoutMs));
    for (;;) {
        // The journal is looked at before the teacher and the deadline, so a message already
        // written down is reported even when the resident has ended since or the time is up.
        if (const auto entry = Next(*journal, {t::kStudentLostActive, t::kStudentExit})) {
            std::printf("%s%s%s\n", entry->name.c_str(), entry->lesson.empty() ? "" : " ",
                        entry->lesson.c_str());
            return kDone;
        }
        if (!TeacherRunning()) {
            return Fail(kFailed, "no teacher is running");
        }
        if (deadline.hasExpired()) {
            return Fail(kFailed, "nothing came from the student program in time");
        }
        QThread::msleep(50);
    }
}

// Sends a message to the linked student program.
int ToStudent(std::string_view message, int timeoutMs) {
    vs::CTeacherBlock block;
    // A single try without waiting: reload and exit do not start a resident, as a new one would
    // have no student program linked to it.
    if (!AttachRunning(block, 0)) {
        return Fail(kFailed, "no teacher is running");
    }
    const uint32_t student = block.U32(t::kStudentWindow);
    if (student == 0) {
        return Fail(kFailed, "no student program is linked");
    }
    const auto answer = vs::SendMessageTo(student, message, timeoutMs);
    if (!answer) {
        return Fail(kFailed, "the student program does not answer");
    }
    // Only 1 means that the message was accepted; any other number is passed on to the user as a
    // failure.
    if (*answer != 1) {
        return Fail(kFailed, "the student program answered " + std::to_string(*answer));
    }
    return kDone;
}

// The student program is told first, while the teacher still runs, and only then is the resident
// ended. A student program that fails to answer does not stop this: its status is kept and
// returned at the end. Having no teacher to end counts as success.
int Exit(int timeoutMs) {
    vs::CTeacherBlock block;
    if (!AttachRunning(block, 0)) {
        std::printf("no teacher is running\n");
        return kDone;
    }
    int status = kDone;
    if (block.U32(t::kStudentWindow) != 0) {
        status = ToStudent(t::kTeacherExit, timeoutMs);
    }
    // The answer is not looked at, because the release of the mutex below is what shows that the
    // resident has ended.
    vs::SendMessageTo(block.U32(t::kTeacherWindow), teacherpeer::kEndMessage, timeoutMs);
    // A fresh deadline: the message to the student, the one to the resident and this wait are each
    // given the full timeout, so with the default of 30 seconds the command may take well over 30.
    QDeadlineTimer deadline(timeoutMs);
    while (TeacherRunning()) {
        if (deadline.hasExpired()) {
            return Fail(kFailed, "the resident teacher does not end");
        }
        QThread::msleep(50);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // -1 marks "not given" and must stay apart from 0, which is a valid timeout.
    int timeoutMs = -1;
    QStringList words;
    // Options are picked out wherever they stand, so "--timeout 5 wait" and "wait --timeout 5" are
    // the same. What remains is the command and its operands.
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--timeout")) {
            bool ok = false;
            // A missing value leaves ok false and is rejected like a malformed one. Fractions are
            // allowed: 1.5 becomes 1500 ms. The upper limit of 86400 gives 86,400,000 ms, which
            // fits an int.
            const double seconds = i + 1 < args.size() ? args[i + 1].toDouble(&ok) : 0;
            if (!ok || seconds < 0 || seconds > 86400) {
                return Fail(kBadInput, "--timeout needs a number of seconds");
            }
            timeoutMs = static_cast<int>(seconds * 1000);
            ++i;
        } else if (args[i] == QLatin1String("--help") || args[i] == QLatin1String("-h") ||
                   args[i] == QLatin1String("help")) {
            PrintUsage(stdout);
            return kDone;
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.isEmpty()) {
        PrintUsage(stderr);
        return kBadInput;
    }
    const QString command = words.takeFirst();
    const int waitMs = timeoutMs < 0 ? 30000 : timeoutMs;
    // Checks the number of operands left after the command was taken off; a wrong count prints the
    // usage to stderr, and the caller returns kBadInput.
    auto expect = [&](qsizetype count) {
        if (words.size() != count) {
            PrintUsage(stderr);
            return false;
        }
        return true;
    };
    if (command == QLatin1String("test")) {
        return expect(1) ? Test(words[0].toStdString(), waitMs) : kBadInput;
    }
    if (command == QLatin1String("wait")) {
        // Gets the raw value rather than waitMs: the 30 second default would cut short a wait that
        // is meant to last until something comes.
        return expect(0) ? Wait(timeoutMs) : kBadInput;
    }
    if (command == QLatin1String("reload")) {
        return expect(0) ? ToStudent(t::kTeacherLostActive, waitMs) : kBadInput;
    }
    if (command == QLatin1String("exit")) {
        return expect(0) ? Exit(waitMs) : kBadInput;
    }
    if (command == QLatin1String("show")) {
        return expect(0) ? Show() : kBadInput;
    }
    if (command == QLatin1String("serve")) {
        return expect(0) ? teacherpeer::RunResident() : kBadInput;
    }
    return Fail(kBadInput,
                "unknown command \"" + command.toStdString() + "\" (see teacherpeer help)");
}
