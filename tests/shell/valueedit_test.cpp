// A double click on a component of a stopped circuit opens its value dialog;
// what the student types there is what the circuit runs with.
#include "shellfixture.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltmdls/ids.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace shelltest {
namespace {

constexpr uint32_t kStartStopAll = 32785;

class ValueEdit : public ShellTest {
protected:
    // Answers the next value dialog: the text for its first field and OK,
    // or Cancel when `text` is empty.
    static void Answer(const QString& text) {
        QTimer::singleShot(0, [text] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            if (!text.isEmpty()) {
                auto* field = dialog->findChild<QLineEdit*>("1001");
                ASSERT_NE(field, nullptr);
                field->selectAll();
                QTest::keyClicks(field, text);
            }
            dialog->findChild<QPushButton*>(text.isEmpty() ? "2" : "1")->click();
        });
    }
};

TEST_F(ValueEdit, TheOhmLessonRunsWithTheResistanceTheStudentTyped) {
    const std::filesystem::path lesson = dir.Path() / "ohm.odc";
    std::filesystem::copy_file(SHELL_LESSONS_DIR "/ohm.odc", lesson);
    ASSERT_TRUE(Start(Options(lesson)));
    COutCrcCtlWin* window = Circuit("Ohm");
    ASSERT_NE(window, nullptr);
    CElnNetwork& net = window->Network();
    CCompCell* r = Cell(net, "R");
    ASSERT_NE(r, nullptr);
    Doc().modified = false;

    Answer({});
    EXPECT_EQ(window->EditCellValues(*r), 0);
    EXPECT_FALSE(Doc().modified) << "a cancelled dialog changes nothing";

    // The student's way: a double click on the resistor's picture.
    const VRect& box = r->draw.bmpRect;
    const QPoint centre((box.left + box.right) / 2 + COutCrcCtlWin::kEdge,
                        (box.top + box.bottom) / 2 + COutCrcCtlWin::kEdge);
    Answer(QStringLiteral("220"));
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_TRUE(Doc().modified);

    Frame().Action(kStartStopAll)->trigger();
    QApplication::processEvents();
    const double amps = r->MExGetCompValue(voltmdls::kValCurrent, &net.anlz).re;
    EXPECT_NEAR(amps, 4.5 / 220.0, 1e-6);
}

} // namespace
} // namespace shelltest
