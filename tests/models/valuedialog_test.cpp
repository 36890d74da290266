// The value dialogs off screen: opened, filled and closed with OK or Cancel
// as a user would, without a blocking exec() (except where the entry point
// itself is under test).
#include "blocks_passive.h"
#include "blocks_sources.h"
#include "dialogs/valuedialog.h"
#include "loads_block.h"
#include "registry.h"
#include "valueform.h"

#include "modelcell.h"
#include "testsupport/testenv.h"
#include "voltaria/platform/screen.h"
#include "voltmdls/mex.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using modeltest::ModelCell;
using namespace voltmdls;
namespace vp = voltaria::platform;

// With every bit set, all optional rows and permissions are on; a test clears the single bit it is
// about.
constexpr uint32_t kAll = 0xFFFFFFFF;

// A dialog opened on a fresh cell of a model.
class Opened {
public:
    // Flags, presentation and label are set before the form is made from them. Showing the dialog
    // and processing events lets the layout settle, as the tests measure positions and ask for
    // visibility.
    explicit Opened(unsigned modelId, uint32_t flags = kAll) : cell(modelId) {
        cell.cell.draw.flags = flags;
        cell.cell.draw.presentation = 1;
        std::strcpy(label, "X1");
        form = MakeValueForm(Registry::Instance().At(cell.Index()), cell.cell, label);
        dialog = std::make_unique<CValueDialog>(*form, label);
        dialog->show();
        QApplication::processEvents();
    }

    // Controls carry their decimal id as object name. The result is null if the id is absent or
    // belongs to another widget type. Some tests use that to ask whether a control exists, but
    // Edit, Type and Click need one that does.
    template <class W> W* Find(int id) const { return dialog->findChild<W*>(QString::number(id)); }
    QLineEdit* Edit(int id) const { return Find<QLineEdit>(id); }
    // Real key events are sent, so the dialog reacts after each character as it would for a user;
    // setText would not emit textEdited. Selecting all first makes the new text replace the old.
    void Type(int id, const QString& text) const {
        QLineEdit* edit = Edit(id);
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    void Click(int id) const { Find<QAbstractButton>(id)->click(); }
    // Top of a control in the dialog's coordinates.
    int Top(QWidget* w) const { return w->mapTo(dialog.get(), QPoint(0, 0)).y(); }

    // The order of the members matters: they are destroyed from the last to the first, so the
    // dialog goes before the form it refers to, and the form before the label and cell.
    ModelCell cell;
    char label[32];
    std::unique_ptr<ValueForm> form;
    std::unique_ptr<CValueDialog> dialog;
};

// Adds nothing of its own; the base provides the sink in which the message tests find what would
// have been shown.
class ValueDialog : public testsupport::RecordingTest {};

struct DialogCase {
    unsigned model;
    const char* dialogId;
    const char* title; // UTF-8, the kind
    std::vector<int> controls;
};

// The dialog id need not be the model id: the supplier 627 opens "688", and both switch models
// share "101", which has the common controls and no value fields. The current source's kind ends
// in a space, which is trimmed before the part's name is added.
TEST_F(ValueDialog, EveryDialogHasItsTitleAndControlIds) {
    const std::vector<int> shared{kIdLabel, kIdPreview, kIdPictureButton, kIdOk, kIdCancel};
    const DialogCase cases[] = {
        {602, "602", "Resistore", {1001, 1003}},
        {603, "603", "Resistenza variabile", {1001, 1002, 1006, 1003}},
        {606, "606", "Generatore di corrente ", {1001, 1003, 5001, 1002, 1004, 1008}},
        {607,
         "607",
         "Generatore CC",
         {1001, 1003, 1008, 1015, 1002, 1004, 1016, 1007, 1010, 1014, 1013, 1017}},
        {627, "688", "Alimentatore", {1001, 1003, 1015, 1002, 1004, 1008}},
        {616, "616", "Diodo", {1008, 1001, 1002}},
        {622,
         "622",
         "Lampadina",
         {1001, 1003, 1020, 1002, 1004, 1021, 1006, 1009, 1022, 1007, 1012}},
        {624, "624", "Campanello", {1001, 1020, 1021, 1022}},
        {625, "625", "Ventilatore", {1001, 1020, 1021, 1022}},
        {626, "626", "Fusibile", {1001, 1003}},
        {686, "686", "Voltmetro", {1020, 1001, 1003, 1015, 1002, 1004, 1008}},
        {687, "687", "Amperometro", {1020, 1001, 1003, 1015, 1002, 1004, 1008}},
        {621, "101", "Interruttore", {}},
        {623, "101", "Pulsante", {}},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.model);
        Opened d(c.model);
        EXPECT_EQ(d.dialog->objectName(), c.dialogId);
        // The kind and the part's name.
        EXPECT_EQ(d.dialog->windowTitle(), QString::fromUtf8(c.title).trimmed() + " X1");
        std::vector<int> ids = shared;
        ids.insert(ids.end(), c.controls.begin(), c.controls.end());
        // Looking for a plain QWidget checks that the control exists, whatever its type and
        // whether or not it is visible.
        for (int id : ids) {
            EXPECT_TRUE(d.Find<QWidget>(id)) << "control " << id;
        }
    }
    Opened meter(686);
    EXPECT_EQ(meter.Find<QLabel>(1020)->text(), QString::fromUtf8("Intervallo \u00B1"));
    EXPECT_EQ(meter.Find<QPushButton>(kIdCancel)->text(), "Cancella");
}

TEST_F(ValueDialog, BulbRecomputesResistanceAndCurrentWhileTyping) {
    Opened bulb(622);
    EXPECT_EQ(bulb.Edit(1007)->text(), "25");
    bulb.Type(1001, "10");
    EXPECT_EQ(bulb.Edit(1007)->text(), "100");
    EXPECT_EQ(bulb.Edit(1006)->text(), "0.1");
    bulb.Type(1007, "50");
    EXPECT_EQ(bulb.Edit(1002)->text(), "2");
    EXPECT_EQ(bulb.Edit(1006)->text(), "0.2");
    bulb.Click(kIdOk);
    EXPECT_EQ(bulb.dialog->result(), QDialog::Accepted);
    EXPECT_EQ(bulb.cell.As<LampBlock>().voltage, 10.0);
    EXPECT_EQ(bulb.cell.As<LampBlock>().resistance, 50.0);
}

// Bit 0x10000 governs the power row, made up of label 1020, edit 1002 and unit box 1004. With it
// hidden, 1006 must stand where 1002 stood and 1007 where 1006 stood.
TEST_F(ValueDialog, HiddenRowsTakeNoRoom) {
    Opened full(622);
    // Power hidden: the rows below move up into its place.
    Opened noPower(622, kAll & ~0x10000u);
    EXPECT_FALSE(noPower.Edit(1002)->isVisible());
    EXPECT_FALSE(noPower.Find<QLabel>(1020)->isVisible());
    EXPECT_FALSE(noPower.Find<QComboBox>(1004)->isVisible());
    EXPECT_EQ(noPower.Top(noPower.Edit(1006)), full.Top(full.Edit(1002)));
    EXPECT_EQ(noPower.Top(noPower.Edit(1007)), full.Top(full.Edit(1006)));
    // The row height is measured on the full dialog, so the test does not depend on font or style.
    // It must be above zero, or the comparisons below would also hold for a layout that collapsed.
    const int row = full.Top(full.Edit(1006)) - full.Top(full.Edit(1002));
    EXPECT_GT(row, 0);
    EXPECT_EQ(full.dialog->height() - noPower.dialog->height(), row);
    EXPECT_EQ(full.Top(full.Find<QWidget>(kIdOk)) - noPower.Top(noPower.Find<QWidget>(kIdOk)), row);

    // A battery without its optional rows: the frame closes around the value.
    Opened bare(607, kAll & ~(0x20000u | 0x80000u));
    Opened whole(607);
    for (int id : {1002, 1007, 1013}) {
        EXPECT_FALSE(bare.Edit(id)->isVisible()) << id;
    }
    EXPECT_FALSE(bare.Find<QWidget>(kIdIdeal)->isVisible());
    EXPECT_FALSE(bare.Find<QWidget>(1017)->isVisible());
    // This is a lower bound and not an exact height: the row size comes from the bulb's dialog,
    // and the ideal box and the recharge button are hidden as well as the three edits.
    EXPECT_LT(bare.dialog->height(), whole.dialog->height() - 3 * row);
}

// Each dialog is changed in every way it offers before Cancel, and the block, the drawing data and
// the label must then be as they were.
TEST_F(ValueDialog, CancelLeavesTheCellByteIdentical) {
    for (unsigned model :
         {602u, 603u, 606u, 607u, 627u, 616u, 622u, 624u, 625u, 626u, 686u, 687u, 621u}) {
        SCOPED_TRACE(model);
        Opened d(model);
        // The copies are taken after the dialog has opened, so the flags and presentation set by
        // Opened do not count as changes.
        const std::vector<unsigned char> before = d.cell.block;
        const _str_DRAWCOMP drawBefore = d.cell.cell.draw;
        // The ideal box is clicked before the typing because clearing it enables the resistance
        // field. Dialogs without the box give null and skip this.
        if (auto* ideal = d.Find<QCheckBox>(kIdIdeal)) {
            ideal->click();
        }
        for (const FormField& f : d.form->fields) {
            if (f.Editable()) {
                d.Type(f.id, "123");
            }
        }
        if (auto* recharge = d.Find<QPushButton>(1017)) {
            recharge->click();
        }
        // A step to the next picture is written into the cell at once, before OK, so Cancel has to
        // put the old one back.
        d.Click(kIdPictureButton);
        d.Find<QLineEdit>(kIdLabel)->setText("Other");
        d.Click(kIdCancel);
        EXPECT_EQ(d.dialog->result(), QDialog::Rejected);
        EXPECT_EQ(d.cell.block, before);
        EXPECT_EQ(std::memcmp(&d.cell.cell.draw, &drawBefore, sizeof drawBefore), 0);
        EXPECT_STREQ(d.label, "X1");
    }
}

TEST_F(ValueDialog, PictureButtonStepsThroughTheBatteryPictures) {
    Opened battery(607);
    // The clicks below count on exactly three pictures: 0 to 1, then 2, back to 0, and 1 again,
    // which OK keeps.
    const int pictures = Registry::Instance().At(battery.cell.Index()).Set(1).Size();
    ASSERT_EQ(pictures, 3);
    const QImage first = battery.Find<QLabel>(kIdPreview)->pixmap().toImage();
    battery.Click(kIdPictureButton);
    EXPECT_EQ(battery.cell.cell.draw.frame1, 1);
    EXPECT_NE(battery.Find<QLabel>(kIdPreview)->pixmap().toImage(), first);
    battery.Click(kIdPictureButton);
    battery.Click(kIdPictureButton);
    EXPECT_EQ(battery.cell.cell.draw.frame1, 0); // wraps after the last
    battery.Click(kIdPictureButton);
    battery.Click(kIdOk);
    EXPECT_EQ(battery.cell.cell.draw.frame1, 1);

    // Without the permission, and in dialogs without pictures to choose,
    // the button does nothing and says so by being disabled.
    Opened locked(607, kAll & ~0x100000u);
    EXPECT_FALSE(locked.Find<QPushButton>(kIdPictureButton)->isEnabled());
    Opened resistor(602);
    EXPECT_FALSE(resistor.Find<QPushButton>(kIdPictureButton)->isEnabled());
}

// The label leaves the dialog as single-byte text: the accented letter becomes the one byte E8,
// not a UTF-8 pair. A locked label disables its own field but must not stop OK from storing the
// value.
TEST_F(ValueDialog, LabelFieldFollowsFlag0x10) {
    Opened open(602);
    EXPECT_TRUE(open.Find<QLineEdit>(kIdLabel)->isEnabled());
    EXPECT_EQ(open.Find<QLineEdit>(kIdLabel)->text(), "X1");
    open.Find<QLineEdit>(kIdLabel)->setText(QString::fromUtf8("R\u00E8"));
    open.Click(kIdOk);
    EXPECT_STREQ(open.label, "R\xE8");

    Opened locked(602, kAll & ~kFlagLabelEditable);
    EXPECT_FALSE(locked.Find<QLineEdit>(kIdLabel)->isEnabled());
    locked.Type(1001, "47");
    locked.Click(kIdOk);
    EXPECT_EQ(locked.dialog->result(), QDialog::Accepted);
    EXPECT_STREQ(locked.label, "X1");
    EXPECT_EQ(locked.cell.As<ResistorData>().resistance, 47.0);
}

// After a refusal the dialog stays open, with the offending field focused and its text selected so
// that typing replaces it. The message count is a fatal check because front() needs a non-empty
// list.
TEST_F(ValueDialog, RefusalShowsTheMessageAndActivatesTheField) {
    Opened r(602);
    r.Type(1001, "1,5,2");
    r.Click(kIdOk);
    ASSERT_EQ(sink.Messages().size(), 1u);
    const vp::Message& m = sink.Messages().front();
    EXPECT_EQ(m.text, "Valore non accettabile!\nCampo: Valore");
    EXPECT_EQ(m.caption, "Errore nei dati!");
    EXPECT_EQ(m.icon, vp::MsgIcon::Error);
    EXPECT_TRUE(r.dialog->isVisible());
    EXPECT_EQ(r.dialog->focusWidget(), r.Edit(1001));
    EXPECT_EQ(r.Edit(1001)->selectedText(), "1,5,2");

    // The list is emptied so that the second refusal is compared alone. The value is now valid,
    // which leaves the label with its brackets as the sole reason to refuse.
    sink.Clear();
    r.Find<QLineEdit>(kIdLabel)->setText("R(1)");
    r.Type(1001, "1.5");
    r.Click(kIdOk);
    ASSERT_EQ(sink.Texts(), std::vector<std::string>{kBadLabelText});
    EXPECT_EQ(r.dialog->focusWidget(), r.Find<QLineEdit>(kIdLabel));
}

// The ideal resistance appears as an infinity sign in a disabled field. Clearing the box must
// enable, focus and select it, so the user can type over the sign at once.
TEST_F(ValueDialog, ClearingTheIdealBoxActivatesTheResistance) {
    Opened source(606);
    QLineEdit* rin = source.Edit(1002);
    EXPECT_EQ(rin->text(), QString::fromUtf8("\u221E"));
    EXPECT_FALSE(rin->isEnabled());
    source.Click(kIdIdeal);
    EXPECT_TRUE(rin->isEnabled());
    EXPECT_EQ(source.dialog->focusWidget(), rin);
    EXPECT_EQ(rin->selectedText(), rin->text());
    source.Type(1002, "470");
    source.Find<QComboBox>(1004)->setCurrentText("K");
    // setCurrentText does not emit activated, which Qt keeps for a choice made by the user, so the
    // signal is sent by hand.
    emit source.Find<QComboBox>(1004)->activated(source.Find<QComboBox>(1004)->currentIndex());
    source.Click(kIdOk);
    const auto& b = source.cell.As<CurrentSourceData>();
    EXPECT_EQ(b.ideal, 0);
    // The number is stored as typed, next to its unit: 470 and "K", not 470000.
    EXPECT_EQ(b.resistance, 470.0);
    EXPECT_STREQ(b.resistanceUnit, "K");
}

// Beside the part: at its right, at its left where the right has no room,
// and always whole on the screen.
TEST_F(ValueDialog, OpensBesideTheCell) {
    // The whole logical screen is the fallback where no screen contains the point; otherwise the
    // area left free by the desktop's own bars is used.
    const vp::ScreenSize logical = vp::LogicalScreenSize();
    QRect screen(0, 0, logical.width, logical.height);
    if (const QScreen* shown = QGuiApplication::screenAt(QPoint(20, 20))) {
        screen = shown->availableGeometry();
    }
    Opened d(602);
    d.dialog->PlaceFor(VRect{5, 5, 40, 30});
    // The dialog's left edge is the cell's right edge plus a gap of eight, 40 + 8 = 48, and the
    // tops are level.
    EXPECT_EQ(d.dialog->pos(), QPoint(48, 5));
    const int w = d.dialog->frameGeometry().width();
    // QRect::right() is the last column inside the rectangle, so one is added to get the edge
    // itself; the same goes for bottom() below.
    const int right = screen.right() + 1;
    d.dialog->PlaceFor(VRect{right - 40, 60, right, 90});
    EXPECT_EQ(d.dialog->pos(), QPoint(right - 40 - 8 - w, 60));
    const int bottom = screen.bottom() + 1;
    // Level with the cell, the dialog would run off the screen, so it moves up until its frame
    // ends at the lower edge.
    d.dialog->PlaceFor(VRect{5, bottom - 10, 40, bottom});
    EXPECT_EQ(d.dialog->y(), bottom - d.dialog->frameGeometry().height());
}

// Through the library's entry point: the modal dialog is driven from a timer.
TEST_F(ValueDialog, EditDataOpensTheModalDialogAndAnswersOkOrCancel) {
    ModelCell r(602);
    char label[32] = "R";
    QString seen;
    // The timer has to be set before the call, which blocks until the dialog closes; the dialog's
    // own event loop then runs the lambda. The buttons are found as "1" for OK and "2" for Cancel,
    // the same numbers the call answers.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_TRUE(w);
        seen = w->objectName();
        auto* edit = w->findChild<QLineEdit*>("1001");
        edit->selectAll();
        QTest::keyClicks(edit, "220");
        w->findChild<QPushButton*>("1")->click();
    });
    EXPECT_EQ(MExEditData(r.Index(), VRect{10, 10, 50, 30}, &r.cell, label, nullptr), 1);
    EXPECT_EQ(seen, "602");
    EXPECT_EQ(r.As<ResistorData>().resistance, 220.0);

    QTimer::singleShot(
        0, [] { QApplication::activeModalWidget()->findChild<QPushButton*>("2")->click(); });
    EXPECT_EQ(MExEditData(r.Index(), VRect{10, 10, 50, 30}, &r.cell, label, nullptr), 2);

    // A switch whose label may not be changed opens nothing and cancels.
    ModelCell sw(621);
    // A switch has no values to edit, so with the label locked as well there is nothing left for a
    // dialog to do.
    sw.cell.draw.flags &= ~kFlagLabelEditable;
    bool opened = false;
    QTimer::singleShot(0, [&] { opened = QApplication::activeModalWidget() != nullptr; });
    EXPECT_EQ(MExEditData(sw.Index(), VRect{}, &sw.cell, label, nullptr), 2);
    // No modal loop ran during the call, so the timer is still waiting. It has to fire here,
    // before the flag is checked and while the variable it refers to exists.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    // A cell without its block cannot be edited.
    ModelCell empty(602);
    empty.cell.data = nullptr;
    EXPECT_EQ(MExEditData(empty.Index(), VRect{}, &empty.cell, label, nullptr), 2);
    // Models without a dialog open nothing and answer OK.
    ModelCell wire(600);
    EXPECT_EQ(MExEditData(wire.Index(), VRect{}, &wire.cell, label, nullptr), 1);
}

} // namespace
