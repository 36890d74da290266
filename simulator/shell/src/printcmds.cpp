/*
 * Carries out the print commands of a main frame for its current lesson page: print, preview, page
 * setup and saving as PDF. Each command first asks CanPrint, and the page is drawn by
 * PrintViewPage or WritePagePdf. Print, preview and page setup share the one printer object from
 * Printer(), so what is chosen in one dialog carries over to the next. Saving as PDF does not
 * touch that printer.
 */
#include "voltaria/shell/printcmds.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"
#include "voltaria/shell/commands.h"
#include "voltaria/shell/lessonfiles.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/printing.h"
#include "voltaria/shell/studvw.h"
#include "voltaria/shell/vl32eapp.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

namespace voltaria::shell {

// The frame is the QObject parent and so owns this object, which lets the reference to the frame
// stay valid for the object's life.
CPrintCommands::CPrintCommands(CMainFrame& frame) : QObject(&frame), frame_(frame) {
    setObjectName(QStringLiteral("printCommands"));
}

CPrintCommands::~CPrintCommands() = default;

CPrintCommands& CPrintCommands::Of(CMainFrame& frame) {
    // The object name is the key of the lookup and must match the one set in the constructor;
    // otherwise each call would make another instance. Only direct children are searched.
    if (auto* commands = frame.findChild<CPrintCommands*>(QStringLiteral("printCommands"),
                                                          Qt::FindDirectChildrenOnly)) {
        return *commands;
    }
    return *new CPrintCommands(frame);
}

bool CPrintCommands::CanPrint() const {
    const CVL32EDoc* doc = frame_.CurrentDocument();
    // Needs a document, a student view of it, and a lesson that does not restrict the print
    // command. The methods below dereference both pointers on the strength of this test.
    return doc && frame_.CurrentStudentView() && !doc->restrictions.IsRestricted(cmd::kFilePrint);
}

QPrinter& CPrintCommands::Printer() {
    // Made on first use and then kept, so the default printer is looked up once and a later change
    // of the system default is not picked up.
    if (!printer_) {
        const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
        printer_ = printer.isNull() ? std::make_unique<QPrinter>(QPrinter::HighResolution)
                                    : std::make_unique<QPrinter>(printer, QPrinter::HighResolution);
        if (printer.isNull()) {
            // Without a printer the page goes into a PDF file.
            printer_->setOutputFormat(QPrinter::PdfFormat);
        }
    }
    return *printer_;
}

void CPrintCommands::Report(const QString& error) {
    platform::ShowMessage(error.toStdString(), {}, platform::MsgIcon::Warning);
}

void CPrintCommands::Print() {
    if (!CanPrint()) {
        return;
    }
    QPrinter& printer = Printer();
    printer.setDocName(PageTitle(*frame_.CurrentDocument()));
    // The range is fixed to page 1 on the printer as well as in the dialog, since a lesson prints
    // as a single page.
    printer.setFromTo(1, 1);
    QPrintDialog dialog(&printer, &frame_);
    // One page: no range, no selection.
    dialog.setMinMax(1, 1);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    // The dialog runs its own event loop, in which the document or view may go away, so the test
    // is repeated before either is dereferenced.
    if (dialog.exec() != QDialog::Accepted || !CanPrint()) {
        return;
    }
    QString error;
    if (!PrintViewPage(printer, *frame_.CurrentDocument(), *frame_.CurrentStudentView(), &error)) {
        Report(error);
    }
}

std::unique_ptr<QPrintPreviewDialog> CPrintCommands::MakePreview(QWidget* parent) {
    auto dialog = std::make_unique<QPrintPreviewDialog>(&Printer(), parent);
    dialog->setWindowTitle(QString::fromUtf8("Anteprima di stampa"));
    // The preview asks for the page whenever it needs repainting, so document and view are fetched
    // afresh each time instead of being captured. An error is not reported from here: a message
    // box would come up in the middle of a repaint.
    connect(dialog.get(), &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* printer) {
        if (!CanPrint()) {
            return;
        }
        QString error;
        PrintViewPage(*printer, *frame_.CurrentDocument(), *frame_.CurrentStudentView(), &error);
    });
    return dialog;
}

void CPrintCommands::Preview() {
    if (!CanPrint()) {
        return;
    }
    auto dialog = MakePreview(&frame_);
    dialog->exec();
}

void CPrintCommands::PageSetup() {
    if (!CanPrint()) {
        return;
    }
    QPageSetupDialog dialog(&Printer(), &frame_);
    dialog.exec();
}

void CPrintCommands::SavePagePdf() {
    if (!CanPrint()) {
        return;
    }
    // Where the student last worked, when it may be written; never the
    // program's own folder of example lessons.
    CVL32EApp& app = frame_.App();
    const std::filesystem::path folder =
        WritableFolder(app.WorkFolder(), app.ProgramDir(), StudentLessonFolder());
    const QString proposal = QDir(QString::fromStdString(folder.string()))
                                 .filePath(PageTitle(*frame_.CurrentDocument()) +
                                           QStringLiteral(".pdf"));
    QString file = QFileDialog::getSaveFileName(&frame_, QString::fromUtf8("Salva pagina come PDF"),
                                                proposal, QStringLiteral("PDF (*.pdf)"));
    // An empty name means the dialog was cancelled. CanPrint is asked again for the same reason as
    // in Print.
    if (file.isEmpty() || !CanPrint()) {
        return;
    }
    // Only a name without a suffix gets one: "page" becomes "page.pdf", while "page.v2" stays as
    // typed.
    if (QFileInfo(file).suffix().isEmpty()) {
        file += QStringLiteral(".pdf");
    }
    QString error;
    if (!WritePagePdf(file, *frame_.CurrentDocument(), *frame_.CurrentStudentView(), &error)) {
        Report(error);
        return;
    }
    const std::filesystem::path saved(file.toStdString());
    // Reached only after a successful write, so a failed save does not change the remembered
    // folder.
    app.RememberWorkFolder(saved);
    frame_.ShowSaved(saved);
}

} // namespace voltaria::shell
