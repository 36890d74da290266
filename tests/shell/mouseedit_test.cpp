// Building circuits with the mouse: the component bar, presses, drags and
// releases on a circuit window, the edit commands and their enabling, the
// right-click menus and the clipboard, driven by real mouse events off
// screen.
#include "mousefixture.h"

namespace shelltest {
namespace {

// The Ohm lesson's circuit, built from the empty template by the mouse
// alone: parts from the component bar, one turned while it is dragged in,
// wires dragged from their terminals, the resistor's value typed in its
// dialog after a double click. Saved, the lesson tool reads it back and
// finds the readings of 4.5 V over 100 ohm.
TEST_F(MouseEdit, StudentBuildsOhmCircuitByMouse) {
    COutCrcCtlWin* w = StartOnTemplate();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    ASSERT_EQ(net.circuit.GetSize(), 0);

    CCompCell* e = PlaceByMouse(w, kModelBattery, QPoint(50, 200), 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->draw.orientation, 1);
    EXPECT_EQ(At(e->draw.points[0]), QPoint(50, 200));
    EXPECT_EQ(Frame().SelectedTool(), 600u) << "the tool returns to wires after a placement";
    CCompCell* r = PlaceByMouse(w, kModelResistor, QPoint(140, 90));
    ASSERT_NE(r, nullptr);
    CCompCell* a = PlaceByMouse(w, voltmdls::kModelAmmeter, QPoint(250, 90));
    ASSERT_NE(a, nullptr);
    CCompCell* v = PlaceByMouse(w, voltmdls::kModelVoltmeter, QPoint(172, 150), 2);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(net.circuit.GetSize(), 4);

    const QPoint e1 = At(e->draw.points[0]), e2 = At(e->draw.points[1]);
    const QPoint r1 = At(r->draw.points[0]), r2 = At(r->draw.points[1]);
    const QPoint a1 = At(a->draw.points[0]), a2 = At(a->draw.points[1]);
    const QPoint v1 = At(v->draw.points[0]), v2 = At(v->draw.points[1]);
    // The loop: battery, resistor, ammeter and back along the bottom.
    WireFrom(w, *e, e2, QPoint(e2.x(), r1.y()));
    WireFrom(w, *r, r1, QPoint(e2.x(), r1.y()));
    WireFrom(w, *r, r2, a1);
    WireFrom(w, *a, a2, QPoint(320, a2.y()));
    WireFrom(w, *e, e1, QPoint(e1.x(), 230));
    // The two free ends meet at the corner: each wire is clicked, then its
    // end dragged.
    auto wireEndingAt = [&](QPoint end) -> CCompCell* {
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            CCompCell* c = net.circuit.CellAt(i);
            if (c->IsShort() && (At(c->draw.points[0]) == end || At(c->draw.points[1]) == end)) {
                return c;
            }
        }
        return nullptr;
    };
    CCompCell* right = wireEndingAt(QPoint(320, a2.y()));
    ASSERT_NE(right, nullptr);
    WireFrom(w, *right, QPoint(320, a2.y()), QPoint(320, 230));
    CCompCell* bottom = wireEndingAt(QPoint(e1.x(), 230));
    ASSERT_NE(bottom, nullptr);
    WireFrom(w, *bottom, QPoint(e1.x(), 230), QPoint(320, 230));
    // The voltmeter across the resistor.
    WireFrom(w, *r, r1, QPoint(r1.x(), v2.y()));
    WireFrom(w, *v, v2, QPoint(r1.x(), v2.y()));
    WireFrom(w, *r, r2, QPoint(r2.x(), v1.y()));
    WireFrom(w, *v, v1, QPoint(r2.x(), v1.y()));
    EXPECT_GE(Count(net, kModelShort), 8);

    // 4.5 V and 100 ohm, typed in the parts' dialogs.
    const QPoint edge(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge);
    Answer(QStringLiteral("4.5"));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, Middle(e->draw.bmpRect) + edge);
    Answer(QStringLiteral("220"));
    QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, Middle(r->draw.bmpRect) + edge);
    QApplication::processEvents();
    // Properties opens the focused part's dialog too.
    Click(w, Middle(r->draw.bmpRect));
    Answer(QStringLiteral("100"));
    Trigger(kProperties);

    // Started, the ammeter reads what Ohm's law says.
    Trigger(kStartStopAll);
    ASSERT_EQ(Circuit("Circuit1"), w);
    EXPECT_TRUE(w->IsRunning());
    EXPECT_NEAR(r->MExGetCompValue(voltmdls::kValCurrent, &net.anlz).re, 0.045, 1e-6);
    Trigger(kStartStopAll);

    const std::filesystem::path saved = dir.Path() / "ohm-mouse.odc";
    std::string error;
    ASSERT_TRUE(Doc().WriteFile(saved, &error)) << error;
    QProcess tool;
    tool.start(ODCTOOL_PATH, {QStringLiteral("run"), QString::fromStdString(saved.string())});
    ASSERT_TRUE(tool.waitForFinished(30000));
    const std::string out = tool.readAllStandardOutput().toStdString();
    EXPECT_EQ(tool.exitCode(), 0) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("circuit Circuit1: solved"))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("602 Resistor \\S+ V=4\\.5 V I=45 mA"))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("687 Ampermeter \\S+ V=0 V I=45 mA"))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("686 Voltmeter \\S+ V=4\\.5 V"))) << out;
}


// While a part is dragged in, its picture and marks follow the pointer over
// the page; four right clicks turn it back to where it started.
TEST_F(MouseEditLoop, APartDraggedInTurnsFourTimesBackToItsStart) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    const int before = net.circuit.GetSize();
    PickFromBar(kModelResistor);
    EXPECT_EQ(Frame().EditMode(), vc::kModePlace);
    const QPoint p(200, 140);
    Press(w, p);
    MoveHeld(w, p + QPoint(5, 0));
    const QRect free(p + QPoint(5, 0) - QPoint(12, 6), QSize(24, 12));
    const QPoint edge(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge);
    EXPECT_GT(NonWhite(w->grab().toImage(), free.translated(edge)), 20)
        << "the part's picture shows under the pointer while it is dragged";
    int orientations = 0;
    for (int i = 0; i < 4; ++i) {
        RightClickHeld(w, p);
        orientations |= 1 << Frame().EditState().TemplateCell()->draw.orientation;
    }
    EXPECT_EQ(orientations, 0b1111) << "each right click turns it a quarter";
    Release(w, p);
    CCompCell* placed = w->FocusedCell();
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->modelId, kModelResistor);
    EXPECT_EQ(placed->draw.orientation, 0);
    EXPECT_EQ(net.circuit.GetSize(), before + 1);
    EXPECT_TRUE(Doc().modified);
}

// Dropped with a terminal on the middle of a wire, a part cuts the wire in
// two there, so that the junction lies at wire ends.
TEST_F(MouseEditLoop, APartDroppedOnAWiresMiddleSplitsIt) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    CCompCell* wire = BottomWire(net);
    ASSERT_NE(wire, nullptr);
    const int left = std::min(wire->draw.points[0].x, wire->draw.points[1].x);
    const int right = std::max(wire->draw.points[0].x, wire->draw.points[1].x);
    const QPoint on((left + right) / 2, wire->draw.points[0].y);
    const int wires = Count(net, kModelShort);
    CCompCell* r = PlaceByMouse(w, kModelResistor, on, 1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(At(r->draw.points[0]), on);
    EXPECT_EQ(Count(net, kModelShort), wires + 1) << "the wire is cut in two at the terminal";
    int ending = 0;
    for (int i = 0; i < net.circuit.GetSize(); ++i) {
        const CCompCell* c = net.circuit.CellAt(i);
        if (c->IsShort() && (At(c->draw.points[0]) == on || At(c->draw.points[1]) == on)) {
            ++ending;
        }
    }
    EXPECT_EQ(ending, 2);
}

// A group dragged partly out of the circuit goes back where it was, still
// selected, with the mode 0; dragged inside it lands where it was dropped,
// every part keeping its place in the group.
TEST_F(MouseEditLoop, AGroupReleasedPartlyOutsideGoesBack) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    auto places = [&net] {
        std::vector<QPoint> p;
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            p.push_back(At(net.circuit.CellAt(i)->draw.points[0]));
        }
        return p;
    };
    const std::vector<QPoint> start = places();
    // A band around everything selects the whole loop.
    Drag(w, QPoint(3, 26), QPoint(w->CellArea().right() - 3, w->CellArea().bottom() - 3));
    ASSERT_EQ(Frame().EditMode(), vc::kModeGroup);
    ASSERT_EQ(Frame().EditState().Selection().size(), static_cast<size_t>(net.circuit.GetSize()));
    const VRect sel = Frame().EditState().selectionRect;
    const QPoint grab = Middle(sel);

    Drag(w, grab, grab + QPoint(200, 0));
    EXPECT_EQ(places(), start);
    EXPECT_EQ(Frame().EditMode(), vc::kModeNone);
    EXPECT_EQ(Frame().EditState().Selection().size(), static_cast<size_t>(net.circuit.GetSize()));

    // Back over the window the group is selected again; a short drag inside
    // moves every part by the same step.
    MoveHeld(w, grab);
    Send(w, QEvent::MouseMove, grab, Qt::NoButton, Qt::NoButton);
    ASSERT_EQ(Frame().EditMode(), vc::kModeGroup);
    Drag(w, grab, grab + QPoint(6, 4));
    const std::vector<QPoint> moved = places();
    ASSERT_EQ(moved.size(), start.size());
    for (size_t i = 0; i < moved.size(); ++i) {
        EXPECT_EQ(moved[i] - start[i], QPoint(6, 4));
    }
    EXPECT_EQ(Frame().EditMode(), vc::kModeGroup);
}

// Moving a lamp with Shift held takes the dangling wire at it away; Undo
// brings back both the wire and the lamp's place.
TEST_F(MouseEditLoop, MovingRemovesAStubAndUndoRestoresIt) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    CElnNetwork* net = &w->Network();
    CCompCell* lamp = OfModel(*net, kModelLamp);
    ASSERT_NE(lamp, nullptr);
    const QPoint top = At(lamp->draw.points[0]);
    // A stub: a wire of two pixels from the lamp's first terminal, drawn by
    // a drag that comes back before the button is released.
    const QPoint free = top - QPoint(0, 2);
    Click(w, Middle(lamp->draw.bmpRect));
    Press(w, top);
    MoveHeld(w, top - QPoint(0, 6));
    MoveHeld(w, free);
    Release(w, free);
    auto stubs = [&net, free] {
        int n = 0;
        for (int i = 0; i < (*net).circuit.GetSize(); ++i) {
            const CCompCell* c = (*net).circuit.CellAt(i);
            n += c->IsShort() && (At(c->draw.points[0]) == free || At(c->draw.points[1]) == free);
        }
        return n;
    };
    ASSERT_EQ(stubs(), 1);
    const int withStub = net->circuit.GetSize();
    const QPoint lampAt = At(lamp->draw.points[0]);

    // With Shift held the part leaves its wires, and the stub goes.
    Click(w, Middle(lamp->draw.bmpRect));
    heldKeys = Qt::ShiftModifier;
    Drag(w, Middle(lamp->draw.bmpRect), Middle(lamp->draw.bmpRect) + QPoint(0, 30));
    heldKeys = Qt::NoModifier;
    EXPECT_EQ(At(lamp->draw.points[0]), lampAt + QPoint(0, 30));
    EXPECT_EQ(stubs(), 0) << "the stub went with the move";

    Trigger(kUndo);
    w = Circuit("Uno");
    ASSERT_NE(w, nullptr);
    net = &w->Network();
    EXPECT_EQ(net->circuit.GetSize(), withStub);
    EXPECT_EQ(stubs(), 1);
    lamp = OfModel(*net, kModelLamp);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(At(lamp->draw.points[0]), lampAt);
}

// A bare circuit is a palette: clicking one of its parts copies it and
// starts pasting; the palette itself never changes and takes no paste.
TEST_F(MouseEditLoop, TheBarePaletteCopiesWithoutChangingItself) {
    LessonPlan plan;
    plan.circuits = {"Banco", "Tavolozza"};
    plan.bare = {"Tavolozza"};
    COutCrcCtlWin* bench = StartOnLoop(plan);
    COutCrcCtlWin* palette = Circuit("Tavolozza");
    ASSERT_NE(bench, nullptr);
    ASSERT_NE(palette, nullptr);
    CElnNetwork& source = palette->Network();
    const int paletteCells = source.circuit.GetSize();
    CCompCell* lamp = OfModel(source, kModelLamp);
    ASSERT_NE(lamp, nullptr);

    Click(palette, Middle(lamp->draw.bmpRect));
    EXPECT_EQ(Frame().EditMode(), vc::kModePaste);
    EXPECT_EQ(Frame().EditState().Clipboard().GetSize(), 1);
    EXPECT_EQ(source.circuit.GetSize(), paletteCells);

    // Into the palette itself: refused, the palette stays as it was.
    Click(palette, QPoint(250, 140));
    EXPECT_EQ(source.circuit.GetSize(), paletteCells);

    // Into the other circuit: one more lamp there.
    Click(palette, Middle(lamp->draw.bmpRect));
    const int lamps = Count(bench->Network(), kModelLamp);
    Click(bench, QPoint(230, 140));
    EXPECT_EQ(Count(bench->Network(), kModelLamp), lamps + 1);
    EXPECT_EQ(source.circuit.GetSize(), paletteCells);
    EXPECT_TRUE(Frame().EditState().Clipboard().IsEmpty())
        << "a copy from a palette is pasted once";
}

// Which edit commands are enabled: the focused control, whether its
// circuit runs, is locked or bare, what is selected and what the clipboard
// holds.
TEST_F(MouseEditLoop, EditCommandsAreEnabledExactlyWhenTheyCanAct) {
    LessonPlan plan;
    plan.circuits = {"Uno", "Tavolozza"};
    plan.bare = {"Tavolozza"};
    COutCrcCtlWin* w = StartOnLoop(plan);
    ASSERT_NE(w, nullptr);
    CCompCell* lamp = OfModel(w->Network(), kModelLamp);
    ASSERT_NE(lamp, nullptr);

    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::vector<uint32_t> enabled;
    };
    const std::vector<uint32_t> all{kUndo, kCut, kCopy, kPaste, kDelete, kSelectAll, kProperties};
    const std::vector<Case> cases{
        {"a stopped circuit, nothing selected", [] {}, {kSelectAll}},
        {"a component focused",
         [&] { Click(w, Middle(lamp->draw.bmpRect)); },
         {kCut, kCopy, kDelete, kSelectAll, kProperties}},
        {"a wire focused",
         [&] {
             CCompCell* wire = BottomWire(w->Network());
             Click(w, Middle(wire->draw.cellRect));
         },
         {kCut, kCopy, kDelete, kSelectAll}},
        {"a group selected", [&] { Trigger(kSelectAll); }, {kCut, kCopy, kDelete, kSelectAll}},
        {"something copied",
         [&] {
             Click(w, Middle(lamp->draw.bmpRect));
             Trigger(kCopy);
         },
         {kCut, kCopy, kPaste, kDelete, kSelectAll, kProperties}},
        {"an undo point", [&] { Doc().PushUndo(vc::kUndoKindMove, true); }, {kUndo, kSelectAll}},
        {"running",
         [&] {
             Click(w, Middle(lamp->draw.bmpRect));
             w->Start();
         },
         {}},
        {"locked",
         [&] {
             Click(w, Middle(lamp->draw.bmpRect));
             w->Circuit().locked = 1;
         },
         {}},
        {"a bare circuit focused",
         [&] { Frame().SetFocusedControl(Circuit("Tavolozza")); },
         {}},
        {"a text focused",
         [&] {
             for (const auto& window : View().ControlWindows()) {
                 if (window->Profile().Name() == "Testo") {
                     Frame().SetFocusedControl(window.get());
                 }
             }
         },
         {}},
    };
    for (const Case& c : cases) {
        // Each case from a fresh, focused, stopped and unlocked circuit.
        w->Stop();
        w->Circuit().locked = 0;
        Frame().SetFocusedControl(w);
        Frame().EditState().ClearSelection();
        Frame().EditState().ClearClipboard();
        w->ClearSelection();
        Frame().SetEditMode(vc::kModeSelect);
        Doc().ClearUndo();
        c.setUp();
        Frame().UpdateCommandUI();
        std::vector<uint32_t> enabled;
        for (uint32_t id : all) {
            if (Frame().Action(id)->isEnabled()) {
                enabled.push_back(id);
            }
        }
        EXPECT_EQ(enabled, c.enabled) << c.what;
    }
}

// A command the lesson withholds does nothing, nor do its keys.
TEST_F(MouseEditLoop, RestrictedCommandsAndTheirKeysDoNothing) {
    LessonPlan plan;
    plan.restricted = {kCut, kCopy, kPaste, kDelete};
    COutCrcCtlWin* w = StartOnLoop(plan);
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    const int cells = net.circuit.GetSize();
    CCompCell* lamp = OfModel(net, kModelLamp);
    Click(w, Middle(lamp->draw.bmpRect));
    ASSERT_EQ(w->FocusedCell(), lamp);
    QApplication::clipboard()->clear();
    const QKeySequence keys[] = {QKeySequence(Qt::CTRL | Qt::Key_X),
                                 QKeySequence(Qt::SHIFT | Qt::Key_Delete),
                                 QKeySequence(Qt::Key_Delete),
                                 QKeySequence(Qt::CTRL | Qt::Key_C),
                                 QKeySequence(Qt::CTRL | Qt::Key_Insert),
                                 QKeySequence(Qt::SHIFT | Qt::Key_Insert),
                                 QKeySequence(Qt::CTRL | Qt::Key_V)};
    for (const QKeySequence& key : keys) {
        QTest::keySequence(&Frame(), key);
        Drain();
        EXPECT_EQ(net.circuit.GetSize(), cells) << key.toString().toStdString();
        EXPECT_TRUE(Frame().EditState().Clipboard().IsEmpty()) << key.toString().toStdString();
        EXPECT_NE(Frame().EditMode(), vc::kModePaste) << key.toString().toStdString();
    }
    EXPECT_FALSE(Frame().OnCommand(kCut));
    EXPECT_EQ(net.circuit.GetSize(), cells);

    // The right-click menu of a focused part loses them, and no separator is
    // left doubled or at an end.
    const std::vector<uint32_t> items = Frame().CircuitMenuItems(132);
    for (uint32_t id : items) {
        EXPECT_TRUE(id != kCut && id != kCopy && id != kDelete && id != kPaste) << id;
    }
    ASSERT_FALSE(items.empty());
    EXPECT_NE(items.front(), 0u);
    EXPECT_NE(items.back(), 0u);
    for (size_t i = 1; i < items.size(); ++i) {
        EXPECT_FALSE(items[i] == 0 && items[i - 1] == 0);
    }
}

// Unrestricted, the keys act: a copy puts the part on the internal
// clipboard and its picture on the system's; Shift+Delete cuts.
TEST_F(MouseEditLoop, CopyPutsAPictureOnTheSystemClipboardAndKeysAct) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    CCompCell* lamp = OfModel(net, kModelLamp);
    Click(w, Middle(lamp->draw.bmpRect));
    QApplication::clipboard()->clear();
    QTest::keySequence(&Frame(), QKeySequence(Qt::CTRL | Qt::Key_Insert));
    Drain();
    EXPECT_EQ(Frame().EditState().Clipboard().GetSize(), 1);
    const QImage picture = QApplication::clipboard()->image();
    ASSERT_FALSE(picture.isNull());
    const VRect& box = lamp->draw.cellRect;
    EXPECT_GE(picture.width(), box.right - box.left);
    EXPECT_GT(NonWhite(picture, picture.rect()), 20) << "the picture shows the lamp";

    const int cells = net.circuit.GetSize();
    QTest::keySequence(&Frame(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    Drain();
    EXPECT_EQ(net.circuit.GetSize(), cells - 1);
    EXPECT_EQ(Count(net, kModelLamp), 0);
    // Pasted back with Shift+Insert and a click.
    QTest::keySequence(&Frame(), QKeySequence(Qt::SHIFT | Qt::Key_Insert));
    Drain();
    EXPECT_EQ(Frame().EditMode(), vc::kModePaste);
    Click(w, QPoint(200, 140));
    EXPECT_EQ(Count(net, kModelLamp), 1);
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// Whether `a` lies above `b` among the windows of the page.
bool Above(const QWidget* a, const QWidget* b) {
    const QObjectList& order = a->parentWidget()->children();
    return order.indexOf(a) > order.indexOf(b);
}

// A text lying over a circuit stays over it: the circuit comes to the top
// while a part is dragged across it, and the texts over it go back on top.
TEST_F(MouseEditLoop, TextsOverACircuitAreOnTopAgainAfterADrag) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    COutControlWin* text = nullptr;
    for (const auto& window : View().ControlWindows()) {
        if (window->Profile().Name() == "Testo") {
            text = window.get();
        }
    }
    ASSERT_NE(text, nullptr);
    // The text laid over the circuit's right part, on top of it.
    text->setGeometry(w->geometry().left() + 180, w->geometry().top() + 40, 100, 30);
    text->raise();
    ASSERT_TRUE(Above(text, w));
    QWidget* other = Circuit("Due");
    ASSERT_TRUE(Above(other, w)) << "the second circuit was built after the first";

    CCompCell* lamp = OfModel(w->Network(), kModelLamp);
    ASSERT_NE(lamp, nullptr);
    const QPoint from = Middle(lamp->draw.bmpRect);
    Click(w, from);
    Press(w, from);
    MoveHeld(w, from + QPoint(20, 10));
    EXPECT_EQ(Frame().EditMode(), vc::kModeMove);
    EXPECT_TRUE(Above(w, other)) << "the dragged-over circuit comes to the top";
    EXPECT_TRUE(Above(text, w)) << "while the text over it stays on top";
    Release(w, from + QPoint(20, 10));
    EXPECT_TRUE(Above(text, w));
    // A part brought in from the bar raises the circuit the same way.
    PlaceByMouse(w, kModelResistor, QPoint(200, 140));
    EXPECT_TRUE(Above(text, w));
    // What shows at the text's place is the text, not the circuit.
    const QImage page = View().Page()->grab().toImage();
    const QImage alone = text->grab().toImage();
    const QPoint inside = text->geometry().center();
    EXPECT_EQ(page.pixel(inside), alone.pixel(inside - text->geometry().topLeft()));
}

// A selection made in one circuit is shown by the page: its cells carry the
// selected mark and the other circuits, whose selection was dropped, are
// painted again.
TEST_F(MouseEditLoop, ASelectionRepaintsTheOtherCircuits) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    COutCrcCtlWin* other = Circuit("Due");
    ASSERT_NE(other, nullptr);
    CCompCell* lamp = OfModel(other->Network(), kModelLamp);
    Click(other, Middle(lamp->draw.bmpRect));
    ASSERT_NE(lamp->draw.flags & kFlagSelected, 0u);
    QApplication::processEvents();

    struct Case {
        const char* what;
        std::function<void()> select;
    };
    const std::vector<Case> cases{
        {"a band", [&] { Drag(w, QPoint(3, 26), QPoint(w->CellArea().right() - 3, 120)); }},
        {"select all", [&] { Trigger(kSelectAll); }},
    };
    for (const Case& c : cases) {
        Click(other, Middle(lamp->draw.bmpRect));
        Frame().SetFocusedControl(w);
        QApplication::processEvents();
        PaintCounter painted(other);
        c.select();
        QApplication::processEvents();
        EXPECT_EQ(lamp->draw.flags & kFlagSelected, 0u) << c.what;
        EXPECT_GT(painted.paints, 0) << c.what << ": the dropped selection still shows";
        const std::vector<CCompCell*> selected = Frame().EditState().Selection();
        ASSERT_GE(selected.size(), 2u) << c.what;
        for (const CCompCell* cell : selected) {
            EXPECT_NE(cell->draw.flags & kFlagSelected, 0u) << c.what << " " << cell->Name();
        }
    }
}

// Deleting or cutting a component takes its row out of the tables of its
// circuit; Undo brings the row back.
TEST_F(MouseEditLoop, ATableDropsTheRowOfADeletedComponent) {
    for (const uint32_t command : {kDelete, kCut}) {
        SCOPED_TRACE(command);
        COutCrcCtlWin* w = StartOnLoop();
        ASSERT_NE(w, nullptr);
        CCompCell* lamp = OfModel(w->Network(), kModelLamp);
        CCompCell* battery = OfModel(w->Network(), kModelBattery);
        ASSERT_TRUE(lamp && battery);
        const std::string lampName = lamp->Name();
        auto table = std::make_unique<COUT_VW_TblCtl>(&Doc());
        table->SetName("Letture");
        table->source = &w->Circuit();
        table->rows = {battery->CellId(), lamp->CellId()};
        table->rect = VRect{320, 50, 620, 200};
        Doc().controls.Add(std::move(table));
        View().BuildControls();
        auto tableWindow = [this]() -> COutTblCtlWin* {
            for (const auto& window : View().ControlWindows()) {
                if (auto* t = dynamic_cast<COutTblCtlWin*>(window.get())) {
                    return t;
                }
            }
            return nullptr;
        };
        auto names = [&] {
            std::vector<std::string> n;
            for (const std::string& line : tableWindow()->Contents().lines) {
                n.push_back(COutTblCtlWin::RowComponentName(line));
            }
            return n;
        };
        w = Circuit("Uno");
        ASSERT_NE(tableWindow(), nullptr);
        ASSERT_EQ(names().size(), 2u);
        EXPECT_EQ(names()[1], lampName);

        lamp = OfModel(w->Network(), kModelLamp);
        Click(w, Middle(lamp->draw.bmpRect));
        Trigger(command);
        EXPECT_EQ(Count(w->Network(), kModelLamp), 0);
        ASSERT_EQ(names().size(), 1u);
        EXPECT_NE(names()[0], lampName);
        EXPECT_EQ(tableWindow()->Table().rows.size(), 1u) << "the row itself is dropped";

        Trigger(kUndo);
        ASSERT_NE(tableWindow(), nullptr);
        ASSERT_EQ(names().size(), 2u);
        EXPECT_EQ(names()[1], lampName);
        app.reset();
    }
}

// A saved background that cannot be made stops the gesture as leaving the
// circuit does: the message is shown and the circuit stays as it was.
TEST_F(MouseEditLoop, AFailedBackgroundAbandonsTheGestureAndKeepsTheWork) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    CElnNetwork& net = w->Network();
    CCompCell* lamp = OfModel(net, kModelLamp);
    ASSERT_NE(lamp, nullptr);
    const QPoint body = Middle(lamp->draw.bmpRect);
    struct Case {
        const char* what;
        std::function<void()> begin; // presses and moves with the button held
    };
    const std::vector<Case> cases{
        {"placing",
         [&] {
             PickFromBar(kModelResistor);
             Press(w, QPoint(200, 140));
             MoveHeld(w, QPoint(210, 140));
         }},
        {"moving",
         [&] {
             Click(w, body);
             Press(w, body);
             MoveHeld(w, body + QPoint(20, 0));
         }},
        {"a group",
         [&] {
             Trigger(kSelectAll);
             const QPoint grab = Middle(Frame().EditState().selectionRect);
             Press(w, grab);
             MoveHeld(w, grab + QPoint(6, 0));
         }},
        {"a wire",
         [&] {
             Click(w, body);
             const QPoint end = At(lamp->draw.points[1]);
             Press(w, end);
             MoveHeld(w, end + QPoint(20, 0));
         }},
    };
    auto places = [&net] {
        std::vector<QPoint> p;
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            p.push_back(At(net.circuit.CellAt(i)->draw.points[0]));
        }
        return p;
    };
    const std::vector<QPoint> start = places();
    w->SetBackgroundSaver([](COutCrcCtlWin&) { return QPixmap(); });
    for (const Case& c : cases) {
        sink.Clear();
        c.begin();
        EXPECT_EQ(sink.Texts(), std::vector<std::string>{"Can't Create CSaver Object!"}) << c.what;
        EXPECT_EQ(Frame().EditMode(), vc::kModeNone) << c.what;
        EXPECT_FALSE(w->InGesture()) << c.what;
        MoveHeld(w, QPoint(230, 150));
        Release(w, QPoint(230, 150));
        EXPECT_EQ(places(), start) << c.what;
        EXPECT_FALSE(Doc().modified) << c.what;
        // Nothing is left hidden: the circuit paints as it did.
        Frame().EndGesture();
        Frame().EditState().SetTool(kModelShort);
        Frame().SetEditMode(vc::kModeSelect);
    }
    // With a background to draw on, the same move works.
    w->SetBackgroundSaver(nullptr);
    sink.Clear();
    Click(w, body);
    Drag(w, body, body + QPoint(0, 20));
    EXPECT_TRUE(sink.Texts().empty());
    EXPECT_NE(places(), start);
}

// In a page scrolled down, a part lands where the pointer put it in the
// circuit, and a moved part goes where the pointer went.
TEST_F(MouseEditLoop, InAScrolledPageAPartLandsUnderThePointer) {
    COutCrcCtlWin* top = StartOnLoop();
    ASSERT_NE(top, nullptr);
    Frame().resize(520, 330);
    QApplication::processEvents();
    QScrollBar* bar = View().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 60) << "the page does not scroll";
    bar->setValue(120);
    QApplication::processEvents();
    COutCrcCtlWin* w = Circuit("Due");
    ASSERT_NE(w, nullptr);
    ASSERT_LT(w->mapTo(View().viewport(), QPoint(0, 0)).y(), w->geometry().top());

    const QPoint terminal(200, 40);
    CCompCell* r = PlaceByMouse(w, kModelResistor, terminal);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(At(r->draw.points[0]), terminal);
    // On the screen the part is drawn under the pointer.
    const QPoint edge(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge);
    const QImage shown = View().viewport()->grab().toImage();
    const QRect body = QRect(QPoint(r->draw.bmpRect.left, r->draw.bmpRect.top),
                             QPoint(r->draw.bmpRect.right - 1, r->draw.bmpRect.bottom - 1))
                           .translated(w->mapTo(View().viewport(), edge));
    EXPECT_GT(NonWhite(shown, body), 20);

    CCompCell* lamp = OfModel(w->Network(), kModelLamp);
    const QPoint lampAt = At(lamp->draw.points[0]);
    Click(w, Middle(lamp->draw.bmpRect));
    Drag(w, Middle(lamp->draw.bmpRect), Middle(lamp->draw.bmpRect) + QPoint(0, 30));
    EXPECT_EQ(At(lamp->draw.points[0]), lampAt + QPoint(0, 30));
}

// A double click on a rheostat: while its circuit runs it acts on the
// slider as a press does (an arrow steps the value once more), while it is
// stopped it opens the value dialog.
TEST_F(MouseEdit, ADoubleClickOnARheostatStepsItRunningAndEditsItStopped) {
    const std::filesystem::path lesson = dir.Path() / "reostato.odc";
    std::filesystem::copy_file(std::filesystem::path(SHELL_LESSONS_DIR) / "reostato.odc", lesson);
    ASSERT_TRUE(Start(Options(lesson)));
    Frame().show();
    QApplication::processEvents();
    COutCrcCtlWin* w = Circuit("Reostato");
    ASSERT_NE(w, nullptr);
    CCompCell* rheostat = Cell(w->Network(), "Rv");
    ASSERT_NE(rheostat, nullptr);
    auto ohms = [&] {
        return rheostat->MExGetCompValue(voltmdls::kValImpedance, &w->Network().anlz).re;
    };
    ASSERT_DOUBLE_EQ(ohms(), 20);
    int dialogs = 0;
    auto closeDialogs = [&dialogs] {
        QTimer::singleShot(0, [&dialogs] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                ++dialogs;
                dialog->close();
            }
        });
    };

    // Stopped: the value dialog, and the value stays.
    closeDialogs();
    DoubleClick(w, Middle(rheostat->draw.bmpRect));
    EXPECT_EQ(dialogs, 1);
    EXPECT_DOUBLE_EQ(ohms(), 20);

    w->Start();
    ASSERT_TRUE(w->IsRunning());
    w->grab(); // the knob's place is where it was last drawn
    int32_t r[12] = {};
    MExGetModelParam(rheostat->modelIdx, voltmdls::kPrmSliderRects, rheostat, r);
    ASSERT_GT(r[6], r[4]) << "no increase arrow";
    const QPoint up((r[4] + r[6]) / 2, (r[5] + r[7]) / 2);
    closeDialogs();
    DoubleClick(w, up);
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1) << "no dialog on a running circuit";
    EXPECT_DOUBLE_EQ(ohms(), 30) << "the press and the double click step once each";

    // On the knob the double click starts a slider drag, which the release
    // ends.
    w->grab();
    MExGetModelParam(rheostat->modelIdx, voltmdls::kPrmSliderRects, rheostat, r);
    const QPoint knob((r[0] + r[2]) / 2, (r[1] + r[3]) / 2);
    DoubleClick(w, knob);
    EXPECT_EQ(Frame().EditMode(), COutCrcCtlWin::kModeFocused);
    EXPECT_DOUBLE_EQ(ohms(), 30) << "a click on the knob moves nothing";

    // The knob dragged along: the value follows. Operating the running
    // circuit, arrows and knob alike, changes no lesson: leaving asks nothing.
    Press(w, knob);
    MoveHeld(w, knob + QPoint(12, 0));
    Release(w, knob + QPoint(12, 0));
    EXPECT_NE(ohms(), 30);
    EXPECT_FALSE(Doc().modified);
    w->Stop();
    sink.Clear();
    EXPECT_TRUE(Frame().close());
    EXPECT_TRUE(sink.Messages().empty());
}

// The right-click menus name the properties commands for what they act on:
// the component's (menu 132) and the circuit's (menu 131).
TEST_F(MouseEditLoop, TheRightClickMenusNameTheirPropertiesItems) {
    COutCrcCtlWin* w = StartOnLoop();
    ASSERT_NE(w, nullptr);
    const std::vector<std::pair<int, QString>> cases{
        {132, QString::fromUtf8("Prop&rietà\tCtrl+R")},
        {131, QString::fromUtf8("Prop&rietà del circuito")},
    };
    for (const auto& [menu, last] : cases) {
        QStringList texts;
        QTimer::singleShot(0, [&texts] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : popup->actions()) {
                    texts << action->text();
                }
                popup->close();
            }
        });
        Frame().ShowCircuitMenu(menu, w->mapToGlobal(QPoint(100, 100)));
        ASSERT_FALSE(texts.isEmpty()) << menu;
        EXPECT_EQ(texts.back(), last) << menu;
        EXPECT_TRUE(texts.contains(QString::fromUtf8("&Copia\tCtrl+C")) || menu == 131) << menu;
    }
    // The item acts as the frame's command does.
    CCompCell* lamp = OfModel(w->Network(), kModelLamp);
    Click(w, Middle(lamp->draw.bmpRect));
    bool opened = false;
    QTimer::singleShot(0, [&opened] {
        if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QAction* properties = popup->actions().back();
            EXPECT_TRUE(properties->isEnabled());
            QTimer::singleShot(0, [&opened] {
                if (QWidget* dialog = QApplication::activeModalWidget()) {
                    opened = true;
                    dialog->close();
                }
            });
            properties->trigger();
            popup->close();
        }
    });
    Frame().ShowCircuitMenu(132, w->mapToGlobal(QPoint(100, 100)));
    Drain();
    EXPECT_TRUE(opened) << "the component's value dialog";
}

} // namespace
} // namespace shelltest
