// Start-up and shutdown of the application: one instance per user, the
// resolution note, the template lesson, the resolution watch, the program
// started as a separate process.
#include "shellfixture.h"

#include "voltaria/lesson/lessonstrings.h"
#include "voltaria/platform/tempfiles.h"
#include "voltaria/shell/dialogs.h"
#include "voltaria/shell/shellstrings.h"

#include <QCheckBox>
#include <QImage>
#include <QProcess>

#include <fstream>
#include <functional>

namespace {

using namespace shelltest;
namespace strings = voltaria::shell::strings;

// Runs the application through start, use and exit, both as an object inside the test and as a
// separate process, and tries its start-up windows on their own. Within the test, the program
// folder is set before `InitInstance`, and what the user would be told is read from the recorded
// messages. The single-instance lock ties the starts together: while one application holds it
// another is turned away, so a test that wants a second full start must end the first. Child
// processes inherit the environment ShellTest prepares, and so share its lock, settings and
// temporary folder.
class Startup : public ShellTest {};

TEST_F(Startup, ASecondInstanceActivatesTheFirstAndEndsWithoutAWindow) {
    ASSERT_TRUE(Start(Options()));
    // A second object in the same process is enough to play the other instance, because it looks
    // for the lock in the same runtime folder.
    TestShellApp second(Options());
    second.SetProgramDir(dir.Path());
    EXPECT_FALSE(second.InitInstance());
    EXPECT_TRUE(second.SecondInstance());
    EXPECT_EQ(second.MainFrame(), nullptr);
    // The request reaches the first instance through its event loop, so the test has to keep
    // events running while it waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->Activations() == 1; }, 3000));
    EXPECT_EQ(second.ExitInstance(), 0);
    // The second instance's shutdown left the first one's lock alone.
    TestShellApp third(Options());
    third.SetProgramDir(dir.Path());
    EXPECT_FALSE(third.InitInstance());
}

TEST_F(Startup, TheProgramStartedAgainBringsTheRunningOneForward) {
    ASSERT_TRUE(Start(Options()));
    QProcess program;
    program.start(
        QStringLiteral(VOLTSTU_PROGRAM),
        {QStringLiteral("--no-splash"), QStringLiteral("--screen"), QStringLiteral("640x480")});
    // This wait does not run the test's event loop, so the child must end without needing an
    // answer from the first instance; the activation is looked for afterwards.
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app->Activations() == 1; }, 3000));
}

TEST_F(Startup, TheFirstStartShowsTheResolutionNoteAndTheAnswerIsKept) {
    // Built by hand and not through `Start`, because the answer must be set before `InitInstance`
    // asks for it.
    app = std::make_unique<TestShellApp>(Options());
    app->SetProgramDir(dir.Path());
    app->noteAnswer = false; // "Don't display this message again." ticked
    ASSERT_TRUE(app->InitInstance());
    ASSERT_EQ(app->notes.size(), 1u);
    EXPECT_TRUE(app->notes[0].showAgain);
    EXPECT_FALSE(app->notes[0].unsupported);
    app->ExitInstance();
    // A store opened by the test itself shows that the values outlive the application that wrote
    // them.
    vp::SettingsStore settings = vp::SettingsStore::ForSimulator();
    EXPECT_EQ(settings.GetInt(vp::kSettingsSection, vp::kLastXresValue, 0), 640);
    EXPECT_EQ(settings.GetInt(vp::kSettingsSection, vp::kLastYresValue, 0), 480);
    // The default of -1 tells a missing value from the stored 0.
    EXPECT_EQ(settings.GetInt(vp::kSettingsSection, vp::kMsgSplashValue, -1), 0);
    app.reset();

    // The size is the same as last time and the flag is 0, so neither reason for the note holds.
    ASSERT_TRUE(Start(Options()));
    EXPECT_TRUE(app->notes.empty());
}

TEST_F(Startup, CleansLeftoversWorksInTheProgramFolderAndRestoresTheFolderAtExit) {
    // The two names differ only in their extension: the clean-up must take the `.tmp` file and
    // leave the other.
    const std::filesystem::path leftover = vp::TempFolder() / "vs32ABC.tmp";
    const std::filesystem::path kept = vp::TempFolder() / "vs32ABC.txt";
    std::ofstream(leftover) << "x";
    std::ofstream(kept) << "x";
    // Noted before the start, which moves the process into the program folder.
    const std::filesystem::path before = std::filesystem::current_path();
    ASSERT_TRUE(Start(Options()));
    EXPECT_FALSE(std::filesystem::exists(leftover));
    EXPECT_TRUE(std::filesystem::exists(kept));
    // The current folder is reported with links resolved, so the expected path needs the same
    // treatment.
    EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(dir.Path()));
    app->ExitInstance();
    EXPECT_EQ(std::filesystem::current_path(), before);
    std::filesystem::remove(kept);
    // The lock went with it: another start succeeds.
    app.reset();
    EXPECT_TRUE(Start(Options()));
}

TEST_F(Startup, WithoutTheTemplateLessonSaysSoAndOpensAnEmptyLesson) {
    ASSERT_TRUE(Start(Options()));
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{std::string(voltaria::lesson::strings::kTemplateMissing)});
    EXPECT_TRUE(Doc().path.empty());
    EXPECT_EQ(Doc().controls.Controls().size(), 0u);
    EXPECT_TRUE(View().ControlWindows().empty());
    EXPECT_EQ(Frame().windowTitle(), QStringLiteral("Senza titolo - Voltaria"));
}

TEST_F(Startup, NewOpensTheTemplateLessonBesideTheProgram) {
    // The template must be in place before the start, which opens it because the options name no
    // lesson.
    WriteLesson(dir.Path() / CVL32EApp::kTemplateName, {.circuits = {"C1"}});
    ASSERT_TRUE(Start(Options()));
    EXPECT_TRUE(sink.Texts().empty());
    // A new lesson: the template's page, without its name.
    EXPECT_TRUE(Doc().path.empty());
    EXPECT_EQ(Doc().title, "Senza titolo");
    EXPECT_EQ(View().CircuitWindows().size(), 1u);

    std::filesystem::remove(dir.Path() / CVL32EApp::kTemplateName);
    // With the template gone while the program runs, the command reports it and leaves a page
    // without circuits, so the template is read anew and not kept from the start.
    EXPECT_TRUE(Frame().OnCommand(57600));
    EXPECT_EQ(sink.Texts().size(), 1u);
    EXPECT_TRUE(Doc().path.empty());
    EXPECT_TRUE(View().CircuitWindows().empty());
}

TEST_F(Startup, TheSplashShowsWhileTheProgramStartsAndNeverWithALesson) {
    auto options = Options();
    // `Options` turns the splash off for the other tests.
    options.noSplash = false;
    ASSERT_TRUE(Start(options));
    CSplashDlg* splash = app->Splash();
    ASSERT_NE(splash, nullptr);
    EXPECT_TRUE(splash->isVisible()) << "up while the program sets itself up";
    EXPECT_TRUE(QTest::qWaitFor([&] { return !splash->isVisible(); }, 5000));
    EXPECT_TRUE(Frame().isVisible());
    // Unless the machine took its whole life to paint the window, the
    // window ended it.
    if (splash->ElapsedMs() < CSplashDlg::kLifeMs) {
        EXPECT_EQ(splash->Ended(), CSplashDlg::End::Ready);
    }
    EXPECT_FALSE(splash->parentWidget()->isVisible()) << "the background goes with it";

    // A lesson to open (from the file manager, from a teacher): no splash.
    app.reset();
    // `noSplash` is still false here, so it is the lesson alone that keeps the splash away.
    options.lesson = QString::fromStdString(Lesson("l.odc", {.circuits = {"C1"}}).string());
    ASSERT_TRUE(Start(options));
    EXPECT_EQ(app->Splash(), nullptr);
}

TEST_F(Startup, ALessonOnTheCommandLineThatCannotBeReadEndsTheStart) {
    // Unlike a missing template, which gives an empty lesson, a named lesson that cannot be read
    // makes `InitInstance` fail.
    EXPECT_FALSE(Start(Options(dir.Path() / "manca.odc")));
    EXPECT_FALSE(sink.Texts().empty());
}

TEST_F(Startup, ASwitchToAnotherScreenClassWarnsAndClosesTheProgram) {
    ASSERT_TRUE(Start(Options()));
    sink.Clear(); // the missing template lesson
    EXPECT_TRUE(Frame().ResolutionTimerActive());
    app->watched = vp::kScreen640;
    Frame().OnResolutionTimer();
    EXPECT_TRUE(sink.Messages().empty());
    EXPECT_TRUE(Frame().isVisible());

    app->watched = vp::kScreen800;
    // The handler is called directly, so the test need not wait for the timer. The program was
    // started for 640 x 480 and now finds the 800 x 600 class.
    Frame().OnResolutionTimer();
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, strings::kScreenChanged);
    EXPECT_EQ(sink.Messages()[0].caption, strings::kScreenChangedCaption);
    EXPECT_EQ(sink.Messages()[0].icon, vp::MsgIcon::Error);
    // With the timer stopped, the warning cannot come up a second time while the program closes.
    EXPECT_FALSE(Frame().ResolutionTimerActive());
    // The window is checked only after the queued events have run.
    Drain();
    EXPECT_FALSE(Frame().isVisible());
}

TEST(StartupWindows, TheSplashEndsWhenTheWindowIsPaintedAfterTwoSecondsOrAtAClickOrKey) {
    CSplashDlg timed;
    ASSERT_TRUE(timed.Start());
    timed.show();
    // `Tick` is given the elapsed time, so both sides of the limit are tried without waiting: one
    // millisecond short keeps the splash, the limit itself ends it.
    timed.Tick(CSplashDlg::kLifeMs - 1);
    EXPECT_TRUE(timed.isVisible());
    timed.Tick(CSplashDlg::kLifeMs);
    EXPECT_FALSE(timed.isVisible());
    EXPECT_EQ(timed.Ended(), CSplashDlg::End::Time);

    // The window it waits for ends it once painted, not before.
    CSplashDlg awaiting;
    awaiting.show();
    QWidget window;
    window.resize(200, 100);
    awaiting.EndWhenPainted(&window);
    // The window has not been shown yet, so running events must not end the splash.
    QCoreApplication::processEvents();
    EXPECT_TRUE(awaiting.isVisible());
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !awaiting.isVisible(); }, 5000));
    EXPECT_EQ(awaiting.Ended(), CSplashDlg::End::Ready);

    const std::vector<std::pair<const char*, std::function<void(QWidget*)>>> gestures{
        {"left click", [](QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }},
        {"right click", [](QWidget* w) { QTest::mouseClick(w, Qt::RightButton); }},
        {"Escape", [](QWidget* w) { QTest::keyClick(w, Qt::Key_Escape); }},
        {"a letter", [](QWidget* w) { QTest::keyClick(w, Qt::Key_A); }},
    };
    // Each gesture gets a new splash, since the one before has already been ended.
    for (const auto& [what, gesture] : gestures) {
        CSplashDlg splash;
        ASSERT_TRUE(splash.Start());
        splash.show();
        gesture(&splash);
        EXPECT_FALSE(splash.isVisible()) << what;
        EXPECT_EQ(splash.Ended(), CSplashDlg::End::User) << what;
    }
}

TEST(StartupWindows, TheResolutionNotesBoxIsTheNegatedShowAgainFlag) {
    for (bool showAgain : {true, false}) {
        CResolutionNoteDlg note(showAgain);
        EXPECT_EQ(note.CheckBox()->isChecked(), !showAgain);
        EXPECT_EQ(note.ShowAgain(), showAgain);
        // Ticking the box means not showing the note again. Starting from true, the box is clear;
        // ticking it turns the flag to false, and starting from false works the other way round.
        note.CheckBox()->setChecked(showAgain);
        EXPECT_EQ(note.ShowAgain(), !showAgain);
    }
}

TEST(StartupWindows, TheBackgroundRunsFromDarkToLightCyan) {
    CBackGr background;
    // At 256 pixels wide, columns 0 and 255 are the two ends of the gradient; the tolerance of 2
    // leaves room for rounding in its steps.
    background.resize(256, 20);
    const QImage image = background.grab().toImage();
    const QColor left = image.pixelColor(0, 10);
    const QColor right = image.pixelColor(255, 10);
    EXPECT_EQ(left.red(), 0);
    EXPECT_NEAR(left.green(), 0x30, 2);
    EXPECT_NEAR(left.blue(), 0x30, 2);
    EXPECT_EQ(right.red(), 0);
    EXPECT_NEAR(right.green(), 0xFF, 2);
    EXPECT_NEAR(right.blue(), 0xFF, 2);
}

// These tests use only the built program; the fixture supplies the folders it finds through its
// environment.
class Program : public ShellTest {};

TEST_F(Program, TakesAPictureOfARunningLessonOffScreen) {
    const auto lesson = Lesson("a.odc", {.circuits = {"C1", "C2"}});
    const QString picture = QString::fromStdString((dir.Path() / "pagina.png").string());
    QProcess program;
    program.start(QStringLiteral(VOLTSTU_PROGRAM),
                  {QStringLiteral("--screenshot"), picture, QStringLiteral("--run"),
                   QStringLiteral("--screen"), QStringLiteral("800x600"),
                   QString::fromStdString(lesson.string())});
    ASSERT_TRUE(program.waitForFinished(30000));
    // The program's error output is added to the failure text, as the exit code alone would not
    // say what went wrong.
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QImage image(picture);
    ASSERT_FALSE(image.isNull());
    // The whole 800 x 600 page, with the window's bars around it.
    EXPECT_GT(image.width(), 800);
    // The lesson is designed for 640 x 480, so a picture that ignored `--screen` and kept that
    // size would fail here. The upper limits leave at most 100 pixels across and 200 down for the
    // bars.
    EXPECT_GT(image.height(), 600);
    EXPECT_LT(image.width(), 800 + 100);
    EXPECT_LT(image.height(), 600 + 200);
}

TEST_F(Program, AnswersItsCommandLineWithoutADisplay) {
    // No display of any kind: the command line is read before the program
    // looks for one.
    QProcessEnvironment bare = QProcessEnvironment::systemEnvironment();
    // The platform choice is removed as well, since a value such as `offscreen` inherited from the
    // test run would let the program start without a display.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        bare.remove(QString::fromLatin1(name));
    }
    struct Case {
        QStringList args;
        int status;
        QByteArray out;
        QByteArray err;
    };
    // The exit status is 0 for a question answered, 2 for a command line refused and 1 for a start
    // without a display. In the second case `-platform xcb` belongs to Qt, yet the help must
    // appear without that platform being opened.
    const std::vector<Case> cases{
        {{"--help"}, 0, "--screenshot FILE", ""},
        {{"-h", "-platform", "xcb"}, 0, "--version", ""},
        {{"--version"}, 0, VOLTARIA_PROJECT_VERSION, ""},
        {{"--colore"}, 2, "", "--colore"},
        {{"a.odc", "b.odc"}, 2, "", "only one lesson"},
        {{"--screen", "1x1"}, 2, "", "--screen"},
        // A start that needs a display says so, and ends without a crash.
        {{}, 1, "", "QT_QPA_PLATFORM=offscreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(bare);
        program.start(QStringLiteral(VOLTSTU_PROGRAM), c.args);
        ASSERT_TRUE(program.waitForFinished(20000));
        // Checked before the exit code, which has no meaning after a crash.
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.status);
        // Only a fragment is searched for, so the wording around it can change without breaking
        // the test.
        EXPECT_TRUE(program.readAllStandardOutput().contains(c.out));
        EXPECT_TRUE(program.readAllStandardError().contains(c.err));
    }
}

} // namespace
