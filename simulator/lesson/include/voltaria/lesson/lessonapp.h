// What the lesson core needs from the application and from its windows.
//
// The application object (the shell) will own one CLessonApp: the table of
// component model ids, the undo texts, the history of loaded lessons, the
// lesson root folder, the pending go-to-file command and the running screen.
// The frame and its views answer the document through CDocShell; without one
// (the command-line tool, the tests) the document works on its own data.
#pragma once

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/platform/screen.h"
#include "voltmdls/records.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CBtnCommand;
class QFont;

class CLessonApp {
public:
    // The model ids are those the model library offers (its non-pseudo
    // models); the undo texts are the program's texts 9000 to 9008.
    CLessonApp();
    virtual ~CLessonApp();
    CLessonApp(const CLessonApp&) = delete;
    CLessonApp& operator=(const CLessonApp&) = delete;

    // Component model ids by index (the model bar's allowedModels index this).
    std::vector<uint32_t> modelIds;
    // Undo menu texts: index kind - 20 for kinds 20 to 27, index 8 the text
    // of the item with no entry.
    std::vector<std::string> undoTexts;
    // Lessons loaded, oldest first.
    std::vector<std::filesystem::path> history;
    // Folder of the lesson loaded last.
    std::filesystem::path lessonRootDir;
    // Set by a button's command; the application acts on it (message 1028).
    std::unique_ptr<CBtnCommand> pendingGoto;
    // True while a student test sent by the teacher program runs.
    bool studentTest = false;
    // The drawing font of component labels (not owned; may be null).
    const QFont* drawingFont = nullptr;

    // The logical screen the program runs on.
    virtual voltaria::platform::ScreenSize CurrentScreen() const;
    // When the teacher link is open: writes the current time at that offset
    // of the teacher block (796 before writing a lesson, 800 before reading
    // one). The default has no link.
    virtual void StampTeacherBlock(int offset);

    // Appends a path, first dropping the oldest when more than 10 are held.
    void AppendHistory(const std::filesystem::path& path);
    // Index of a model id in modelIds, -1 when absent.
    int IndexOfModel(uint32_t modelId) const;
    // What the networks of the lesson's circuits lay their cells out for.
    CircuitDisplay Display() const;
};

// The frame and view side of the document.
class CDocShell {
public:
    virtual ~CDocShell();
    // Writing happens only while the frame's active view is a student view.
    virtual bool HasStudentView() { return true; }
    // Drops the selection of the page.
    virtual void ClearSelection() {}
    // The student view's scroll position, when there is a view.
    virtual std::optional<VPoint> ViewScrollPosition() { return std::nullopt; }
    virtual void SetViewScrollPosition(VPoint) {}
    // Name of the focused circuit control; empty when none.
    virtual std::string FocusedCircuitName() { return {}; }
    // Gives the focus to the circuit control of that name; with none of that
    // name the frame's focus fields are cleared.
    virtual void FocusCircuitByName(const std::string&) {}
    // Saves and restores the focused window, its selection rectangle and
    // resize state and the focused component around a snapshot.
    virtual void SaveFocus() {}
    virtual void RestoreFocus() {}
    // After a read: the menu restriction is installed (ok) or the document
    // stays empty (not ok).
    virtual void DocumentRead(bool) {}
    // After an undo: the frame's bars are rebuilt for the document.
    virtual void DocumentRestored() {}
    // The document was written to that file by Save or Save as.
    virtual void DocumentSaved(const std::filesystem::path&) {}
    // The save dialog with a proposed name; nothing when cancelled.
    virtual std::optional<std::filesystem::path> AskSavePath(const std::string&) {
        return std::nullopt;
    }
};
