/*
 * Sets up the application's model ids and undo texts when it is constructed, keeps a short history
 * of paths, and supplies display settings and the default control font.
 */
#include "voltaria/lesson/lessonapp.h"

#include "voltaria/lesson/btncommand.h"
#include "voltaria/lesson/lessonstrings.h"
#include "voltaria/lesson/logfont.h"
#include "voltmdls/mex.h"

CLessonApp::CLessonApp() {
    const int count = MExGetModelsCount();
    if (count > 0) {
        std::vector<unsigned> ids(static_cast<size_t>(count));
        int found = 0;
        MExGetNotPseudoModels(ids.data(), count, &found);
        // The buffer is sized for the full model count and then cut to the number found: 50 models
        // with 42 found leave 42 ids. The clamp keeps a negative number from turning into a huge
        // size.
        ids.resize(static_cast<size_t>(std::clamp(found, 0, count)));
        modelIds.assign(ids.begin(), ids.end());
    }
    for (std::string_view text : voltaria::lesson::strings::kUndoTexts) {
        undoTexts.emplace_back(text);
    }
}

CLessonApp::~CLessonApp() = default;

voltaria::platform::ScreenSize CLessonApp::CurrentScreen() const {
    return voltaria::platform::LogicalScreenSize();
}

void CLessonApp::StampTeacherBlock(int) {}

void CLessonApp::AppendHistory(const std::filesystem::path& path) {
    // The test runs before the new path is added, so the list grows to 11 entries and then drops
    // its oldest for each new one. Repeated paths are kept.
    if (history.size() > 10) {
        history.erase(history.begin());
    }
    history.push_back(path);
}

int CLessonApp::IndexOfModel(uint32_t modelId) const {
    for (size_t i = 0; i < modelIds.size(); ++i) {
        if (modelIds[i] == modelId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

CircuitDisplay CLessonApp::Display() const {
    CircuitDisplay display;
    display.drawingFont = drawingFont;
    display.screenClass = voltaria::platform::SnapScreenSize(CurrentScreen());
    return display;
}

CDocShell::~CDocShell() = default;

namespace voltaria::lesson {
LogFontA DefaultControlFont() {
    LogFontA font;
    // As in a Windows LOGFONT, a negative height asks for a character height of 16 units, not a
    // cell height.
    font.height = -16;
    font.weight = 400;
    font.SetFaceName("Arial");
    return font;
}
} // namespace voltaria::lesson
