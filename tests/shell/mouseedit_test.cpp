// Building circuits with the mouse: the component bar, presses, drags and
// releases on a circuit window, the edit commands and their enabling, the
// right-click menus and the clipboard, driven by real mouse events off
// screen.
#include "shellfixture.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltmdls/ids.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <regex>

namespace shelltest {
namespace {

namespace vc = voltaria::circuit;

constexpr uint32_t kUndo = 57643;
constexpr uint32_t kCut = 57635;
constexpr uint32_t kCopy = 57634;
constexpr uint32_t kPaste = 57637;
constexpr uint32_t kDelete = 32771;
constexpr uint32_t kSelectAll = 32772;
constexpr uint32_t kProperties = 32773;
constexpr uint32_t kStartStopAll = 32785;

QPoint At(const VPoint& p) {
    return QPoint(p.x, p.y);
}

QPoint Middle(const VRect& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class MouseEdit : public ShellTest {
protected:
    // A mouse event at a point of the circuit's cells (the window adds its
    // edge), with the buttons held after it.
    static void Send(COutCrcCtlWin* w, QEvent::Type type, QPoint cells, Qt::MouseButton button,
                     Qt::MouseButtons held) {
        const QPointF local(cells + QPoint(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge));
        QMouseEvent event(type, local, w->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    }
    static void Press(COutCrcCtlWin* w, QPoint p) {
        Send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    }
    static void MoveHeld(COutCrcCtlWin* w, QPoint p) {
        Send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    static void Release(COutCrcCtlWin* w, QPoint p) {
        Send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    static void Click(COutCrcCtlWin* w, QPoint p) {
        Press(w, p);
        Release(w, p);
    }
    // A drag in a few steps, as a hand makes it.
    static void Drag(COutCrcCtlWin* w, QPoint from, QPoint to) {
        Press(w, from);
        for (int i = 1; i <= 4; ++i) {
            MoveHeld(w, from + (to - from) * i / 4);
        }
        Release(w, to);
    }
    static void RightClickHeld(COutCrcCtlWin* w, QPoint p) {
        Send(w, QEvent::MouseButtonPress, p, Qt::RightButton, Qt::LeftButton | Qt::RightButton);
        Send(w, QEvent::MouseButtonRelease, p, Qt::RightButton, Qt::LeftButton);
    }

    // Presses the component bar's button of a model.
    void PickFromBar(uint32_t model) {
        CModelToolBar* bar = Frame().ModelBar();
        ASSERT_NE(bar, nullptr);
        for (QAction* action : bar->actions()) {
            if (action->data().toUInt() == model) {
                QWidget* button = bar->widgetForAction(action);
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        }
        FAIL() << "no button for model " << model;
    }

    // Where to press so that a part of that model, centred on the pointer
    // in that orientation, has its first terminal at `terminal`.
    static QPoint PointerFor(uint32_t model, int orientation, QPoint terminal) {
        CCompCell probe(model);
        const QFont font = voltaria::lessonwnd::DrawingFont();
        probe.draw.orientation = orientation;
        probe.MExSetDrawStruct(nullptr, VSize{0, 0}, &font, VPoint{0, 0}, CompSetFirstTerminal);
        return terminal + Middle(probe.draw.bmpRect);
    }

    // Picks a part from the bar, drags it in, turns it and drops it with
    // its first terminal at `terminal`; answers the new part.
    CCompCell* PlaceByMouse(COutCrcCtlWin* w, uint32_t model, QPoint terminal, int turns = 0) {
        PickFromBar(model);
        const QPoint p = PointerFor(model, turns, terminal);
        Press(w, p + QPoint(30, 20));
        MoveHeld(w, p + QPoint(10, 10));
        for (int i = 0; i < turns; ++i) {
            RightClickHeld(w, p);
        }
        MoveHeld(w, p);
        Release(w, p);
        return w->FocusedCell();
    }

    // Draws a wire from a connection point of a part: the part is clicked
    // first, then its terminal dragged.
    static void WireFrom(COutCrcCtlWin* w, const CCompCell& part, QPoint from, QPoint to) {
        Click(w, Middle(part.draw.bmpRect));
        Drag(w, from, to);
    }

    void Trigger(uint32_t id) {
        Frame().UpdateCommandUI();
        QAction* action = Frame().Action(id);
        ASSERT_NE(action, nullptr);
        action->trigger();
        Drain();
    }

    static int Count(CElnNetwork& net, uint32_t model) {
        int n = 0;
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            n += net.circuit.CellAt(i)->modelId == model ? 1 : 0;
        }
        return n;
    }

    // Answers the next value dialog with a text in its first field.
    static void Answer(const QString& text) {
        QTimer::singleShot(0, [text] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* field = dialog->findChild<QLineEdit*>("1001");
            ASSERT_NE(field, nullptr);
            field->selectAll();
            QTest::keyClicks(field, text);
            dialog->findChild<QPushButton*>("1")->click();
        });
    }

    // The template lesson, writable, with one empty circuit.
    COutCrcCtlWin* StartOnTemplate() {
        const std::filesystem::path lesson = dir.Path() / "nuovo.odc";
        std::filesystem::copy_file(SHELL_TEMPLATE_PATH, lesson);
        EXPECT_TRUE(Start(Options(lesson)));
        COutCrcCtlWin* w = Circuit("Circuit1");
        Frame().show();
        QApplication::processEvents();
        return w;
    }
};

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

} // namespace
} // namespace shelltest
