// How odctool ends and writes: the exit statuses every command shares, and
// the files it writes (always whole or not at all, never over the input).
#pragma once

#include <QByteArray>
#include <QImage>

#include <optional>
#include <string>

namespace odctool {

// Exit statuses, the same for every command.
inline constexpr int kExitOk = 0;
// The work failed or is incomplete: an output that cannot be written, a
// circuit that cannot be analysed, a sweep that gives nothing.
inline constexpr int kExitFailed = 1;
// Nothing could be done with what was given: a bad command line, an input
// that cannot be read (missing, a folder, damaged), an output that would
// replace the input or whose picture format is unknown.
inline constexpr int kExitUnusable = 2;

// True (after one line on standard error) when `output` names the input
// file itself, by any path or link.
bool OutputIsInput(const char* command, const std::string& input, const std::string& output);

// Writes the whole file through a temporary file renamed over it (see
// platform/atomicfile.h). On failure one line "odctool: cannot write FILE:
// reason" on standard error and false.
bool WriteOutput(const std::string& path, const QByteArray& bytes);

// The picture format the output's extension asks for ("png", "jpeg",
// "bmp", ...), or nothing (after a line on standard error) for a name
// whose extension no picture format has.
std::optional<QByteArray> PictureFormatFor(const char* command, const std::string& path);

// The picture encoded in that format and written; false after a line on
// standard error.
bool WritePicture(const std::string& path, const QImage& image, const QByteArray& format);

// Makes everything printed on standard error pass through Printable
// (terminaltext.h): the reasons and notes odctool gives quote names and
// texts from lessons, scripts and JSON, and none of them may act on the
// terminal.
void EscapeStandardError();

// Ends the work on standard output: flushes and closes it, so that a full
// disk or a closed pipe behind it is noticed. Answers `status`, or, when
// standard output could not take everything, kExitFailed after one line
// "odctool: cannot write the output: reason" on standard error (a result
// cut short must never look like a finished one).
int FinishOutput(int status);

} // namespace odctool
