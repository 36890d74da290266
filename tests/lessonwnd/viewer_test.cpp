// Component viewers and the circuit properties dialog: the rules without
// widgets (formats, placement, what a cell keeps) and the windows off screen.
#include "pagefixture.h"

#include "voltaria/circuit/editstate.h"
#include "voltaria/lesson/crcprops.h"
#include "voltaria/lesson/viewerdef.h"
#include "voltaria/lessonwnd/compviewer.h"
#include "voltaria/lessonwnd/crcpropsdlg.h"
#include "voltaria/lessonwnd/docedithost.h"
#include "voltaria/lessonwnd/viewerdefdlg.h"
#include "voltaria/platform/text1252.h"
#include "voltmdls/ids.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <limits>

namespace pagetest {
namespace {

namespace vl = voltaria::lesson;

// Answers the next modal dialog: `fill` sets its fields, then OK (or Cancel).
template <class Fill> void AnswerDialog(Fill fill, bool ok = true) {
    // The timer is set before the dialog exists and fires inside the dialog's own event loop, so
    // this must be called before the call that opens the dialog. fill is copied into the lambda,
    // because this function has returned by then.
    QTimer::singleShot(0, [fill, ok] {
        QWidget* dialog = QApplication::activeModalWidget();
        // A failed ASSERT leaves the lambda only, not the test that queued it. The buttons are
        // found by object name, "1" for OK and "2" for Cancel.
        ASSERT_NE(dialog, nullptr);
        fill(*dialog);
        dialog->findChild<QPushButton*>(ok ? "1" : "2")->click();
    });
}

// The rows of the definition dialog's list by title, checked as asked.
void Check(QWidget& dialog, const std::vector<std::string>& titles) {
    auto* list = dialog.findChild<QListWidget*>("1010");
    ASSERT_NE(list, nullptr);
    // Rows that are not named are unchecked, so the list ends up exactly as asked whatever it
    // showed before. The order of titles plays no part; the rows stay where they are.
    for (int row = 0; row < list->count(); ++row) {
        const std::string title = voltaria::platform::EncodeCp1252(list->item(row)->text());
        const bool wanted = std::find(titles.begin(), titles.end(), title) != titles.end();
        list->item(row)->setCheckState(wanted ? Qt::Checked : Qt::Unchecked);
    }
}

class Viewer : public PageTest {};

TEST_F(Viewer, AFormatTextGivesWidthAndPrecisionOrFallsBackToFiveTwo) {
    // A width from 1 to 10 is taken, with a precision smaller than the width; a width alone means
    // no decimals. So 10.9 passes, while 11 is too wide and 4.4 has too many decimals. Blanks,
    // signs, a missing digit on either side of the point and a number too large for an int fall
    // back to 5.2 as a whole, with no part of the text kept.
    const struct {
        const char* text;
        vl::ViewerFormat format;
    } cases[] = {
        {"7.2", {7, 2}},           {"7", {7, 0}},     {"10.9", {10, 9}}, {"1.0", {1, 0}},
        {"12.3", {5, 2}},          {"0.0", {5, 2}},   {"11", {5, 2}},    {"4.4", {5, 2}},
        {"4.7", {5, 2}},           {"", {5, 2}},      {"7.", {5, 2}},    {".2", {5, 2}},
        {"-3.1", {5, 2}},          {"7.2.1", {5, 2}}, {"a.b", {5, 2}},   {" 7.2", {5, 2}},
        {"99999999999.1", {5, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vl::ParseViewerFormat(c.text), c.format) << '"' << c.text << '"';
    }
}

TEST_F(Viewer, PlacementMovesLeftAndUpPastTheEdgesAndPullsLostPositionsInside) {
    // A viewer past an edge is first moved by its own size: 700 + 200 is beyond 800, so x becomes
    // 500. If that is still outside, it is set against the edge: 5000 - 200 = 4800 becomes 800 -
    // 200 = 600, and y becomes 600 - 50 = 550. Negative positions become 0.
    const VRect screen{0, 0, 800, 600};
    const VSize size{200, 50};
    const struct {
        VPoint wanted;
        int x;
        int y;
    } cases[] = {
        {{100, 100}, 100, 100},   // fits
        {{700, 100}, 500, 100},   // past the right edge: left by its width
        {{100, 570}, 100, 520},   // past the bottom: up by its height
        {{750, 580}, 550, 530},   // both
        {{5000, 4000}, 600, 550}, // saved on a screen that is gone
        {{-300, -80}, 0, 0},
    };
    for (const auto& c : cases) {
        const VPoint at = vl::PlaceViewer(c.wanted, size, screen);
        EXPECT_EQ(at.x, c.x) << c.wanted.x << "," << c.wanted.y;
        EXPECT_EQ(at.y, c.y) << c.wanted.x << "," << c.wanted.y;
    }
}

TEST_F(Viewer, TheCellKeepsAtMostFiveShownQuantitiesInListOrderAndATitleThatFitsItsField) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    std::vector<vl::ViewerChoice> choices = vl::ViewerChoices(*battery, 7, 2);
    ASSERT_GE(choices.size(), 3u);
    EXPECT_TRUE(choices[0].shown) << "the battery shows its data from the start";
    EXPECT_EQ(choices[0].entry.contextId, voltmdls::kCxtData);
    // Turns the choice round: the data entry at the top is hidden and all the others are shown.
    for (vl::ViewerChoice& c : choices) {
        c.shown = c.entry.contextId != voltmdls::kCxtData;
    }
    // Moves the third entry up by one place, so it now stands right behind the hidden data entry.
    // The first entry cannot go up nor the last one down, and both calls say so by returning
    // false.
    ASSERT_TRUE(vl::MoveViewerChoice(choices, 2, true));
    EXPECT_FALSE(vl::MoveViewerChoice(choices, 0, true));
    EXPECT_FALSE(vl::MoveViewerChoice(choices, static_cast<int>(choices.size()) - 1, false));
    // Seven copies of the list: only five can be kept.
    std::vector<vl::ViewerChoice> many;
    for (int i = 0; i < 7; ++i) {
        many.insert(many.end(), choices.begin(), choices.end());
    }
    // Each copy has at least two shown entries, so the seven hold far more than five. The return
    // value is the number kept, and the title of 300 characters is cut to the field's length.
    EXPECT_EQ(vl::StoreViewerChoices(*battery, many, std::string(300, 'x')), 5);
    EXPECT_EQ(battery->contextEntries.size(), 5u);
    // Entry 0 of the list is the hidden one, so the first to be stored is entry 1.
    EXPECT_EQ(battery->contextEntries[0].contextId, choices[1].entry.contextId);
    EXPECT_EQ(battery->viewerCaption.size(), static_cast<size_t>(vl::kViewerCaptionMax));

    // What the dialog is opened on again: the shown ones first, in order.
    vl::StoreViewerChoices(*battery, choices, "Pila");
    const std::vector<vl::ViewerChoice> again = vl::ViewerChoices(*battery, 7, 2);
    EXPECT_EQ(again[0].entry.contextId, choices[1].entry.contextId);
    EXPECT_TRUE(again[0].shown);
    // The hidden data entry is still offered, but it has gone behind the shown ones.
    EXPECT_FALSE(again.back().shown);
}

TEST_F(Viewer, MetersKeepTheirPrecisionAndTitlesTakeOnlyWhatTheFieldHolds) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    // The same unit gives different answers for the two cells: the meter's precision is fixed, the
    // lamp's is free. The unit "~" has no precision to change even on the lamp.
    EXPECT_FALSE(vl::ViewerPrecisionChangeable(*ammeter, "A"));
    EXPECT_TRUE(vl::ViewerPrecisionChangeable(*lamp, "A"));
    EXPECT_FALSE(vl::ViewerPrecisionChangeable(*lamp, "~"));

    // The dialog is only constructed, not run, so its fields can be read and filled without a
    // modal loop.
    CViewerDefDlg dialog(*ammeter, 7, 2);
    auto* format = dialog.findChild<QLineEdit*>("109");
    ASSERT_NE(format, nullptr);
    EXPECT_FALSE(format->isEnabled());
    auto* title = dialog.findChild<QLineEdit*>("1020");
    ASSERT_NE(title, nullptr);
    title->clear();
    // insert validates each character as typing does, whereas setText would go past a validator.
    // The 200 attempts must end at the field's limit.
    for (int i = 0; i < 200; ++i) {
        title->insert(QStringLiteral("a"));
    }
    EXPECT_EQ(title->text().size(), vl::kViewerCaptionMax);
    title->clear();
    for (const QString& typed :
         {QStringLiteral("A"), QStringLiteral("\u4E2D"), QStringLiteral("\u00E8")}) {
        // The Chinese character is refused and leaves the text as it was, so the accented letter
        // after it still goes in.
        title->insert(typed);
    }
    EXPECT_EQ(title->text(), QStringLiteral("A\u00E8")) << "a character Windows-1252 lacks";
}

TEST_F(Viewer, RightClickOnARunningComponentOpensItsViewerAtTheLowerRightInsideTheScreen) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    CPageWidget& p = Build();
    p.show();
    COutCrcCtlWin* window = CircuitWindow("C1");
    ASSERT_NE(window, nullptr);
    window->Start();
    ASSERT_TRUE(window->IsRunning());
    // One entry is left, so that exactly one header can be expected further down.
    lamp->contextEntries.resize(1);

    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, CellCentre(*lamp));
    CCompViewerWnd* viewer = window->ViewerOf(*lamp);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(lamp->viewerOpen, 1);
    EXPECT_NE(lamp->draw.flags & voltmdls::kFlagViewerOpen, 0u);
    // Without a saved position the viewer opens at the cell's corner on the screen, and that place
    // is written back into the cell.
    const QPoint corner = window->CellCornerOnScreen(*lamp);
    EXPECT_EQ(viewer->pos(), corner);
    EXPECT_EQ(lamp->viewerX, corner.x());
    // Opening a viewer is recorded as one step of its own that can be undone.
    EXPECT_EQ(doc->UndoList().size(), 1u);
    EXPECT_EQ(doc->UndoList().back().kind, kUndoCreateViewer);
    ASSERT_EQ(viewer->Headers().size(), 1u);
    EXPECT_EQ(viewer->Headers()[0], "Dati");

    // A saved position near the screen's corner: pulled back inside.
    viewer->close();
    QApplication::processEvents();
    EXPECT_EQ(window->ViewerOf(*lamp), nullptr);
    EXPECT_EQ(lamp->viewerOpen, 0);
    // The positions are derived from the real screen, so the test does not depend on its size.
    // Three pixels from the corner there is no room for a viewer.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    lamp->viewerX = screen.right() - 3;
    lamp->viewerY = screen.bottom() - 3;
    viewer = window->OpenViewer(*lamp);
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(screen.contains(viewer->geometry()))
        << "viewer at " << viewer->x() << "," << viewer->y();
    // The viewer has moved left by its own width from the saved x, as in the placement rule for
    // the right edge, and is not just pushed against the edge.
    EXPECT_EQ(viewer->x(), screen.right() - 3 - viewer->width());
}

TEST_F(Viewer, ThePartsOfTheViewerFollowTheCircuitAndTheCellFlags) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    window->Start();
    // The battery's entries are replaced before the viewer opens, so its single line is the
    // current.
    battery->contextEntries.clear();
    CContextEntry current;
    current.contextId = voltmdls::kCxtCurrent;
    current.idText = "Corrente";
    current.unit = "mA";
    current.width = 7;
    current.decimals = 1;
    battery->contextEntries.push_back(current);
    CCompViewerWnd* viewer = window->OpenViewer(*battery);
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(viewer->Values().size(), 1u);
    // 0.18 A is 180 mA, written with the one decimal of the entry. The search allows for padding
    // and other text around the value.
    EXPECT_NE(viewer->Values()[0].find("180.0 mA"), std::string::npos) << viewer->Values()[0];

    // The switch opens: the viewer follows at the next paint.
    sw->MExSetCompValue(700, CCmplx(1e11, 0), &window->Network().anlz);
    // The circuit has to be solved before the viewers are refreshed, or they would show the
    // currents from before the change.
    window->Resolve();
    window->RefreshViewers();
    EXPECT_NE(viewer->Values()[0].find("0.0 mA"), std::string::npos) << viewer->Values()[0];

    // No viewer for a cell whose flags withhold it.
    lamp->draw.flags &= ~vl::kFlagViewerAllowed;
    // The request is dropped without an error, so the caller has to ask ViewerOf whether a window
    // came up.
    window->ComponentViewer(*lamp, false);
    EXPECT_EQ(window->ViewerOf(*lamp), nullptr);
}

TEST_F(Viewer, DeletingAComponentClosesItsViewer) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    CElnNetwork& net = window->Network();
    ASSERT_NE(window->OpenViewer(*lamp), nullptr);
    // A QPointer becomes null when its object is destroyed, so it can be asked after the deletion,
    // when a plain pointer would dangle.
    const QPointer<CCompViewerWnd> viewer = window->ViewerOf(*lamp);

    CDocEditHost host(*doc);
    voltaria::circuit::CEditState edit;
    voltaria::circuit::EditView view;
    edit.Select(net, {lamp});
    net.DeleteSelection(host, edit, view, voltaria::circuit::kUndoKindDelete);
    QApplication::processEvents();
    EXPECT_TRUE(viewer.isNull()) << "the viewer of a deleted component stays open";
    EXPECT_TRUE(window->Viewers().empty());
    // The cell has left the circuit, so the fixture's pointer to it is cleared and cannot be used
    // by mistake later.
    lamp = nullptr;
}

TEST_F(Viewer, TheDefinitionDialogStoresTheCheckedQuantitiesInOrderAndCancelKeepsThem) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    // ComponentViewer without arguments works on the focused component, so the battery needs the
    // focus first.
    window->FocusComponent(battery);
    const std::vector<CContextEntry> before = battery->contextEntries;

    // The dialog's rows are changed and then cancelled, which shows that the cell is written on OK
    // and not while the boxes are being ticked.
    AnswerDialog([](QWidget& d) { Check(d, {"Tensione", "Corrente"}); }, false);
    window->ComponentViewer();
    EXPECT_EQ(battery->contextEntries.size(), before.size());
    EXPECT_EQ(window->ViewerOf(*battery), nullptr) << "Cancel opens no viewer";

    AnswerDialog([](QWidget& d) {
        Check(d, {"Tensione", "Corrente"});
        auto* list = d.findChild<QListWidget*>("1010");
        // Corrente goes above Tensione, with the format 6.3.
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->text() == "Corrente") {
                list->setCurrentRow(row);
            }
        }
        // The format field belongs to the list's current row, as does the button that moves a row
        // up, so the row is selected before either is used.
        auto* format = d.findChild<QLineEdit*>("109");
        format->setText("6.3");
        d.findChild<QPushButton*>("1014")->click();
        d.findChild<QLineEdit*>("1020")->setText(QStringLiteral("Pila \u00E8"));
    });
    window->ComponentViewer();
    ASSERT_EQ(battery->contextEntries.size(), 2u);
    EXPECT_EQ(battery->contextEntries[0].contextId, voltmdls::kCxtCurrent);
    EXPECT_EQ(battery->contextEntries[0].width, 6);
    EXPECT_EQ(battery->contextEntries[0].decimals, 3);
    EXPECT_EQ(battery->contextEntries[1].contextId, voltmdls::kCxtVoltage);
    // The cell keeps the title as Windows-1252 bytes, where the accented letter is the single byte
    // E8; the window's title is converted back to Unicode.
    EXPECT_EQ(battery->viewerCaption, "Pila \xE8");
    CCompViewerWnd* viewer = window->ViewerOf(*battery);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->windowTitle(), QStringLiteral("Pila \u00E8"));
    EXPECT_TRUE(doc->modified);
}

class CircuitProperties : public PageTest {};

TEST_F(CircuitProperties, ACalibrationIsAFiniteNumberInItsRange) {
    // Accepted values run from 0.001 to 1000, as far as the cases go: 1e-9 and 1001 are out.
    // Blanks around the number are allowed and a comma counts as the decimal point, but only one
    // separator may occur. Hexadecimal forms and trailing letters are refused.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"0.01", true},   {"1", true},      {" 2.5 ", true},  {"1e-3", true},  {"1000", true},
        {"0", false},     {"-0.01", false}, {"1e-9", false},  {"1001", false}, {"1e308", false},
        {"nan", false},   {"inf", false},   {"0x1p3", false}, {"1,5", true},   {"", false},
        {"1,5,2", false},
        {"1.5.2", false}, {"2h", false},
    };
    for (const auto& c : cases) {
        double value = -1;
        EXPECT_EQ(vl::ParseCalibration(c.text, value), c.ok) << '"' << c.text << '"';
    }
    // Any comparison with NaN is false, so a check that merely asks for "too small" or "too large"
    // would let it through; it is tried directly as well as by text.
    EXPECT_FALSE(vl::CalibrationAcceptable(std::numeric_limits<double>::quiet_NaN()));
}

TEST_F(CircuitProperties, ARefusedCalibrationKeepsTheDialogOpenAndChangesNothing) {
    COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    circuit->network->anlz.timeStep = 0.01;
    Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    bool stillOpen = false;
    // AnswerDialog does not fit here, since the dialog is answered twice: OK, which is refused,
    // and then Cancel. Without the second click the dialog would stay open and EditProperties
    // would not return. Capturing by reference works because that call outlives the lambda.
    QTimer::singleShot(0, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        auto* clock = dialog->findChild<QLineEdit*>("1020");
        clock->setText("0");
        dialog->findChild<QPushButton*>("1")->click();
        stillOpen = dialog->isVisible();
        dialog->findChild<QPushButton*>("2")->click();
    });
    // Cancel makes it return 0; the refused OK before it has left only a message and no new time
    // step.
    EXPECT_EQ(window->EditProperties(), 0);
    EXPECT_TRUE(stillOpen);
    ASSERT_FALSE(sink.Messages().empty());
    EXPECT_EQ(sink.Messages().back().caption, "Valore non accettabile!");
    EXPECT_EQ(circuit->network->anlz.timeStep, 0.01);
}

TEST_F(CircuitProperties, IconsToSymbolsRedrawsTheCellsAndRecomputesTheBounds) {
    COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    // The rectangle is copied, because the redraw changes the one in the cell.
    const VRect lampBefore = lamp->draw.bmpRect;
    const QImage before = CellPicture(*window, *lamp);

    AnswerDialog([](QWidget& d) {
        d.findChild<QRadioButton*>("1023")->setChecked(true);
        d.findChild<QLineEdit*>("1017")->setText("   ");
        d.findChild<QLineEdit*>("1020")->setText("0.5");
    });
    EXPECT_EQ(window->EditProperties(), 1);
    EXPECT_EQ(circuit->presentation, COUT_VW_CrcCtl::kPresentationSymbols);
    // The choice has to reach the cells too, since each keeps its own presentation.
    EXPECT_EQ(lamp->draw.presentation, COUT_VW_CrcCtl::kPresentationSymbols);
    EXPECT_EQ(circuit->title, "") << "a title of blanks removes it";
    EXPECT_EQ(circuit->network->anlz.timeStep, 0.5);
    EXPECT_TRUE(doc->modified);
    // The symbol is drawn, and the bounds are those of the new rectangles.
    const QImage after = CellPicture(*window, *lamp);
    EXPECT_TRUE(lampBefore.left != lamp->draw.bmpRect.left ||
                lampBefore.right != lamp->draw.bmpRect.right || DifferentPixels(before, after) > 0);
    // Starts as an inverted rectangle, with the largest int at left and top and the smallest at
    // right and bottom, so the first cell replaces all four sides. The smallest is written as
    // -kIntMax - 1 because its positive counterpart does not fit an int.
    VRect expected{kIntMax, kIntMax, -kIntMax - 1, -kIntMax - 1};
    CElnArray& cells = circuit->network->circuit;
    for (int i = 0; i < cells.GetSize(); ++i) {
        const VRect& r = cells.CellAt(i)->draw.cellRect;
        expected.left = std::min(expected.left, r.left);
        expected.top = std::min(expected.top, r.top);
        expected.right = std::max(expected.right, r.right);
        expected.bottom = std::max(expected.bottom, r.bottom);
    }
    EXPECT_EQ(window->Bounds().left, expected.left);
    EXPECT_EQ(window->Bounds().right, expected.right);
    EXPECT_EQ(window->Bounds().bottom, expected.bottom);
}

TEST_F(CircuitProperties, APresentationTheCircuitForbidsCannotBeChanged) {
    COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    circuit->presentationChangeable = 0;
    CCircuitPropsDlg dialog(vl::PropertiesOf(*circuit), false);
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("1023")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QRadioButton*>("1025")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>("1053")->isEnabled());
    // The wish goes straight to ApplyProperties, without the dialog, so the refusal must hold
    // there too and not rest on the disabled buttons. Both the presentation and the colour code
    // stay as they were.
    vl::CircuitProperties wanted = vl::PropertiesOf(*circuit);
    wanted.icons = false;
    wanted.colourCode = true;
    const vl::PropertiesChange change = vl::ApplyProperties(*circuit, wanted);
    EXPECT_FALSE(change.presentation);
    EXPECT_EQ(circuit->presentation, COUT_VW_CrcCtl::kPresentationIcons);
    EXPECT_EQ(circuit->colourCode, 0);
}

} // namespace
} // namespace pagetest
