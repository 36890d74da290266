// The page of a lesson in the main frame: its windows, Start/stop all with
// the animation timers, the tool bars and their restrictions, go-to-file and
// Back across lessons.
#include "shellfixture.h"

#include "voltaria/lessonwnd/btnctlwin.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/runbutton.h"
#include "voltaria/shell/shellstrings.h"

#include <QAction>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

using namespace shelltest;
namespace strings = voltaria::shell::strings;

constexpr uint32_t kStartStopAll = 32785;

// The helpers read the picture and text from the Start/stop all action itself, so they reflect
// what the frame last set there. Both need a started application, because they go through Frame().
class Page : public ShellTest {
protected:
    // The picture number is kept as a dynamic property of the action, which lets a test compare
    // numbers instead of icons; an unset property would read as 0.
    unsigned StartStopPicture() {
        return Frame().Action(kStartStopAll)->property("picture").toUInt();
    }
    QString StartStopText() { return Frame().Action(kStartStopAll)->text(); }
};

TEST_F(Page, BuildsOneWindowPerControl) {
    const auto lesson =
        Lesson("a.odc", {.circuits = {"C1", "C2"}, .gotoTarget = "B.ODC", .graph = true});
    ASSERT_TRUE(Start(Options(lesson)));
    // The text, two circuits, the button and the graph.
    ASSERT_EQ(View().ControlWindows().size(), 5u);
    // The windows follow a fixed order, text, circuits, button, graph, so with two circuits the
    // button is at index 1 + 2 = 3 and the graph at 4.
    EXPECT_EQ(View().ControlWindows()[0]->Kind(), 2001);
    EXPECT_EQ(View().ControlWindows()[3]->Kind(), 2004);
    EXPECT_EQ(View().ControlWindows()[4]->Kind(), 2005);
    // Of the five windows just the two circuits count as active controls.
    EXPECT_EQ(View().ActiveControls().size(), 2u);
    EXPECT_EQ(Doc().studentCircuitWindows, 2);
    // The scroll range is the screen the page is laid out for.
    EXPECT_EQ(View().Page()->size(), QSize(640, 480));
    EXPECT_TRUE(Frame().windowTitle().startsWith("a.odc"));
    // The first circuit is the active control.
    EXPECT_EQ(Frame().FocusedControl(), View().ActiveControls().front());
    EXPECT_TRUE(Frame().Action(32775)->isEnabled());
}

TEST_F(Page, StartStopAllRunsEveryCircuitButTheExcludedOneAndFollowsSingleStops) {
    // "Banco" is listed both as a circuit and as bare: it gets a window like the others, but
    // Start/stop all must pass it over, so the running count expected below is 2, not 3.
    const auto lesson = Lesson("a.odc", {.circuits = {"C1", "C2", "Banco"}, .bare = {"Banco"}});
    ASSERT_TRUE(Start(Options(lesson)));
    COutCrcCtlWin* c1 = Circuit("C1");
    COutCrcCtlWin* c2 = Circuit("C2");
    COutCrcCtlWin* bench = Circuit("Banco");
    // Taken before anything runs, as the picture the running circuit is compared with.
    const QImage stopped = c1->grab().toImage();
    EXPECT_EQ(StartStopText(), QString::fromUtf8(strings::kStartStopAll));
    EXPECT_FALSE(Frame().AnimationTimersActive());

    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    EXPECT_TRUE(c1->IsRunning());
    EXPECT_TRUE(c2->IsRunning());
    EXPECT_FALSE(bench->IsRunning());
    EXPECT_TRUE(Doc().allRunning);
    EXPECT_EQ(Frame().RunningCircuits(), 2);
    EXPECT_TRUE(Frame().AnimationTimersActive());
    EXPECT_EQ(StartStopPicture(), 155u);
    EXPECT_EQ(StartStopText(), QString::fromUtf8(strings::kStopAll));
    // The running page looks different: the lamp glows, the caption changes.
    EXPECT_NE(c1->grab().toImage(), stopped);

    // Stopping one by its own command leaves the flag; the last one turns it.
    View().FocusControl(c1);
    // This command acts on the focused control, which is why c1 is focused first; c2 keeps
    // running, and so the flag and the timers stay on.
    ASSERT_TRUE(Frame().OnCommand(32775));
    Drain();
    EXPECT_FALSE(c1->IsRunning());
    EXPECT_TRUE(Doc().allRunning);
    EXPECT_TRUE(Frame().AnimationTimersActive());
    // StartStop is a toggle: here it stops the running c2, further down the same call starts it
    // again.
    c2->StartStop();
    Drain();
    EXPECT_FALSE(c2->IsRunning());
    // With c1 already stopped, this was the last running circuit, so the flag drops and the
    // action's picture goes from 155 back to 153.
    EXPECT_FALSE(Doc().allRunning);
    EXPECT_EQ(StartStopPicture(), 153u);
    EXPECT_EQ(Frame().RunningCircuits(), 0);
    EXPECT_FALSE(Frame().AnimationTimersActive());
    // The resolution timer does not depend on running circuits; it stays active when the animation
    // timers stop.
    EXPECT_TRUE(Frame().ResolutionTimerActive());

    // Starting both by hand turns the flag the other way.
    c1->StartStop();
    c2->StartStop();
    Drain();
    // The excluded circuit is still stopped here, so the flag needs just the two others to be
    // running.
    EXPECT_TRUE(Doc().allRunning);
    EXPECT_EQ(StartStopPicture(), 155u);
    // The flag decides the direction of the command: set by the two single starts, it makes this
    // call stop the circuits instead of starting them.
    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    EXPECT_FALSE(c1->IsRunning());
    EXPECT_FALSE(c2->IsRunning());
    EXPECT_FALSE(bench->IsRunning());
    EXPECT_EQ(Frame().RunningCircuits(), 0);
}

TEST_F(Page, TheArrowsTimerStepsTheRunButtonsOfRunningCircuits) {
    const auto lesson = Lesson("a.odc", {.circuits = {"C1"}});
    ASSERT_TRUE(Start(Options(lesson)));
    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    COutCrcCtlWin* c1 = Circuit("C1");
    ASSERT_NE(c1->RunButton(), nullptr);
    const int phase = Frame().BlinkPhase();
    std::vector<unsigned> pictures;
    for (int i = 0; i < 3; ++i) {
        // The handler is called directly, so the test waits for no real timer. The pictures
        // alternate between two values, and three steps show both the change and the return: 7031,
        // 7029, 7031.
        Frame().OnArrowsTimer();
        pictures.push_back(c1->RunButton()->Picture());
    }
    EXPECT_EQ(pictures, (std::vector<unsigned>{7031, 7029, 7031}));
    EXPECT_NE(Frame().BlinkPhase(), phase);
}

TEST_F(Page, PageCommandsAreDisabledWithoutCircuits) {
    const auto lesson = Lesson("a.odc", {});
    ASSERT_TRUE(Start(Options(lesson)));
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().Action(kStartStopAll)->isEnabled());
    EXPECT_FALSE(Frame().Action(32791)->isEnabled());
    // The command is refused by OnCommand too, not just greyed out in the action, and the refusal
    // leaves the flag untouched.
    EXPECT_FALSE(Frame().OnCommand(kStartStopAll));
    EXPECT_FALSE(Doc().allRunning);
}

TEST_F(Page, RestrictionsShapeTheToolBarsAndTheirCommands) {
    // The commands are collected from the frame's own table, so an entry added there is restricted
    // here as well. Entries with command 0 are the separators and are left out at first.
    std::vector<uint32_t> everyCommand;
    for (const auto& entry : CMainFrame::ToolbarTable()) {
        if (entry.command != 0) {
            everyCommand.push_back(entry.command);
        }
    }
    std::vector<uint32_t> withSeparators = everyCommand;
    // A single 0 in the restrictions takes away all five separators.
    withSeparators.push_back(0);
    // A lesson plan with the bars expected from it. The separator and button counts are compared
    // just when the tool bar exists, so they do not matter in a row where toolBar is false.
    struct Case {
        const char* what;
        LessonPlan plan;
        bool toolBar;
        int separators;
        int buttons;
        bool modelBar;
    };
    // Eleven buttons: "back to the teacher" is withheld outside a test.
    const std::vector<Case> cases{
        {"nothing restricted", {.circuits = {"C1"}}, true, 5, 11, true},
        {"every command", {.circuits = {"C1"}, .restricted = everyCommand}, true, 5, 0, true},
        {"every entry", {.circuits = {"C1"}, .restricted = withSeparators}, false, 0, 0, true},
        {"Back and Cut", {.circuits = {"C1"}, .restricted = {32789, 57635}}, true, 5, 9, true},
        {"no components", {.circuits = {"C1"}, .noModels = true}, true, 5, 11, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto lesson = Lesson("r.odc", c.plan);
        // The previous case's application is destroyed before the next one starts, so no bar or
        // action carries over between rows.
        app.reset();
        ASSERT_TRUE(Start(Options(lesson)));
        Frame().UpdateCommandUI();
        ASSERT_EQ(Frame().ToolBar() != nullptr, c.toolBar);
        // The command that shows or hides a bar is enabled exactly when that bar exists.
        EXPECT_EQ(Frame().Action(59392)->isEnabled(), c.toolBar);
        if (Frame().ToolBar()) {
            int separators = 0;
            int buttons = 0;
            // Separators are actions of the bar too, so each action is sorted into one of the two
            // counters.
            for (QAction* action : Frame().ToolBar()->actions()) {
                (action->isSeparator() ? separators : buttons)++;
            }
            EXPECT_EQ(separators, c.separators);
            EXPECT_EQ(buttons, c.buttons);
        }
        EXPECT_EQ(Frame().ModelBar() != nullptr, c.modelBar);
        EXPECT_EQ(Frame().Action(32774)->isEnabled(), c.modelBar);
        for (uint32_t id : c.plan.restricted) {
            // The list may hold 0 for the separators, so an id without an action is skipped.
            if (QAction* action = Frame().Action(id)) {
                EXPECT_FALSE(action->isVisible()) << id;
            }
        }
    }
}

TEST_F(Page, DisplayFlagCommandsToggleTheBarsButAreNoChangeToAskAbout) {
    const auto lesson = Lesson("a.odc", {.circuits = {"C1"}});
    ASSERT_TRUE(Start(Options(lesson)));
    ASSERT_NE(Frame().ToolBar(), nullptr);
    EXPECT_FALSE(Frame().ToolBar()->isHidden());
    EXPECT_TRUE(Frame().Action(59392)->isChecked());
    ASSERT_TRUE(Frame().OnCommand(59392));
    EXPECT_TRUE(Frame().ToolBar()->isHidden());
    EXPECT_FALSE(Frame().Action(59392)->isChecked());
    EXPECT_EQ(Doc().displayFlags & kShowToolbar, 0);
    EXPECT_FALSE(Doc().modified);

    // Another tool is selected first so that the reset to 600 on hiding the bar can be seen.
    Frame().SelectTool(622);
    ASSERT_TRUE(Frame().OnCommand(32774));
    EXPECT_TRUE(Frame().ModelBar()->isHidden());
    EXPECT_EQ(Frame().SelectedTool(), 600u);

    // The starting state of the bit is saved rather than assumed; the test asks just that the
    // command flips it.
    const uint16_t arrows = Doc().displayFlags & kShowCurrentArrows;
    ASSERT_TRUE(Frame().OnCommand(32784));
    EXPECT_NE(Doc().displayFlags & kShowCurrentArrows, arrows);
}

class Goto : public ShellTest {
protected:
    // Finds the first button in the lesson now shown, or null if there is none. Call it again
    // after every change of lesson, since the result belongs to the view that was current.
    COutBtnCtlWin* Button() {
        for (const auto& window : Frame().CurrentStudentView()->ControlWindows()) {
            if (auto* button = qobject_cast<COutBtnCtlWin*>(window.get())) {
                return button;
            }
        }
        return nullptr;
    }
};

TEST_F(Goto, AButtonOpensTheLessonItNamesAndBackReturns) {
    // The button names "B.ODC"; the file on disk is "b.odc".
    const auto a = Lesson("a.odc", {.circuits = {"C1"}, .gotoTarget = "B.ODC"});
    const auto b = Lesson("b.odc", {.circuits = {"C1", "C2"}, .gotoTarget = "%BACK%\\"});
    ASSERT_TRUE(Start(Options(a)));
    EXPECT_FALSE(Frame().Action(32789)->isEnabled());
    ASSERT_NE(Button(), nullptr);
    Button()->Press();
    // The frame acts later, not inside the button's press.
    EXPECT_EQ(Doc().path, a);
    Drain();
    EXPECT_EQ(Doc().path, b);
    EXPECT_EQ(View().CircuitWindows().size(), 2u);
    // The history includes the lesson being shown: a alone has one entry, which leaves Back
    // disabled, and opening b makes two.
    EXPECT_EQ(app->Lesson().history.size(), 2u);
    EXPECT_EQ(std::filesystem::current_path(), b.parent_path());
    EXPECT_TRUE(sink.Messages().empty());

    Frame().UpdateCommandUI();
    ASSERT_TRUE(Frame().Action(32789)->isEnabled());
    ASSERT_TRUE(Frame().OnCommand(32789));
    EXPECT_EQ(Doc().path, a);
    // Going back removes b from the history instead of adding a once more, so the list shrinks
    // from two entries to one and Back is disabled again.
    EXPECT_EQ(app->Lesson().history, std::vector<std::filesystem::path>{a});
    EXPECT_FALSE(Frame().Action(32789)->isEnabled());

    // There and back again through the keyword of the second lesson.
    Button()->Press();
    Drain();
    ASSERT_EQ(Doc().path, b);
    // This button is the one in b, whose target is the Back keyword; it must shorten the history
    // just as the Back command does.
    Button()->Press();
    Drain();
    EXPECT_EQ(Doc().path, a);
    EXPECT_EQ(app->Lesson().history, std::vector<std::filesystem::path>{a});
}

TEST_F(Goto, AMissingLessonIsReportedAndTheShownOneStays) {
    // No file of this name is created, so the jump has to fail.
    const auto a = Lesson("a.odc", {.circuits = {"C1"}, .gotoTarget = "%ROOT%\\manca.odc"});
    ASSERT_TRUE(Start(Options(a)));
    Button()->Press();
    Drain();
    EXPECT_EQ(Doc().path, a);
    ASSERT_EQ(sink.Messages().size(), 1u);
    const auto& message = sink.Messages()[0];
    EXPECT_EQ(message.caption, strings::kGotoCaption);
    // Searching backwards from position 0 can match just at the start, so this checks that the
    // text begins with the message; the file name may follow anywhere.
    EXPECT_EQ(message.text.rfind(std::string(strings::kGotoNotFound), 0), 0u);
    EXPECT_NE(message.text.find("manca.odc"), std::string::npos);
    EXPECT_EQ(View().CircuitWindows().size(), 1u);
}

TEST_F(Goto, ALessonDroppedOnTheWindowOpens) {
    const auto a = Lesson("a.odc", {.circuits = {"C1"}});
    const auto b = Lesson("b.odc", {.circuits = {"C1", "C2"}});
    ASSERT_TRUE(Start(Options(a)));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(b.string()))});
    // The events are sent straight to the frame in the order of a real drag, enter before drop.
    // They refer to the mime data by pointer, so it has to outlive both.
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&Frame(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    Drain();
    EXPECT_EQ(Doc().path, b);
    EXPECT_EQ(View().CircuitWindows().size(), 2u);
    EXPECT_EQ(app->RecentFiles().Entries().front(), b.string());
}

} // namespace
