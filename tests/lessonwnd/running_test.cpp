// Circuits started and stopped through the windows' own operations, and what
// the windows show while they run.
#include "pagefixture.h"

#include "voltaria/lessonwnd/btnctlwin.h"
#include "voltaria/lessonwnd/runbutton.h"
#include "voltaria/lessonwnd/stopwatchwnd.h"
#include "voltaria/lessonwnd/tblctlwin.h"

#include "blocks_passive.h"

#include <cmath>

namespace pagetest {
namespace {

// Drives circuits through their windows, by start and stop calls, mouse events and the run button,
// and compares solved currents, cell pictures and page counters before, during and after a run. A
// test first puts its circuits into doc, then calls Build, then looks the windows up by name. Time
// is moved by hand with AdvanceSeconds, ArrowsTick, BellTick and FanTick, so the expected texts
// and counts can be exact.
class RunningTest : public PageTest {
protected:
    // The current column of a table row, as shown.
    static std::string CurrentText(COutTblCtlWin& table, const std::string& component) {
        for (const auto& row : table.Contents().rows) {
            if (row.name == component) {
                return row.texts[voltaria::lesson::kColumnCurrent];
            }
        }
        // ADD_FAILURE records the failure and goes on. An ASSERT macro could not stand here,
        // because it returns no value and this function must return a string; the caller then
        // compares with an empty text.
        ADD_FAILURE() << "no row for " << component;
        return {};
    }
};

TEST_F(RunningTest, StartLightsTheLampAndMovesTheNeedleStopPutsThemBack) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    CPageWidget& p = Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    ASSERT_NE(window, nullptr);
    // The pictures at rest are taken before the start, since they are the reference both for what
    // changes while running and for what must come back after the stop.
    const QImage lampOff = CellPicture(*window, *lamp);
    const QImage meterOff = CellPicture(*window, *ammeter);
    const QImage batteryOff = CellPicture(*window, *battery);

    window->StartStop();
    ASSERT_TRUE(window->IsRunning());
    EXPECT_EQ(p.RunningCircuits(), 1);
    // The battery gives 4.5 and the loop has 25 ohms in all, so the lamp carries 4.5 / 25 = 0.18
    // A.
    EXPECT_NEAR(lamp->current.re, 4.5 / 25.0, 1e-9);
    const QImage lampOn = CellPicture(*window, *lamp);
    const QImage meterOn = CellPicture(*window, *ammeter);
    // The glow fills the bulb: a good part of its picture changes colour,
    // and the new colour is warm (more red than blue).
    EXPECT_GT(DifferentPixels(lampOff, lampOn), lampOn.width() * lampOn.height() / 20);
    // Counts the pixels that are strongly red, fairly green and weakly blue. Each comparison adds
    // 1 or 0, and more than ten such pixels are asked for, so a few stray ones do not pass as a
    // glow.
    int warm = 0;
    for (int y = 0; y < lampOn.height(); ++y) {
        for (int x = 0; x < lampOn.width(); ++x) {
            const QColor c = lampOn.pixelColor(x, y);
            warm += c.red() > 180 && c.green() > 120 && c.blue() < 120;
        }
    }
    EXPECT_GT(warm, 10);
    EXPECT_GT(DifferentPixels(meterOff, meterOn), 0) << "the needle did not move";

    window->StartStop();
    EXPECT_FALSE(window->IsRunning());
    EXPECT_EQ(p.RunningCircuits(), 0);
    // No pixel may differ after the stop: the pictures must be the ones from before the start, not
    // merely similar.
    EXPECT_EQ(DifferentPixels(lampOff, CellPicture(*window, *lamp)), 0);
    EXPECT_EQ(DifferentPixels(meterOff, CellPicture(*window, *ammeter)), 0);
    EXPECT_EQ(DifferentPixels(batteryOff, CellPicture(*window, *battery)), 0);
}

TEST_F(RunningTest, RunButtonAlternatesItsPicturesWhileRunning) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    CPageWidget& p = Build();
    CRunButton* button = CircuitWindow("C1")->RunButton();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Picture(), CRunButton::kIdlePicture);

    // A release inside the button starts the circuit.
    Click(button, QPoint(3, 3));
    ASSERT_TRUE(CircuitWindow("C1")->IsRunning());
    // The first sample is taken before any tick, so the picture set by the start itself is checked
    // too. With one sample after each of the three ticks that makes four.
    std::vector<unsigned> shown{button->Picture()};
    for (int i = 0; i < 3; ++i) {
        p.ArrowsTick();
        shown.push_back(button->Picture());
    }
    EXPECT_EQ(shown, (std::vector<unsigned>{7029, 7031, 7029, 7031}));

    // A release outside only activates the control.
    Mouse(button, QEvent::MouseButtonPress, QPoint(3, 3));
    // The press was inside, but x = -20 lies left of the button, so the release does not count as
    // a click and the circuit goes on running.
    Mouse(button, QEvent::MouseButtonRelease, QPoint(-20, 3));
    EXPECT_TRUE(CircuitWindow("C1")->IsRunning());
    Click(button, QPoint(3, 3));
    EXPECT_FALSE(CircuitWindow("C1")->IsRunning());
    EXPECT_EQ(button->Picture(), CRunButton::kIdlePicture);
    // A tick after the stop must not bring the running pictures back.
    p.ArrowsTick();
    EXPECT_EQ(button->Picture(), CRunButton::kIdlePicture);
}

TEST_F(RunningTest, StopwatchCountsRunningSecondsAcrossStopsAndResets) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    CPageWidget& p = Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    CStopwatchWnd* watch = window->Stopwatch();
    ASSERT_NE(watch, nullptr);
    EXPECT_EQ(watch->TimeText(), "00:00");

    window->Start();
    // 65 seconds are one minute and five seconds, hence 01:05.
    p.AdvanceSeconds(65);
    EXPECT_EQ(watch->TimeText(), "01:05");
    window->Stop();
    // Stopped, the clock goes on but the stopwatch does not.
    p.AdvanceSeconds(30);
    EXPECT_EQ(watch->TimeText(), "01:05");
    // A new start continues the old count instead of clearing it: 65 + 5 = 70 seconds, shown as
    // 01:10. The 30 seconds spent stopped are not in it.
    window->Start();
    p.AdvanceSeconds(5);
    EXPECT_EQ(watch->TimeText(), "01:10");
    // 3662 seconds are 1 hour, 1 minute and 2 seconds; the hour is dropped and 01:02 remains.
    EXPECT_EQ(CStopwatchWnd::FormatTime(3600 + 62), "01:02"); // hours are not shown

    // The reset button: zero at once, then counting on from zero.
    Click(watch->ResetButton(), QPoint(2, 2));
    EXPECT_EQ(watch->TimeText(), "00:00");
    EXPECT_TRUE(window->IsRunning());
    p.AdvanceSeconds(3);
    EXPECT_EQ(watch->TimeText(), "00:03");
}

TEST_F(RunningTest, PressingTheSwitchOfARunningCircuitChangesTheReadings) {
    COUT_VW_CrcCtl* c = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    AddTable(c, VRect{340, 10, 600, 150});
    CPageWidget& p = Build();
    auto* table = qobject_cast<COutTblCtlWin*>(p.FindWindow("Tabella"));
    COutCrcCtlWin* window = CircuitWindow("C1");
    window->Start();
    EXPECT_NEAR(lamp->current.re, 0.18, 1e-9);
    // The text is five characters wide with two decimals, so the leading blank belongs to it and
    // must be in the expected string.
    EXPECT_EQ(CurrentText(*table, "L"), " 0.18");

    // The fixture's switch starts closed. One click opens it, and the current and the table must
    // follow without a restart. The current is compared with a small bound, not with zero.
    Click(window, CellCentre(*sw));
    EXPECT_EQ(BlockOf<voltmdls::SwitchBlock>(*sw).closed, 0);
    EXPECT_LT(std::abs(lamp->current.re), 1e-6);
    EXPECT_EQ(CurrentText(*table, "L"), " 0.00");
    // Operating the circuit is no change of the lesson.
    EXPECT_FALSE(doc->modified);

    Click(window, CellCentre(*sw));
    EXPECT_EQ(BlockOf<voltmdls::SwitchBlock>(*sw).closed, 1);
    EXPECT_EQ(CurrentText(*table, "L"), " 0.18");

    // Neither a locked circuit nor a stopped one is switched by a press.
    c->locked = 1;
    Click(window, CellCentre(*sw));
    EXPECT_EQ(BlockOf<voltmdls::SwitchBlock>(*sw).closed, 1);
    // The lock is taken off before the circuit is stopped, so that in the last click the stop
    // alone can be the reason why the switch stays closed.
    c->locked = 0;
    window->Stop();
    Click(window, CellCentre(*sw));
    EXPECT_EQ(BlockOf<voltmdls::SwitchBlock>(*sw).closed, 1);
}

TEST_F(RunningTest, APushButtonConductsOnlyWhileHeld) {
    auto circuit = std::make_unique<COUT_VW_CrcCtl>(doc.get());
    circuit->SetName("P");
    circuit->rect = VRect{10, 10, 330, 180};
    auto parts =
        SeriesLoop(*circuit->network, {kBattery, kPushButton, kLamp}, VPoint{40, 60}, 70, font);
    // Moving the unique_ptr hands over ownership but leaves the circuit object where it is, so the
    // cell pointers in parts stay good. They follow the order of the list: battery, push button,
    // lamp.
    doc->controls.Add(std::move(circuit));
    CPageWidget& p = Build();
    COutCrcCtlWin* window = CircuitWindow("P");
    window->Start();
    const CCompCell& bulb = *parts[2];
    EXPECT_LT(std::abs(bulb.current.re), 1e-6);

    // A press without its release keeps the button held, so the current can be read in between.
    Mouse(window, QEvent::MouseButtonPress, CellCentre(*parts[1]));
    EXPECT_GT(bulb.current.re, 0.01);
    Mouse(window, QEvent::MouseButtonRelease, CellCentre(*parts[1]));
    EXPECT_LT(std::abs(bulb.current.re), 1e-6);

    // Stopping while it is held lets it go as well.
    Mouse(window, QEvent::MouseButtonPress, CellCentre(*parts[1]));
    window->Stop();
    EXPECT_EQ(BlockOf<voltmdls::SwitchBlock>(*parts[1]).closed, 0);
    (void)p;
}

TEST_F(RunningTest, TheRheostatArrowsStepItsValueAndTheSliderDragsIt) {
    auto circuit = std::make_unique<COUT_VW_CrcCtl>(doc.get());
    circuit->SetName("Reo");
    circuit->rect = VRect{10, 10, 330, 180};
    auto parts = SeriesLoop(*circuit->network, {kBattery, 603, kLamp}, VPoint{40, 60}, 70, font);
    BlockOf<voltmdls::VoltageSourceData>(*parts[0]).voltage = 4.5;
    CCompCell& rheostat = *parts[1];
    rheostat.draw.flags |= 0x10000; // the slider interface
    auto& value = BlockOf<voltmdls::VarResistorData>(rheostat);
    // The value starts at 50 and moves in steps of 10 between 10 and 100. The rest of the loop
    // adds 25 ohms, so the first current is 4.5 / 75 = 0.06 A.
    value.lower = 10;
    value.upper = 100;
    value.step = 10;
    value.resistance = 50;
    doc->controls.Add(std::move(circuit));
    CPageWidget& p = Build();
    COutCrcCtlWin* window = CircuitWindow("Reo");
    window->Start();
    ASSERT_TRUE(window->IsRunning());
    const CCompCell& bulb = *parts[2];
    EXPECT_NEAR(bulb.current.re, 4.5 / 75.0, 1e-9);

    // The call fills three rectangles of four numbers each, as left, top, right, bottom: r[0] to
    // r[3] for the slider's knob, r[4] to r[7] for the increase area, r[8] to r[11] for the
    // decrease area.
    int32_t r[12] = {};
    MExGetModelParam(rheostat.modelIdx, 10704, &rheostat, r);
    ASSERT_GT(r[6], r[4]) << "no increase area";
    // The rectangles count from the circuit's own origin, while mouse points count from the
    // window's corner, so kEdge is added in both directions.
    const QPoint edge(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge);
    const QPoint up = QPoint((r[4] + r[6]) / 2, (r[5] + r[7]) / 2) + edge;
    const QPoint down = QPoint(r[8], (r[9] + r[11]) / 2) + edge;
    Click(window, up);
    EXPECT_DOUBLE_EQ(value.resistance, 60);
    EXPECT_NEAR(bulb.current.re, 4.5 / 85.0, 1e-9) << "not solved again after the step";
    // Two steps down from 60 give 50 and then 40, so the loop has 40 + 25 = 65 ohms.
    Click(window, down);
    Click(window, down);
    EXPECT_DOUBLE_EQ(value.resistance, 40);
    EXPECT_NEAR(bulb.current.re, 4.5 / 65.0, 1e-9);

    // Dragging the slider: the value follows the pointer and the circuit is
    // solved once the button is released.
    const QPoint knob = QPoint((r[0] + r[2]) / 2, (r[1] + r[3]) / 2) + edge;
    Mouse(window, QEvent::MouseButtonPress, knob);
    EXPECT_EQ(p.EditMode(), COutCrcCtlWin::kModeSlider);
    // The pointer goes to one pixel short of the picture's right side, which keeps it within the
    // component during the drag.
    const int right = rheostat.draw.bmpRect.right - 1 + COutCrcCtlWin::kEdge;
    Mouse(window, QEvent::MouseMove, QPoint(right, knob.y()));
    Mouse(window, QEvent::MouseButtonRelease, QPoint(right, knob.y()));
    EXPECT_EQ(p.EditMode(), COutCrcCtlWin::kModeFocused);
    EXPECT_GT(value.resistance, 40);
    // The value reached depends on the slider's geometry, so it is not fixed here. The current
    // must fit whatever value the drag left, which holds only if the circuit was solved again.
    EXPECT_NEAR(bulb.current.re, 4.5 / (25.0 + value.resistance), 1e-9);
}

TEST_F(RunningTest, ACircuitThatFailsItsChecksIsStoppedAtOnce) {
    auto circuit = std::make_unique<COUT_VW_CrcCtl>(doc.get());
    circuit->SetName("Rotto");
    circuit->rect = VRect{10, 10, 330, 180};
    // A lamp that touches nothing.
    Place(*circuit->network, kLamp, VPoint{60, 80}, font);
    doc->controls.Add(std::move(circuit));
    CPageWidget& p = Build();
    COutCrcCtlWin* window = CircuitWindow("Rotto");
    // The start is asked for as usual; the failed check must leave the window, the page's count,
    // the button and the document's flag as if nothing had run.
    window->StartStop();
    EXPECT_FALSE(window->IsRunning());
    EXPECT_EQ(p.RunningCircuits(), 0);
    EXPECT_EQ(window->RunButton()->Picture(), CRunButton::kIdlePicture);
    EXPECT_EQ(window->Network().anlz.pass, 0);
    EXPECT_GE(doc->messages.GetSize(), 3) << "the report tells why";
    EXPECT_FALSE(doc->allRunning);
}

TEST_F(RunningTest, TheAllRunningFlagFollowsSingleStartsAndStops) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    AddSeriesCircuit("C2", VRect{10, 190, 330, 360});
    CPageWidget& p = Build();
    COutCrcCtlWin* one = CircuitWindow("C1");
    COutCrcCtlWin* two = CircuitWindow("C2");
    one->StartStop();
    EXPECT_FALSE(doc->allRunning);
    two->StartStop();
    EXPECT_TRUE(doc->allRunning) << "the last stopped circuit started";
    // The flag changes only at the two ends. It is set when no circuit is left stopped and cleared
    // when none is left running, so with C1 stopped and C2 running it keeps its value.
    one->StartStop();
    EXPECT_TRUE(doc->allRunning);
    two->StartStop();
    EXPECT_FALSE(doc->allRunning) << "the last running circuit stopped";

    // Start/stop all leaves a bare circuit alone.
    auto palette = std::make_unique<COUT_VW_CrcCtl>(doc.get());
    palette->SetName("Tavolozza");
    palette->bare = 1;
    palette->rect = VRect{340, 10, 440, 100};
    Place(*palette->network, kLamp, VPoint{20, 30}, font);
    doc->controls.Add(std::move(palette));
    // The page is built again so that it has a window for the new circuit, and the windows are
    // looked up again by name.
    CPageWidget& q = Build();
    q.StartAll();
    EXPECT_TRUE(CircuitWindow("C1")->IsRunning());
    EXPECT_TRUE(CircuitWindow("C2")->IsRunning());
    EXPECT_FALSE(CircuitWindow("Tavolozza")->IsRunning());
    EXPECT_EQ(CircuitWindow("Tavolozza")->RunButton(), nullptr);
    EXPECT_EQ(q.RunningCircuits(), 2);
    q.StopAll();
    EXPECT_EQ(q.RunningCircuits(), 0);
    (void)p;
}

TEST_F(RunningTest, ABatteryRunsDownWithTheStopwatchAndAResetRestoresIt) {
    COUT_VW_CrcCtl* c = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    auto& cell = BlockOf<voltmdls::VoltageSourceData>(*battery);
    // 0.5 Ah at 0.18 A: one simulated hour per second empties it in 3 s.
    cell.capacity = 0.5;
    // Capacity and charge are equal, so the battery starts full. The tiny internal resistance
    // below keeps the current at about 0.18 A although the battery is not ideal.
    cell.charge = 0.5;
    cell.ideal = 0;
    cell.resistance = 1e-6;
    c->network->anlz.timeStep = 1.0;
    CPageWidget& p = Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    window->Start();
    ASSERT_GT(lamp->current.re, 0.1);
    p.AdvanceSeconds(1);
    EXPECT_LT(cell.charge, 0.5);
    EXPECT_GT(lamp->current.re, 0.1);
    // About 0.18 is used up per second: 0.32 is left after one second, 0.14 after two. Four
    // seconds would need 0.72, but the charge stops at exactly 0 and does not go negative.
    p.AdvanceSeconds(3);
    EXPECT_EQ(cell.charge, 0.0);
    EXPECT_LT(std::abs(lamp->current.re), 1e-3) << "the flat battery was not solved again";

    window->ResetStopwatch();
    EXPECT_EQ(cell.charge, 0.5);
    EXPECT_GT(lamp->current.re, 0.1) << "the restarted circuit uses the recharged battery";
}

TEST_F(RunningTest, WithoutStopwatchBatteriesDoNotRunDown) {
    COUT_VW_CrcCtl* c = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    // Set before Build, so that the window is made without a stopwatch.
    c->stopwatchShown = 0;
    auto& cell = BlockOf<voltmdls::VoltageSourceData>(*battery);
    cell.capacity = 0.5;
    cell.charge = 0.5;
    c->network->anlz.timeStep = 1.0;
    CPageWidget& p = Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    EXPECT_EQ(window->Stopwatch(), nullptr);
    window->Start();
    p.AdvanceSeconds(5);
    EXPECT_EQ(cell.charge, 0.5);
    // The time is kept in plain seconds, 5 for five steps, whatever timeStep says about simulated
    // hours.
    EXPECT_EQ(c->network->anlz.elapsedTime, 5) << "the running time still counts";
}

TEST_F(RunningTest, BellsBeepAndFansTurnOnlyWhileRunning) {
    auto circuit = std::make_unique<COUT_VW_CrcCtl>(doc.get());
    circuit->SetName("B");
    circuit->rect = VRect{10, 10, 330, 180};
    auto parts = SeriesLoop(*circuit->network, {kBattery, kBell, kFan}, VPoint{40, 60}, 70, font);
    BlockOf<voltmdls::VoltageSourceData>(*parts[0]).voltage = 10.0;
    doc->controls.Add(std::move(circuit));
    CPageWidget& p = Build();
    COutCrcCtlWin* window = CircuitWindow("B");
    p.BellTick();
    EXPECT_EQ(p.Beeps(), 0);
    window->Start();
    ASSERT_TRUE(window->HasSoundingBell());
    p.BellTick();
    p.BellTick();
    EXPECT_EQ(p.Beeps(), 2);

    // The fan's picture changes as the fan timer ticks.
    const QImage first = CellPicture(*window, *parts[2]);
    bool turned = false;
    // Some ticks may leave the picture as it was, so up to 30 are tried and the loop ends at the
    // first difference.
    for (int i = 0; i < 30 && !turned; ++i) {
        p.FanTick();
        turned = DifferentPixels(first, CellPicture(*window, *parts[2])) > 0;
    }
    EXPECT_TRUE(turned);

    window->Stop();
    p.BellTick();
    EXPECT_EQ(p.Beeps(), 2);
    // A new reference is taken after the stop, because the fan need not come to rest in the
    // position of the earlier picture.
    const QImage stopped = CellPicture(*window, *parts[2]);
    p.FanTick();
    EXPECT_EQ(DifferentPixels(stopped, CellPicture(*window, *parts[2])), 0);
}

TEST_F(RunningTest, ArrowsShowOnlyWithTheirDisplayFlag) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    doc->displayFlags &= static_cast<uint16_t>(~kShowCurrentArrows);
    CPageWidget& p = Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    window->Start();
    // Each grab paints the window anew, so the flag takes effect on the running circuit without a
    // restart.
    const QImage without = window->grab().toImage();
    doc->displayFlags |= kShowCurrentArrows;
    const QImage with = window->grab().toImage();
    // Four components carry current: four arrows appear, nothing else moves.
    const int changed = DifferentPixels(without, with);
    // The bounds allow 8 to 400 changed pixels per arrow on average, that is, more than 32 and
    // fewer than 1600 in all.
    EXPECT_GT(changed, 4 * 8);
    EXPECT_LT(changed, 4 * 400);
    (void)p;
}

} // namespace
} // namespace pagetest

namespace pagetest {
namespace {

// A run-circuits button starts the circuits it names and no other, and a
// second press stops them.
TEST_F(RunningTest, ARunCircuitsButtonStartsAndStopsOnlyItsCircuits) {
    COUT_VW_CrcCtl* c1 = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    AddSeriesCircuit("C2", VRect{10, 190, 330, 360});
    COUT_VW_CrcCtl* c3 = AddSeriesCircuit("C3", VRect{340, 10, 630, 180});
    auto button = std::make_unique<COUT_VW_BtnCtl>(doc.get());
    button->SetName("Avvia");
    button->rect = VRect{340, 200, 440, 230};
    auto run = std::make_unique<CBtnCmdRunCircuits>(button.get());
    // The two ids go into slots 0 and 4, so the command must pass over the unused slots between
    // them and not stop at the first one.
    run->circuits[0] = c1->globalId;
    run->circuits[4] = c3->globalId;
    button->command = std::move(run);
    doc->controls.Add(std::move(button));
    CPageWidget& page = Build();
    auto* press = qobject_cast<COutBtnCtlWin*>(page.FindWindow("Avvia"));
    ASSERT_NE(press, nullptr);
    press->Press();
    EXPECT_TRUE(CircuitWindow("C1")->IsRunning());
    EXPECT_FALSE(CircuitWindow("C2")->IsRunning());
    EXPECT_TRUE(CircuitWindow("C3")->IsRunning());
    press->Press();
    EXPECT_FALSE(CircuitWindow("C1")->IsRunning());
    EXPECT_FALSE(CircuitWindow("C3")->IsRunning());
}

} // namespace
} // namespace pagetest
