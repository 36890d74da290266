// Example lessons as the program runs them: the battery lesson runs down on
// the circuit's own clock, an empty circuit says why it does not start, and
// a page without a circuit to edit shows no component bar.
#include "shellfixture.h"

#include "voltaria/lessonwnd/crcctlwin.h"

#include <QAction>
#include <QStatusBar>

#include <cstring>

namespace {

using namespace shelltest;

constexpr uint32_t kStartStopAll = 32785;

std::filesystem::path Example(const char* name) {
    return std::filesystem::path(SHELL_LESSONS_DIR) / name;
}

class LessonRun : public ShellTest {
protected:
    // A battery's residual charge, in ampere-hours (its block keeps the
    // charge at offset 24 and the unit "Ah" once it has run).
    static double Charge(const CCompCell& battery) {
        double charge = 0;
        std::memcpy(&charge, battery.data + 24, sizeof charge);
        return charge;
    }
    QString Status() { return Frame().statusBar()->currentMessage(); }
};

TEST_F(LessonRun, TheBatteryLessonRunsFlatAfterTwentyFiveStopwatchSeconds) {
    ASSERT_TRUE(Start(Options(Example("pila.odc"))));
    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    COutCrcCtlWin* circuit = Circuit("Scarica");
    ASSERT_NE(circuit, nullptr);
    ASSERT_TRUE(circuit->IsRunning());
    ASSERT_NE(circuit->Stopwatch(), nullptr);
    CElnNetwork& net = *circuit->Circuit().network;
    const CCompCell* battery = net.circuit.GetCell("E");
    const CCompCell* lamp = net.circuit.GetCell("B");
    ASSERT_TRUE(battery && lamp);
    EXPECT_NEAR(Charge(*battery), 0.05, 1e-12);
    EXPECT_NEAR(lamp->current.re, 0.2, 1e-6);

    // The circuit's timer, second by second: 0.2 A for 0.01 h a tick.
    for (int second = 1; second <= 24; ++second) {
        circuit->NetworkTick();
    }
    EXPECT_NEAR(Charge(*battery), 0.05 - 24 * 0.002, 1e-9);
    EXPECT_NEAR(lamp->current.re, 0.2, 1e-6) << "still lit with charge left";
    circuit->NetworkTick();
    circuit->NetworkTick();
    EXPECT_EQ(Charge(*battery), 0.0);
    EXPECT_LT(std::abs(lamp->current.re), 1e-9) << "the flat battery still lights the lamp";
    EXPECT_TRUE(circuit->IsRunning());
}

TEST_F(LessonRun, StartingTheEmptyTemplateSaysSoAndLeavesThePageStopped) {
    const auto temple = std::filesystem::path(SHELL_LESSONS_DIR).parent_path() / "NEW_CIRC.ODC";
    ASSERT_TRUE(Start(Options(temple)));
    ASSERT_EQ(View().CircuitWindows().size(), 1u);
    COutCrcCtlWin* circuit = View().CircuitWindows().front();
    const QString name = QString::fromLatin1(circuit->Circuit().Caption().c_str());

    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    Drain();
    EXPECT_FALSE(circuit->IsRunning());
    EXPECT_FALSE(Doc().allRunning);
    EXPECT_EQ(Frame().Action(kStartStopAll)->property("picture").toUInt(), 153u);
    EXPECT_EQ(Frame().RunningCircuits(), 0);
    EXPECT_TRUE(Status().contains(QStringLiteral("vuoto"))) << Status().toStdString();
    EXPECT_TRUE(Status().contains(name)) << Status().toStdString();

    // Its own run button says the same.
    Frame().statusBar()->clearMessage();
    circuit->StartStop();
    Drain();
    EXPECT_FALSE(circuit->IsRunning());
    EXPECT_TRUE(Status().contains(QStringLiteral("vuoto"))) << Status().toStdString();
}

TEST_F(LessonRun, StartAllThatStartsNothingSaysSoWithoutClaimingTheCircuitsRun) {
    // The only circuit is kept out of the page commands: Start/stop all has
    // nothing to start.
    const auto lesson = Lesson("a.odc", {.circuits = {"Banco"}, .bare = {"Banco"}});
    ASSERT_TRUE(Start(Options(lesson)));
    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    EXPECT_FALSE(Doc().allRunning);
    EXPECT_FALSE(Status().isEmpty());
}

TEST_F(LessonRun, OnlyAPageWithACircuitToEditShowsTheComponentBar) {
    ASSERT_TRUE(Start(Options(Example("indice.odc"))));
    EXPECT_EQ(Frame().ModelBar(), nullptr);
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().Action(32774)->isEnabled());
    ASSERT_TRUE(app->OpenLesson(Example("ohm.odc")));
    ASSERT_NE(Frame().ModelBar(), nullptr);
    EXPECT_FALSE(Frame().ModelBar()->isHidden());
    // Nor does a page whose only circuit is kept out of editing (bare).
    ASSERT_TRUE(app->OpenLesson(Lesson("b.odc", {.circuits = {"C1"}, .bare = {"C1"}})));
    EXPECT_EQ(Frame().ModelBar(), nullptr);
}

} // namespace
