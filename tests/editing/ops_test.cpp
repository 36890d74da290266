// The network's editing operations: names, the value dialog, copy and
// paste, delete and undo.
#include "editfixture.h"

#include "blocks_passive.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace edittest {
namespace {

// Calls the network's editing operations directly and checks the cells, the selection and mode in
// edit, and what the host recorded. Each test starts with two resistors, R at (100, 100) and R1 at
// (100, 200), and with an empty undo history. Operations get the same edit, view and host, so a
// copy in one step is the clipboard of the next. After doc.Undo() the pointers r, r2 and net are
// stale: call Attach and find cells by name.
class OpsTest : public EditTest {
protected:
    OpsTest() {
        r = Place(kResistor, P(100, 100));
        r2 = Place(kResistor, P(100, 200));
        // Placing the resistors recorded undo points. Both the snapshots and the logged kinds are
        // dropped, so a test sees only its own.
        doc.ClearUndo();
        host.undoKinds.clear();
    }
    double Ohms(const CCompCell& cell) const {
        // The data block is read as resistor values without a check, so pass only resistor cells.
        return reinterpret_cast<const voltmdls::ResistorData*>(cell.data)->resistance;
    }
    CCompCell* r = nullptr;
    CCompCell* r2 = nullptr;
};

TEST_F(OpsTest, NewCellsAreNamedAsTheEditorNamesThem) {
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(r->Name(), "R");
    EXPECT_EQ(r2->Name(), "R1");
    // A name at the length limit gives copies that still fit.
    const std::string longest(21, 'Z');
    r->SetName(longest);
    // With 21 characters taken there is no room to append a digit, so the number replaces the last
    // character. Twenty Z and "1" is in use here, so the next free name is twenty Z and "2".
    r2->SetName(longest.substr(0, 20) + "1");
    const std::string next = net->FreeName(longest);
    EXPECT_EQ(next.size(), 21u);
    EXPECT_EQ(next, longest.substr(0, 20) + "2");
    // An unnamed cell stays unnamed; no number is made up for it.
    EXPECT_EQ(net->FreeName(""), "");
}

TEST_F(OpsTest, RenamingToANameInUseKeepsTheValues) {
    // Plays the part of the cell that the value dialog works on; TakeEditedCell then carries it
    // over into r.
    CCompCell edited(*r);
    reinterpret_cast<voltmdls::ResistorData*>(edited.data)->resistance = 470;
    edited.SetName("R1");
    // -1 reports the name clash. Only the name is refused: the resistance is taken over all the
    // same.
    EXPECT_EQ(net->TakeEditedCell(host, *r, edited), -1);
    EXPECT_EQ(r->Name(), "R");
    EXPECT_EQ(Ohms(*r), 470) << "the values the student typed are kept";
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, DuplicateNameText());
    EXPECT_EQ(sink.Messages()[0].icon, voltaria::platform::MsgIcon::Error);
    // A free name is taken.
    edited.SetName("Rx");
    EXPECT_EQ(net->TakeEditedCell(host, *r, edited), 1);
    EXPECT_EQ(r->Name(), "Rx");
    EXPECT_NE(r->draw.flags & voltmdls::kFlagEdited, 0u);
}

TEST_F(OpsTest, ThePictureChosenInTheDialogStaysWithTheCell) {
    CCompCell edited(*r);
    edited.draw.frame1 = r->draw.frame1 + 1;
    edited.draw.frame2 = r->draw.frame2 + 1;
    // A copy, not a reference, because taking the edited cell lays r out again.
    const VRect before = r->draw.bmpRect;
    EXPECT_EQ(net->TakeEditedCell(host, *r, edited), 1);
    EXPECT_EQ(r->draw.frame1, edited.draw.frame1);
    EXPECT_EQ(r->draw.frame2, edited.draw.frame2);
    EXPECT_EQ(r->draw.bmpRect.left, before.left) << "laid out again in place";
    EXPECT_EQ(r->draw.bmpRect.top, before.top);
}

// Once the value dialog is up, types `ohms` into its resistance field and
// presses OK.
void TypeResistanceAndAccept(const char* ohms) {
    // Call this before opening the dialog. The dialog blocks its caller in a modal event loop, and
    // the queued call runs inside that loop.
    QTimer::singleShot(0, [ohms] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        // The dialog's widgets are found by object name: "1001" is the resistance field, "1"
        // accepts and "2" cancels.
        auto* field = dialog->findChild<QLineEdit*>("1001");
        ASSERT_NE(field, nullptr);
        // Selects the old value, so that the typed digits replace it instead of being added to it.
        field->selectAll();
        QTest::keyClicks(field, ohms);
        dialog->findChild<QPushButton*>("1")->click();
    });
}

TEST_F(OpsTest, TheValueDialogChangesTheCellOnlyWhenAccepted) {
    // EditCurrentCell opens the dialog for this cell.
    net->currentCell = r;
    // Cleared so that the check after the cancelled dialog is not misled by the placing of the
    // resistors.
    doc.modified = false;
    const double before = Ohms(*r);
    // Cancelled: nothing changes.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>("2")->click();
    });
    EXPECT_EQ(net->EditCurrentCell(host, edit, r->draw.cellRect), 0);
    EXPECT_EQ(Ohms(*r), before);
    EXPECT_FALSE(doc.modified);
    // Accepted: the cell takes the typed value.
    TypeResistanceAndAccept("220");
    EXPECT_EQ(net->EditCurrentCell(host, edit, r->draw.cellRect), 1);
    EXPECT_EQ(Ohms(*r), 220.0);
    // While the circuit runs too: the values go to the running circuit.
    net->anlz.pass = 1;
    TypeResistanceAndAccept("330");
    EXPECT_EQ(net->EditCurrentCell(host, edit, r->draw.cellRect), 1);
    EXPECT_EQ(Ohms(*r), 330.0);
    net->anlz.pass = 0;
}

TEST_F(OpsTest, PasteOfOneComponentFindsTheFirstFreePlace) {
    edit.Select(*net, {r});
    net->CopySelection(edit, view, host.lessonKey);
    // Asked onto R itself: the scan from the top-left corner finds a place.
    ASSERT_EQ(net->PasteCells(view, host, edit, 116, 100), 1);
    EXPECT_EQ(host.undoKinds, std::vector<int>{kUndoKindPaste});
    // R and R1 are in use, so the copy gets the next number.
    CCompCell* pasted = net->circuit.GetCell("R2");
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(net->CheckCellPlace(0, 4, *pasted, view, edit), 1);
    EXPECT_LT(pasted->draw.cellRect.top, r->draw.cellRect.top) << "found from the top";
    EXPECT_EQ(edit.Selection(), std::vector<CCompCell*>{pasted});
    // Onto a free spot it lands centred there.
    ASSERT_EQ(net->PasteCells(view, host, edit, 250, 240), 1);
    CCompCell* second = net->circuit.GetCell("R3");
    ASSERT_NE(second, nullptr);
    const VRect& b = second->draw.bmpRect;
    EXPECT_EQ((b.left + b.right) / 2, 250);
}

TEST_F(OpsTest, APastedGroupMayNotLandOnOtherParts) {
    ASSERT_EQ(SelectAll(*net, edit, view, host), 2);
    net->CopySelection(edit, view, host.lessonKey);
    const int cells = net->circuit.GetSize();
    // Its corner so that the copies fall on the originals.
    const VPoint corner{edit.selectionRect.left, edit.selectionRect.top};
    // Counted as a difference, so earlier beeps do not matter.
    const int beeps = host.beeps;
    EXPECT_EQ(net->PasteCells(view, host, edit, corner.x, corner.y), 0);
    EXPECT_EQ(net->circuit.GetSize(), cells);
    EXPECT_EQ(host.beeps, beeps + 1);
    // A refused paste must leave no undo point, or the next undo would appear to do nothing.
    EXPECT_TRUE(host.undoKinds.empty());
    EXPECT_FALSE(edit.Clipboard().IsEmpty()) << "the clipboard stays for another try";
    // Beside them it is placed, named anew and selected.
    ASSERT_EQ(net->PasteCells(view, host, edit, corner.x + 150, corner.y), 1);
    EXPECT_EQ(net->circuit.GetSize(), cells + 2);
    EXPECT_EQ(edit.Selection().size(), 2u);
    EXPECT_EQ(edit.mode, kModeGroup);
}

TEST_F(OpsTest, AClipboardFromElsewhereIsNotPasted) {
    struct Case {
        const char* what;
        uint64_t lessonKey;
        std::string circuit;
    } cases[] = {
        {"another lesson", 8, "Ohm"},
        {"a window closed since", 7, "Gone"},
    };
    for (const Case& c : cases) {
        edit.Select(*net, {r});
        // Copied anew in each round, because the refused paste empties the clipboard.
        net->CopySelection(edit, view, c.lessonKey);
        edit.clipboardSource.circuit = c.circuit;
        const int cells = net->circuit.GetSize();
        EXPECT_EQ(net->PasteCells(view, host, edit, 250, 240), 0) << c.what;
        EXPECT_EQ(net->circuit.GetSize(), cells) << c.what;
        // Unlike a group that finds no room, a clipboard from elsewhere is thrown away, since
        // another try could not succeed.
        EXPECT_TRUE(edit.Clipboard().IsEmpty()) << c.what;
    }
}

TEST_F(OpsTest, DeleteAndUndo) {
    edit.Select(*net, {r});
    net->DeleteSelection(host, edit, view, kUndoKindDelete);
    EXPECT_EQ(net->circuit.GetCell("R"), nullptr);
    EXPECT_TRUE(edit.Selection().empty());
    EXPECT_EQ(edit.mode, kModeSelect);
    // Brings back a new set of cells, so R is looked up by name below instead of through r.
    ASSERT_TRUE(doc.Undo());
    Attach();
    EXPECT_NE(net->circuit.GetCell("R"), nullptr);
}

TEST_F(OpsTest, ASelectionNeverOutlivesItsCells) {
    ASSERT_EQ(SelectAll(*net, edit, view, host), 2);
    // A change recorded, then undone: the document reads its circuits anew.
    CCompCell* a = Place(kAmmeter, P(200, 150));
    ASSERT_NE(a, nullptr);
    edit.Select(*net, {a, r});
    ASSERT_TRUE(doc.Undo());
    // Checked before Attach, which shows that the undo itself cleared the selection: the old
    // network reports its end to the host, and the host tells the edit state.
    EXPECT_TRUE(edit.Selection().empty());
    EXPECT_EQ(edit.SelectionNetwork(), nullptr);
    Attach();
    EXPECT_EQ(net->circuit.GetCell("A"), nullptr);
    // Deleting with a stale selection does nothing.
    net->DeleteSelection(host, edit, view, kUndoKindDelete);
    EXPECT_EQ(net->circuit.GetSize(), 2);
}

TEST_F(OpsTest, MovingTakesStubsAwayAndUndoBringsThemBack) {
    const VPoint end = r->draw.points[1];
    // A stub 2 pixels long on the second terminal, put there without an undo point of its own.
    PutWire(end, P(end.x + 2, end.y));
    const int cells = net->circuit.GetSize();
    ASSERT_EQ(MoveComponent(*net, edit, view, host, *r, 0, 40, 0), EditOutcome::Done);
    // The move removes the stub, so there is one cell fewer. The resistor goes down by 40, from y
    // = 100 to 140.
    EXPECT_EQ(net->circuit.GetSize(), cells - 1);
    EXPECT_EQ(r->draw.points[0].y, 140);
    ASSERT_TRUE(doc.Undo());
    Attach();
    EXPECT_EQ(net->circuit.GetSize(), cells);
    EXPECT_EQ(net->circuit.GetCell("R")->draw.points[0].y, 100);
}

TEST_F(OpsTest, AMoveOntoAnotherPartIsTakenBack) {
    // 100 down from y = 100 is exactly where R1 lies.
    EXPECT_EQ(MoveComponent(*net, edit, view, host, *r, 0, 100, 0), EditOutcome::TakeBack);
    // The undo point is recorded even though the move is refused, so the caller has a state to go
    // back to.
    EXPECT_EQ(host.undoKinds, std::vector<int>{kUndoKindMove});
}

TEST_F(OpsTest, RotatingTurnsAboutTheMiddle) {
    const VRect before = r->draw.bmpRect;
    ASSERT_EQ(MoveComponent(*net, edit, view, host, *r, 0, 0, 1), EditOutcome::Done);
    EXPECT_EQ(r->draw.orientation, 1);
    const VRect& after = r->draw.bmpRect;
    // One pixel of tolerance, because halving whole numbers can shift the middle when the turned
    // picture has an odd size.
    EXPECT_NEAR((after.left + after.right) / 2, (before.left + before.right) / 2, 1);
    EXPECT_NEAR((after.top + after.bottom) / 2, (before.top + before.bottom) / 2, 1);
}

TEST_F(OpsTest, HitTestsAndCursors) {
    const VRect& b = r->draw.bmpRect;
    const VPoint inside{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
    edit.mode = kModeSelect;
    EXPECT_EQ(net->CellAtPoint(edit, inside.x - 5, inside.y - 5, 5, 5), r);
    EXPECT_EQ(net->CellAtPoint(edit, 300, 250, 0, 0), nullptr);
    // The stretch and move cursors are asked for with r as the current cell in focus mode.
    net->currentCell = r;
    edit.mode = kModeFocus;
    const VPoint t = r->draw.points[0];
    EXPECT_EQ(net->CursorAt(edit, t.x + 1, t.y), kCursorStretch);
    EXPECT_EQ(net->CursorAt(edit, inside.x, inside.y), kCursorMove);
    EXPECT_EQ(net->CursorAt(edit, 300, 250), kCursorArrow);
    // A near miss, 2 to the right and 1 up, still gives the exact terminal and leaves the mode
    // alone.
    const VPoint got = net->TerminalAtPoint(edit, t.x + 2, t.y - 1, 0, 0);
    EXPECT_EQ(got.x, t.x);
    EXPECT_EQ(got.y, t.y);
    EXPECT_EQ(edit.mode, kModeFocus);
    // Called for its effect on the mode: a point on the body, away from the terminals, switches
    // from focus to move.
    net->TerminalAtPoint(edit, inside.x, inside.y, 0, 0);
    EXPECT_EQ(edit.mode, kModeMove);
    // While the circuit runs, a resistor shows the arrow only.
    edit.mode = kModeFocus;
    net->anlz.pass = 1;
    EXPECT_EQ(net->CursorAt(edit, inside.x, inside.y), kCursorArrow);
    net->anlz.pass = 0;
}

} // namespace
} // namespace edittest
