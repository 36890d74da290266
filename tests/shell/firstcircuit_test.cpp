// A student's first circuit, built with real mouse and key events off
// screen: wires from any terminal, L wires that join only near the pointer,
// wires that follow a moved or turned part, the paste outline, values and
// readings on the circuit, and values changed on a running circuit.
#include "mousefixture.h"

#include "voltaria/circuit/readings.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/crcfigures.h"
#include "voltaria/lesson/crcprops.h"
#include "voltaria/lessonwnd/runbutton.h"

#include <QStatusBar>

namespace shelltest {
namespace {

using voltmdls::kModelAmmeter;
using voltmdls::kModelSwitch;
using voltmdls::kModelVoltmeter;

constexpr uint32_t kRotate = 32793;

class FirstCircuit : public MouseEditLoop {
protected:
    // Every input event a student makes, each press, release, click, double
    // click or key counted once (pointer moves are not events).
    int events = 0;

    void BarClick(uint32_t model) {
        ++events;
        PickFromBar(model);
    }
    void ClickAt(COutCrcCtlWin* w, QPoint p) {
        ++events;
        Click(w, p);
    }
    void PressAt(COutCrcCtlWin* w, QPoint p) {
        ++events;
        Press(w, p);
    }
    void ReleaseAt(COutCrcCtlWin* w, QPoint p) {
        ++events;
        Release(w, p);
    }
    // A wire dragged from one point to another: a press and a release.
    void DragWire(COutCrcCtlWin* w, QPoint from, QPoint to) {
        PressAt(w, from);
        for (int i = 1; i <= 4; ++i) {
            MoveHeld(w, from + (to - from) * i / 4);
        }
        ReleaseAt(w, to);
    }
    void Key(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ++events;
        QTest::keyClick(target, key, modifiers);
    }
    // A double click on a part whose value dialog then takes keys typed
    // into its focused field, and Enter.
    void DoubleClickAndType(COutCrcCtlWin* w, QPoint p, const QString& keys) {
        ++events;
        QTimer::singleShot(0, [this, keys] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            dialogTitles.push_back(dialog->windowTitle());
            dialogPlaces.push_back(dialog->frameGeometry());
            for (QChar c : keys) {
                QWidget* field = dialog->focusWidget();
                ASSERT_NE(field, nullptr);
                Key(field, static_cast<Qt::Key>(c.toUpper().unicode()));
                // QTest sends the key code; the text goes with it.
            }
            Key(dialog->focusWidget(), Qt::Key_Return);
        });
        DoubleClick(w, p);
        Drain();
    }
    std::vector<QString> dialogTitles;
    std::vector<QRect> dialogPlaces;

    // Where to click so that a part of that model, in that orientation,
    // has its second terminal at `terminal`.
    static QPoint PointerForSecond(uint32_t model, int orientation, QPoint terminal) {
        CCompCell probe(model);
        const QFont font = voltaria::lessonwnd::DrawingFont();
        probe.draw.orientation = orientation;
        probe.MExSetDrawStruct(nullptr, VSize{0, 0}, &font, VPoint{0, 0}, CompSetFirstTerminal);
        return PointerFor(model, orientation, terminal - At(probe.draw.points[1]));
    }

    // Picks a part and places it with a plain click; answers the new part.
    CCompCell* PlaceByClick(COutCrcCtlWin* w, uint32_t model, QPoint pointer) {
        BarClick(model);
        ClickAt(w, pointer);
        return w->FocusedCell();
    }

    static bool Joined(CElnNetwork& net, QPoint a, QPoint b) {
        // Whether a chain of wires leads from a to b.
        std::vector<QPoint> reached{a};
        for (size_t k = 0; k < reached.size(); ++k) {
            for (int i = 0; i < net.circuit.GetSize(); ++i) {
                const CCompCell* c = net.circuit.CellAt(i);
                if (!c || !c->IsShort()) {
                    continue;
                }
                for (int e = 0; e < 2; ++e) {
                    const QPoint here = At(c->draw.points[e]);
                    const QPoint there = At(c->draw.points[1 - e]);
                    if (here == reached[k] &&
                        std::find(reached.begin(), reached.end(), there) == reached.end()) {
                        reached.push_back(there);
                    }
                }
            }
        }
        return std::find(reached.begin(), reached.end(), b) != reached.end();
    }

    static int Wires(CElnNetwork& net) { return Count(net, kModelShort); }

    // With VOLTARIA_SCREENS_DIR set, the main window as a picture there:
    // how the documentation's pictures of these steps are made.
    void Shot(const char* name) {
        const QByteArray folder = qgetenv("VOLTARIA_SCREENS_DIR");
        if (!folder.isEmpty()) {
            Frame().grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') +
                                QLatin1String(name));
        }
    }
};

// Battery, switch, lamp, resistor and ammeter in series, a voltmeter across
// the resistor, two values typed, started and the switch closed: 27 events
// on the empty template (each part laid on its neighbour's terminal, three
// wires), and the meters read what Ohm's law says.
TEST_F(FirstCircuit, StudentBuildsTheLoopInFewEvents) {
    COutCrcCtlWin* w = StartOnTemplate();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();

    // The battery first, stood upright with the key R.
    CCompCell* e = PlaceByClick(w, kModelBattery, QPoint(420, 200));
    ASSERT_NE(e, nullptr);
    Key(&Frame(), Qt::Key_R);
    ASSERT_TRUE(e->draw.orientation == 1 || e->draw.orientation == 3);
    const bool firstOnTop = e->draw.points[0].y < e->draw.points[1].y;
    const QPoint top = At(e->draw.points[firstOnTop ? 0 : 1]);
    const QPoint foot = At(e->draw.points[firstOnTop ? 1 : 0]);

    // Ammeter, resistor, lamp and switch to its left along a row, each laid
    // with its right terminal on the left one of the part before.
    CCompCell* a = PlaceByClick(w, kModelAmmeter, PointerForSecond(kModelAmmeter, 0, top));
    ASSERT_NE(a, nullptr);
    CCompCell* r =
        PlaceByClick(w, kModelResistor, PointerForSecond(kModelResistor, 0, At(a->draw.points[0])));
    ASSERT_NE(r, nullptr);
    CCompCell* lamp =
        PlaceByClick(w, kModelLamp, PointerForSecond(kModelLamp, 0, At(r->draw.points[0])));
    ASSERT_NE(lamp, nullptr);
    CCompCell* s =
        PlaceByClick(w, kModelSwitch, PointerForSecond(kModelSwitch, 0, At(lamp->draw.points[0])));
    ASSERT_NE(s, nullptr);
    // The voltmeter above the resistor.
    CCompCell* v = PlaceByClick(
        w, kModelVoltmeter, PointerFor(kModelVoltmeter, 0, At(r->draw.points[0]) - QPoint(0, 56)));
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(net.circuit.GetSize(), 6) << "every part joined its neighbour without a wire";
    EXPECT_EQ(At(a->draw.points[1]), top);
    EXPECT_EQ(At(r->draw.points[1]), At(a->draw.points[0]));
    EXPECT_EQ(At(lamp->draw.points[1]), At(r->draw.points[0]));
    EXPECT_EQ(At(s->draw.points[1]), At(lamp->draw.points[0]));
    Shot("first-1-parts.png");

    // Three wires, each dragged from a terminal of a part that was not
    // selected: the return under the row, then the voltmeter's two.
    DragWire(w, foot, At(s->draw.points[0]));
    DragWire(w, At(r->draw.points[0]), At(v->draw.points[0]));
    // The last is looked at before its release: the green square shows
    // where its end will join.
    const QPoint from = At(r->draw.points[1]);
    const QPoint vEnd = At(v->draw.points[1]);
    PressAt(w, from);
    MoveHeld(w, from + (vEnd - from) / 2);
    MoveHeld(w, vEnd + QPoint(1, 1));
    Shot("first-2-wire.png");
    ReleaseAt(w, vEnd + QPoint(1, 1));
    EXPECT_TRUE(Joined(net, foot, At(s->draw.points[0])));
    EXPECT_TRUE(Joined(net, At(r->draw.points[0]), At(v->draw.points[0])));
    EXPECT_TRUE(Joined(net, from, vEnd));

    // 3 V and 5 ohm.
    DoubleClickAndType(w, Middle(e->draw.bmpRect), QStringLiteral("3"));
    DoubleClickAndType(w, Middle(r->draw.bmpRect), QStringLiteral("5"));
    ASSERT_EQ(dialogTitles.size(), 2u);
    EXPECT_TRUE(dialogTitles[1].startsWith(QStringLiteral("Resistore ")));
    EXPECT_TRUE(dialogTitles[1].endsWith(QString::fromStdString(r->Name())));

    // Started, the switch closed.
    ++events;
    QTest::mouseClick(static_cast<QWidget*>(w->RunButton()), Qt::LeftButton);
    Drain();
    ASSERT_TRUE(w->IsRunning());
    ClickAt(w, Middle(s->draw.bmpRect));
    Drain();
    EXPECT_LE(events, 27);
    Shot("first-3-running.png");

    // By hand: 3 V over the lamp's 25 ohm and the 5 ohm in series.
    const double current = 3.0 / (25.0 + 5.0);
    double ammeter = 0.0;
    double voltmeter = 0.0;
    ASSERT_TRUE(voltaria::circuit::MeterReading(*a, ammeter));
    ASSERT_TRUE(voltaria::circuit::MeterReading(*v, voltmeter));
    EXPECT_NEAR(std::fabs(ammeter), current, 1e-3);
    EXPECT_NEAR(std::fabs(voltmeter), current * 5.0, 1e-3);
    // The readings in figures beside the meters.
    QStringList shown;
    for (const auto& figure : voltaria::lesson::CircuitFigures(w->Circuit(), true)) {
        shown << QString::fromStdString(figure.cell->Name()) + QLatin1Char(' ') + figure.text;
    }
    EXPECT_TRUE(shown.contains(QString::fromStdString(a->Name()) + QStringLiteral(" 100 mA")) ||
                shown.contains(QString::fromStdString(a->Name()) + QStringLiteral(" -100 mA")))
        << shown.join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(
        shown.contains(QString::fromStdString(r->Name()) + QStringLiteral(" 5 ") + QChar(0x03A9)))
        << shown.join(QLatin1String(", ")).toStdString();
}

// A press on a terminal of a part nobody selected starts a wire; off the
// straight line it runs as an L, and its end joins only what lies within
// the tolerance of the pointer. A press on empty space draws the band.
TEST_F(FirstCircuit, AWireStartsFromAnyTerminalAndJoinsOnlyNearThePointer) {
    COutCrcCtlWin* w = StartOnTemplate();
    ASSERT_NE(w, nullptr);
    ASSERT_NE(PlaceByClick(w, kModelResistor, QPoint(150, 100)), nullptr);
    ASSERT_NE(PlaceByClick(w, kModelResistor, QPoint(320, 200)), nullptr);
    const std::string first = w->Network().circuit.CellAt(0)->Name();
    const std::string second = w->Network().circuit.CellAt(1)->Name();
    const struct {
        const char* name;
        QPoint release; // from the second part's first terminal, or
        QPoint offset;  // from the first part's second terminal
        bool joins;
        int newWires;
    } cases[] = {
        {"straight", QPoint(), QPoint(40, 0), false, 1},
        {"an L", QPoint(), QPoint(30, 60), false, 2},
        {"onto a terminal 2 pixels from the pointer", QPoint(2, -2), QPoint(), true, 2},
        {"beside a terminal, too far to join", QPoint(-12, 0), QPoint(), false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w = Circuit("Circuit1");
        ASSERT_NE(w, nullptr);
        CElnNetwork& net = w->Network();
        w->ClearSelection();
        ASSERT_EQ(w->FocusedCell(), nullptr);
        CCompCell* a = net.circuit.GetCell(first);
        CCompCell* b = net.circuit.GetCell(second);
        ASSERT_TRUE(a && b);
        const QPoint from = At(a->draw.points[1]);
        const QPoint target = At(b->draw.points[0]);
        const QPoint to = c.offset.isNull() ? target + c.release : from + c.offset;
        const int wires = Wires(net);
        Press(w, from);
        MoveHeld(w, from + (to - from) / 2);
        MoveHeld(w, to);
        EXPECT_TRUE(w->InGesture());
        Release(w, to);
        EXPECT_EQ(Wires(net), wires + c.newWires);
        const QPoint end = c.joins ? target : to;
        bool found = false;
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            const CCompCell* cell = net.circuit.CellAt(i);
            found = found || (cell->IsShort() &&
                              (At(cell->draw.points[0]) == end || At(cell->draw.points[1]) == end));
        }
        EXPECT_TRUE(found) << "the wire ends at the pointer, or on the terminal beside it";
        EXPECT_EQ(Joined(net, from, target), c.joins);
        Trigger(kUndo);
    }
    // Empty space: the band, no wire.
    w = Circuit("Circuit1");
    const int wires = Wires(w->Network());
    Drag(w, QPoint(20, 250), QPoint(400, 300));
    EXPECT_EQ(Wires(w->Network()), wires);
}

// A dragged part takes its wires along (the loop stays closed, one Undo
// takes the whole move back); with Shift held it leaves them.
TEST_F(FirstCircuit, AMovedPartTakesItsWiresAlongUnlessShiftIsHeld) {
    for (const bool shift : {false, true}) {
        SCOPED_TRACE(shift ? "Shift" : "plain");
        COutCrcCtlWin* w = StartOnLoop();
        ASSERT_NE(w, nullptr);
        CElnNetwork* net = &w->Network();
        CCompCell* lamp = OfModel(*net, kModelLamp);
        CCompCell* battery = OfModel(*net, kModelBattery);
        const QPoint lampAt = At(lamp->draw.points[0]);
        const int cells = net->circuit.GetSize();
        Click(w, Middle(lamp->draw.bmpRect));
        heldKeys = shift ? Qt::ShiftModifier : Qt::NoModifier;
        const QPoint grab = Middle(lamp->draw.bmpRect);
        Press(w, grab);
        // Down and a little to the left: its terminals land on no wire.
        const QPoint by(-10, 30);
        MoveHeld(w, grab + by / 3);
        MoveHeld(w, grab + by * 2 / 3);
        EXPECT_TRUE(Frame().statusBar()->currentMessage().contains(QStringLiteral("Maiusc")));
        MoveHeld(w, grab + by);
        Release(w, grab + by);
        heldKeys = Qt::NoModifier;
        ASSERT_EQ(At(lamp->draw.points[0]), lampAt + by);
        EXPECT_EQ(Joined(*net, At(lamp->draw.points[0]), At(battery->draw.points[1])), !shift);
        if (!shift) {
            // (Left behind, the right wire still passes close enough to be
            // wired to the dropped lamp automatically, as any drop is.)
            EXPECT_TRUE(Joined(*net, At(lamp->draw.points[1]), At(battery->draw.points[0])));
        }
        EXPECT_TRUE(Frame().statusBar()->currentMessage().isEmpty());

        Trigger(kUndo);
        w = Circuit("Uno");
        net = &w->Network();
        lamp = OfModel(*net, kModelLamp);
        EXPECT_EQ(At(lamp->draw.points[0]), lampAt);
        EXPECT_EQ(net->circuit.GetSize(), cells);
        app.reset();
    }
}

// Ruota turns the selected part a quarter turn from the key R and from the
// Modifica menu, with its wires; where it would not fit (the bottom edge)
// it beeps, records nothing and marks in red where its points would lie.
TEST_F(FirstCircuit, RuotaTurnsFromKeyAndMenuAndIsRefusedWhereItCannotFit) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    CCompCell* lamp = OfModel(net, kModelLamp);
    CCompCell* battery = OfModel(net, kModelBattery);
    Click(w, Middle(lamp->draw.bmpRect));
    EXPECT_NE(std::find(Frame().CircuitMenuItems(132).begin(), Frame().CircuitMenuItems(132).end(),
                        kRotate),
              Frame().CircuitMenuItems(132).end())
        << "the part's right-click menu offers Ruota";
    const int turned = lamp->draw.orientation;
    const size_t steps = Doc().UndoList().size();
    QTest::keyClick(&Frame(), Qt::Key_R);
    Drain();
    EXPECT_EQ(lamp->draw.orientation, (turned + 1) % 4);
    EXPECT_TRUE(Joined(net, At(lamp->draw.points[0]), At(battery->draw.points[1])));
    EXPECT_TRUE(Joined(net, At(lamp->draw.points[1]), At(battery->draw.points[0])));
    EXPECT_EQ(Doc().UndoList().size(), steps + 1) << "one undo point for the turn and its wires";
    // Undone, then turned again from the Modifica menu.
    Trigger(kUndo);
    w = Circuit("Uno");
    lamp = OfModel(w->Network(), kModelLamp);
    EXPECT_EQ(lamp->draw.orientation, turned);
    Click(w, Middle(lamp->draw.bmpRect));
    Trigger(kRotate);
    EXPECT_EQ(lamp->draw.orientation, (turned + 1) % 4);

    // A resistor lying along the bottom edge has no room to stand up.
    const QRect area = w->CellArea();
    // How far above the middle of its picture a resistor reaches, lying and
    // standing: lying it fits just under the top edge, standing it does not.
    const QFont font = voltaria::lessonwnd::DrawingFont();
    int above[2] = {};
    for (int o = 0; o < 2; ++o) {
        CCompCell probe(kModelResistor);
        probe.SetName("R1");
        probe.draw.orientation = o;
        probe.MExSetDrawStruct(nullptr, VSize{0, 0}, &font, VPoint{0, 0}, CompSetFirstTerminal);
        above[o] = Middle(probe.draw.bmpRect).y() - probe.draw.cellRect.top;
    }
    ASSERT_GT(above[1], above[0] + 4);
    BarClick(kModelResistor);
    ClickAt(w, QPoint(area.right() - 40, area.top() + 2 + above[0] + 2));
    CCompCell* r = w->FocusedCell();
    ASSERT_NE(r, nullptr);
    ASSERT_EQ(r->modelId, kModelResistor);
    const int beeps = Frame().Beeps();
    const int orientation = r->draw.orientation;
    const size_t undoDepth = Doc().UndoList().size();
    QTest::keyClick(&Frame(), Qt::Key_R);
    Drain();
    EXPECT_EQ(r->draw.orientation, orientation);
    EXPECT_EQ(Frame().Beeps(), beeps + 1);
    EXPECT_EQ(Doc().UndoList().size(), undoDepth) << "a refused turn records no undo point";
    const QImage page = w->grab().toImage();
    int red = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            red += (page.pixel(x, y) & 0xFFFFFF) == 0xFF0000 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 4) << "red marks where the points would lie";
}

// Paste shows the copy under the pointer at once, says so on the status
// bar, and the click puts it there.
TEST_F(FirstCircuit, PasteShowsTheOutlineUnderThePointer) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    CCompCell* lamp = OfModel(net, kModelLamp);
    Click(w, Middle(lamp->draw.bmpRect));
    Trigger(kCopy);
    Trigger(kPaste);
    EXPECT_EQ(Frame().statusBar()->currentMessage(), QStringLiteral("Fai clic dove incollare"));
    const QRect area = w->CellArea();
    const QPoint at(area.right() - 40, area.bottom() - 30);
    const QRect box(at - QPoint(12, 8), QSize(24, 16));
    EXPECT_LT(
        NonWhite(w->grab().toImage(), box.translated(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge)),
        5);
    MoveFree(w, at - QPoint(20, 0));
    MoveFree(w, at);
    EXPECT_TRUE(w->InGesture() || Frame().EditMode() == vc::kModePaste);
    EXPECT_GT(
        NonWhite(w->grab().toImage(), box.translated(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge)),
        20)
        << "the copy shows under the pointer before the click";
    Click(w, at);
    EXPECT_EQ(Count(net, kModelLamp), 2);
    EXPECT_TRUE(Frame().statusBar()->currentMessage().isEmpty());
}

// The template's circuits show each part's value beside its name and each
// meter's reading while it runs; both are kept through save and reopen, and
// turned off in the circuit's properties the figures go.
TEST_F(FirstCircuit, ValuesAndReadingsAreDrawnAndKeptThroughSaveAndReopen) {
    COutCrcCtlWin* w = StartOnTemplate();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Circuit().figures,
              COUT_VW_CrcCtl::kFigureValues | COUT_VW_CrcCtl::kFigureReadings);
    BarClick(kModelResistor);
    ClickAt(w, QPoint(200, 120));
    CCompCell* r = w->FocusedCell();
    ASSERT_NE(r, nullptr);
    const auto figures = voltaria::lesson::CircuitFigures(w->Circuit(), false);
    ASSERT_EQ(figures.size(), 1u);
    EXPECT_EQ(figures.front().text, voltaria::lesson::MainValueText(*r));
    EXPECT_TRUE(figures.front().text.endsWith(QChar(0x03A9))) << figures.front().text.toStdString();
    const VRect& label = r->draw.labelRect;
    const QRect beside(
        QPoint(label.right + 2 + COutCrcCtlWin::kEdge, label.top + COutCrcCtlWin::kEdge),
        QSize(30, label.bottom - label.top));
    EXPECT_GT(NonWhite(w->grab().toImage(), beside), 10) << "the value is drawn beside the name";

    const std::filesystem::path saved = dir.Path() / "valori.odc";
    std::string error;
    ASSERT_TRUE(Doc().WriteFile(saved, &error)) << error;
    app.reset();
    ASSERT_TRUE(Start(Options(saved)));
    Frame().show();
    QApplication::processEvents();
    w = Circuit("Circuit1");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Circuit().figures,
              COUT_VW_CrcCtl::kFigureValues | COUT_VW_CrcCtl::kFigureReadings);
    EXPECT_GT(NonWhite(w->grab().toImage(), beside), 10);

    voltaria::lesson::CircuitProperties off = voltaria::lesson::PropertiesOf(w->Circuit());
    off.values = off.readings = false;
    voltaria::lesson::ApplyProperties(w->Circuit(), off);
    w->update();
    EXPECT_EQ(NonWhite(w->grab().toImage(), beside), 0);
}

// A value changed on a running circuit: the dialog opens, OK applies it and
// the circuit runs on with it; a decimal comma is a point.
TEST_F(FirstCircuit, AValueChangedOnARunningCircuitRunsOn) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    Trigger(kStartStopAll);
    ASSERT_TRUE(w->IsRunning());
    CCompCell* lamp = OfModel(net, kModelLamp);
    CCompCell* battery = OfModel(net, kModelBattery);
    auto lampCurrent = [&] { return std::fabs(lamp->current.re); };
    auto emf = [&] { return battery->MExGetCompValue(voltmdls::kValVoltage, &net.anlz).re; };
    const double before = lampCurrent();
    ASSERT_GT(before, 0.0);
    const double emfBefore = emf();

    Answer(QStringLiteral("1,5"));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier,
                       Middle(battery->draw.bmpRect) +
                           QPoint(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge));
    Drain();
    EXPECT_TRUE(w->IsRunning());
    EXPECT_NEAR(emf(), 1.5, 1e-9);
    EXPECT_NEAR(lampCurrent(), before * 1.5 / emfBefore, before * 0.05);

    // Properties too, on the focused part of the running circuit.
    Click(w, Middle(battery->draw.bmpRect));
    Answer(QStringLiteral("3"));
    Trigger(kProperties);
    EXPECT_NEAR(emf(), 3.0, 1e-9);
    EXPECT_NEAR(lampCurrent(), before * 3.0 / emfBefore, before * 0.05);
}

} // namespace
} // namespace shelltest
