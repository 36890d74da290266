/*
 * Draws a lesson page on a paint device and builds two outputs on that: an atomically written PDF
 * file and a print job run from the command line. PrintViewPage does the drawing for printers and
 * PDF writers alike, so both show the same page. RunPrintJob lets the window settle, starts the
 * circuits if asked, then prints or writes the PDF and returns the process result. Errors travel
 * up as text through optional string pointers.
 */
#include "voltaria/shell/printing.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/pageprint.h"
#include "voltaria/platform/atomicfile.h"
#include "voltaria/platform/text1252.h"
#include "voltaria/shell/commands.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/studvw.h"
#include "voltaria/shell/vl32eapp.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace voltaria::shell {

namespace {

// The resolution of a written PDF: fine enough that nothing on the page is
// rounded to a visible step.
constexpr int kPdfResolution = 1200;

// Keeps the event loop turning for at least the given time, so pending layout, paint and timer
// events are handled. The short sleep keeps the wait from using a whole processor core.
void Settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void Fail(const QString& text) {
    std::fprintf(stderr, "voltstu: %s\n", text.toLocal8Bit().constData());
}

} // namespace

// Looks at the raw arguments, so it can be asked before any Qt application object exists. What
// follows "--" is a file name, even if it reads "--print".
bool IsPrintJob(int argc, const char* const* argv) {
    for (int k = 1; k < argc && argv[k]; ++k) {
        const std::string_view arg(argv[k]);
        if (arg == "--") {
            return false;
        }
        if (arg == "--print" || arg == "--print-to" || arg.starts_with("--print-to=")) {
            return true;
        }
    }
    return false;
}

QString PageTitle(const CVL32EDoc& doc) {
    return platform::DecodeCp1252(doc.title);
}

bool PrintViewPage(QPaintDevice& device, const CVL32EDoc& doc, const CStudVw& view,
                   QString* error) {
    // The device must not have another active painter, or begin fails. The error pointer may be
    // null; the return value alone tells success.
    QPainter painter;
    if (!painter.begin(&device)) {
        if (error) {
            *error = QStringLiteral("the printer cannot be written to");
        }
        return false;
    }
    lessonwnd::PrintPage(painter, PageTitle(doc), doc.PageWidth(), view.ControlWindows());
    // A device may refuse the page only when it is finished, so the result of end counts as much
    // as that of begin.
    if (!painter.end()) {
        if (error) {
            *error = QStringLiteral("the printer did not take the page");
        }
        return false;
    }
    return true;
}

bool WritePagePdf(const QString& file, const CVL32EDoc& doc, const CStudVw& view, QString* error) {
    // The page is made in memory and written as every file of the program
    // is: whole, or not at all.
    QByteArray bytes;
    bool printed = false;
    {
        // The inner block destroys the writer before the buffer, and both before the bytes are
        // read, so nothing still refers to the array when it goes to disk.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        // A4 upright with margins of 12 mm, leaving 186 by 273 mm for the page.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter));
        writer.setTitle(PageTitle(doc));
        writer.setCreator(QStringLiteral("Voltaria"));
        printed = PrintViewPage(writer, doc, view, error);
    }
    if (!printed) {
        return false;
    }
    std::string why;
    if (!platform::WriteFileAtomically(
            std::filesystem::path(file.toStdString()),
            std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), &why)) {
        if (error) {
            *error = QStringLiteral("cannot write %1: %2").arg(file, QString::fromStdString(why));
        }
        return false;
    }
    return true;
}

// Returns 0 when the page was printed or written and 1 on a failure, which goes to standard error
// because no one may be there to answer a message box. An empty pdfFile selects the default
// printer.
int RunPrintJob(CVL32EApp& app, const QString& pdfFile, bool run) {
    CMainFrame* frame = app.MainFrame();
    CVL32EDoc* doc = frame ? frame->CurrentDocument() : nullptr;
    CStudVw* view = frame ? frame->CurrentStudentView() : nullptr;
    if (!doc || !view) {
        Fail(QStringLiteral("no lesson page to print"));
        return 1;
    }
    // Without a printer there is nothing to wait for.
    if (pdfFile.isEmpty() && QPrinterInfo::defaultPrinter().isNull()) {
        Fail(QStringLiteral("no printer is installed (--print-to FILE.pdf writes a PDF instead)"));
        return 1;
    }
    // Gives the freshly opened page time to lay itself out before it is drawn.
    Settle(200);
    // Skipped when all circuits already run. The ticks are called directly instead of awaited, so
    // the readings do not depend on the speed of the machine.
    if (run && !doc->allRunning) {
        frame->OnCommand(cmd::kStartStopAll);
        // A few turns of the animation, the same every time.
        for (int tick = 0; tick < 4; ++tick) {
            frame->OnArrowsTimer();
        }
        Settle(100);
    }
    QString error;
    if (!pdfFile.isEmpty()) {
        if (!WritePagePdf(pdfFile, *doc, *view, &error)) {
            Fail(error);
            return 1;
        }
        return 0;
    }
    QPrinter printer(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
    printer.setDocName(PageTitle(*doc));
    // An invalid printer leaves the error text empty, and the general message below then stands in
    // for it.
    if (!printer.isValid() || !PrintViewPage(printer, *doc, *view, &error)) {
        Fail(error.isEmpty() ? QStringLiteral("the default printer cannot be used") : error);
        return 1;
    }
    return 0;
}

} // namespace voltaria::shell
