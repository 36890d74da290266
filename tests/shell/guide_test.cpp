// The user guide: it opens from the Help menu and F1, every link inside it
// leads somewhere, it covers what it must, and a missing page says so.
#include "shellfixture.h"

#include "voltaria/circuit/circuitstrings.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/res/guide_resources.h"
#include "voltaria/shell/anrptdlg.h"
#include "voltaria/shell/guidesearch.h"
#include "voltaria/shell/guidewnd.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>

namespace {

using namespace shelltest;

// A page that cannot be opened comes back as an empty string, just like a blank one, so callers
// check for emptiness or simply find no anchor in it. Pages() has to run earlier in the test,
// since it calls InitGuideResources() and this function does not.
QString Source(const QString& page) {
    QFile file(QStringLiteral(":/guida/") + page);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The pages of the guide: every HTML file of its folder.
QStringList Pages() {
    // The resources are set up before the folder is listed. The name filter keeps the guide's
    // pictures out of the result.
    voltaria::res::InitGuideResources();
    return QDir(QStringLiteral(":/guida")).entryList({QStringLiteral("*.html")}, QDir::Files);
}

// A plain text search for double-quoted attributes: "lampada" matches id="lampada" or
// name="lampada". The anchor is passed without its '#', and an empty one would look for id="", so
// callers rule that out first.
bool HasAnchor(const QString& html, const QString& anchor) {
    return html.contains(QStringLiteral("id=\"%1\"").arg(anchor)) ||
           html.contains(QStringLiteral("name=\"%1\"").arg(anchor));
}

TEST(Guide, EveryLinkAndPictureInsideItResolves) {
    const QStringList pages = Pages();
    // A lower bound, because with no pages the loop below would pass without checking anything.
    ASSERT_GE(pages.size(), 8);
    // Group 1 is the attribute and group 2 its value. The attribute decides further down whether
    // the target must also load as a picture.
    const QRegularExpression reference(QStringLiteral("(href|src)=\"([^\"]*)\""));
    int checked = 0;
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        const QString html = Source(page);
        ASSERT_FALSE(html.isEmpty());
        for (auto match = reference.globalMatch(html); match.hasNext();) {
            const auto m = match.next();
            const QString target = m.captured(2);
            SCOPED_TRACE(target.toStdString());
            // Targets outside the guide are skipped before they are counted. The "http" prefix
            // covers https as well.
            if (target.startsWith(QLatin1String("http")) ||
                target.startsWith(QLatin1String("mailto:"))) {
                continue;
            }
            // "componenti.html#lampada" splits into the file "componenti.html" and the anchor
            // "lampada". "#lampada" leaves the file empty and so means the page being read, while
            // a target without '#' leaves the anchor empty.
            const QString file = target.section(QLatin1Char('#'), 0, 0);
            const QString anchor = target.section(QLatin1Char('#'), 1);
            const QString path = file.isEmpty() ? page : file;
            ASSERT_TRUE(QFileInfo::exists(QStringLiteral(":/guida/") + path));
            if (m.captured(1) == QLatin1String("src")) {
                // A file can exist and still not decode, so the picture is really loaded.
                EXPECT_FALSE(QImage(QStringLiteral(":/guida/") + path).isNull());
            }
            if (!anchor.isEmpty()) {
                EXPECT_TRUE(HasAnchor(Source(path), anchor));
            }
            ++checked;
        }
    }
    // Guards the expression itself: if it stopped matching the pages' markup, no link would be
    // tested and the loop would still pass.
    EXPECT_GT(checked, 50);
}

TEST(Guide, ItsContentsListEveryPageAndCoverEveryComponentAndReportMessage) {
    CGuideWnd guide;
    QStringList listed;
    for (const auto& topic : guide.Topics()) {
        EXPECT_FALSE(topic.title.isEmpty());
        listed.push_back(topic.page);
    }
    // Both lists are sorted because only membership matters here, not the order of the contents. A
    // page listed twice still fails, since the lists would differ in length.
    QStringList pages = Pages();
    pages.sort();
    listed.sort();
    EXPECT_EQ(listed, pages);
    EXPECT_EQ(guide.ContentsList()->count(), static_cast<int>(guide.Topics().size()));

    // Each of the sixteen components has its section and its picture.
    const QString components = Source(QStringLiteral("componenti.html"));
    for (uint32_t id : {600u, 601u, 602u, 603u, 606u, 607u, 616u, 621u, 622u, 623u, 624u, 625u,
                        626u, 627u, 686u, 687u}) {
        // mid(1) drops the leading character of the link form, leaving the bare name that both
        // HasAnchor and the picture's file name are built from.
        const QString anchor = CGuideWnd::ComponentAnchor(id).mid(1);
        ASSERT_FALSE(anchor.isEmpty()) << id;
        EXPECT_TRUE(HasAnchor(components, anchor)) << id;
        EXPECT_TRUE(components.contains(QStringLiteral("img/comp-%1.png").arg(anchor))) << id;
    }
    // Every message the analysis writes is explained.
    const QString report = CGuideWnd::PageText(QStringLiteral("rapporto.html"));
    using namespace voltaria::circuit;
    for (int id : {kStrNotConnected, kStrDataError, kStrShortedSources, kStrSingleCircuit,
                   kStrNoSource}) {
        // The message is decoded from code page 1252 to compare with the page's text, and the
        // spaces and dashes in front are removed: " - text" is looked up as "text".
        const QString text = voltaria::platform::DecodeCp1252(CircuitString(id))
                                 .remove(QRegularExpression(QStringLiteral("^[ -]+")));
        EXPECT_TRUE(report.contains(text)) << text.toStdString();
    }
    for (const char* line : {"Error: not connected Ground point found!",
                             "the analysis does not settle", "RunGraphLoop"}) {
        EXPECT_TRUE(report.contains(QString::fromLatin1(line))) << line;
    }
}

TEST(Guide, FindsPagesByWordWithoutRegardToCaseOrAccents) {
    CGuideWnd guide;
    EXPECT_TRUE(
        guide.Search(QStringLiteral("FUSIBILE")).contains(QStringLiteral("componenti.html")));
    // "perche" finds the pages that write "perché".
    const QStringList plain = guide.Search(QStringLiteral("perche"));
    // Checked first, because two empty results would also be equal in the comparison that follows.
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_EQ(guide.Search(QStringLiteral("perché")), plain);
    // Every word must be there.
    const QStringList pila = guide.Search(QStringLiteral("pila"));
    const QStringList both = guide.Search(QStringLiteral("cronometro pila"));
    EXPECT_TRUE(both.contains(QStringLiteral("cronometro.html")));
    // Requiring a second word can only narrow the result, so fewer pages must remain than for
    // "pila" alone.
    EXPECT_LT(both.size(), pila.size());
    // The list widget shows the latest search, so this count has to be read before another
    // Search() call replaces it.
    EXPECT_EQ(guide.ResultsList()->count(), both.size());
    EXPECT_TRUE(guide.Search(QStringLiteral("zzqqxx")).isEmpty());
    EXPECT_EQ(guide.ResultsList()->count(), 0);
}

TEST(Guide, FindsWordsByTheirStemAndBeginning) {
    // Different forms of a verb share a stem, as "girare" and "girarlo" both give "gir". Case and
    // accents go too, while short words such as "are" stay whole instead of being cut to nothing.
    const std::vector<std::pair<QString, QString>> stems{
        {"girare", "gir"},     {"girarlo", "gir"},    {"Ruotare", "ruot"},
        {"fusibili", "fusibil"}, {"perché", "perch"},  {"misurazione", "misura"},
        {"ohm", "ohm"},        {"are", "are"},        {"fusib", "fusib"},
    };
    for (const auto& [word, stem] : stems) {
        EXPECT_EQ(voltaria::shell::SearchStem(word), stem) << word.toStdString();
    }
    CGuideWnd guide;
    // The page that tells how to turn a part says "girarlo".
    for (const char* word : {"girare", "ruotare", "GIRA"}) {
        EXPECT_TRUE(guide.Search(QString::fromLatin1(word)).contains(QStringLiteral("avvio.html")))
            << word;
    }
    // The beginning of a word is enough.
    EXPECT_TRUE(guide.Search(QStringLiteral("fusib")).contains(QStringLiteral("componenti.html")));
    EXPECT_EQ(guide.Search(QStringLiteral("lampade")), guide.Search(QStringLiteral("lampada")));
}

TEST(Guide, AMissingPageSaysSoInsteadOfShowingNothing) {
    CGuideWnd guide;
    guide.ShowPage(QStringLiteral("pagina-persa.html"));
    EXPECT_TRUE(guide.Browser()->ShowsMissingPage());
    const QString text = guide.Browser()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("pagina-persa.html")));
    EXPECT_TRUE(text.contains(QStringLiteral("non fa parte della guida")));
    // The same window then shows a real page, which proves that the missing-page state is cleared
    // and does not stick.
    guide.ShowPage(QStringLiteral("indice.html"));
    EXPECT_FALSE(guide.Browser()->ShowsMissingPage());
    EXPECT_FALSE(guide.Browser()->toPlainText().isEmpty());
}

// Adds the running application and its main window, which the tests above do without by
// constructing a CGuideWnd directly.
class GuideWindow : public ShellTest {};

TEST_F(GuideWindow, ClosesWithItsButtonAndWithEscape) {
    ASSERT_TRUE(Start(Options(Lesson("a.odc", {.circuits = {"C1"}}))));
    Frame().show();
    // The second round opens the guide again after Escape has closed it, so closing must leave it
    // possible to reopen.
    for (const char* how : {"Escape", "Chiudi"}) {
        SCOPED_TRACE(how);
        Frame().OpenGuide();
        ASSERT_NE(Frame().Guide(), nullptr);
        CGuideWnd& guide = *Frame().Guide();
        // Key events and focus need an active window, so the test waits for activation before it
        // sets the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&guide));
        // With the focus in the search field, Escape has to close the window even while the user
        // is typing there.
        guide.SearchField()->setFocus();
        if (std::string(how) == "Escape") {
            QTest::keyClick(guide.SearchField(), Qt::Key_Escape);
        } else {
            auto* close = guide.findChild<QPushButton*>(QStringLiteral("closeGuide"));
            ASSERT_NE(close, nullptr);
            EXPECT_EQ(close->text(), QStringLiteral("Chiudi"));
            QTest::mouseClick(close, Qt::LeftButton);
        }
        // The reference is read after closing, so closing must hide the window and not destroy it.
        EXPECT_FALSE(guide.isVisible());
    }
}

TEST_F(GuideWindow, OpensFromTheHelpMenuAndF1AndShiftF1FindsTheTopic) {
    ASSERT_TRUE(Start(Options(Lesson("a.odc", {.circuits = {"C1"}}))));
    // Brings the menu actions up to date before their enabled and visible states are read.
    Frame().UpdateCommandUI();
    QAction* item = Frame().Action(57666);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_TRUE(item->isVisible());
    item->trigger();
    ASSERT_NE(Frame().Guide(), nullptr);
    CGuideWnd& guide = *Frame().Guide();
    EXPECT_TRUE(guide.isVisible());
    // path() leaves out the fragment, so the same comparison works below for
    // "componenti.html#lampada".
    EXPECT_EQ(QFileInfo(guide.Browser()->source().path()).fileName(),
              QStringLiteral("indice.html"));
    EXPECT_FALSE(guide.Browser()->ShowsMissingPage());
    EXPECT_EQ(guide.ContentsList()->currentRow(), 0);

    // Following a link of the first page shows that page.
    guide.ShowPage(QStringLiteral("componenti.html#lampada"));
    EXPECT_EQ(QFileInfo(guide.Browser()->source().path()).fileName(),
              QStringLiteral("componenti.html"));
    EXPECT_FALSE(guide.Browser()->ShowsMissingPage());

    // Shift+F1 over the report window opens the page of the report.
    ASSERT_TRUE(Frame().OnCommand(59411));
    ASSERT_NE(Frame().ReportWindow(), nullptr);
    // The viewport is used, not the view, because widgetAt() answers the innermost widget under
    // the cursor.
    QWidget* report = Frame().ReportWindow()->View()->viewport();
    QCursor::setPos(report->mapToGlobal(report->rect().center()));
    // The guide window is open as well. This makes sure it does not cover the report at that
    // point, or the topic would be looked up for the wrong widget.
    ASSERT_EQ(QApplication::widgetAt(QCursor::pos()), report);
    Frame().Action(57669)->trigger();
    EXPECT_EQ(QFileInfo(guide.Browser()->source().path()).fileName(),
              QStringLiteral("rapporto.html"));

    // F1 brings the same window back to its first page.
    Frame().Action(57670)->trigger();
    // Comparing addresses shows that F1 reuses the open window. It was on the report's page, so
    // arriving at the first page is a real change.
    EXPECT_EQ(Frame().Guide(), &guide);
    EXPECT_EQ(QFileInfo(guide.Browser()->source().path()).fileName(),
              QStringLiteral("indice.html"));
}

} // namespace
