// The mouse-editing fixture: real mouse events sent to a circuit window off
// screen, the component bar, the frame's commands and the value dialogs, on
// the template lesson or on a lesson of two small circuits.
#pragma once

#include "shellfixture.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/tblctlwin.h"
#include "voltmdls/ids.h"
#include "voltmdls/mex.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <regex>

namespace shelltest {

namespace vc = voltaria::circuit;
using voltmdls::kModelLamp;

constexpr uint32_t kUndo = 57643;
constexpr uint32_t kCut = 57635;
constexpr uint32_t kCopy = 57634;
constexpr uint32_t kPaste = 57637;
constexpr uint32_t kDelete = 32771;
constexpr uint32_t kSelectAll = 32772;
constexpr uint32_t kProperties = 32773;
constexpr uint32_t kStartStopAll = 32785;

inline QPoint At(const VPoint& p) {
    return QPoint(p.x, p.y);
}

inline QPoint Middle(const VRect& r) {
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

class MouseEdit : public ShellTest {
protected:
    // A mouse event at a point of the circuit's cells (the window adds its
    // edge), with the buttons held after it.
    static void Send(COutCrcCtlWin* w, QEvent::Type type, QPoint cells, Qt::MouseButton button,
                     Qt::MouseButtons held) {
        const QPointF local(cells + QPoint(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge));
        QMouseEvent event(type, local, w->mapToGlobal(local), button, held, heldKeys);
        QApplication::sendEvent(w, &event);
    }
    // The keys held down with every mouse event sent.
    inline static Qt::KeyboardModifiers heldKeys = Qt::NoModifier;
    static void Press(COutCrcCtlWin* w, QPoint p) {
        Send(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    }
    static void MoveHeld(COutCrcCtlWin* w, QPoint p) {
        Send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    }
    // The pointer moved with no button held.
    static void MoveFree(COutCrcCtlWin* w, QPoint p) {
        Send(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    }
    static void Release(COutCrcCtlWin* w, QPoint p) {
        Send(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
    }
    static void Click(COutCrcCtlWin* w, QPoint p) {
        Press(w, p);
        Release(w, p);
    }
    // A double click as the system delivers it: press, release, double
    // click, release.
    static void DoubleClick(COutCrcCtlWin* w, QPoint p) {
        Click(w, p);
        Send(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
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

// Two circuits of a battery and a lamp (Uno, Due) on a writable lesson.
class MouseEditLoop : public MouseEdit {
protected:
    COutCrcCtlWin* StartOnLoop(LessonPlan plan = {}) {
        if (plan.circuits.empty()) {
            plan.circuits = {"Uno", "Due"};
        }
        plan.writable = true;
        EXPECT_TRUE(Start(Options(Lesson("anello.odc", plan))));
        Frame().show();
        QApplication::processEvents();
        return Circuit(plan.circuits.front());
    }
    static CCompCell* OfModel(CElnNetwork& net, uint32_t model) {
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            if (net.circuit.CellAt(i)->modelId == model) {
                return net.circuit.CellAt(i);
            }
        }
        return nullptr;
    }
    // The horizontal wire lying lowest in the circuit.
    static CCompCell* BottomWire(CElnNetwork& net) {
        CCompCell* best = nullptr;
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            CCompCell* c = net.circuit.CellAt(i);
            if (c->IsShort() && c->draw.points[0].y == c->draw.points[1].y &&
                (!best || c->draw.points[0].y > best->draw.points[0].y)) {
                best = c;
            }
        }
        return best;
    }
    static int NonWhite(const QImage& image, const QRect& area) {
        int n = 0;
        for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom());
             ++y) {
            for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right());
                 ++x) {
                n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
            }
        }
        return n;
    }
};

} // namespace shelltest
