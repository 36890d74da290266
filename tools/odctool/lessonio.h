// What the lesson commands of odctool share: the headless application and
// frame, opening a lesson (a lesson file or its JSON text form), running a
// circuit, and the help and error conventions.
#pragma once

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/platform/screen.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class COUT_VW_CrcCtl;
class CVL32EDoc;

namespace odctool {

// The running screen is the one the tool chose.
class ToolApp : public CLessonApp {
public:
    voltaria::platform::ScreenSize screen = voltaria::platform::kScreen640;
    voltaria::platform::ScreenSize CurrentScreen() const override { return screen; }
};

// No window to update: the run's requests to the main window do nothing.
class ToolFrame : public CElnFrame {
public:
    QWidget* CurrentCircuitWindow(VSize* grabOffset) override {
        if (grabOffset) {
            *grabOffset = VSize{0, 0};
        }
        return nullptr;
    }
    void NetworkDestroyed(const CElnNetwork*) override {}
};

struct OpenedLesson {
    std::unique_ptr<ToolApp> app;
    std::unique_ptr<CVL32EDoc> doc;
    bool fromJson = false;
};

// Whether a path names the JSON text form (".json", any case).
bool IsJsonPath(const std::string& path);

// Opens a lesson file, or a JSON lesson (built in memory, graph settings
// included). The logical screen becomes `screen` or the lesson's design
// size; a JSON lesson opens only at its design size. On failure one line
// "odctool: cannot read PATH: reason" goes to standard error.
std::optional<OpenedLesson> OpenLesson(const std::string& path,
                                       std::optional<voltaria::platform::ScreenSize> screen);

// Starts a circuit control once, as the program's Start does (graph sweeps
// included). True when the circuit was analysed.
bool RunCircuitControl(CVL32EDoc& doc, COUT_VW_CrcCtl& control);

// The lesson's report lines, decoded to UTF-8.
std::vector<std::string> ReportLines(const CVL32EDoc& doc);

// Windows-1252 bytes to UTF-8.
std::string Utf8(const std::string& bytes);

// True when the arguments ask for the command's help.
bool WantsHelp(const std::vector<std::string>& args);
// "usage:" and the command's usage lines, on standard output.
void PrintHelp(const char* usage);

// Parses "--screen WxH" / "--screen=WxH" at args[k] (advancing k past its
// value). Returns false, after a line on standard error, for a bad size;
// `matched` tells whether args[k] was a screen option at all.
bool ParseScreenOption(const std::vector<std::string>& args, size_t& k,
                       std::optional<voltaria::platform::ScreenSize>& screen, bool& matched);

} // namespace odctool
