// Printing the page: the print commands of the main frame and their
// restriction, the print preview off screen, and the printouts of the
// command line (a PDF compared with a golden rendering, refused paths, no
// printer).
#include "shellfixture.h"

#include "voltaria/shell/printcmds.h"
#include "voltaria/shell/printing.h"
#include "voltaria/shell/startup.h"

#include <QAction>
#include <QDir>
#include <QImage>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinterInfo>
#include <QProcess>

#include <cstdlib>

namespace {

using namespace shelltest;

// Checks printing at three levels: the command line parser called directly, the print commands and
// the preview inside a frame started in the test process, and the built program run as a child
// process. The child runs go through Printing::Run, which returns the exit status and leaves
// standard error in `errors`, so a second run replaces the text of the first. Their output lands
// in the fixture's own folder through InDir. One printed PDF is rendered to a picture and compared
// with a stored one by DifferentPixels, under a tolerance per channel and another per page.
constexpr uint32_t kPrint = 57607;
constexpr uint32_t kPreview = 57609;
constexpr uint32_t kSetup = 57606;
constexpr uint32_t kSavePdf = 32800;

// As the page goldens: a pixel differs when a channel moves by more than
// this, and a page may differ in this share of its pixels.
constexpr int kChannelTolerance = 48;
constexpr double kPixelShare = 0.01;

// Counts a pixel once however many of its channels are off. The comparison is strict: a channel
// that moved by 48 passes, one that moved by 49 counts. The loops take their bounds from `a` and
// read the rows as QRgb, so the caller must pass two images of the same size in a 32-bit format.
int DifferentPixels(const QImage& a, const QImage& b) {
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (std::abs(qRed(p[x]) - qRed(q[x])) > kChannelTolerance ||
                std::abs(qGreen(p[x]) - qGreen(q[x])) > kChannelTolerance ||
                std::abs(qBlue(p[x]) - qBlue(q[x])) > kChannelTolerance) {
                ++count;
            }
        }
    }
    return count;
}

TEST(PrintSwitches, AreParsedAndRefusedWhereTheyMakeNoSense) {
    struct Case {
        QStringList args;
        bool ok;
        bool print;
        QString printTo;
        bool run;
    };
    // The parser is expected to hand a relative target back as an absolute path, resolved against
    // the current directory.
    const QString pdf = QDir::current().absoluteFilePath(QStringLiteral("p.pdf"));
    // Refused are a print without a lesson, a target that is missing or empty, and two outputs
    // asked for at once. In the last row "--" ends the switches, so --print after it counts as a
    // plain argument and not as a request to print.
    const std::vector<Case> cases{
        {{"--print-to", "p.pdf", "a.odc"}, true, false, pdf, false},
        {{"--print-to=p.pdf", "--run", "a.odc"}, true, false, pdf, true},
        {{"--print", "--run", "a.odc"}, true, true, "", true},
        {{"--print"}, false, false, "", false},
        {{"--print-to", "p.pdf"}, false, false, "", false},
        {{"--print-to"}, false, false, "", false},
        {{"--print-to="}, false, false, "", false},
        {{"--print", "--print-to", "p.pdf", "a.odc"}, false, false, "", false},
        {{"--screenshot", "p.png", "--print", "a.odc"}, false, false, "", false},
        {{"--", "--print", "a.odc"}, false, false, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        std::string error;
        const auto options = voltaria::shell::ParseCommandLine(c.args, &error);
        ASSERT_EQ(options.has_value(), c.ok) << error;
        // A refused line must come with a message. There are no options to read then, so the
        // checks below have to be skipped.
        if (!c.ok) {
            EXPECT_FALSE(error.empty());
            continue;
        }
        EXPECT_EQ(options->print, c.print);
        EXPECT_EQ(options->printTo, c.printTo);
        EXPECT_EQ(options->run, c.run);
        EXPECT_TRUE(options->Unattended());
        // The raw command line tells the same before the application exists.
        std::vector<std::string> raw{"voltstu"};
        for (const QString& arg : c.args) {
            raw.push_back(arg.toStdString());
        }
        // The pointers are taken in a second loop, once `raw` is complete: a push_back that
        // reallocates would move the strings and leave earlier c_str() pointers dangling.
        std::vector<const char*> argv;
        for (const std::string& arg : raw) {
            argv.push_back(arg.c_str());
        }
        EXPECT_TRUE(voltaria::shell::IsPrintJob(static_cast<int>(argv.size()), argv.data()));
    }
    // After "--" even the exact text of a switch is no print job, in agreement with the parser.
    const char* const plain[] = {"voltstu", "--", "--print-to", "a.odc"};
    EXPECT_FALSE(voltaria::shell::IsPrintJob(4, plain));
    EXPECT_TRUE(voltaria::shell::UsageText().contains("--print-to FILE"));
    // The space after "--print" matters: without it the text "--print-to" would satisfy the search
    // too.
    EXPECT_TRUE(voltaria::shell::UsageText().contains("--print "));
}

class Printing : public ShellTest {
protected:
    // Runs the program; its exit status, with standard error kept.
    int Run(const QStringList& arguments) {
        // A run that does not end within 60 seconds is reported by EXPECT and not ASSERT, because
        // ASSERT returns without a value and this method returns an int.
        QProcess program;
        program.start(QStringLiteral(VOLTSTU_PROGRAM), arguments);
        EXPECT_TRUE(program.waitForFinished(60000));
        errors = program.readAllStandardError();
        return program.exitCode();
    }
    QString InDir(const std::string& name) const {
        return QString::fromStdString((dir.Path() / name).string());
    }
    QByteArray errors;
};

TEST_F(Printing, ThePrintCommandsFollowTheRestrictionOfPrint) {
    struct Case {
        const char* what;
        std::vector<uint32_t> restricted;
        bool printable;
    };
    for (const Case& c : {Case{"free", {}, true}, Case{"Print restricted", {kPrint}, false}}) {
        SCOPED_TRACE(c.what);
        // The program of the case before is ended first, so the second lesson starts from a fresh
        // frame.
        app.reset();
        ASSERT_TRUE(
            Start(Options(Lesson("p.odc", {.circuits = {"C1"}, .restricted = c.restricted}))));
        Frame().UpdateCommandUI();
        // The lesson restricts kPrint alone, yet the other three commands must be disabled with
        // it.
        for (uint32_t id : {kPrint, kPreview, kSetup, kSavePdf}) {
            QAction* action = Frame().Action(id);
            ASSERT_NE(action, nullptr) << id;
            EXPECT_EQ(action->isEnabled(), c.printable) << id;
        }
        // A hidden action takes no accelerator; Save page as PDF goes with Print.
        EXPECT_EQ(Frame().Action(kPrint)->isVisible(), c.printable);
        EXPECT_EQ(Frame().Action(kSavePdf)->isVisible(), c.printable);
        if (!c.printable) {
            // The command is refused when sent directly as well, so disabling the menu entry is
            // not the sole barrier.
            EXPECT_FALSE(Frame().OnCommand(kPrint));
            EXPECT_FALSE(Frame().OnCommand(kSavePdf));
        }
    }
    // Runs after the loop, hence on the restricted lesson: the action is hidden there but still
    // carries its text.
    EXPECT_EQ(Frame().Action(kSavePdf)->text(), QStringLiteral("Salva pagina come PDF..."));
}

TEST_F(Printing, ThePreviewShowsTheOnePageOffScreen) {
    ASSERT_TRUE(Start(Options(Lesson("p.odc", {.circuits = {"C1"}}))));
    auto preview = voltaria::shell::CPrintCommands::Of(Frame()).MakePreview(&Frame());
    // Shown with show() and not exec(), which would block the test in the dialog's own loop. The
    // events are then drained so that the preview can lay out its pages before they are counted.
    preview->show();
    Drain();
    auto* widget = preview->findChild<QPrintPreviewWidget*>();
    ASSERT_NE(widget, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(widget->pageCount(), 1);
    preview->close();
}

TEST_F(Printing, PrintToWritesAOnePagePdfThatLooksAsTheGolden) {
    // The example lesson of Ohm's law, run: circuit, filled table, texts.
    const QString lesson = QStringLiteral(SHELL_LESSONS_DIR "/ohm.odc");
    ASSERT_TRUE(QFile::exists(lesson)) << "the example lessons are built with the program";
    const QString pdf = InDir("pagina.pdf");
    ASSERT_EQ(Run({QStringLiteral("--print-to"), pdf, QStringLiteral("--run"), lesson}), 0)
        << errors.toStdString();
    // Rendered as poppler renders it, at 60 dots per inch.
    QProcess render;
    const QString stem = InDir("pagina");
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"), pdf, stem});
    ASSERT_TRUE(render.waitForFinished(60000)) << "pdftoppm (poppler-utils) is needed";
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    // One page, and one only.
    EXPECT_FALSE(QFile::exists(stem + QStringLiteral("-2.png")));
    // pdftoppm appends the page number to the stem, padded to the width of the last number. Ten
    // pages or more would give "-01.png", so this name loads only for a shorter document. The
    // conversion provides the 32-bit rows that DifferentPixels reads; a picture that failed to
    // load stays null through it.
    const QImage page =
        QImage(stem + QStringLiteral("-1.png")).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());

    const QString golden = QStringLiteral(SHELL_GOLDEN_DIR "/print-page.png");
    const char* update = std::getenv("VOLTARIA_UPDATE_GOLDENS");
    // With the variable set to exactly "1" the page just rendered becomes the new golden, and the
    // test ends without comparing anything.
    if (update && std::string(update) == "1") {
        ASSERT_TRUE(page.save(golden, "png"));
        return;
    }
    const QImage expected = QImage(golden).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "run with VOLTARIA_UPDATE_GOLDENS=1";
    // Must come before the count, which uses the bounds of the first image for both.
    ASSERT_EQ(expected.size(), page.size());
    const int different = DifferentPixels(expected, page);
    // One pixel in a hundred: a page of 500 by 700 pixels has 350000, so 3500 may differ and 3501
    // fail.
    const int allowed = static_cast<int>(kPixelShare * page.width() * page.height());
    if (different > allowed) {
        const QString actual = QDir::temp().filePath(QStringLiteral("actual-print-page.png"));
        page.save(actual, "png");
        ADD_FAILURE() << different << " pixels differ (" << allowed
                      << " allowed); this run's page is " << actual.toStdString();
    }
}

TEST_F(Printing, AnUnwritablePdfIsAnErrorAndLeavesNothingBehind) {
    const QString lesson =
        QString::fromStdString(Lesson("pagina.odc", {.circuits = {"C1"}}).string());
    // A folder that does not exist, and a name that is a folder.
    std::filesystem::create_directories(dir.Path() / "cartella.pdf");
    std::filesystem::create_directories(dir.Path() / "uscita");
    // Both targets must end in exit status 1 with a message, whether the parent folder is absent
    // or the name is already taken by a folder.
    for (const QString& target : {InDir("manca/pagina.pdf"), InDir("cartella.pdf")}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_EQ(Run({QStringLiteral("--print-to"), target, lesson}), 1);
        EXPECT_TRUE(errors.contains("cannot write")) << errors.toStdString();
    }
    // The program must not create the absent folder on its way to the error.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "manca"));
    EXPECT_TRUE(std::filesystem::is_directory(dir.Path() / "cartella.pdf"));
    // Only the lesson folder, the folder named like a PDF and the empty one.
    int entries = 0;
    // The iterator does not descend, so the lesson inside its folder is not counted. A partial or
    // temporary file left beside the target would raise the count to 4.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        ++entries;
    }
    EXPECT_EQ(entries, 3);
}

TEST_F(Printing, PrintWithoutAPrinterSaysSoAndEnds) {
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        GTEST_SKIP() << "this machine has a printer; the test would print on it";
    }
    const QString lesson =
        QString::fromStdString(Lesson("pagina.odc", {.circuits = {"C1"}}).string());
    // Having no printer has to end the program with status 1. A dialog waiting for an answer would
    // run into the time limit of Run instead.
    EXPECT_EQ(Run({QStringLiteral("--print"), lesson}), 1);
    EXPECT_TRUE(errors.contains("no printer")) << errors.toStdString();
}

} // namespace
