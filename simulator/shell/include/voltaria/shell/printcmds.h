// The print commands of the main frame: Print, Print preview, Print setup
// and Save page as PDF, on the page of the current student view. The frame
// keeps one printer for the session, so that the setup chosen is the one the
// next printout uses.
#pragma once

#include <QObject>

#include <memory>

class CMainFrame;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace voltaria::shell {

class CPrintCommands : public QObject {
    Q_OBJECT
public:
    explicit CPrintCommands(CMainFrame& frame);
    ~CPrintCommands() override;

    // The frame's print commands, made on first use.
    static CPrintCommands& Of(CMainFrame& frame);

    // Whether the page can be printed: a page is shown and Print is not
    // restricted. Save page as PDF follows Print.
    bool CanPrint() const;

    // 57607: the print dialog, then the page.
    void Print();
    // 57609: the preview of the one page.
    void Preview();
    // 57606: the page setup of the session's printer.
    void PageSetup();
    // Save page as PDF: asks for a file name, then writes the page.
    void SavePagePdf();

    // The preview dialog of the page, not yet shown (the caller shows or
    // runs it and owns it).
    std::unique_ptr<QPrintPreviewDialog> MakePreview(QWidget* parent);

    // The session's printer: the default one, or a PDF file when there is
    // no printer.
    QPrinter& Printer();

private:
    void Report(const QString& error);

    CMainFrame& frame_;
    std::unique_ptr<QPrinter> printer_;
};

} // namespace voltaria::shell
