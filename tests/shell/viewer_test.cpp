// A student watches a component: the right button on a running battery opens
// its viewer, Modify chooses what it shows, and the viewer follows the
// battery as it runs down. The lesson keeps the viewer open when saved.
#include "shellfixture.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lessonwnd/compviewer.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/shell/screenshot.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace shelltest {
namespace {

constexpr uint32_t kStartStopAll = 32785;

// The helpers that answer a menu or a dialog queue their work with a zero timer, which fires only
// once an event loop runs. An ASSERT that fails inside such a lambda leaves only the lambda, so
// the test body carries on and its later checks run too.
class Viewer : public ShellTest {
protected:
    // Midpoint of the cell's picture, shifted by kEdge on both axes to get from drawing to window
    // coordinates.
    static QPoint Centre(const CCompCell& cell) {
        const VRect& box = cell.draw.bmpRect;
        return QPoint((box.left + box.right) / 2 + COutCrcCtlWin::kEdge,
                      (box.top + box.bottom) / 2 + COutCrcCtlWin::kEdge);
    }
    // Chooses the viewer's Modify in its right-click menu.
    static void ChooseModify(CCompViewerWnd& viewer) {
        // Queued before the event is sent, so that it can act while the menu is open.
        QTimer::singleShot(0, [] {
            QWidget* popup = QApplication::activePopupWidget();
            ASSERT_NE(popup, nullptr);
            auto* modify = popup->findChild<QAction*>("111");
            ASSERT_NE(modify, nullptr);
            modify->trigger();
            // Triggering an action from code does not close its menu, so the popup is closed here.
            popup->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                viewer.mapToGlobal(QPoint(5, 5)));
        // sendEvent delivers at once and takes no ownership, which is why the event may live on
        // the stack.
        QApplication::sendEvent(&viewer, &event);
    }
    // Answers the definition dialog: only these quantities checked, OK.
    static void Choose(std::vector<QString> titles) {
        // The titles are captured by copy because the lambda runs after Choose has returned.
        QTimer::singleShot(0, [titles] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            auto* list = dialog->findChild<QListWidget*>("1010");
            ASSERT_NE(list, nullptr);
            for (int row = 0; row < list->count(); ++row) {
                const bool wanted = std::find(titles.begin(), titles.end(),
                                              list->item(row)->text()) != titles.end();
                // Each row is set either way, so a quantity checked earlier is cleared. A title
                // that matches no row is passed over silently; the test's header count reveals it.
                list->item(row)->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
            }
            dialog->findChild<QPushButton*>("1")->click();
        });
    }
};

TEST_F(Viewer, TheRunningBatterysViewerCountsDownAndComesBackWithTheSavedLesson) {
    const std::filesystem::path lesson = dir.Path() / "pila.odc";
    std::filesystem::copy_file(SHELL_LESSONS_DIR "/pila.odc", lesson);
    ASSERT_TRUE(Start(Options(lesson)));
    Frame().show();
    COutCrcCtlWin* window = Circuit("Scarica");
    ASSERT_NE(window, nullptr);
    CCompCell* battery = Cell(window->Network(), "E");
    ASSERT_NE(battery, nullptr);

    Frame().Action(kStartStopAll)->trigger();
    Drain();
    ASSERT_TRUE(window->IsRunning());
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, Centre(*battery));
    CCompViewerWnd* viewer = window->ViewerOf(*battery);
    ASSERT_NE(viewer, nullptr) << "the right button opened no viewer";
    EXPECT_EQ(viewer->Headers(), std::vector<std::string>{"Dati"});

    ChooseModify(*viewer);
    // Queued only after ChooseModify has returned, so the definition dialog must not open before
    // the Drain below; if it ran inside ChooseModify, no answer would be waiting for it.
    Choose({QStringLiteral("Tensione"), QStringLiteral("Corrente"),
            QStringLiteral("Capacit\u00E0 residua")});
    Drain();
    viewer = window->ViewerOf(*battery);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->Headers().size(), 3u);
    // Headers are single-byte Windows-1252 strings, where E0 is the accented a that the dialog's
    // title writes as U+00E0.
    EXPECT_EQ(viewer->Headers()[2], "Capacit\xE0 residua");
    EXPECT_NE(viewer->Values()[1].find("0.20 A"), std::string::npos) << viewer->Values()[1];
    // Kept as a string of its own, taken before the ticks, to compare with the later reading.
    const std::string full = viewer->Values()[2];

    // Each second of the stopwatch the battery gives 0.2 A x 0.01 h.
    for (int tick = 0; tick < 6; ++tick) {
        window->NetworkTick();
    }
    const std::string later = viewer->Values()[2];
    // 0.05 Ah, then 0.012 Ah less.
    EXPECT_NE(full.find("0.05 Ah"), std::string::npos) << "[" << full << "]";
    // Six ticks take 6 x 0.002 = 0.012 Ah, and 0.05 - 0.012 = 0.038 shows as 0.04 with two
    // decimals.
    EXPECT_NE(later.find("0.04 Ah"), std::string::npos) << "[" << later << "]";
    if (const QByteArray folder = qgetenv("VOLTARIA_SCREEN_DIR"); !folder.isEmpty()) {
        voltaria::shell::TakeScreenshot(*app, QString::fromUtf8(folder) + "/viewer-pila.png",
                                        false);
    }

    // Saved with the viewer open, read again: the viewer opens where it was.
    const QPoint where = viewer->pos();
    const std::filesystem::path saved = dir.Path() / "pila-visore.odc";
    ASSERT_TRUE(Doc().WriteFile(saved));
    Doc().modified = false;
    ASSERT_TRUE(app->OpenLesson(saved));
    Drain();
    // Window, battery and viewer are looked up again so that the checks read the reopened lesson,
    // not the objects of the earlier one.
    window = Circuit("Scarica");
    ASSERT_NE(window, nullptr);
    battery = Cell(window->Network(), "E");
    viewer = window->ViewerOf(*battery);
    ASSERT_NE(viewer, nullptr) << "the saved viewer did not open again";
    // A new viewer starts with one header, so three show that the chosen quantities were saved
    // too.
    EXPECT_EQ(viewer->Headers().size(), 3u);
    EXPECT_EQ(viewer->pos(), where);
}

} // namespace
} // namespace shelltest
