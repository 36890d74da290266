// The link with the teacher program, end to end: the program (off screen)
// and the teacher stand-in teacherpeer as a separate process, or the real
// voltstu program with it. The shared block and its refusals.
#include "teacherfixture.h"

#include "voltaria/shell/commands.h"
#include "voltaria/shell/lessonfiles.h"
#include "voltaria/shell/localmsg.h"

#include <QApplication>
#include <QDialog>
#include <QProcess>

#include <csignal>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace shelltest;
namespace fs = std::filesystem;

// Runs the program inside the test process and checks a test session from both ends: the open
// document, the commands and the message sink on this side, the shared block and the peer's
// printed answers on the other. Sessions begin with StartTest, which starts the program, lets the
// peer hand over a lesson and returns the path of the student's copy. The tests then call the link
// directly: OnActivateApp(true) stands for coming back to the program, OnActivateApp(false) for
// leaving it, which saves a changed lesson and sends the word that a later "wait" prints. The
// refusal tests skip the handover and prepare the block or the peer's arguments by hand.
class TeacherLink : public TeacherTest {};

TEST_F(TeacherLink, ATestLessonOpensAndTheStudentJoins) {
    const fs::path lesson = StartTest();
    EXPECT_EQ(Doc().path, lesson);
    EXPECT_TRUE(app->TestMode());
    // Back to the teacher is offered in a test.
    EXPECT_FALSE(Frame().IsRestricted(kCmdBackToTeacher));
    ASSERT_NE(Frame().Action(kCmdBackToTeacher), nullptr);
    EXPECT_TRUE(Frame().Action(kCmdBackToTeacher)->isEnabled());
    // The block names the program, its window and the lesson; the reading
    // of the lesson was stamped.
    EXPECT_EQ(Number(t::kStudentWindow), app->FrameHandle());
    EXPECT_EQ(Field(t::kLessonPath), lesson.string());
    EXPECT_NE(Number(t::kLoadTime), 0u);
    const PeerRun show = Peer({"show"});
    EXPECT_EQ(show.status, 0);
    // The program runs in this process, so the path that the block names is the test binary's own.
    EXPECT_NE(show.out.find(QCoreApplication::applicationFilePath().toStdString()),
              std::string::npos)
        << show.out;
    EXPECT_NE(show.out.find(lesson.string()), std::string::npos) << show.out;
    // StartTest clears the sink once the program has started, so a text found here would come from
    // the handover or later.
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(TeacherLink, LeavingWithAChangedLessonSavesItAndTellsTheTeacher) {
    const fs::path lesson = StartTest();
    // Cuts the copy to 14 bytes behind the program's back, so a size above 100 can only come from
    // a save. The document does not notice the write, hence the flag set by hand.
    std::ofstream(lesson, std::ios::trunc) << "teacher's copy";
    Doc().modified = true;
    Link().OnActivateApp(false);
    EXPECT_FALSE(Doc().modified);
    EXPECT_GT(fs::file_size(lesson), 100u); // the lesson, written over the old bytes
    EXPECT_EQ(Number(t::kSavedFlag), 1u);
    EXPECT_NE(Number(t::kSaveTime), 0u);
    // The word was sent before this peer process started, so the resident teacher has to keep it
    // until somebody waits for it.
    const PeerRun wait = Peer({"wait", "--timeout", "5"});
    EXPECT_EQ(wait.status, 0) << wait.err;
    EXPECT_EQ(wait.out, "VLS_LOSTACTIVE " + lesson.string() + "\n");
}

TEST_F(TeacherLink, LeavingWithAnUnchangedLessonSavesAndSendsNothing) {
    const fs::path lesson = StartTest();
    // Both are compared: a save of the same bytes would keep the size but move the time.
    const auto written = fs::last_write_time(lesson);
    const auto size = fs::file_size(lesson);
    Link().OnActivateApp(false);
    EXPECT_EQ(fs::last_write_time(lesson), written);
    EXPECT_EQ(fs::file_size(lesson), size);
    EXPECT_EQ(Number(t::kSavedFlag), 0u);
    // Here the timeout is the expected end: status 1 and nothing printed.
    const PeerRun wait = Peer({"wait", "--timeout", "1"});
    EXPECT_EQ(wait.status, 1);
    EXPECT_TRUE(wait.out.empty()) << wait.out;
}

TEST_F(TeacherLink, AnUntitledTestLessonIsSavedUnderAFreshNameAndReplacesNothing) {
    StartTest();
    // The student starts a new lesson: no template, an empty untitled one.
    app->OnFileNew();
    ASSERT_TRUE(Doc().path.empty());
    Link().OnActivateApp(true); // its (empty) path goes to the block
    const fs::path folder = voltaria::shell::StudentLessonFolder();
    // Takes the name that the title alone would give, so the save has to move on to the same title
    // with "-2".
    const fs::path existing = folder / (Doc().title + ".odc");
    const fs::path saved = folder / (Doc().title + "-2.odc");
    std::ofstream(existing) << "keep";
    Doc().modified = true;
    Link().OnActivateApp(false);
    EXPECT_EQ(Doc().path, saved);
    EXPECT_TRUE(fs::exists(saved));
    std::ifstream in(existing);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
    // The block has to follow the new name, since the teacher looks for the saved work under this
    // path.
    EXPECT_EQ(Field(t::kLessonPath), saved.string());
    const PeerRun wait = Peer({"wait", "--timeout", "5"});
    EXPECT_EQ(wait.out, "VLS_LOSTACTIVE " + saved.string() + "\n") << wait.err;
}

TEST_F(TeacherLink, TheTeachersExitPutsBackTheRestrictionOfBackToTheTeacher) {
    StartTest();
    // Peer keeps the event loop turning while it waits, so the program handles the teacher's
    // goodbye before this call returns.
    const PeerRun exit = Peer({"exit", "--timeout", "10"});
    EXPECT_EQ(exit.status, 0) << exit.err;
    EXPECT_TRUE(Frame().IsRestricted(kCmdBackToTeacher));
    EXPECT_FALSE(Link().HasLink());
    // The test ends at the next activation, which finds the teacher gone.
    EXPECT_TRUE(app->TestMode());
    Link().OnActivateApp(true);
    EXPECT_FALSE(app->TestMode());
    EXPECT_TRUE(Frame().IsRestricted(kCmdBackToTeacher));
}

TEST_F(TeacherLink, ATeacherThatDiesMidTestLeavesTheProgramWorking) {
    const fs::path lesson = StartTest();
    const pid_t teacher = static_cast<pid_t>(Number(t::kTeacherWindow));
    // A pid of 0 or below would make kill() signal whole groups of processes, the test's own among
    // them.
    ASSERT_GT(teacher, 0);
    // SIGKILL cannot be caught, so the teacher gets no chance to say goodbye or to tidy the block.
    ASSERT_EQ(::kill(teacher, SIGKILL), 0);
    ASSERT_TRUE(
        QTest::qWaitFor([] { return !voltaria::shell::CTeacherLink::TeacherRunning(); }, 5000));
    Doc().modified = true;
    Link().OnActivateApp(false); // nobody to save for
    EXPECT_TRUE(Doc().modified);
    Link().OnActivateApp(true);
    EXPECT_FALSE(app->TestMode());
    EXPECT_TRUE(Frame().IsRestricted(kCmdBackToTeacher));

    // A teacher that holds its mutex but whose window is gone: the lesson is
    // saved, and the word that nobody hears costs no wait.
    voltaria::shell::CNamedMutex mutex;
    // Held by this object until the test ends, so the next activation finds a teacher again and
    // test mode returns.
    ASSERT_TRUE(mutex.Create(t::kTeacherMutex));
    Link().OnActivateApp(true);
    ASSERT_TRUE(app->TestMode());
    Link().OnActivateApp(false);
    // The save does not depend on whether the message after it reaches anyone.
    EXPECT_FALSE(Doc().modified);
    EXPECT_EQ(Number(t::kSavedFlag), 1u);
    EXPECT_TRUE(Frame().OnCommand(voltaria::shell::cmd::kStartStopAll));
    EXPECT_TRUE(sink.Texts().empty());
}

TEST_F(TeacherLink, BackToTheTeacherMinimisesAndCallsTheTeacher) {
    StartTest();
    std::vector<std::pair<uint32_t, std::string>> told;
    // Records the messages in place of sending them; the returned 1 plays the teacher's answer.
    Link().deliver = [&](uint32_t handle, std::string_view name, bool) -> std::optional<int> {
        told.emplace_back(handle, std::string(name));
        return 1;
    };
    EXPECT_TRUE(Frame().OnCommand(kCmdBackToTeacher));
    EXPECT_TRUE(Frame().isMinimized());
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, Number(t::kTeacherWindow));
    EXPECT_EQ(told[0].second, t::kTeacherActivate);
}

TEST_F(TeacherLink, TheProgramEndingDuringATestTellsTheTeacher) {
    StartTest();
    // Called directly, so the process lives on and can still read what the ending left in the
    // block.
    app->ExitInstance();
    EXPECT_EQ(Number(t::kStudentWindow), 0u); // the link closed
    EXPECT_EQ(Field(t::kProgramPath), "");
    const PeerRun wait = Peer({"wait", "--timeout", "5"});
    EXPECT_EQ(wait.status, 0) << wait.err;
    EXPECT_EQ(wait.out, "VLS_EXIT\n");
}

TEST_F(TeacherLink, ABlockThatIsNotOursIsRefusedWithItsMessage) {
    ASSERT_TRUE(Start(Options()));
    const fs::path block = *voltaria::shell::TeacherBlockPath();
    const fs::path elsewhere = dir.Path() / "altro";
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string_view message;
    };
    // A file of the wrong size fails at the mapping; one that is absent, open to others or a link
    // fails already at the opening.
    const Case cases[] = {
        {"missing", [] {}, t::kCantOpenMapping},
        {"short",
         [&] {
             std::ofstream(block) << std::string(100, 'x');
             ::chmod(block.c_str(), 0600);
         },
         t::kCantMapView},
        {"open to others",
         [&] {
             // The size is right here, so the mode 0644 is the one reason left to refuse it.
             std::ofstream(block) << std::string(t::kBlockSize, '\0');
             ::chmod(block.c_str(), 0644);
         },
         t::kCantOpenMapping},
        {"a link",
         [&] {
             std::ofstream(elsewhere) << std::string(t::kBlockSize, '\0');
             ::chmod(elsewhere.c_str(), 0600);
             // The target has the right size and mode, so the refusal is for the link itself.
             fs::create_symlink(elsewhere, block);
         },
         t::kCantOpenMapping},
    };
    for (const Case& c : cases) {
        // Removing a link leaves its target, so both go. A fresh file also keeps no mode from the
        // case before.
        fs::remove(block);
        fs::remove(elsewhere);
        c.make();
        sink.Clear();
        EXPECT_EQ(Link().OnWantStudentTest(), 0) << c.what;
        EXPECT_FALSE(Link().HasLink()) << c.what;
        // Compares the whole list: one message per refusal, with no second one after it.
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{std::string(c.message)}) << c.what;
        EXPECT_TRUE(Doc().path.empty()) << c.what;
    }
}

TEST_F(TeacherLink, ALessonFieldThatNamesNoLessonIsRefused) {
    ASSERT_TRUE(Start(Options()));
    CTeacherBlock block;
    ASSERT_TRUE(block.Create()) << block.Error();
    const fs::path notALesson = dir.Path() / "nota.odc";
    // Exists and can be read, so it is refused for its content and not for being absent.
    std::ofstream(notALesson) << std::string(3000, 'Z');
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string expected;
    };
    const Case cases[] = {
        {"no terminator",
         [&] {
             block.SetPathField(t::kLessonPath, std::string(t::kPathFieldSize - 1, 'A'));
             // The longest path keeps its zero in the last byte of the field. Four bytes written
             // at 256 cover 256 to 259, the end of a 260-byte field, so no zero is left inside it.
             block.SetU32(t::kLessonPath + 256, 0x41414141); // the zero overwritten
         },
         "260 bytes"},
        {"empty", [&] { block.ClearPathField(t::kLessonPath); }, "no path"},
        {"relative", [&] { block.SetPathField(t::kLessonPath, "lezioni/prova.odc"); }, "full path"},
        {"missing",
         [&] { block.SetPathField(t::kLessonPath, (dir.Path() / "manca.odc").string()); },
         "manca.odc"},
        {"not a lesson", [&] { block.SetPathField(t::kLessonPath, notALesson.string()); },
         "nota.odc"},
    };
    // The cases share one block, and each one rewrites the field that the case before left behind.
    for (const Case& c : cases) {
        c.write();
        sink.Clear();
        EXPECT_EQ(Link().OnWantStudentTest(), 0) << c.what;
        ASSERT_FALSE(sink.Texts().empty()) << c.what;
        EXPECT_NE(sink.Texts().back().find(c.expected), std::string::npos)
            << c.what << ": " << sink.Texts().back();
        EXPECT_TRUE(Doc().path.empty()) << c.what;
    }
}

TEST_F(TeacherLink, TheStandInSaysWhatWentWrongWithItsStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string error;
    };
    const fs::path lesson = Lesson("prova.odc", {});
    // Status 2 means that the request itself is wrong (its words, its timeout, its file); status 1
    // that a proper request found nobody or nothing to serve it. The handover with valid arguments
    // comes last, after the cases that expect no teacher and no block.
    const Case cases[] = {
        {{}, 2, "usage"},
        {{"insegna"}, 2, "unknown command"},
        {{"test"}, 2, "usage"},
        {{"test", (dir.Path() / "manca.odc").string()}, 2, "no readable lesson"},
        {{"test", lesson.string(), "--timeout", "x"}, 2, "--timeout"},
        {{"wait", "--timeout", "1"}, 1, "no teacher"},
        {{"reload", "--timeout", "1"}, 1, "no teacher"},
        {{"show"}, 1, "no block"},
        // No student program runs: the teacher says so.
        {{"test", lesson.string(), "--timeout", "2"}, 1, "no student program"},
    };
    for (const Case& c : cases) {
        QStringList args;
        for (const std::string& a : c.args) {
            args << QString::fromStdString(a);
        }
        const PeerRun run = Peer(args);
        EXPECT_EQ(run.status, c.status) << args.join(' ').toStdString();
        EXPECT_NE(run.err.find(c.error), std::string::npos)
            << args.join(' ').toStdString() << ": " << run.err;
    }
}

} // namespace
