/*
 * Opens lessons for the command-line tool, runs their circuits and reads back the results.
 * OpenLesson checks the path, then either builds the document from JSON text or lets the document
 * read the lesson file. Both ways set the global logical screen first, then create the
 * application, then the document that refers to it. A refusal ends as one line on standard error
 * and an empty result. RunCircuitControl and ReportLines then work on the opened document, while
 * the remaining functions handle options and help.
 */
#include "lessonio.h"

#include "lessonjson.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/terminaltext.h"
#include "voltaria/platform/text1252.h"

#include <QString>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace odctool {

using voltaria::platform::ScreenSize;

// Only the last extension counts, so "a.JSON" is a JSON lesson and "a.json.bak" is not.
bool IsJsonPath(const std::string& path) {
    const std::string ext = std::filesystem::path(path).extension().string();
    return QString::fromStdString(ext).compare(QStringLiteral(".json"), Qt::CaseInsensitive) == 0;
}

std::string Utf8(const std::string& bytes) {
    return voltaria::platform::DecodeCp1252(bytes).toStdString();
}

namespace {

// A JSON lesson is a few times larger than the lesson file it gives.
constexpr qint64 kMaxJsonSize = 4 * CVL32EDoc::kMaxFileSize;

// The reason goes through Printable as well as the path, since it can quote names taken from the
// lesson.
void CannotRead(const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "odctool: cannot read %s: %s\n",
                 voltaria::platform::Printable(path).c_str(),
                 voltaria::platform::Printable(reason).c_str());
}

// Reads the lesson with the messages of a refusal held back.
bool ReadLessonFile(CVL32EDoc& doc, const std::string& path) {
    // The recorder is declared before the scope so that it is destroyed after it; the scope refers
    // to it until the function returns.
    voltaria::platform::RecordingSink recorder;
    voltaria::platform::ScopedMessageSink scope(recorder);
    const ReadStatus status = doc.ReadFile(path);
    if (status == ReadStatus::Ok) {
        // What the lesson lost without being refused (graph settings).
        for (const std::string& note : doc.readNotes) {
            std::fprintf(stderr, "odctool: %s: %s\n", voltaria::platform::Printable(path).c_str(),
                         voltaria::platform::Printable(note).c_str());
        }
        return true;
    }
    std::string reason = doc.LastReadError();
    if (reason.empty()) {
        // Used only when the document gives no reason of its own.
        reason = status == ReadStatus::NotALesson ? "not a lesson file" : "the file cannot be read";
    }
    CannotRead(path, reason);
    return false;
}

} // namespace

std::optional<OpenedLesson> OpenLesson(const std::string& path, std::optional<ScreenSize> screen) {
    std::error_code ec;
    // With the error_code overload a missing or unreachable path gives a status to test and not an
    // exception.
    const auto status = std::filesystem::status(path, ec);
    if (!std::filesystem::exists(status)) {
        // A missing file gets a fixed text; another failure, such as a denied permission, keeps
        // the system's message.
        CannotRead(path, ec && ec != std::errc::no_such_file_or_directory ? ec.message()
                                                                          : "no such file");
        return std::nullopt;
    }
    if (std::filesystem::is_directory(status)) {
        CannotRead(path, "it is a folder, not a lesson file");
        return std::nullopt;
    }
    if (!std::filesystem::is_regular_file(status)) {
        CannotRead(path, "it is not a regular file");
        return std::nullopt;
    }
    OpenedLesson lesson;
    if (IsJsonPath(path)) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            CannotRead(path, std::string("the file cannot be opened: ") + std::strerror(errno));
            return std::nullopt;
        }
        // The size is checked before the buffer is allocated, so an oversized file costs no
        // memory.
        const auto size = std::filesystem::file_size(path, ec);
        if (ec || size > static_cast<uintmax_t>(kMaxJsonSize)) {
            CannotRead(path, ec ? ec.message() : "the file is too large for a JSON lesson");
            return std::nullopt;
        }
        std::string text(static_cast<size_t>(size), '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        if (in.bad()) {
            CannotRead(path, "the file cannot be read");
            return std::nullopt;
        }
        // A short read sets the stream's fail and end marks but not bad, so a file that shrank in
        // the meantime arrives here and is cut to the bytes really read.
        text.resize(static_cast<size_t>(in.gcount()));
        try {
            const Json json = ParseJsonText(text);
            const ScreenSize design = DesignOfJson(json);
            // The screen option may repeat the design size but not change it. DesignOfJson answers
            // 640x480 when the lesson gives no usable size, so that is then the one size accepted.
            if (screen && *screen != design) {
                CannotRead(path, "a JSON lesson opens at its design size " +
                                     voltaria::platform::FormatScreenSize(design));
                return std::nullopt;
            }
            voltaria::platform::SetLogicalScreenSize(voltaria::platform::SnapScreenSize(design));
            lesson.app = std::make_unique<ToolApp>();
            lesson.app->screen = design;
            // The document is built on the application object. OpenedLesson declares app before
            // doc, so the document is destroyed first.
            lesson.doc = std::make_unique<CVL32EDoc>(*lesson.app);
            BuildLesson(json, *lesson.doc);
            lesson.doc->path = std::filesystem::absolute(path);
            lesson.doc->title = std::filesystem::path(path).stem().string();
        } catch (const JsonLessonError& e) {
            CannotRead(path, (e.where.empty() ? "" : e.where + ": ") + e.what());
            return std::nullopt;
        }
        lesson.fromJson = true;
        return lesson;
    }
    // The model library takes its picture band from the logical screen when
    // it is first used (the application object already asks it for its
    // models), so the screen is set before anything else.
    const ScreenSize logical = screen.value_or(CVL32EDoc::DesignOfFile(QString::fromStdString(path)));
    voltaria::platform::SetLogicalScreenSize(logical);
    lesson.app = std::make_unique<ToolApp>();
    lesson.app->screen = logical;
    lesson.doc = std::make_unique<CVL32EDoc>(*lesson.app);
    if (!ReadLessonFile(*lesson.doc, path)) {
        return std::nullopt;
    }
    return lesson;
}

bool RunCircuitControl(CVL32EDoc& doc, COUT_VW_CrcCtl& control) {
    if (!control.network) {
        return false;
    }
    ToolFrame frame;
    CElnNetwork& net = *control.network;
    // The frame lives on this function's stack, so the network may point to it only during the
    // run; the pointer is reset before returning.
    net.mainFrame = &frame;
    net.RunCircuit(RunInfoOf(doc, control));
    net.mainFrame = nullptr;
    // A pass of 3 is the one outcome reported as not analysed.
    return net.anlz.pass != 3;
}

std::vector<std::string> ReportLines(const CVL32EDoc& doc) {
    std::vector<std::string> lines;
    for (int m = 0; m < doc.messages.GetSize(); ++m) {
        // Entries of other types are skipped, and the lines keep the order of the message list.
        if (auto* line = dynamic_cast<CResVwMsg*>(doc.messages.GetAt(m))) {
            lines.push_back(Utf8(line->text));
        }
    }
    return lines;
}

// The words count at any position, even after other arguments.
bool WantsHelp(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            return true;
        }
    }
    return false;
}

void PrintHelp(const char* usage) {
    std::printf("usage: odctool [--screen WxH] COMMAND [ARGUMENTS]\n\n%s", usage);
}

// On success k stands on the last argument used: "--screen 800x600" moves it by one,
// "--screen=800x600" leaves it. The caller's loop can then step on by one in both cases. Here k
// has to be a valid index, and screen changes only when the size parses.
bool ParseScreenOption(const std::vector<std::string>& args, size_t& k,
                       std::optional<ScreenSize>& screen, bool& matched) {
    const std::string& arg = args[k];
    // rfind with start 0 tests for the prefix only, so "--screens" is not taken for this option.
    matched = arg == "--screen" || arg.rfind("--screen=", 0) == 0;
    if (!matched) {
        return true;
    }
    std::string text;
    if (arg == "--screen") {
        if (k + 1 >= args.size()) {
            std::fprintf(stderr, "odctool: --screen needs a size such as 800x600\n");
            return false;
        }
        text = args[++k];
    } else {
        text = arg.substr(std::strlen("--screen="));
    }
    std::string error;
    const auto size = voltaria::platform::ParseScreenSize(text, &error);
    if (!size) {
        std::fprintf(stderr, "odctool: %s\n", error.c_str());
        return false;
    }
    screen = *size;
    return true;
}

} // namespace odctool
