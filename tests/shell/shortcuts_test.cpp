// The keys the menus show: every key written beside an item of the menu bar
// or of a circuit's right-click menu does what that item does, and an item
// whose command answers to keys shows one of them.
#include "shellfixture.h"

#include "voltaria/circuit/editstate.h"
#include "voltaria/shell/commands.h"
#include "voltmdls/ids.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

#include <map>

namespace shelltest {
namespace {

namespace vc = voltaria::circuit;
namespace cmd = voltaria::shell::cmd;

// An item that shows a key: where it is, the key, the command it carries out.
struct ShownKey {
    QString where;
    QKeySequence keys;
    uint32_t id;
};

// The key written after the tab of an item's text; empty when none.
QKeySequence KeyOf(const QAction& item) {
    const QString text = item.text();
    return text.contains(QLatin1Char('\t'))
               ? QKeySequence::fromString(text.section(QLatin1Char('\t'), 1),
                                          QKeySequence::PortableText)
               : QKeySequence();
}

// Closes whatever dialog a key opens (open, print, a component's values),
// so that no press can hold the test.
class DialogCloser {
public:
    DialogCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialog->reject();
            }
        });
        timer_.start(20);
    }

private:
    QTimer timer_;
};

class Shortcuts : public ShellTest {
protected:
    void SetUp() override {
        lesson_ = Lesson("tasti.odc", {.circuits = {"C1"}, .writable = true});
    }

    // The program started afresh on the lesson, its circuit focused with
    // its lamp chosen, something on the clipboard and a step to undo: every
    // command of the menus can act. The keys go to the active window.
    COutCrcCtlWin* Prepare() {
        app.reset();
        EXPECT_TRUE(Start(Options(lesson_)));
        Frame().show();
        Frame().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Frame()));
        Drain();
        COutCrcCtlWin* circuit = Circuit("C1");
        if (!circuit) {
            return nullptr;
        }
        Frame().SetFocusedControl(circuit);
        Frame().SetEditMode(vc::kModeSelect);
        Doc().PushUndo(vc::kUndoKindMove, true); // (it drops the selection)
        CCompCell* lamp = nullptr;
        for (int i = 0; i < circuit->Network().circuit.GetSize(); ++i) {
            if (circuit->Network().circuit.CellAt(i)->modelId == voltmdls::kModelLamp) {
                lamp = circuit->Network().circuit.CellAt(i);
            }
        }
        EXPECT_NE(lamp, nullptr);
        const QPoint at((lamp->draw.bmpRect.left + lamp->draw.bmpRect.right) / 2 +
                            COutCrcCtlWin::kEdge,
                        (lamp->draw.bmpRect.top + lamp->draw.bmpRect.bottom) / 2 +
                            COutCrcCtlWin::kEdge);
        // A press and a release as the system sends them (never taken for
        // the second half of a double click).
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), circuit->mapToGlobal(QPointF(at)),
                              Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                              Qt::NoModifier);
            QApplication::sendEvent(circuit, &event);
        }
        EXPECT_EQ(circuit->FocusedCell(), lamp);
        Frame().OnCommand(cmd::kEditCopy);
        Frame().UpdateCommandUI();
        return circuit;
    }

    // The keys the menu bar's pop-ups show.
    std::vector<ShownKey> MenuBarKeys() {
        std::vector<ShownKey> keys;
        for (QAction* title : Frame().menuBar()->actions()) {
            for (QAction* item : title->menu()->actions()) {
                if (!KeyOf(*item).isEmpty()) {
                    keys.push_back({title->text() + " > " + item->text(), KeyOf(*item),
                                    item->data().toUInt()});
                }
            }
        }
        return keys;
    }

    // The items of a circuit's right-click menu, as it shows them.
    std::vector<QAction*> CircuitMenu(COutCrcCtlWin* circuit, int menuId) {
        std::vector<QAction*> items;
        QTimer::singleShot(0, [&items] {
            if (auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                for (QAction* action : popup->actions()) {
                    auto* copy = new QAction(action->text());
                    copy->setData(action->data());
                    items.push_back(copy);
                }
                popup->close();
            }
        });
        Frame().ShowCircuitMenu(menuId, circuit->mapToGlobal(QPoint(60, 60)));
        return items;
    }

    std::filesystem::path lesson_;
};

TEST_F(Shortcuts, EveryKeyAMenuShowsDoesWhatItsItemDoes) {
    COutCrcCtlWin* circuit = Prepare();
    ASSERT_NE(circuit, nullptr);
    std::vector<ShownKey> keys = MenuBarKeys();
    for (int menuId : {131, 132}) {
        for (QAction* item : CircuitMenu(circuit, menuId)) {
            if (!KeyOf(*item).isEmpty()) {
                keys.push_back({QStringLiteral("menu %1 > ").arg(menuId) + item->text(),
                                KeyOf(*item), item->data().toUInt()});
            }
            delete item;
        }
    }
    // The File and Modifica menus show their keys, the right-click menus theirs.
    ASSERT_GE(keys.size(), 14u);

    DialogCloser closer;
    for (const ShownKey& key : keys) {
        SCOPED_TRACE(key.where.toStdString());
        ASSERT_NE(Prepare(), nullptr);
        QAction* command = Frame().Action(key.id);
        ASSERT_NE(command, nullptr) << "the item carries out a command of the frame";
        ASSERT_TRUE(command->isEnabled()) << "the item can act here";
        // Which commands the key carries out: this one, once, and no other.
        std::map<uint32_t, int> carried;
        std::vector<QMetaObject::Connection> watches;
        for (QAction* action : Frame().actions()) {
            watches.push_back(QObject::connect(action, &QAction::triggered, [&carried, action] {
                ++carried[action->data().toUInt()];
            }));
        }
        QTest::keySequence(&Frame(), key.keys);
        Drain();
        for (const auto& watch : watches) {
            QObject::disconnect(watch);
        }
        EXPECT_EQ(carried, (std::map<uint32_t, int>{{key.id, 1}}))
            << key.keys.toString().toStdString();
    }
}

TEST_F(Shortcuts, EveryItemWhoseCommandHasKeysShowsOneOfThem) {
    ASSERT_NE(Prepare(), nullptr);
    int shown = 0;
    for (QAction* title : Frame().menuBar()->actions()) {
        for (QAction* item : title->menu()->actions()) {
            if (item->shortcuts().isEmpty()) {
                continue;
            }
            SCOPED_TRACE(item->text().toStdString());
            EXPECT_TRUE(item->shortcuts().contains(KeyOf(*item)));
            ++shown;
        }
    }
    EXPECT_GE(shown, 11);
    // The three the student reads about first.
    const std::vector<std::pair<uint32_t, QKeySequence>> named{
        {cmd::kFileOpen, QKeySequence(Qt::CTRL | Qt::Key_O)},
        {cmd::kEditSelectAll, QKeySequence(Qt::CTRL | Qt::Key_A)},
        {cmd::kComponentProperties, QKeySequence(Qt::CTRL | Qt::Key_R)},
    };
    for (const auto& [id, keys] : named) {
        EXPECT_EQ(KeyOf(*Frame().Action(id)), keys) << id;
    }
}

} // namespace
} // namespace shelltest
