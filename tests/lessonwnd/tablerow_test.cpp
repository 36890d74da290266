// A double click on a table row edits its component's values, as a double
// click on the component does, on a stopped or a running circuit.
#include "pagefixture.h"

#include "voltaria/lessonwnd/tblctlwin.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace pagetest {
namespace {

class TableRow : public PageTest {
protected:
    // Answers a value dialog, if one opens, with OK or Cancel; counts them.
    void AnswerNextDialog(bool ok) {
        QTimer::singleShot(0, [this, ok] {
            if (QWidget* dialog = QApplication::activeModalWidget()) {
                ++dialogs;
                dialog->findChild<QPushButton*>(ok ? "1" : "2")->click();
            }
        });
    }
    int dialogs = 0;
};

TEST_F(TableRow, ADoubleClickOnARowOpensItsComponentsDialogStoppedOrRunning) {
    COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    AddTable(circuit, VRect{10, 190, 330, 300});
    CPageWidget& p = Build();
    p.show();
    auto* table = qobject_cast<COutTblCtlWin*>(p.FindWindow("Tabella"));
    ASSERT_NE(table, nullptr);
    int lampRow = -1;
    for (size_t i = 0; i < table->Contents().lines.size(); ++i) {
        if (COutTblCtlWin::RowComponentName(table->Contents().lines[i]) == "L") {
            lampRow = static_cast<int>(i);
        }
    }
    ASSERT_GE(lampRow, 0);

    // The list's report of a double click on the row.
    QListWidget* list = table->List();
    AnswerNextDialog(false);
    emit list->itemDoubleClicked(list->item(lampRow));
    QApplication::processEvents();
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(doc->modified) << "a cancelled dialog changes nothing";

    AnswerNextDialog(true);
    EXPECT_EQ(table->EditRow(lampRow), 1);
    EXPECT_TRUE(doc->modified);

    // Running, the dialog opens too, and OK applies the values.
    CircuitWindow("C1")->Start();
    const int before = dialogs;
    AnswerNextDialog(true);
    EXPECT_EQ(table->EditRow(lampRow), 1);
    QApplication::processEvents();
    EXPECT_EQ(dialogs, before + 1) << "the dialog opens on a running circuit";
    EXPECT_TRUE(CircuitWindow("C1")->IsRunning());
}

} // namespace
} // namespace pagetest
