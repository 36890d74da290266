// Building the windows of a page, and the text, button and table windows.
#include "pagefixture.h"

#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lessonwnd/btnctlwin.h"
#include "voltaria/lessonwnd/tblctlwin.h"
#include "voltaria/lessonwnd/txtctlwin.h"
#include "voltaria/platform/text1252.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>

namespace pagetest {
namespace {

// Puts controls into the shared lesson document, builds a page from them and checks the windows
// that come out: their place, size, text, painted pixels and reactions to clicks. Controls go in
// before Build(), since the windows are made from what the document holds then, and a test finds
// its window again by the control's name. Data also flows back: a window that sizes or places
// itself writes its rectangle into the profile, and a table's contents follow the state of its
// circuit. The loops that build several pages clear the document's controls before each pass.
class WindowsTest : public PageTest {};

TEST_F(WindowsTest, OneWindowPerControlInPageOrder) {
    AddText("Testo", "Ciao", VRect{10, 10, 100, 40});
    // An all-zero rectangle counts as none, so this circuit and the table below get their place
    // from their position on the page.
    COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{0, 0, 0, 0});
    COUT_VW_TblCtl* table = AddTable(circuit, VRect{0, 0, 0, 0});
    auto graph = std::make_unique<COUT_VW_GrphCtl>(doc.get());
    graph->SetName("Grafico");
    graph->rect = VRect{300, 300, 400, 400};
    doc->controls.Add(std::move(graph));
    auto button = std::make_unique<COUT_VW_BtnCtl>(doc.get());
    button->SetName("Vai");
    button->rect = VRect{10, 300, 110, 330};
    doc->controls.Add(std::move(button));

    CPageWidget& p = Build();
    std::vector<int32_t> kinds;
    for (const auto& window : p.Windows()) {
        kinds.push_back(window->Kind());
        EXPECT_EQ(window->ChildId(), window->Profile().globalId);
        EXPECT_EQ(window->windowTitle().toStdString(), window->Profile().Name());
        // isVisibleTo() asks whether the window would show if the page did, so it holds even while
        // the page itself is not on screen.
        EXPECT_TRUE(window->isVisibleTo(&p));
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{kKindText, kKindCircuit, kKindTable, kKindGraph,
                                           kKindButton}));
    EXPECT_EQ(doc->studentCircuitWindows, 1);
    // Circuits and tables without a rectangle go to (10 i, 10 i) for their
    // place i on the page, 100 x 150 (a table then takes its table's size).
    EXPECT_EQ(p.FindWindow("C1")->geometry(), QRect(10, 10, 100, 150));
    // Places count from 0: the text is 0, the circuit 1 and the table 2, hence (20, 20). Only the
    // position is compared here because the table picks its own size.
    EXPECT_EQ(p.FindWindow("Tabella")->pos(), QPoint(20, 20));
    EXPECT_EQ(table->rect.left, 20) << "a table's rectangle follows its window";
    // A graph's window lies at its rectangle.
    ASSERT_NE(p.FindWindow("Grafico"), nullptr);
    // A VRect holds edges while QRect takes a size, so 300 to 400 becomes a width of 100.
    EXPECT_EQ(p.FindWindow("Grafico")->geometry(), QRect(300, 300, 100, 100));
}

TEST_F(WindowsTest, ACircuitWindowLaysOutItsCaptionRunButtonAndStopwatch) {
    AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    COUT_VW_CrcCtl* bare = AddSeriesCircuit("Nudo", VRect{10, 200, 330, 370});
    // Set before Build(), so that the window is already laid out without its caption.
    bare->bare = 1;
    Build();
    COutCrcCtlWin* window = CircuitWindow("C1");
    const int w = window->ClientRect().width();
    // The rectangle is 330 - 10 = 320 wide and the edge takes kEdge on both sides. The
    // expectations below count from the right end of this client width.
    ASSERT_EQ(w, 320 - 2 * COutCrcCtlWin::kEdge);
    // a = 1.5 x 16 and b = 1.5 x 14 for the caption buttons.
    EXPECT_EQ(window->RunButtonRect(), QRect(QPoint(w - 26, 1), QPoint(w - 3, 21)));
    // QRect built from two points includes both corners. The run button therefore spans 24 x 21
    // pixels, and the stopwatch runs from w - 86 to w - 28, leaving column w - 27 free between
    // them.
    EXPECT_EQ(window->StopwatchRect(), QRect(QPoint(w - 24 - 60 - 2, 1), QPoint(w - 28, 21)));
    EXPECT_EQ(window->CaptionRect(), QRect(0, 0, w, 23));
    // The buttons fill rows 1 to 21 of the 23 caption rows, so row 23 is the first one left for
    // cells.
    EXPECT_EQ(window->CellArea().top(), 23);

    COutCrcCtlWin* palette = CircuitWindow("Nudo");
    EXPECT_TRUE(palette->CaptionRect().isNull());
    EXPECT_EQ(palette->RunButton(), nullptr);
    EXPECT_EQ(palette->Stopwatch(), nullptr);
    EXPECT_EQ(palette->CellArea().top(), 0);

    // The bounds are the union of the cell rectangles; none gives the empty bounds.
    VRect all{kIntMax, kIntMax, -kIntMax - 1, -kIntMax - 1};
    // The start values are inside out, so the first cell replaces all four of them and later cells
    // can only widen the result.
    for (int i = 0; i < window->Network().circuit.GetSize(); ++i) {
        const VRect& r = window->Network().circuit.CellAt(i)->draw.cellRect;
        all = VRect{std::min(all.left, r.left), std::min(all.top, r.top),
                    std::max(all.right, r.right), std::max(all.bottom, r.bottom)};
    }
    EXPECT_EQ(window->Bounds().left, all.left);
    EXPECT_EQ(window->Bounds().bottom, all.bottom);
    window->Network().circuit.DeleteAll(0);
    // With no cells left nothing replaces the start values. Left stays greater than right, which
    // is how empty bounds can be told from a real rectangle.
    window->RecomputeBounds();
    EXPECT_EQ(window->Bounds().left, kIntMax);
    EXPECT_EQ(window->Bounds().right, -kIntMax - 1);
}

TEST_F(WindowsTest, ATextWhoseTextIsItsNameIsFittedToIt) {
    struct Case {
        const char* text;
        const char* name;
        int32_t shape;
        bool fitted;
    };
    // The comparison of text and name is case-sensitive: "legge di ohm" under the name "Legge di
    // Ohm" keeps its rectangle, as does a text that differs altogether.
    const Case cases[] = {
        {"Legge di Ohm", "Legge di Ohm", kTextShapeRectangle, true},
        {"Legge di Ohm", "Legge di Ohm", kTextShapeEllipse, true},
        {"legge di ohm", "Legge di Ohm", kTextShapeRectangle, false},
        {"Un testo lungo", "Testo", kTextShapeRounded, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        doc->controls.Clear();
        COUT_VW_TxtCtl* text = AddText(c.name, c.text, VRect{20, 30, 420, 130}, c.shape);
        CPageWidget& p = Build();
        auto* window = qobject_cast<COutTxtCtlWin*>(p.FindWindow(c.name));
        ASSERT_NE(window, nullptr);
        if (!c.fitted) {
            EXPECT_EQ(window->geometry(), QRect(20, 30, 400, 100));
            continue;
        }
        // Measured with the font the control itself describes, so the limits hold whatever font
        // the platform substitutes.
        const QFontMetrics metrics(voltaria::lessonwnd::FontFromLogFont(text->font));
        const int textWidth = metrics.horizontalAdvance(QString::fromLatin1(c.text));
        EXPECT_GE(window->width(), textWidth);
        // An ellipse needs more room around the same text than a rectangle, so its width may
        // approach twice the text width, where a rectangle gets less than 10 extra pixels.
        EXPECT_LT(window->width(), c.shape == kTextShapeEllipse ? 2 * textWidth : textWidth + 10);
        EXPECT_LT(window->height(), 100);
        // QRect::right() is the last column inside (left + width - 1), while the profile stores
        // the edge one past it. Without the + 1 the two would differ by a pixel.
        EXPECT_EQ(text->rect.right, window->geometry().right() + 1);
        EXPECT_EQ(text->rect.bottom, window->geometry().bottom() + 1);
    }
}

TEST_F(WindowsTest, ATextIsDrawnInItsColoursInsideItsFrame) {
    COUT_VW_TxtCtl* text = AddText("T", "MMMM", VRect{0, 0, 200, 60}, kTextShapeEllipse);
    // Red sits in the lowest byte of these colours and green in the next, so 0x00FFFF is red plus
    // green.
    text->textColour = 0x0000FF; // red
    text->backColour = 0x00FFFF; // yellow
    text->frameWidth = 3;
    text->font.height = -30;
    // Checked first, so that a font without the letter stops the test here and is not mistaken for
    // a painting failure.
    ASSERT_TRUE(voltaria::lessonwnd::FontHasGlyphs(voltaria::lessonwnd::FontFromLogFont(text->font),
                                                   QStringLiteral("M")));
    CPageWidget& p = Build();
    const QImage image = p.FindWindow("T")->grab().toImage();
    // The corner lies outside the ellipse but still inside the window, so it shows the background
    // colour.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::yellow)) << "the background fills the corners";
    // The frame crosses the middle of each side; the text lies inside.
    EXPECT_EQ(image.pixelColor(100, 1), QColor(Qt::red));
    int red = 0;
    for (int x = 10; x < 190; ++x) {
        for (int y = 10; y < 50; ++y) {
            // The comparison yields 0 or 1, so this counts pixels of exactly the text colour; edge
            // pixels blended with the background are left out.
            red += image.pixelColor(x, y) == QColor(Qt::red);
        }
    }
    EXPECT_GT(red, 50) << "no text drawn";
}

TEST_F(WindowsTest, APressedButtonExecutesItsCommand) {
    // Both commands leave the application a pending command and post it;
    // the frame acts only on a go-to-file one.
    for (const bool goTo : {true, false}) {
        SCOPED_TRACE(goTo ? "go to file" : "run circuits");
        doc->controls.Clear();
        // Emptied so that the second pass cannot pass on the command left by the first.
        app->pendingGoto.reset();
        auto button = std::make_unique<COUT_VW_BtnCtl>(doc.get());
        button->SetName("Avanti");
        button->caption = "Avanti >>";
        button->rect = VRect{10, 10, 110, 40};
        if (goTo) {
            // A new button already carries a go-to-file command, which the unchecked cast relies
            // on. The other pass replaces the command as a whole.
            static_cast<CBtnCmdGotoFile&>(*button->command).SetTarget("ROOT\\Lez2.odc");
        } else {
            // The command is given its button's pointer, so it has to be made before the button is
            // moved into the document.
            button->command = std::make_unique<CBtnCmdRunCircuits>(button.get());
        }
        doc->controls.Add(std::move(button));
        CPageWidget& p = Build();
        auto* window = qobject_cast<COutBtnCtlWin*>(p.FindWindow("Avanti"));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->PushButton()->text(), QStringLiteral("Avanti >>"));
        // click() emits the signal at once, so the pending command can be read on the next line
        // without running an event loop.
        window->PushButton()->click();
        ASSERT_NE(app->pendingGoto, nullptr);
        EXPECT_EQ(app->pendingGoto->code, goTo ? kCmdGotoFile : kCmdRunCircuits);
        // The post is still waiting and is only counted here. One in both passes also shows that
        // the count does not carry over from the page before.
        EXPECT_EQ(p.PendingPosts(), 1);
        if (goTo) {
            EXPECT_EQ(static_cast<CBtnCmdGotoFile&>(*app->pendingGoto).Target(), "ROOT\\Lez2.odc");
        }
    }
}

TEST_F(WindowsTest, ATableFollowsItsCircuitAndFitsItsRows) {
    COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    COUT_VW_TblCtl* profile = AddTable(circuit, VRect{340, 10, 400, 40});
    CPageWidget& p = Build();
    auto* table = qobject_cast<COutTblCtlWin*>(p.FindWindow("Tabella"));
    ASSERT_NE(table, nullptr);
    QListWidget* list = table->List();
    ASSERT_EQ(list->count(), 4);
    // Returns the stored line as a copy, after checking that the list shows the same line decoded
    // for the component font. Each use of row() thus tests the list and the contents together.
    auto row = [&](int i) {
        const std::string& line = table->Contents().lines[static_cast<size_t>(i)];
        EXPECT_EQ(list->item(i)->text(), voltaria::platform::DecodeForComponentFont(line));
        return line;
    };
    // Reads the contents anew on every call, so the same row can be compared before, during and
    // after a run.
    auto dataOf = [&](int i) {
        return table->Contents().rows[static_cast<size_t>(i)].texts[voltaria::lesson::kColumnData];
    };
    EXPECT_EQ(COutTblCtlWin::RowComponentName(row(3)), "A");
    EXPECT_NE(dataOf(3).find('~'), std::string::npos) << "a stopped meter shows no reading";

    // Starting and stopping alone must bring the table up to date; the test does not call
    // Refresh() here.
    CircuitWindow("C1")->Start();
    EXPECT_EQ(dataOf(3).find('~'), std::string::npos);
    EXPECT_NE(row(2).find("0.18"), std::string::npos) << row(2);
    CircuitWindow("C1")->Stop();
    EXPECT_NE(dataOf(3).find('~'), std::string::npos);
    EXPECT_EQ(row(2).find("0.18"), std::string::npos) << row(2);

    // Sized to its rows: "W"s of the table font for its width in characters,
    // 60 for the title and header plus a line per row; the profile follows.
    const QFontMetrics metrics(list->font());
    EXPECT_EQ(table->width(),
              table->Contents().widthChars * metrics.horizontalAdvance(QLatin1Char('W')) + 20);
    // The profile's 60 x 30 rectangle gives way to the fitted size. With a line height of 15, for
    // example, the window would be 60 + 4 x 15 = 120 high.
    EXPECT_EQ(table->height(), 60 + 4 * metrics.height());
    EXPECT_EQ(profile->rect.right - profile->rect.left, table->width());
    EXPECT_EQ(profile->rect.bottom - profile->rect.top, table->height());
    // bottom() is the last row inside the list, so five pixel rows remain below it.
    EXPECT_EQ(list->geometry().bottom(), table->height() - 6);

    // While the frame deletes components, rows of the gone ones are dropped.
    CElnArray& cells = circuit->network->circuit;
    cells.RemoveCell(lamp);
    // The fixture's pointer is cleared because the lamp is no longer part of the circuit.
    lamp = nullptr;
    // The mode has to be set before Refresh(), which then drops the lamp's row from the list and
    // from the profile alike: 4 rows become 3.
    p.SetEditMode(10);
    table->Refresh();
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(profile->rows.size(), 3u);
}

TEST_F(WindowsTest, ATableAndItsCircuitFollowEachOthersFocusedComponent) {
    COUT_VW_CrcCtl* circuit = AddSeriesCircuit("C1", VRect{10, 10, 330, 180});
    AddTable(circuit, VRect{340, 10, 400, 40});
    CPageWidget& p = Build();
    auto* table = qobject_cast<COutTblCtlWin*>(p.FindWindow("Tabella"));
    COutCrcCtlWin* window = CircuitWindow("C1");
    window->Start();

    // A press on the lamp focuses it; the table selects its row.
    Click(window, CellCentre(*lamp));
    EXPECT_EQ(window->FocusedCell(), lamp);
    EXPECT_TRUE(lamp->draw.flags & kFlagSelected);
    // The row is used as an index below. Without a selection it would be -1, which turns into a
    // huge number when cast to size_t.
    ASSERT_GE(table->List()->currentRow(), 0);
    EXPECT_EQ(COutTblCtlWin::RowComponentName(
                  table->Contents().lines[static_cast<size_t>(table->List()->currentRow())]),
              "L");

    // Choosing a row focuses its component instead, in a circuit that takes
    // the focus.
    p.FocusControl(table);
    // Row 0 is the battery, not the selected lamp, so the current row really changes; QListWidget
    // sends no change signal for a row that is already current.
    table->List()->setCurrentRow(0);
    EXPECT_EQ(p.FocusedControl(), window);
    EXPECT_EQ(window->FocusedCell(), battery);
    EXPECT_FALSE(lamp->draw.flags & kFlagSelected);

    // A press on empty space drops both.
    Click(window, QPoint(300, 150));
    EXPECT_EQ(window->FocusedCell(), nullptr);
    // QListWidget reports -1 when no row is current.
    EXPECT_EQ(table->List()->currentRow(), -1);
}

TEST_F(WindowsTest, ATableWithoutCircuitShowsNothing) {
    auto table = std::make_unique<COUT_VW_TblCtl>(doc.get());
    table->SetName("Vuota");
    table->rect = VRect{10, 10, 200, 100};
    doc->controls.Add(std::move(table));
    CPageWidget& p = Build();
    auto* window = qobject_cast<COutTblCtlWin*>(p.FindWindow("Vuota"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->List()->count(), 0);
    // Without a circuit there are no rows to fit, so the window keeps the profile's rectangle of
    // 190 x 90.
    EXPECT_EQ(window->geometry(), QRect(10, 10, 190, 90));
    EXPECT_FALSE(p.Render().isNull());
}

TEST_F(WindowsTest, ThePageFontsHaveTheGlyphsTheyDraw) {
    using namespace voltaria::lessonwnd;
    // The string goes through the same decoding as the table rows, so the glyphs looked up are
    // those of the mapped characters and not of the raw bytes.
    EXPECT_TRUE(FontHasGlyphs(
        TableFont(), voltaria::platform::DecodeForComponentFont("Corrente(A)\xBF 0.18 \x9C ~")));
    EXPECT_TRUE(FontHasGlyphs(StopwatchFont(), QStringLiteral("0123456789:")));
    EXPECT_TRUE(FontHasGlyphs(CaptionFont(), QString::fromUtf8("Circuito à è ì ò ù")));
    EXPECT_TRUE(FontHasGlyphs(DrawingFont(), QStringLiteral("R1 SW 0.18A")));
}

TEST_F(WindowsTest, APageOfAsManyControlsAsALessonMayHavePaints) {
    // Every control a window, all on top of each other: the deepest the
    // painting of overlapping siblings goes for a lesson that reads.
    for (int i = 0; i < voltaria::lesson::kMaxControls; ++i) {
        // The number gives every control a name of its own, while the shared rectangle makes them
        // all overlap.
        COUT_VW_TxtCtl* text = AddText("T" + std::to_string(i), "MMMM", VRect{0, 0, 200, 60});
        text->font.height = -30;
        text->textColour = 0x0000FF;
    }
    CPageWidget& p = Build();
    ASSERT_EQ(static_cast<int>(p.Windows().size()), voltaria::lesson::kMaxControls);
    const QImage image = p.Render();
    int red = 0;
    for (int x = 10; x < 190; ++x) {
        for (int y = 10; y < 50; ++y) {
            red += image.pixelColor(x, y) == QColor(Qt::red);
        }
    }
    EXPECT_GT(red, 50) << "no text drawn";
}

TEST_F(WindowsTest, ThePageNeverGrowsBeyondTheLessonPage) {
    // A control far out (as a damaged lesson may place one) is cut off;
    // the page stays within the lesson page (1500 x 1500 at 640 x 480).
    const int32_t far = voltaria::lesson::kRectLimit - 1;
    AddText("Far", "x", VRect{far - 100, far - 100, far, far});
    AddText("Wide", "x", VRect{0, 0, far, 50});
    CPageWidget& p = Build();
    EXPECT_EQ(p.size(), QSize(doc->PageWidth(), doc->PageHeight()));
    // The scale applies to the page size: 1500 x 1500 at 0.5 gives an image of 750 x 750.
    EXPECT_EQ(p.Render(0.5).size(), QSize(doc->PageWidth() / 2, doc->PageHeight() / 2));
}

} // namespace
} // namespace pagetest
