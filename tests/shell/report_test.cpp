// The analysis report window: what the analysis writes, shown in colour in a
// small window over the frame, with command 59411 and the layout rule.
#include "shellfixture.h"

#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/shell/anrptdlg.h"
#include "voltaria/shell/anrptvw.h"

#include <QAction>
#include <QFontInfo>
#include <QFrame>
#include <QImage>
#include <QMouseEvent>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>

namespace {

using namespace shelltest;

// Follows the analysis report from the document's message list to the coloured lines of a small
// window. Lessons with parts connected to nothing make the analysis fail and write its messages;
// the frame then opens the window, which the report command can also open and close. The tests
// compare the document's list with the lines held by the view, and judge colours from grabbed
// pixels. Closing only schedules the window's deletion, so CloseDeleted has to run before the
// frame is expected to have no window.
constexpr uint32_t kReport = 59411;
constexpr uint32_t kStartStopAll = 32785;

// A lesson with one circuit: a battery and a lamp in a loop, and beside them
// the parts named in `loose`, placed but connected to nothing.
void WriteLooseLesson(const std::filesystem::path& file, const std::vector<std::string>& loose) {
    // The lesson is built outside the program under test, so the global state it relies on is set
    // here: the logical screen size and the source of ids. That source is a local variable and is
    // unset again at the end, before it goes out of scope.
    vp::SetLogicalScreenSize(vp::kScreen640);
    voltaria::circuit::GlobalIds ids;
    voltaria::circuit::SetGlobalIds(&ids);
    {
        // The inner block destroys the document and its parts while the ids are still installed.
        BuildApp app;
        const QFont font = voltaria::lessonwnd::DrawingFont();
        // The font is passed on by address, here and to the network's display, so it is declared
        // before the document and outlives it.
        app.drawingFont = &font;
        CVL32EDoc doc(app);
        auto circuit = std::make_unique<COUT_VW_CrcCtl>(&doc);
        circuit->SetName("C1");
        circuit->rect = VRect{10, 10, 400, 250};
        CElnNetwork& net = *circuit->network;
        net.display.drawingFont = &font;
        PlaceLampLoop(net, font);
        // Loose parts stand in a row 80 apart, the first at x = 60, the second at 140, clear of
        // one another so that none touches its neighbour's place.
        int x = 60;
        for (const std::string& name : loose) {
            CCompCell* part = Place(net, 602, VPoint{x, 180}, font);
            part->SetName(name);
            x += 80;
        }
        // The document takes over the circuit here; it has to own it before the file is written,
        // or the lesson would be saved without it.
        doc.controls.Add(std::move(circuit));
        std::string error;
        ASSERT_TRUE(doc.WriteFile(file, &error)) << error;
    }
    voltaria::circuit::SetGlobalIds(nullptr);
}

class ReportWindow : public ShellTest {
protected:
    // The file name is fixed, so a second call within a test would replace the first lesson.
    std::filesystem::path LooseLesson(const std::vector<std::string>& loose) {
        const std::filesystem::path file = dir.Path() / "lezioni" / "sciolti.odc";
        std::filesystem::create_directories(file.parent_path());
        WriteLooseLesson(file, loose);
        return file;
    }
    // Null while no report is open. Report() dereferences it unchecked, so tests assert a window
    // before they ask for the view.
    CAnRptDlg* Window() { return Frame().ReportWindow(); }
    CAnRptVw& Report() { return *Window()->View(); }
    // Returns copies, which stay valid after the window and its view are deleted; the reopening
    // test compares against them.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const auto& line : Report().Lines()) {
            texts.push_back(line.text);
        }
        return texts;
    }
    // The cast is unchecked: it relies on the list holding nothing but CResVwMsg objects.
    std::vector<std::string> DocumentLines() {
        std::vector<std::string> lines;
        for (int m = 0; m < Doc().messages.GetSize(); ++m) {
            lines.push_back(static_cast<CResVwMsg*>(Doc().messages.GetAt(m))->text);
        }
        return lines;
    }
    // Without a running event loop, processEvents() does not carry out a deleteLater(). The
    // deferred deletions are therefore sent explicitly, and the remaining events are drained after
    // them.
    void CloseDeleted() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Drain();
    }
    // The ink of a line as the view shows it: the darkest pixel of its band.
    QColor Ink(const QImage& image, int top, int height) {
        // The band is clipped to the image, so one that lies wholly outside gives white. Lightness
        // is the mean of the largest and smallest channel: pure red has 127, well below a light
        // background, so red text is found as well as black.
        QColor darkest(Qt::white);
        for (int y = std::max(0, top); y < std::min(image.height(), top + height); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.lightness() < darkest.lightness()) {
                    darkest = c;
                }
            }
        }
        return darkest;
    }
    // Adding to the list does not tell the window; callers follow up with ShowReport to make it
    // read the list again.
    void AddLines(int count, int kind, const std::string& text) {
        for (int k = 0; k < count; ++k) {
            Doc().messages.Add(new CResVwMsg(kind, text));
        }
    }
};

TEST(ReportLines, KindsOutsideTheThreeKeepTheColoursOfTheLineBefore) {
    struct Case {
        const char* what;
        std::vector<int> kinds;
        std::vector<int> colours;
    };
    // Third row, step by step: 2 sets colour 2, then 7 and -1 lie outside 0 to 2 and keep it, 1
    // sets colour 1, and 3 keeps that. With no line before it, an unknown kind starts from colour
    // 0.
    const std::vector<Case> cases{
        {"the three kinds", {0, 1, 2, 0}, {0, 1, 2, 0}},
        {"a kind 5 after an error line", {0, 1, 5}, {0, 1, 1}},
        {"carried over twice", {2, 7, -1, 1, 3}, {2, 2, 2, 1, 1}},
        {"an unknown first line is plain", {9, 1}, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CElnArray messages;
        for (int kind : c.kinds) {
            messages.Add(new CResVwMsg(kind, "riga"));
        }
        const auto lines = voltaria::shell::ShownReportLines(&messages);
        // Ends the test on a wrong count, because the loop below indexes the expected colours by
        // line.
        ASSERT_EQ(lines.size(), c.colours.size());
        for (size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].colourKind, c.colours[k]) << k;
        }
        messages.DeleteAll(0);
    }
    // A missing list gives no lines and is not an error.
    EXPECT_TRUE(voltaria::shell::ShownReportLines(nullptr).empty());
}

TEST_F(ReportWindow, TwoUnconnectedPartsOpenItWithTheHeadingTheRuleAndRedLines) {
    ASSERT_TRUE(Start(Options(LooseLesson({"R1", "R2"}))));
    Frame().UpdateCommandUI();
    EXPECT_TRUE(Frame().Action(kReport)->isEnabled());
    EXPECT_FALSE(Frame().Action(kReport)->isChecked());
    // Loading a lesson with a fault opens nothing; the window waits for an analysis.
    ASSERT_EQ(Window(), nullptr);

    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    ASSERT_NE(Window(), nullptr);
    EXPECT_TRUE(Window()->isVisible());
    EXPECT_FALSE(Window()->isModal());
    EXPECT_EQ(Window()->windowTitle(), QStringLiteral("Analysis report"));
    EXPECT_EQ(Window()->CloseButton()->text(), QStringLiteral("Chiude"));
    // The check mark must be right straight after the command, with no UpdateCommandUI call in
    // between.
    EXPECT_TRUE(Frame().Action(kReport)->isChecked());

    // What the window shows is the lesson's list, line for line.
    const std::vector<std::string> expected{
        "C1 - " + Doc().title, "=========================", " R1 -L'elemento non \xE8 collegato.",
        " R2 -L'elemento non \xE8 collegato."};
    // Two loose parts give four lines: heading, rule and one line for each part. The list and the
    // view are compared separately, so a failure tells whether the analysis or the display is
    // wrong. The byte E8 is the Windows-1252 code of the accented e.
    EXPECT_EQ(DocumentLines(), expected);
    EXPECT_EQ(Texts(), expected);

    EXPECT_TRUE(QFontInfo(Report().TextFont()).fixedPitch());
    const QFontMetrics metrics(Report().TextFont());
    EXPECT_TRUE(metrics.inFontUcs4(U'=') && metrics.inFontUcs4(U'\u00E8'));

    // Made large enough for the four lines and the empty band after them before the picture is
    // taken.
    Window()->resize(520, 260);
    const QImage image = Report().viewport()->grab().toImage();
    const int height = metrics.height();
    const QColor heading = Ink(image, Report().LineTop(0), height);
    const QColor rule = Ink(image, Report().LineTop(1), height);
    // Dark, with red and green close together, means a near-grey ink; the error lines below must
    // instead have strong red and little green or blue.
    EXPECT_LT(heading.lightness(), 110);
    EXPECT_LT(std::abs(heading.red() - heading.green()), 30);
    EXPECT_LT(std::abs(rule.red() - rule.green()), 30);
    for (int line : {2, 3}) {
        const QColor red = Ink(image, Report().LineTop(line), height);
        EXPECT_GT(red.red(), 140) << line;
        EXPECT_LT(red.green(), 60) << line;
        EXPECT_LT(red.blue(), 60) << line;
    }
    // Below the last line the window colour is left alone.
    EXPECT_EQ(Ink(image, Report().LineTop(4), height).lightness(),
              app->reportColours[0].second.lightness());
}

TEST_F(ReportWindow, CloseAnd59411ReopenItWithTheSameLines) {
    ASSERT_TRUE(Start(Options(LooseLesson({"A", "B"}))));
    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    ASSERT_NE(Window(), nullptr);
    const auto shown = Texts();
    ASSERT_EQ(shown.size(), 4u);

    Window()->CloseButton()->click();
    CloseDeleted();
    EXPECT_EQ(Window(), nullptr);
    // After a click on the button the action's state is refreshed explicitly before it is read.
    Frame().UpdateCommandUI();
    EXPECT_FALSE(Frame().Action(kReport)->isChecked());

    // No analysis runs in between: the lines come back from the document's list, which outlives
    // the window.
    ASSERT_TRUE(Frame().OnCommand(kReport));
    ASSERT_NE(Window(), nullptr);
    EXPECT_EQ(Texts(), shown);
    EXPECT_TRUE(Frame().Action(kReport)->isChecked());

    // The command closes what it opened.
    ASSERT_TRUE(Frame().OnCommand(kReport));
    CloseDeleted();
    EXPECT_EQ(Window(), nullptr);

    // The close box and Escape do as the button does.
    ASSERT_TRUE(Frame().OnCommand(kReport));
    Window()->close();
    CloseDeleted();
    EXPECT_EQ(Window(), nullptr);
    ASSERT_TRUE(Frame().OnCommand(kReport));
    QTest::keyClick(Window(), Qt::Key_Escape);
    CloseDeleted();
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(ReportWindow, TheCommandNeedsALessonWithCircuits) {
    ASSERT_TRUE(Start(Options(Lesson("vuota.odc", {}))));
    Frame().UpdateCommandUI();
    // An empty lesson has nothing to analyse, so the command is disabled and also refused when
    // sent directly.
    EXPECT_FALSE(Frame().Action(kReport)->isEnabled());
    EXPECT_FALSE(Frame().OnCommand(kReport));
    EXPECT_EQ(Window(), nullptr);
}

TEST_F(ReportWindow, AnAnalysisThatSucceedsClosesItAndEveryAnalysisRefreshesIt) {
    ASSERT_TRUE(Start(Options(Lesson("buona.odc", {.circuits = {"C1"}}))));
    ASSERT_TRUE(Frame().OnCommand(kReport));
    ASSERT_NE(Window(), nullptr);
    // The command may open the window before any analysis has run; it is then simply empty.
    EXPECT_TRUE(Report().Lines().empty());
    // A lesson's own lines, as a failed analysis leaves them: shown at once
    // when the analysis asks for a refresh.
    AddLines(3, CResVwMsg::kError, "riga");
    // False asks for a refresh of a window that is already open and never opens one; true, used
    // after a failure, opens it if need be.
    Frame().ShowReport(false);
    EXPECT_EQ(Report().Lines().size(), 3u);
    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    CloseDeleted();
    EXPECT_EQ(Window(), nullptr);
    // One running circuit proves that the window went away because the analysis succeeded.
    EXPECT_EQ(Frame().RunningCircuits(), 1);
}

TEST_F(ReportWindow, ResizingKeepsTheViewBelowTheButtonWithTheButtonsMarginAllRound) {
    ASSERT_TRUE(Start(Options(LooseLesson({"R"}))));
    ASSERT_TRUE(Frame().OnCommand(kReport));
    ASSERT_NE(Window(), nullptr);
    // The sizes go down and then up, so the layout must both shrink and grow from the size before.
    for (const QSize size : {QSize(420, 200), QSize(300, 150), QSize(640, 420)}) {
        SCOPED_TRACE(size.width());
        Window()->resize(size);
        const QRect button = Window()->CloseButton()->geometry();
        const QRect view = Report().geometry();
        const int margin = button.left();
        EXPECT_GT(margin, 0);
        EXPECT_EQ(view.left(), margin);
        // Positions are computed as start plus extent because QRect::right() and bottom() give the
        // last pixel inside, one less.
        EXPECT_EQ(view.top(), button.top() + button.height() + 5);
        EXPECT_EQ(Window()->width() - (view.left() + view.width()), margin);
        EXPECT_EQ(Window()->height() - (view.top() + view.height()), margin);
        const QRect etched = Window()->EtchedFrame()->geometry();
        EXPECT_EQ(etched.topLeft(), view.topLeft() - QPoint(2, 2));
        // Six more in size with the corner moved by two means the etched frame stands out 2 pixels
        // at the left and top, and 4 at the right and bottom.
        EXPECT_EQ(etched.size(), view.size() + QSize(6, 6));
    }
}

TEST_F(ReportWindow, ALongReportScrollsToItsLastLineAndItsWidestColumn) {
    ASSERT_TRUE(Start(Options(LooseLesson({"R"}))));
    ASSERT_TRUE(Frame().OnCommand(kReport));
    ASSERT_NE(Window(), nullptr);
    // Hundreds of lines, the last one red, one of them far wider than the
    // window, and a name in Windows-1252.
    AddLines(400, CResVwMsg::kPlain, "riga qualunque");
    Doc().messages.Add(new CResVwMsg(CResVwMsg::kPlain, std::string(900, 'x') + "FINE"));
    Doc().messages.Add(
        new CResVwMsg(CResVwMsg::kError, "L\xE8\x80 -L'elemento non \xE8 collegato."));
    Frame().ShowReport(false);
    const int count = static_cast<int>(Report().Lines().size());
    // No analysis has run in this test, so the list holds just what was added: 400 plain lines,
    // the wide one and the red one.
    ASSERT_EQ(count, 402);
    // Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so this tells
    // the two decodings apart.
    EXPECT_EQ(voltaria::platform::DecodeCp1252(Report().Lines().back().text).left(3),
              QStringLiteral("L\u00E8\u20AC"));

    const QFontMetrics metrics(Report().TextFont());
    const int height = metrics.height();
    // The range reaches past the last line: far beyond a fixed 2500 pixels.
    EXPECT_GE(Report().ContentSize().height(), Report().LineTop(count - 1) + height);
    EXPECT_GT(Report().ContentSize().height(), 2500);
    QScrollBar* vertical = Report().verticalScrollBar();
    vertical->setValue(vertical->maximum());
    QImage image = Report().viewport()->grab().toImage();
    // LineTop counts from the top of the content; taking off the scroll position gives the place
    // in the grabbed viewport. Scrolled fully down, the last line must lie wholly inside it.
    const int lastTop = Report().LineTop(count - 1) - vertical->value();
    ASSERT_GE(lastTop, 0);
    ASSERT_LE(lastTop + height, image.height());
    const QColor last = Ink(image, lastTop, height);
    EXPECT_GT(last.red(), 140);
    EXPECT_LT(last.green(), 60);

    // Sideways the range ends just past the widest line's end.
    const int wide = metrics.horizontalAdvance(QString(900, QLatin1Char('x')) + "FINE");
    // The text has the margin on both sides, so the width follows the longest line and not the
    // window.
    EXPECT_EQ(Report().ContentSize().width(), wide + 2 * CAnRptVw::kMargin);
    QScrollBar* horizontal = Report().horizontalScrollBar();
    horizontal->setValue(horizontal->maximum());
    // Aims 20 pixels above the wide line, the last but one. setValue() clamps to the range, so the
    // position reached is read back below and not assumed.
    vertical->setValue(Report().LineTop(count - 2) - 20);
    image = Report().viewport()->grab().toImage();
    const int wideTop = Report().LineTop(count - 2) - vertical->value();
    const QImage end = image.copy(0, wideTop, image.width(), height);
    // "FINE" stands at the right, inside the window.
    EXPECT_LT(Ink(end, 0, height).lightness(), 110);
}

TEST_F(ReportWindow, ALessonReplacedWhileItIsOpenShowsTheNewLessonsList) {
    const auto loose = LooseLesson({"R1", "R2"});
    const auto other = Lesson("altra.odc", {.circuits = {"C9"}});
    ASSERT_TRUE(Start(Options(loose)));
    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    ASSERT_NE(Window(), nullptr);
    ASSERT_EQ(Report().Lines().size(), 4u);
    ASSERT_TRUE(app->OpenLesson(other));
    Drain();
    ASSERT_NE(Window(), nullptr);
    // The window stays open across the change of lesson but must drop the four old lines, as the
    // new lesson has not been analysed.
    EXPECT_TRUE(Report().Lines().empty());
    // Forces a paint while the list is empty, between the change of lesson and the first new
    // lines.
    Report().viewport()->grab();
    // Its circuit fails in turn: the open window follows.
    AddLines(2, CResVwMsg::kError, "x");
    Frame().ShowReport(true);
    EXPECT_EQ(Report().Lines().size(), 2u);
}

TEST_F(ReportWindow, ClosedDuringARunItStaysClosedUntilTheNextFailure) {
    ASSERT_TRUE(Start(Options(LooseLesson({"R1"}))));
    ASSERT_TRUE(Frame().OnCommand(kStartStopAll));
    ASSERT_NE(Window(), nullptr);
    Window()->close();
    CloseDeleted();
    // The next analysis clears the list (a refresh only) and finds the fault
    // again (it opens the window).
    Frame().ShowReport(false);
    EXPECT_EQ(Window(), nullptr);
    ASSERT_EQ(View().CircuitWindows().size(), 1u);
    // Starts the analysis from the circuit's own window, so the report must open by this way as
    // well as by the command for all circuits.
    View().CircuitWindows().front()->StartStop();
    ASSERT_NE(Window(), nullptr);
    // Heading, rule and one part. Six lines would mean that the list of the first run had not been
    // cleared.
    EXPECT_EQ(Report().Lines().size(), 3u);
}

TEST_F(ReportWindow, ThePointerOverItEndsAGestureInProgress) {
    ASSERT_TRUE(Start(Options(LooseLesson({"R1"}))));
    ASSERT_TRUE(Frame().OnCommand(kReport));
    ASSERT_NE(Window(), nullptr);
    Frame().SetEditMode(11);
    EXPECT_EQ(app->GetCursorId(), 151);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), QPointF(20, 20), QPointF(20, 20),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent to the viewport, where a scroll area receives its mouse events. No button is held:
    // merely moving over the report must reset the edit mode and the program's cursor.
    QCoreApplication::sendEvent(Report().viewport(), &move);
    EXPECT_EQ(Frame().EditMode(), 0);
    EXPECT_EQ(app->GetCursorId(), 148);
    EXPECT_EQ(Report().viewport()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(ReportWindow, TheProgramsPictureOfAFailedRunShowsTheReport) {
    const auto lesson = LooseLesson({"R1", "R2"});
    const QString picture = QString::fromStdString((dir.Path() / "rapporto.png").string());
    QProcess program;
    program.start(QStringLiteral(VOLTSTU_PROGRAM),
                  {QStringLiteral("--screenshot"), picture, QStringLiteral("--run"),
                   QString::fromStdString(lesson.string())});
    ASSERT_TRUE(program.waitForFinished(30000));
    // A failed analysis is still a successful picture, so the exit status must be 0.
    EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QImage image(picture);
    // The main window: the 640 x 480 page with its bars around it.
    ASSERT_GT(image.width(), 640);
    ASSERT_GT(image.height(), 480);
    // The window stands over the frame's lower right corner, below the
    // circuit: its two red lines are there.
    int red = 0;
    // Searches the lower half and the right two thirds of the picture. In an image of 660 by 600
    // that is rows 300 to 599 and columns 220 to 659.
    for (int y = image.height() / 2; y < image.height(); ++y) {
        for (int x = image.width() / 3; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 60 && c.blue() < 60;
        }
    }
    // A threshold of 100 asks for real text in red and not a few stray pixels.
    EXPECT_GT(red, 100);
}

} // namespace
