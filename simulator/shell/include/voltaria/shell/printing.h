// The page of the student view on paper: onto a printer or into a PDF file,
// and the printouts asked for on the command line.
#pragma once

#include <QString>

class CStudVw;
class CVL32EApp;
class CVL32EDoc;
class QPaintDevice;

namespace voltaria::shell {

// Whether the raw command line asks for a printout (--print, --print-to),
// before any application exists to parse it.
bool IsPrintJob(int argc, const char* const* argv);
// The device pixel ratio a printout from the command line runs at, so that
// the pictures of the page are rendered fine enough for paper.
inline constexpr const char* kPrintJobPictureRatio = "4";

// The header of a printed page: the lesson's title.
QString PageTitle(const CVL32EDoc& doc);

// Prints the view's page onto a device (a printer, a PDF writer, a picture).
// False, with a sentence in `error`, when the device cannot be painted on.
bool PrintViewPage(QPaintDevice& device, const CVL32EDoc& doc, const CStudVw& view, QString* error);

// Writes the view's page as a one-page PDF file. The file appears whole or
// not at all (platform::WriteFileAtomically: a temporary name in the same
// folder, renamed when complete). False, with a sentence in `error`, on
// failure.
bool WritePagePdf(const QString& file, const CVL32EDoc& doc, const CStudVw& view, QString* error);

// The printout of the lesson the program opened: lets the page settle, with
// `run` starts every circuit and lets a few ticks pass (tables filled), then
// writes `pdfFile`, or prints on the default printer when it is empty.
// Returns the exit status: 0 printed, 1 not (after a line on standard
// error).
int RunPrintJob(CVL32EApp& app, const QString& pdfFile, bool run);

} // namespace voltaria::shell
