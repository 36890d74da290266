// The lesson document: one page of output controls, what the lesson
// withholds, a few view settings, and an undo history of whole-document
// snapshots; read from and written to ".odc" files.
#pragma once

#include "voltaria/circuit/elnarray.h"
#include "voltaria/circuit/graphsweep.h"
#include "voltaria/circuit/object.h"
#include "voltaria/lesson/lessonapp.h"
#include "voltaria/lesson/outvwcontrol.h"
#include "voltaria/lesson/rstrblock.h"
#include "voltaria/platform/screen.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class COUT_VW_CrcCtl;

class QIODevice;

// Display flags.
inline constexpr uint16_t kShowModelBar = 1;
inline constexpr uint16_t kShowToolbar = 4;
inline constexpr uint16_t kShowCurrentArrows = 16;
inline constexpr uint16_t kShowNodes = 32;

// Undo kinds.
inline constexpr int kUndoMove = 20;
inline constexpr int kUndoCut = 21;
inline constexpr int kUndoDelete = 22;
inline constexpr int kUndoPaste = 23;
inline constexpr int kUndoResize = 24;
inline constexpr int kUndoProperties = 25;
inline constexpr int kUndoCreate = 26;
inline constexpr int kUndoCreateViewer = 27;

// The version block of a lesson file.
struct VersionBlock {
    static constexpr int kSize = 72;
    uint32_t programCode = 0;
    uint8_t major = 0;
    uint8_t minor = 0;
    char language = 0;
    uint8_t edition = 0;

    // "major/minor/letter/edition type" for a program code; the edition type
    // 'U' gives the edition byte 0xFF. Nothing for a malformed text.
    static std::optional<VersionBlock> FromText(std::string_view text, uint32_t programCode);
    // This program's block: 8415, "1/0/I/U".
    static VersionBlock Running();
    std::array<unsigned char, kSize> Bytes() const;
};

// How a read ended.
enum class ReadStatus {
    Ok,
    NotALesson, // unknown program code: refused without a message
    OldVersion, // another version: message 123
    Damaged,    // the file's contents do not hold together
    CannotOpen, // the file could not be opened or read
};

struct UndoEntry {
    int kind = 0;
    int32_t id = 0;
    std::string text;
    std::filesystem::path snapshot; // empty: the snapshot could not be made
    // A tool's snapshot in an unnamed temporary file held open (PushUndoPoint),
    // or -1. The document closes it when the entry goes.
    int heldSnapshot = -1;
};

class CVL32EDoc : public CObject, public voltaria::circuit::GraphProvider {
    VOLT_DECLARE_DYNAMIC(CVL32EDoc)
public:
    // Header layout.
    static constexpr int kHeaderSize = 636;
    static constexpr int kRecordSize = 321;
    static constexpr int kPageBase = 1500; // page side at a 640-pixel-wide screen
    static constexpr size_t kUndoLimit = 15;
    static constexpr size_t kUndoDrop = 5;
    // Lessons are small; a larger file is refused before it is read.
    static constexpr qint64 kMaxFileSize = 64ll * 1024 * 1024;

    // An empty document for the application's current screen.
    explicit CVL32EDoc(CLessonApp& app, CDocShell* shell = nullptr);
    // Deletes the remaining snapshot files.
    ~CVL32EDoc() override;
    CVL32EDoc(const CVL32EDoc&) = delete;
    CVL32EDoc& operator=(const CVL32EDoc&) = delete;

    // Discards the contents (not the undo list): no controls, restrictions
    // cleared, defaults.
    void Clear();

    // Reading. A lesson file by path: the undo list is emptied first; on
    // success the path goes to the history and its folder becomes the lesson
    // root. Refusals show their message (none for NotALesson) and leave the
    // document empty.
    ReadStatus ReadFile(const std::filesystem::path& path);
    // The file's bytes; `path` names it in messages (and in the history when
    // `asLesson`). Never reads outside the bytes.
    ReadStatus ReadBytes(const QByteArray& bytes, const std::filesystem::path& path,
                         bool asLesson = true);
    // Makes what ReadBytes(..., false) read the lesson of that file, as
    // ReadBytes(..., true) does at once: a file can be read and checked
    // before the lesson it replaces is asked about.
    void TakeFile(const std::filesystem::path& path);
    // Why the last read was refused (for tools); empty after a success.
    const std::string& LastReadError() const { return lastReadError_; }

    // Writing: the whole document into a device (positioned at 0), or into
    // bytes. False when there is no student view or the device refuses.
    bool Write(QIODevice& file);
    std::optional<QByteArray> WriteBytes();
    // Writes through a temporary file in the target's folder renamed over
    // the target: an old file is never left damaged. False, with `error`,
    // when anything fails.
    bool WriteFile(const std::filesystem::path& path, std::string* error = nullptr);

    // The circuit control of that name, or null.
    COUT_VW_CrcCtl* FindCircuit(std::string_view name) const;

    // Snapshots and undo.
    std::optional<std::filesystem::path> Snapshot();
    bool ReloadSnapshot(const std::filesystem::path& path);
    void PushUndo(int kind, bool keepFocus);
    // The undo points of a tool without windows: the snapshot goes to an
    // unnamed temporary file held open, so that nothing is left behind
    // should the process be killed. With `keep` false the point is pushed
    // without a snapshot, for a caller that knows no undo will reach it. No
    // message: false, with the reason (naming the temporary folder), when
    // the snapshot cannot be written, and nothing is pushed then.
    bool PushUndoPoint(int kind, bool keep, std::string* error);
    bool Undo();
    bool CanUndo() const { return !undo_.empty(); }
    const std::vector<UndoEntry>& UndoList() const { return undo_; }
    // The Undo item's text: the last entry's, or the text with no entry.
    std::string UndoMenuText() const;
    void ClearUndo();

    // Saving. CanSave: the lesson may be saved in place (it has no
    // read-only mark).
    bool CanSave() const { return restrictions.readOnlyMark != 1; }
    // True when the file is marked read-only in its header or by its
    // permissions; `unreadable` is set when it exists but cannot be opened.
    static bool IsReadOnlyFile(const std::filesystem::path& path, bool* unreadable = nullptr);
    // Saves in place; a lesson with the read-only mark, or without a path,
    // goes to Save as, and so does one whose file is read-only after message
    // 9019. False when nothing was saved (cancelled, refused or failed).
    bool Save();
    bool SaveAs();
    // The name Save as proposes for a read-only lesson.
    std::string ReadOnlySaveAsProposal() const;

    // Counts.
    int CircuitsNotBare() const;

    // GraphProvider.
    std::vector<voltaria::circuit::GraphSweep*> GraphsSweptBy(int32_t circuitId) override;

    // Page size: 1500 scaled by the screen width at creation.
    int PageWidth() const { return pageSize_.width; }
    int PageHeight() const { return pageSize_.height; }
    // The normalised design resolution of a stored width and height.
    static voltaria::platform::ScreenSize NormaliseDesign(int width, int height);
    // The normalised design resolution stored in a lesson file's header,
    // without reading the rest; 640 x 480 when the header cannot tell (a
    // read then refuses the file with its reason).
    static voltaria::platform::ScreenSize DesignOfFile(const QString& path);

    CLessonApp& app;
    CDocShell* shell = nullptr;
    COutVwProfile controls;
    CRstrBlock restrictions;
    CElnArray messages; // the analysis report lines, owned
    // What the last read left out without refusing the file (graph settings
    // that could not be used), one sentence each.
    std::vector<std::string> readNotes;
    uint16_t displayFlags = kShowModelBar | kShowToolbar | kShowCurrentArrows;
    voltaria::platform::ScreenSize design;
    VPoint scroll{-1, 0};
    int32_t valueWidth = 7;
    int32_t valuePrecision = 2;
    // Set by the student view when it builds its windows.
    int studentCircuitWindows = 0;
    bool allRunning = false;
    // The student's work changed the lesson since it was read or saved:
    // closing it asks to save. Editing circuits and their values sets it;
    // operating a running circuit (a switch, a push button) and showing or
    // hiding a bar do not, although a save keeps them too.
    bool modified = false;
    std::filesystem::path path;
    std::string title;

private:
    ReadStatus Refuse(ReadStatus status, const std::string& reason);
    ReadStatus ParseBytes(const QByteArray& bytes);
    // The path, title, history and lesson root of a lesson read from a file.
    void AdoptPath(const std::filesystem::path& file);
    bool WriteSnapshotFile(const std::filesystem::path& path);
    void DropUndoEntry(size_t index);
    // A new entry of that kind (its text and id), after dropping the oldest
    // entries when the list is full.
    UndoEntry NewUndoEntry(int kind);
    bool ReloadHeldSnapshot(int fd);
    bool SaveTo(const std::filesystem::path& target);

    std::vector<UndoEntry> undo_;
    voltaria::platform::ScreenSize pageSize_;
    std::string lastReadError_;
    std::filesystem::path readingPath_;
};
