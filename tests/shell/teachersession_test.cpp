// A teacher's session as teachers run it, and as a hostile or broken peer on
// the same machine meets it: the documented session with the real program,
// a student in the middle of a circuit, the teacher's own lesson left alone,
// a block cut short or grown, a flood of idle connections, a teacher that
// never answers, and a fallback folder taken by somebody else.
#include "teacherfixture.h"

#include "voltaria/shell/localmsg.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using namespace shelltest;
namespace fs = std::filesystem;
namespace vs = voltaria::shell;

constexpr uint32_t kStartStopAll = 32785;
constexpr uint32_t kModelLamp = 622;

// A Unix stream socket connected to `path`, that never sends anything; -1
// when the connection could not be made within a second.
int ConnectRaw(const fs::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return -1;
        }
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) {
            return fd;
        }
        const int error = errno;
        ::close(fd);
        if (error != EAGAIN) {
            return -1;
        }
        QTest::qWait(10); // the queue is full until the program takes some
    }
    return -1;
}

// A socket that listens at `path` and never accepts: connections complete in
// its queue and nobody ever reads or answers them.
int ListenSilently(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

class TeacherLinkSession : public TeacherTest {
protected:
    // The real program, started as a user starts it, off screen.
    static bool StartProgram(QProcess& student, const QStringList& arguments = {}) {
        student.setWorkingDirectory(QStringLiteral(SHELL_LESSONS_DIR "/.."));
        student.start(QStringLiteral(VOLTSTU_PROGRAM), arguments);
        return student.waitForStarted(10000) &&
               QTest::qWaitFor([] { return !vs::ListeningEndpoints().empty(); }, 20000);
    }
    static void EndProgram(QProcess& student) {
        if (student.state() != QProcess::NotRunning) {
            student.terminate();
            if (!student.waitForFinished(20000)) {
                student.kill();
                student.waitForFinished(5000);
            }
        }
    }

    // Clicks a component of a circuit window: it is selected.
    static void ClickOn(COutCrcCtlWin* window, const CCompCell& cell) {
        const VRect& r = cell.draw.bmpRect;
        const QPointF at((r.left + r.right) / 2 + COutCrcCtlWin::kEdge,
                         (r.top + r.bottom) / 2 + COutCrcCtlWin::kEdge);
        for (const auto& [type, held] :
             {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
              std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
            QMouseEvent event(type, at, window->mapToGlobal(at), Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(window, &event);
        }
    }
    // Starts the circuit C1 of the shown lesson and selects its lamp.
    void RunAndSelectTheLamp() {
        ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
        COutCrcCtlWin* circuit = Circuit("C1");
        ASSERT_NE(circuit, nullptr);
        ASSERT_TRUE(circuit->IsRunning());
        CCompCell* lamp = nullptr;
        for (CObject* item : circuit->Circuit().network->circuit) {
            auto* cell = static_cast<CCompCell*>(item);
            if (cell->modelId == kModelLamp) {
                lamp = cell;
            }
        }
        ASSERT_NE(lamp, nullptr);
        ClickOn(circuit, *lamp);
        ASSERT_NE(Frame().EditMode(), 0);
        ASSERT_NE(Frame().EditMode(), voltaria::circuit::kModeSelect);
    }
};

// docs/teacher-link.md, as written: the program started with no arguments
// (its splash included), then the teacher's commands from the folder that
// holds lessons/.
TEST_F(TeacherLinkSession, TheDocumentedSessionRunsAsWritten) {
    QProcess student;
    student.setWorkingDirectory(QStringLiteral(SHELL_LESSONS_DIR "/.."));
    student.start(QStringLiteral(VOLTSTU_PROGRAM), QStringList{}); // "voltstu &"
    ASSERT_TRUE(student.waitForStarted(10000));
    const auto inLessonsParent = [](QStringList arguments) {
        QProcess peer;
        peer.setWorkingDirectory(QStringLiteral(SHELL_LESSONS_DIR "/.."));
        peer.start(QStringLiteral(TEACHERPEER_PROGRAM), arguments);
        PeerRun run;
        if (peer.waitForStarted(5000) && peer.waitForFinished(40000)) {
            run.status = peer.exitCode();
        }
        run.out = peer.readAllStandardOutput().toStdString();
        run.err = peer.readAllStandardError().toStdString();
        return run;
    };
    const std::string original = Bytes(std::string(SHELL_LESSONS_DIR) + "/ohm.odc");
    const PeerRun test = inLessonsParent({"test", "lessons/ohm.odc"});
    ASSERT_EQ(test.status, 0) << test.err << student.readAllStandardError().toStdString();
    const fs::path copy = HandedCopy(test);
    EXPECT_NE(copy.filename().string().find("ohm-"), std::string::npos) << test.out;

    const PeerRun show = inLessonsParent({"show"});
    EXPECT_NE(show.out.find("student program:  " VOLTSTU_PROGRAM), std::string::npos) << show.out;
    EXPECT_NE(show.out.find("lesson:           " + copy.string()), std::string::npos) << show.out;
    EXPECT_EQ(show.out.find("student window:   0\n"), std::string::npos) << show.out;

    QProcess wait;
    wait.start(QStringLiteral(TEACHERPEER_PROGRAM), Args({"wait"}));
    ASSERT_TRUE(wait.waitForStarted(5000));
    student.terminate(); // closed as the user closes it
    ASSERT_TRUE(student.waitForFinished(20000));
    EXPECT_EQ(student.exitCode(), 0);
    ASSERT_TRUE(wait.waitForFinished(20000));
    EXPECT_EQ(wait.exitCode(), 0) << wait.readAllStandardError().toStdString();
    EXPECT_EQ(wait.readAllStandardOutput().toStdString(), "VLS_EXIT\n");

    const PeerRun exit = inLessonsParent({"exit"});
    EXPECT_EQ(exit.status, 0) << exit.err;
    EXPECT_FALSE(vs::CTeacherLink::TeacherRunning());
    EXPECT_EQ(Bytes(std::string(SHELL_LESSONS_DIR) + "/ohm.odc"), original);
}

// A selection and a running circuit are the page at rest: the teacher is
// answered, and the work is saved when the student leaves.
TEST_F(TeacherLinkSession, AStudentWithASelectionAndARunningCircuitIsAnsweredAndSaved) {
    const fs::path own = Lesson("propria.odc", {.circuits = {"C1"}, .writable = true});
    ASSERT_TRUE(Start(Options(own)));
    RunAndSelectTheLamp();
    const fs::path lesson = Lesson("prova.odc", {.circuits = {"C1"}, .writable = true});
    const PeerRun test = Peer({"test", lesson.string(), "--timeout", "10"});
    ASSERT_EQ(test.status, 0) << test.err;
    const fs::path copy = HandedCopy(test);
    ASSERT_EQ(Doc().path, copy);
    EXPECT_EQ(Number(t::kStudentWindow), app->FrameHandle());

    RunAndSelectTheLamp();
    Doc().modified = true;
    // The window system says the program was left.
    app->Teacher()->ActivationChanged(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Doc().modified; }, 5000));
    const PeerRun wait = Peer({"wait", "--timeout", "10"});
    EXPECT_EQ(wait.out, "VLS_LOSTACTIVE " + copy.string() + "\n") << wait.err;
    // Still selected and running, the teacher is answered.
    app->Teacher()->ActivationChanged(true);
    const PeerRun reload = Peer({"reload", "--timeout", "10"});
    EXPECT_EQ(reload.status, 0) << reload.err;
    EXPECT_TRUE(sink.Texts().empty()) << testing::PrintToString(sink.Texts());
}

// What the student is in the middle of (a dialog here) refuses a test at
// once, and the refused test never comes back later.
TEST_F(TeacherLinkSession, ATestHandedOverDuringADialogIsRefusedAtOnceAndForgotten) {
    const fs::path own = Lesson("propria.odc", {.circuits = {"C1"}, .writable = true});
    ASSERT_TRUE(Start(Options(own)));
    Doc().modified = true; // a lesson opened later would ask to save this one
    const fs::path lesson = Lesson("prova.odc", {.circuits = {"C1"}});
    QDialog dialog(&Frame());
    dialog.setModal(true);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    const PeerRun refused = Peer(Args({"test", lesson.string(), "--timeout", "20"}), 10000);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("refused"), std::string::npos) << refused.err;
    dialog.close();
    QTest::qWait(600);
    EXPECT_EQ(Doc().path, own);
    EXPECT_TRUE(sink.Texts().empty()) << testing::PrintToString(sink.Texts());
    // Free again, the same teacher is served.
    Doc().modified = false;
    const PeerRun served = Peer({"test", lesson.string(), "--timeout", "10"});
    EXPECT_EQ(served.status, 0) << served.err;
    EXPECT_EQ(Doc().path, HandedCopy(served));
}

// A modal dialog that only informs (the start's resolution note) holds
// nothing: the test is served beneath it, and it stays in front.
TEST_F(TeacherLinkSession, ANoteThatOnlyInformsLeavesTheStudentFreeForTheTeacher) {
    ASSERT_TRUE(Start(Options()));
    QDialog note(&Frame());
    note.setModal(true);
    note.setProperty(vs::CTeacherHost::kInformsOnly, true);
    note.show();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    const PeerRun test =
        Peer({"test", Lesson("prova.odc", {.circuits = {"C1"}}).string(), "--timeout", "10"});
    EXPECT_EQ(test.status, 0) << test.err;
    EXPECT_EQ(Doc().path, HandedCopy(test));
    EXPECT_EQ(QApplication::activeModalWidget(), &note);
    EXPECT_TRUE(note.isVisible());
}

// Asked to end while its start is not over (the splash is open), the
// program closes the splash and ends properly.
TEST_F(TeacherLinkSession, AnEndAskedDuringTheStartEndsTheProgramProperly) {
    QProcess student;
    ASSERT_TRUE(StartProgram(student)); // with its splash, ten seconds long
    student.terminate();
    ASSERT_TRUE(student.waitForFinished(20000));
    EXPECT_EQ(student.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(student.exitCode(), 0);
    EXPECT_TRUE(vs::ListeningEndpoints().empty());
}

// The student gets a copy: its work comes back there, and the teacher's own
// file stays as it was.
TEST_F(TeacherLinkSession, TheTeacherHandsOverACopyAndItsOwnLessonIsNeverWritten) {
    fs::path original;
    const fs::path copy = StartTest({.circuits = {"C1"}, .writable = true}, &original);
    ASSERT_FALSE(copy.empty());
    const std::string before = Bytes(original);
    EXPECT_NE(copy, original);
    EXPECT_EQ(Bytes(copy), before);
    // In the resident's own private folder, named after the lesson and the
    // time, for the student alone.
    EXPECT_EQ(copy.parent_path(), *vs::RuntimeSubfolder("teacherpeer"));
    EXPECT_EQ(copy.filename().string().rfind("prova-", 0), 0u) << copy;
    struct stat st {};
    ASSERT_EQ(::stat(copy.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    Doc().modified = true;
    Link().OnActivateApp(false);
    const PeerRun wait = Peer({"wait", "--timeout", "5"});
    EXPECT_EQ(wait.out, "VLS_LOSTACTIVE " + copy.string() + "\n") << wait.err;
    EXPECT_EQ(Bytes(original), before);
    EXPECT_EQ(Doc().path, copy);

    // Two tests of one lesson within a second get two copies.
    const PeerRun again = Peer({"test", original.string(), "--timeout", "10"});
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_NE(HandedCopy(again), copy);
    EXPECT_EQ(Bytes(original), before);
}

// The teacher re-creates the block while the student is linked: cut to
// nothing, or grown. Whatever the student does then is refused, never fatal,
// and the link works again once the block is whole.
TEST_F(TeacherLinkSession, ABlockCutShortOrGrownWhileLinkedIsRefusedNotFatal) {
    StartTest();
    ASSERT_TRUE(Link().HasLink());
    const uint32_t teacherWindow = Number(t::kTeacherWindow);
    const fs::path path = *vs::TeacherBlockPath();
    const auto reshape = [&](off_t size) {
        const int fd = ::open(path.c_str(), O_RDWR | O_TRUNC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
    };
    for (const off_t size : {off_t(0), off_t(4096)}) {
        reshape(size);
        sink.Clear();
        Doc().modified = true;
        Link().OnActivateApp(true);
        Link().OnActivateApp(false); // nothing to save into: the work stays
        EXPECT_TRUE(Doc().modified) << size;
        Link().Stamp(t::kLoadTime);
        EXPECT_EQ(Link().OnTeacherLostActive(), 0) << size;
        EXPECT_EQ(Link().OnWantStudentTest(), 0) << size;
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{std::string(t::kCantMapView)}) << size;
        EXPECT_FALSE(Link().HasLink()) << size;
        EXPECT_EQ(fs::file_size(path), static_cast<std::uintmax_t>(size));
    }
    // Whole again (the teacher's fresh block): the student joins it.
    reshape(static_cast<off_t>(t::kBlockSize));
    {
        CTeacherBlock block;
        ASSERT_TRUE(block.Attach()) << block.Error();
        block.SetU32(t::kTeacherWindow, teacherWindow);
        const PeerRun test = Peer({"test", Lesson("altra.odc", {}).string(), "--timeout", "10"});
        EXPECT_EQ(test.status, 0) << test.err;
    }
    EXPECT_TRUE(Link().HasLink());
    EXPECT_EQ(Number(t::kStudentWindow), app->FrameHandle());
}

// Somebody opens connection after connection to the program and sends
// nothing: the program keeps listening, and the teacher still gets in. With
// few descriptors the program runs out of them on the way, and keeps going.
TEST_F(TeacherLinkSession, ThousandsOfIdleConnectionsDoNotShutTheTeacherOut) {
    struct Case {
        const char* what;
        rlim_t descriptors;
    };
    const Case cases[] = {{"the usual limit", 1024}, {"few descriptors", 40}};
    const fs::path lesson = Lesson("prova.odc", {.circuits = {"C1"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QProcess student;
        const rlim_t limit = c.descriptors;
        student.setChildProcessModifier([limit] {
            const rlimit descriptors{limit, limit};
            ::setrlimit(RLIMIT_NOFILE, &descriptors);
        });
        ASSERT_TRUE(StartProgram(student, {QStringLiteral("--no-splash")}));
        const std::vector<uint32_t> endpoints = vs::ListeningEndpoints();
        ASSERT_EQ(endpoints.size(), 1u);
        const fs::path socket = *vs::EndpointPath(endpoints[0]);
        std::vector<int> idle;
        for (int i = 0; i < 1100; ++i) {
            if (const int fd = ConnectRaw(socket); fd >= 0) {
                idle.push_back(fd);
            }
        }
        EXPECT_EQ(idle.size(), 1100u);
        const PeerRun test = Peer({"test", lesson.string(), "--timeout", "20"});
        EXPECT_EQ(test.status, 0) << test.err << student.readAllStandardError().toStdString();
        for (const int fd : idle) {
            ::close(fd);
        }
        // Connections that send nothing are closed after a few seconds.
        const int lone = ConnectRaw(socket);
        ASSERT_GE(lone, 0);
        const bool closed = QTest::qWaitFor(
            [&] {
                char byte = 0;
                return ::recv(lone, &byte, 1, MSG_DONTWAIT) == 0;
            },
            15000);
        EXPECT_TRUE(closed);
        ::close(lone);
        EXPECT_EQ(Peer({"exit", "--timeout", "10"}).status, 0);
        EndProgram(student);
    }
}

// A teacher's window that takes the connection and never answers: the send
// waits for it off the interface's thread, and the window keeps painting.
TEST_F(TeacherLinkSession, ASilentTeacherNeverHoldsTheWindow) {
    ASSERT_TRUE(Start(Options(Lesson("prova.odc", {.circuits = {"C1"}}))));
    // The start's own activation has run: nothing else talks to the teacher.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app->Teacher()->Pending() == 0; }));
    vs::CNamedMutex mutex;
    ASSERT_TRUE(mutex.Create(t::kTeacherMutex));
    CTeacherBlock block;
    ASSERT_TRUE(block.Create()) << block.Error();
    const uint32_t silent = 77u + 1000u * (1u << 22);
    const int teacher = ListenSilently(*vs::EndpointPath(silent));
    ASSERT_GE(teacher, 0);
    block.SetU32(t::kTeacherWindow, silent);

    struct Painted : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override {
            seen = seen || event->type() == QEvent::Paint;
            return false;
        }
    } painted;
    Frame().installEventFilter(&painted);
    const auto answerTheSend = [&](std::string_view name) {
        // The student still waits for the answer: its line is there and its
        // connection open.
        const int in = ::accept(teacher, nullptr, nullptr);
        ASSERT_GE(in, 0);
        char line[128] = {};
        ASSERT_GT(::recv(in, line, sizeof line - 1, 0), 0);
        EXPECT_EQ(std::string(line), "SEND " + std::string(name) + "\n");
        EXPECT_GT(::send(in, "REPLY 1\n", 8, MSG_NOSIGNAL), 0);
        ::close(in);
    };
    const std::function<void()> actions[] = {
        [&] { Link().OnActivateApp(true); },           // joins: WANTSTUDENTTESTOK
        [&] { Frame().OnCommand(kCmdBackToTeacher); }, // VLT_ACTIVATE
    };
    const std::string_view sent[] = {t::kWantStudentTestOk, t::kTeacherActivate};
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        painted.seen = false;
        QElapsedTimer clock;
        clock.start();
        actions[i]();
        Frame().showNormal(); // back to the teacher minimised it
        Frame().update();
        EXPECT_TRUE(QTest::qWaitFor([&] { return painted.seen; }, 100)) << sent[i];
        EXPECT_LT(clock.elapsed(), 1000) << sent[i];
        answerTheSend(sent[i]);
        Link().FlushMessages();
    }
    Frame().removeEventFilter(&painted);
    ::close(teacher);
}

// Without a session runtime folder, the fallback lies in the user's own home:
// a folder of another user's in the shared temporary folder, made first to
// keep the program from starting, is not in the way.
TEST_F(TeacherLinkSession, AFallbackFolderMadeFirstByAnotherUserIsNotInTheWay) {
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    // A home of a usual length: the sockets' names must fit their 108 bytes.
    std::string shortHome = "/tmp/vthome-XXXXXX";
    ASSERT_NE(::mkdtemp(shortHome.data()), nullptr);
    qputenv("HOME", QByteArray::fromStdString(shortHome));
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", runtime);
        std::error_code ec;
        fs::remove_all(shortHome, ec);
    });
    const fs::path tmp = qgetenv("TMPDIR").toStdString();
    const fs::path taken = tmp / ("voltaria-" + std::to_string(::geteuid()));
    fs::create_directory(taken);
    ::chmod(taken.c_str(), 0777);
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(taken.c_str(), 4242, 4242), 0);
    }
    std::string error;
    const auto folder = vs::RuntimeFolder(&error);
    ASSERT_TRUE(folder) << error;
    const fs::path home = qgetenv("HOME").toStdString();
    EXPECT_EQ(folder->parent_path(), home / ".cache" / "voltaria");
    struct stat st {};
    ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());

    // The program starts, and a whole test runs in the fallback.
    fs::path original;
    const fs::path copy = StartTest({.circuits = {"C1"}, .writable = true}, &original);
    EXPECT_EQ(copy.parent_path(), *folder / "teacherpeer");
    EXPECT_TRUE(fs::exists(*folder / "VLS_Mutex.lock"));
    EXPECT_TRUE(fs::is_empty(taken));
    EXPECT_TRUE(sink.Texts().empty()) << testing::PrintToString(sink.Texts());
    // The resident teacher ends while the fallback is still the runtime
    // folder.
    EXPECT_EQ(Peer({"exit", "--timeout", "10"}).status, 0);
}

} // namespace
