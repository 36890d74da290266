/*
 * Holds a lesson in memory and turns it into file bytes and back. Reading goes from ReadFile
 * through ReadBytes to ParseBytes, and any failure leaves an empty document. Writing builds the
 * whole file in memory with Write before it reaches the disk. The file starts with a fixed header
 * that holds the positions of the record table, the restricted commands and the model list, while
 * the records point at the data of their controls. Undo uses the same bytes: snapshots come from
 * Write and go back through ReadBytes, without changing the lesson's path or the undo list.
 */
#include "voltaria/lesson/vl32edoc.h"

#include "binio.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/graphsettings.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lesson/lessonstrings.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/txtctl.h"
#include "voltaria/platform/atomicfile.h"
#include "voltaria/platform/inputfile.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/tempfiles.h"

#include <QBuffer>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

VOLT_IMPLEMENT_DYNAMIC(CVL32EDoc, CObject)

namespace strings = voltaria::lesson::strings;
using voltaria::lesson::detail::FormatError;
using voltaria::lesson::detail::Input;
using voltaria::lesson::detail::Record;
using voltaria::platform::MsgIcon;
using voltaria::platform::ScreenSize;

namespace {

// Header offsets.
constexpr int kHdrSize = 0;
// Positions are bytes from the start of the file. Several are odd, such as 79 and 83, so fields
// are read and written one at a time by offset instead of through a struct.
constexpr int kHdrVersion = 4;
constexpr int kHdrFlags = 76;
constexpr int kHdrReadOnly = 78;
constexpr int kHdrStoredX = 79;
constexpr int kHdrStoredY = 83;
constexpr int kHdrValueWidth = 87;
constexpr int kHdrValuePrecision = 91;
constexpr int kHdrScrollX = 95;
constexpr int kHdrScrollY = 99;
constexpr int kHdrDesignW = 103;
constexpr int kHdrDesignH = 107;
constexpr int kHdrRestrictCount = 367;
constexpr int kHdrRestrictOffset = 369;
constexpr int kHdrModelsOffset = 373;
constexpr int kHdrModelsCount = 377;
constexpr int kHdrHeaderValue = 379;
constexpr int kHdrRecordCount = 383;
constexpr int kHdrRecordOffset = 387;

// A code outside this range means that the file is no lesson. A code inside it that differs from
// the running program's makes it a lesson of another version.
constexpr uint32_t kFirstProgramCode = 8412;
constexpr uint32_t kLastProgramCode = 8415;
constexpr uint32_t kOwnProgramCode = 8415;

// Replaces %s (and %r) in a message text.
std::string Fill(std::string_view text, const std::string& s, const std::string& r = {}) {
    // The text is walked once and inserted parts are not looked at again, so a path that itself
    // contains "%s" stays as it is. Any other "%" is copied unchanged.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'r')) {
            out += text[i + 1] == 's' ? s : r;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Builds the control from its record alone; its data block is read later, once the control is in
// the list. An unknown kind gives null, which the caller reports as damage.
std::unique_ptr<COUT_VW_Control> ProfileFromRecord(const ControlRecord& record, CVL32EDoc* doc) {
    switch (record.kind) {
    case kKindText:
        return std::make_unique<COUT_VW_TxtCtl>(record, doc);
    case kKindCircuit:
        return std::make_unique<COUT_VW_CrcCtl>(record, doc);
    case kKindTable:
        return std::make_unique<COUT_VW_TblCtl>(record, doc);
    case kKindButton:
        return std::make_unique<COUT_VW_BtnCtl>(record, doc);
    case kKindGraph:
        return std::make_unique<COUT_VW_GrphCtl>(record, doc);
    default:
        return nullptr;
    }
}

} // namespace

// Version block

std::optional<VersionBlock> VersionBlock::FromText(std::string_view text, uint32_t programCode) {
    // The text has the form "1/0/I/U": major, minor, language and edition. The language may be any
    // single character.
    std::vector<std::string> fields;
    std::string current;
    for (char c : text) {
        if (c == '/') {
            fields.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field has no slash after it and is added here. A text ending in a slash so gets an
    // empty fourth field, which the length check refuses.
    fields.push_back(current);
    if (fields.size() != 4 || fields[2].size() != 1 || fields[3].size() != 1) {
        return std::nullopt;
    }
    const auto number = [](const std::string& s) -> std::optional<uint8_t> {
        // At most three digits reach stoi, so it cannot throw; "256" passes here and is refused by
        // the range test.
        if (s.empty() || s.size() > 3 || s.find_first_not_of("0123456789") != std::string::npos) {
            return std::nullopt;
        }
        const int v = std::stoi(s);
        return v <= 255 ? std::optional<uint8_t>(static_cast<uint8_t>(v)) : std::nullopt;
    };
    const auto major = number(fields[0]);
    const auto minor = number(fields[1]);
    // The edition byte of the edition type 'U' of this program.
    if (!major || !minor || fields[3][0] != 'U') {
        return std::nullopt;
    }
    VersionBlock block;
    block.programCode = programCode;
    block.major = *major;
    block.minor = *minor;
    block.language = fields[2][0];
    block.edition = 0xFF;
    return block;
}

VersionBlock VersionBlock::Running() {
    // The result is used without a check, which holds only as long as this literal is a valid
    // version text.
    return *FromText("1/0/I/U", kOwnProgramCode);
}

std::array<unsigned char, VersionBlock::kSize> VersionBlock::Bytes() const {
    std::array<unsigned char, kSize> bytes{};
    // The lowest byte comes first whatever the machine's byte order: 8415 is 0x20DF and is stored
    // as DF 20 00 00.
    for (int i = 0; i < 4; ++i) {
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>((programCode >> (8 * i)) & 0xFF);
    }
    bytes[4] = major;
    bytes[5] = minor;
    bytes[6] = static_cast<unsigned char>(language);
    bytes[7] = edition;
    return bytes;
}

// Document

CVL32EDoc::CVL32EDoc(CLessonApp& app_, CDocShell* shell_)
    : app(app_), shell(shell_), controls(this),
      restrictions(app_.CurrentScreen(), static_cast<int>(app_.modelIds.size())) {
    // The side of the square page is given for a screen 640 wide and scaled to the present one.
    const int width = app.CurrentScreen().width;
    const int side = voltaria::lesson::ScaleCoordinate(kPageBase, 640, width);
    pageSize_ = ScreenSize{side, side};
    Clear();
}

CVL32EDoc::~CVL32EDoc() {
    // Dropping the undo entries deletes their snapshot files and closes their descriptors, which
    // nothing else would do once the list is gone.
    ClearUndo();
    controls.Clear();
    messages.DeleteAll(0);
}

// Path, title and undo list are left alone. Undo depends on this: it reloads a snapshot while the
// entry that owns it is still in the list.
void CVL32EDoc::Clear() {
    controls.Clear();
    messages.DeleteAll(0);
    const ScreenSize screen = app.CurrentScreen();
    restrictions.Clear(screen, static_cast<int>(app.modelIds.size()));
    displayFlags = kShowModelBar | kShowToolbar | kShowCurrentArrows;
    design = screen;
    // This pair is a special value outside the page, which ParseBytes accepts besides real
    // positions.
    scroll = VPoint{-1, 0};
    valueWidth = 7;
    valuePrecision = 2;
    studentCircuitWindows = 0;
    allRunning = false;
    modified = false;
}

ScreenSize CVL32EDoc::NormaliseDesign(int width, int height) {
    // A screen class keeps an unusual stored height, but never one beyond
    // its width: pages and pictures are sized from it.
    if (width == 640 || width == 800 || width == 1024) {
        // 1024 by 0 becomes 1024 by 768, and 800 by 900 becomes 800 by 600, because the height may
        // not exceed the width.
        return ScreenSize{width, height >= 1 && height <= width ? height : width * 3 / 4};
    }
    if (width >= 750 && width < 950) {
        return voltaria::platform::kScreen800;
    }
    if (width >= 950 && width < 1024) {
        return voltaria::platform::kScreen1024;
    }
    // Widths outside the classes end here, large ones too: 700 and 1200 both count as 640.
    return voltaria::platform::kScreen640;
}

// Reads just the 8 bytes of the stored width and height, without checking that the file is a
// lesson. A file that is missing or too short gives the 640 screen.
ScreenSize CVL32EDoc::DesignOfFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(kHdrDesignW)) {
        return voltaria::platform::kScreen640;
    }
    const QByteArray bytes = file.read(kHdrDesignH + 4 - kHdrDesignW);
    if (bytes.size() != kHdrDesignH + 4 - kHdrDesignW) {
        return voltaria::platform::kScreen640;
    }
    const Input in(bytes);
    return NormaliseDesign(in.I32(0, "design width"),
                           in.I32(kHdrDesignH - kHdrDesignW, "design height"));
}

// Reading

ReadStatus CVL32EDoc::Refuse(ReadStatus status, const std::string& reason) {
    // Keeps the reason, shows the matching message and returns the status, so that callers can
    // pass it on. A file that is no lesson brings no message here; its reason can only be found in
    // the stored error.
    lastReadError_ = reason;
    const std::string where = readingPath_.string();
    switch (status) {
    case ReadStatus::OldVersion:
        voltaria::platform::ShowMessage(strings::kOldVersion, strings::kOldVersionCaption,
                                        MsgIcon::Error);
        break;
    case ReadStatus::Damaged:
        voltaria::platform::ShowMessage(Fill(strings::kDamagedFile, where, reason),
                                        strings::kErrorCaption, MsgIcon::Error);
        break;
    case ReadStatus::CannotOpen:
        voltaria::platform::ShowMessage(Fill(strings::kCantOpenFile, where, reason),
                                        strings::kErrorCaption, MsgIcon::Error);
        break;
    case ReadStatus::NotALesson:
    case ReadStatus::Ok:
        break;
    }
    return status;
}

ReadStatus CVL32EDoc::ReadFile(const std::filesystem::path& file) {
    voltaria::platform::InputRefusal refusal;
    const std::optional<QByteArray> bytes =
        voltaria::platform::ReadRegularFile(file, kMaxFileSize, refusal);
    if (!bytes) {
        // Even a file that cannot be read replaces the present lesson: undo list and contents are
        // cleared as they are for one that can.
        app.StampTeacherBlock(800);
        ClearUndo();
        Clear();
        // Must be set before Refuse, which puts this path into its message.
        readingPath_ = file;
        const ReadStatus status =
            refusal.tooLarge ? Refuse(ReadStatus::Damaged, "the file is too large for a lesson")
                             : Refuse(ReadStatus::CannotOpen, refusal.reason);
        if (shell) {
            shell->DocumentRead(false);
        }
        return status;
    }
    return ReadBytes(*bytes, file, true);
}

// With asLesson false the bytes are a snapshot: undo list, path and history stay as they are. On
// failure the document is empty, not the one from before.
ReadStatus CVL32EDoc::ReadBytes(const QByteArray& bytes, const std::filesystem::path& file,
                                bool asLesson) {
    if (asLesson) {
        app.StampTeacherBlock(800);
        ClearUndo();
    }
    Clear();
    readingPath_ = file;
    lastReadError_.clear();
    readNotes.clear();
    ReadStatus status = ReadStatus::Ok;
    std::string reason;
    // ParseBytes returns a status for a file of another kind or version and throws for a damaged
    // one; both are brought together here. Other exceptions pass through.
    try {
        status = ParseBytes(bytes);
        if (status == ReadStatus::NotALesson) {
            reason = "not a lesson of this program";
        } else if (status == ReadStatus::OldVersion) {
            reason = "made by another version of the program";
        }
    } catch (const FormatError& e) {
        status = ReadStatus::Damaged;
        reason = e.what();
    }
    if (status != ReadStatus::Ok) {
        // Removes what was read before the failure, so no half-built lesson is visible while the
        // message is open.
        Clear();
        Refuse(status, reason);
        if (shell) {
            shell->DocumentRead(false);
        }
        return status;
    }
    if (asLesson) {
        AdoptPath(file);
    }
    // Rescaling may have moved controls inside the page; a freshly read
    // lesson still counts as unchanged.
    modified = false;
    if (shell) {
        shell->DocumentRead(true);
    }
    return ReadStatus::Ok;
}

void CVL32EDoc::AdoptPath(const std::filesystem::path& file) {
    // What an interrupted save of this lesson left beside it goes now.
    voltaria::platform::RemoveAtomicLeftovers(voltaria::platform::ResolveWriteTarget(file));
    path = file;
    // The title is the file name without its extension: "ohm.cir" gives "ohm".
    title = file.stem().string();
    app.AppendHistory(file);
    app.lessonRootDir = file.parent_path();
}

// Puts the lesson already in memory under this file's name and counts it as unchanged. Nothing is
// read from the file.
void CVL32EDoc::TakeFile(const std::filesystem::path& file) {
    app.StampTeacherBlock(800);
    AdoptPath(file);
    modified = false;
}

// Recognises the file first, then reads the header, controls, graph settings, command and model
// lists, and rescales last. The version is checked before the full header length is asked for, so
// a short file of another kind is called no lesson rather than a damaged one.
ReadStatus CVL32EDoc::ParseBytes(const QByteArray& bytes) {
    const Input in(bytes);
    if (in.Size() < kHdrVersion + VersionBlock::kSize) {
        throw FormatError("the file is shorter than a lesson header");
    }
    const uint32_t code = in.U32(kHdrVersion, "version block");
    if (code < kFirstProgramCode || code > kLastProgramCode) {
        return ReadStatus::NotALesson;
    }
    const auto running = VersionBlock::Running().Bytes();
    // The seven bytes are program code, major, minor and language. The edition byte after them is
    // not compared.
    if (std::memcmp(in.At(kHdrVersion, 7, "version block"), running.data(), 7) != 0) {
        return ReadStatus::OldVersion;
    }
    in.Need(0, kHeaderSize, "lesson header");
    if (in.U32(kHdrSize, "header size") != kHeaderSize) {
        throw FormatError("the header size is not 636");
    }

    const ScreenSize screen = app.CurrentScreen();
    displayFlags = in.U16(kHdrFlags, "display flags");
    restrictions.readOnlyMark = in.U8(kHdrReadOnly, "read-only mark");
    const VPoint stored{in.I32(kHdrStoredX, "position"), in.I32(kHdrStoredY, "position")};
    // A position is taken only if at least 20 pixels lie beyond it: on a screen 800 wide, 779
    // passes and 780 does not. Otherwise the value set by Clear remains.
    if (stored.x >= 0 && stored.x < screen.width - 20 && stored.y >= 0 &&
        stored.y < screen.height - 20) {
        restrictions.storedPosition = stored;
    }
    valueWidth = in.I32(kHdrValueWidth, "value width");
    valuePrecision = in.I32(kHdrValuePrecision, "value precision");
    const VPoint s{in.I32(kHdrScrollX, "scroll position"), in.I32(kHdrScrollY, "scroll position")};
    const bool inside = s.x >= 0 && s.x < PageWidth() && s.y >= 0 && s.y < PageHeight();
    // A position outside the page falls back to its corner, apart from the special pair (-1, 0).
    scroll = inside || (s.x == -1 && s.y == 0) ? s : VPoint{0, 0};
    restrictions.headerValue = in.I32(kHdrHeaderValue, "header value");
    // The design resolution is normalised at once: the circuits' cells are
    // laid out for it as they are read.
    design =
        NormaliseDesign(in.I32(kHdrDesignW, "design width"), in.I32(kHdrDesignH, "design height"));

    const int32_t recordCount = in.I32(kHdrRecordCount, "record count");
    const uint32_t recordOffset = in.U32(kHdrRecordOffset, "record table");
    if (recordCount < 0) {
        throw FormatError("the record count is negative");
    }
    if (const std::string problem = voltaria::lesson::ControlCountProblem(recordCount);
        !problem.empty()) {
        throw FormatError(problem);
    }
    if (recordCount > 0) {
        // The product is formed in 64 bits so that a large count cannot wrap, and the whole table
        // is checked before its first record is read.
        in.Need(recordOffset, static_cast<qint64>(recordCount) * kRecordSize,
                "control record table");
        QBuffer device;
        device.setData(bytes);
        device.open(QIODevice::ReadOnly);
        struct GraphBlock {
            COUT_VW_GrphCtl* graph;
            qint64 at;
            qint64 size;
        };
        std::vector<GraphBlock> graphBlocks;
        for (int32_t i = 0; i < recordCount; ++i) {
            const qint64 at = recordOffset + static_cast<qint64>(i) * kRecordSize;
            ControlRecord record;
            record.kind = in.I32(at, "control kind");
            // The name field takes the bytes from 4 up to the rectangle at 29. Write fills the
            // records with the same offsets, so both must change together.
            record.name = in.Text(at + 4, kControlNameMax + 1, "control name");
            if (const std::string problem = voltaria::lesson::NameProblem(record.name);
                !problem.empty()) {
                throw FormatError("control " + std::to_string(i + 1) + ": " + problem);
            }
            record.rect = VRect{in.I32(at + 29, "rectangle"), in.I32(at + 33, "rectangle"),
                                in.I32(at + 37, "rectangle"), in.I32(at + 41, "rectangle")};
            record.style = in.I32(at + 45, "style");
            record.dataOffset = in.U32(at + 49, "data position");
            record.dataSize = in.I32(at + 53, "data size");
            record.buttonStyle = in.I32(at + 57, "button style");
            record.buttonExStyle = in.I32(at + 61, "button style");
            if (const std::string problem = voltaria::lesson::RectProblem(record.rect);
                !problem.empty()) {
                throw FormatError("control " + std::to_string(i + 1) + ": " + problem);
            }
            std::unique_ptr<COUT_VW_Control> profile = ProfileFromRecord(record, this);
            if (!profile) {
                throw FormatError("control " + std::to_string(i + 1) + " has the unknown kind " +
                                  std::to_string(record.kind));
            }
            // The control joins the list before its data is read, so later controls can find it by
            // then. If the data is damaged, the exception leads to ReadBytes, which clears the
            // list.
            COUT_VW_Control* control = controls.Add(std::move(profile));
            control->ReadDataBlock(in, device, record.dataOffset);
            // Only the tag shows that a graph's record carries settings. Without it, the bytes
            // after it are not taken as position and size.
            if (auto* graph = dynamic_cast<COUT_VW_GrphCtl*>(control);
                graph && in.U32(at + voltaria::lesson::kGraphRecordTagAt, "graph settings") ==
                             voltaria::lesson::kGraphSettingsTag) {
                graphBlocks.push_back(
                    {graph, in.U32(at + voltaria::lesson::kGraphRecordTagAt + 4, "graph settings"),
                     in.U32(at + voltaria::lesson::kGraphRecordTagAt + 8, "graph settings")});
            }
        }
        // Graph settings name circuits and components, all read by now. A
        // damaged block costs the graph its settings, never the lesson.
        for (const GraphBlock& b : graphBlocks) {
            std::string problem;
            // The size is compared with what is left after the start: in a file of 1000 bytes, a
            // block at 900 with size 200 is refused because only 100 remain.
            if (b.at < 0 || b.size < 0 || b.at > in.Size() || b.size > in.Size() - b.at) {
                b.graph->Unset();
                problem = "the settings block lies outside the file";
            } else {
                problem = voltaria::lesson::ReadGraphSettings(
                    *b.graph, bytes.mid(static_cast<qsizetype>(b.at),
                                        static_cast<qsizetype>(b.size)));
            }
            if (!problem.empty()) {
                readNotes.push_back("graph \"" + b.graph->Name() +
                                    "\": settings not used (" + problem + ")");
            }
        }
        controls.MoveKindToFront(kKindText);
    }

    const uint16_t restrictCount = in.U16(kHdrRestrictCount, "restricted command count");
    if (restrictCount > 0) {
        const uint32_t at = in.U32(kHdrRestrictOffset, "restricted command list");
        in.Need(at, restrictCount * 4, "restricted command list");
        for (uint16_t i = 0; i < restrictCount; ++i) {
            restrictions.restrictedCommands.push_back(in.U32(at + 4 * i, "restricted command"));
        }
    }
    // Outside a student test this command is added to every lesson read. Write leaves it out
    // again, so it never gets into the file.
    if (!app.studentTest && !restrictions.IsRestricted(kCmdBackToTeacher)) {
        restrictions.restrictedCommands.push_back(kCmdBackToTeacher);
    }

    restrictions.allowedModels.clear();
    const uint16_t modelCount = in.U16(kHdrModelsCount, "model bar count");
    if (modelCount > 0) {
        const uint32_t at = in.U32(kHdrModelsOffset, "model bar list");
        in.Need(at, modelCount * 4, "model bar list");
        for (uint16_t i = 0; i < modelCount; ++i) {
            // The file holds model ids, while memory holds positions in the application's model
            // list. An id the application does not know is dropped without an error.
            const int index = app.IndexOfModel(in.U32(at + 4 * i, "model id"));
            if (index >= 0) {
                restrictions.allowedModels.push_back(static_cast<uint32_t>(index));
            }
        }
    }

    // Runs once every control is read, since it moves them all together; the checks below look at
    // the result.
    if (!(screen == design)) {
        controls.RescaleAll(screen.width, screen.height);
    }
    // Laid out for this screen, every control and cell must still be on some
    // page, so that the lesson can be written and read again.
    for (COUT_VW_Control* control : controls.Controls()) {
        if (const std::string problem = voltaria::lesson::RectProblem(control->rect);
            !problem.empty()) {
            throw FormatError("control \"" + control->Name() + "\" after rescaling: " + problem);
        }
    }
    for (COUT_VW_Control* control : controls.SolverControls()) {
        const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(control);
        if (circuit && !circuit->CellsInsideLimit()) {
            throw FormatError("a cell of circuit \"" + circuit->Name() +
                              "\" lies outside any page");
        }
    }
    return ReadStatus::Ok;
}

// Writing

bool CVL32EDoc::Write(QIODevice& file) {
    // With a shell, a student view is required; without a shell the lesson is written all the
    // same.
    if (shell && !shell->HasStudentView()) {
        return false;
    }
    app.StampTeacherBlock(796);
    if (shell) {
        shell->ClearSelection();
    }
    const ScreenSize screen = app.CurrentScreen();
    // Has to come before the records are made, because they take over the controls' rectangles.
    if (!(screen == design)) {
        controls.RescaleAll(screen.width, screen.height);
    }
    if (shell) {
        if (const auto s = shell->ViewScrollPosition()) {
            scroll = *s;
        }
    }

    // Circuits first, so that tables and buttons find them when read.
    std::vector<COUT_VW_Control*> order;
    for (COUT_VW_Control* c : controls.Controls()) {
        if (c->kind == kKindCircuit) {
            order.push_back(c);
        }
    }
    for (COUT_VW_Control* c : controls.Controls()) {
        if (c->kind != kKindCircuit) {
            order.push_back(c);
        }
    }

    Record header(kHeaderSize);
    // An empty header keeps the place. The real one needs positions and sizes that are known only
    // after the rest is written, so it comes last.
    if (!file.seek(0) || !voltaria::lesson::detail::Put(file, header.Bytes())) {
        return false;
    }
    Record table(static_cast<int>(order.size()) * kRecordSize);
    for (size_t i = 0; i < order.size(); ++i) {
        ControlRecord record = order[i]->MakeRecord();
        qint64 start = 0;
        // Each control writes its data to the file at once and reports where it lies. The table is
        // only collected meanwhile and follows after the last block.
        const qint64 size = order[i]->WriteDataBlock(file, start);
        if (size < 0) {
            return false;
        }
        const int at = static_cast<int>(i) * kRecordSize;
        table.I32(at, record.kind);
        table.Text(at + 4, kControlNameMax + 1, record.name);
        table.I32(at + 29, record.rect.left);
        table.I32(at + 33, record.rect.top);
        table.I32(at + 37, record.rect.right);
        table.I32(at + 41, record.rect.bottom);
        table.I32(at + 45, record.style);
        table.U32(at + 49, static_cast<uint32_t>(start));
        table.I32(at + 53, static_cast<int32_t>(size));
        table.I32(at + 57, record.buttonStyle);
        table.I32(at + 61, record.buttonExStyle);
    }
    const qint64 tableAt = order.empty() ? 0 : file.pos();

    std::vector<uint32_t> restricted;
    for (uint32_t id : restrictions.restrictedCommands) {
        // The header stores the count in 16 bits, so the list ends at 65535 entries.
        if (id != kCmdBackToTeacher && restricted.size() < 0xFFFF) {
            restricted.push_back(id);
        }
    }
    // This position is worked out before anything is written there, and those below build on it. A
    // table of 200 bytes at 5000 puts the commands at 5200, and three commands put the models at
    // 5212.
    const qint64 restrictAt = file.pos() + table.Bytes().size();
    Record restrictBlock(static_cast<int>(restricted.size()) * 4);
    for (size_t i = 0; i < restricted.size(); ++i) {
        restrictBlock.U32(static_cast<int>(4 * i), restricted[i]);
    }
    std::vector<uint32_t> models;
    for (uint32_t index : restrictions.allowedModels) {
        // Turns list positions back into model ids, the reverse of what ParseBytes does. Positions
        // outside the application's list are left out.
        if (index < app.modelIds.size() && models.size() < 0xFFFF) {
            models.push_back(app.modelIds[index]);
        }
    }
    const qint64 modelsAt = restrictAt + restrictBlock.Bytes().size();
    Record modelBlock(static_cast<int>(models.size()) * 4);
    for (size_t i = 0; i < models.size(); ++i) {
        modelBlock.U32(static_cast<int>(4 * i), models[i]);
    }
    // Graph settings go after everything the records and the header point
    // at; each graph's record names its block in its reserved bytes.
    QByteArray settings;
    qint64 settingsAt = modelsAt + modelBlock.Bytes().size();
    for (size_t i = 0; i < order.size(); ++i) {
        const auto* graph = dynamic_cast<const COUT_VW_GrphCtl*>(order[i]);
        const QByteArray block = graph ? voltaria::lesson::GraphSettingsBytes(*graph) : QByteArray();
        // A graph without settings leaves its record without the tag, which is how the reader
        // knows that there are none.
        if (block.isEmpty()) {
            continue;
        }
        const int at = static_cast<int>(i) * kRecordSize + voltaria::lesson::kGraphRecordTagAt;
        table.U32(at, voltaria::lesson::kGraphSettingsTag);
        // The size collected so far gives each block's start: with settings beginning at 9000 and
        // a first block of 40 bytes, the second lies at 9040.
        table.U32(at + 4, static_cast<uint32_t>(settingsAt + settings.size()));
        table.U32(at + 8, static_cast<uint32_t>(block.size()));
        settings.append(block);
    }
    // The order of these four must match the positions calculated above; swapping two would make
    // the header and the graph records point at the wrong data.
    if (!voltaria::lesson::detail::Put(file, table.Bytes()) ||
        !voltaria::lesson::detail::Put(file, restrictBlock.Bytes()) ||
        !voltaria::lesson::detail::Put(file, modelBlock.Bytes()) ||
        !voltaria::lesson::detail::Put(file, settings)) {
        return false;
    }

    header.U32(kHdrSize, kHeaderSize);
    const auto version = VersionBlock::Running().Bytes();
    header.Raw(kHdrVersion, version.data(), VersionBlock::kSize);
    header.U16(kHdrFlags, displayFlags);
    header.U8(kHdrReadOnly, restrictions.readOnlyMark);
    header.I32(kHdrStoredX, restrictions.storedPosition.x);
    header.I32(kHdrStoredY, restrictions.storedPosition.y);
    header.I32(kHdrValueWidth, valueWidth);
    header.I32(kHdrValuePrecision, valuePrecision);
    header.I32(kHdrScrollX, scroll.x);
    header.I32(kHdrScrollY, scroll.y);
    header.I32(kHdrDesignW, design.width);
    header.I32(kHdrDesignH, design.height);
    header.U16(kHdrRestrictCount, static_cast<uint16_t>(restricted.size()));
    header.U32(kHdrRestrictOffset, static_cast<uint32_t>(restrictAt));
    header.U32(kHdrModelsOffset, static_cast<uint32_t>(modelsAt));
    header.U16(kHdrModelsCount, static_cast<uint16_t>(models.size()));
    header.I32(kHdrHeaderValue, restrictions.headerValue);
    header.I32(kHdrRecordCount, static_cast<int32_t>(order.size()));
    header.U32(kHdrRecordOffset, static_cast<uint32_t>(tableAt));
    // Overwrites the empty header at the start of the file.
    return file.seek(0) && voltaria::lesson::detail::Put(file, header.Bytes());
}

// Builds the complete file in memory, so a lesson that cannot be written fails before any file on
// the disk is touched.
std::optional<QByteArray> CVL32EDoc::WriteBytes() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    if (!Write(buffer)) {
        return std::nullopt;
    }
    buffer.close();
    return bytes;
}

bool CVL32EDoc::WriteFile(const std::filesystem::path& target, std::string* error) {
    const std::optional<QByteArray> bytes = WriteBytes();
    if (!bytes) {
        if (error) {
            *error = "the lesson could not be written (no student view)";
        }
        return false;
    }
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    return voltaria::platform::WriteFileAtomically(
        target, std::string_view(bytes->constData(), static_cast<size_t>(bytes->size())), error);
}

// Snapshots and undo

bool CVL32EDoc::WriteSnapshotFile(const std::filesystem::path& file) {
    const std::optional<QByteArray> bytes = WriteBytes();
    if (!bytes) {
        return false;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes->constData(), bytes->size());
    // Flushed before the stream is tested, so that an error which shows up only when the buffer
    // reaches the disk, such as a full disk, is noticed.
    out.flush();
    return static_cast<bool>(out);
}

// The caller gets the file to keep and must see to its removal; for undo, DropUndoEntry does this.
// If writing fails, the file is removed here.
std::optional<std::filesystem::path> CVL32EDoc::Snapshot() {
    const auto file = voltaria::platform::CreateTempFile(voltaria::platform::kSnapshotPrefix);
    if (!file) {
        voltaria::platform::ShowMessage(strings::kCantCreateTemp);
        return std::nullopt;
    }
    if (!WriteSnapshotFile(*file)) {
        std::error_code ignored;
        std::filesystem::remove(*file, ignored);
        voltaria::platform::ShowMessage(strings::kCantCreateTemp);
        return std::nullopt;
    }
    return file;
}

bool CVL32EDoc::ReloadSnapshot(const std::filesystem::path& file) {
    if (file.empty()) {
        voltaria::platform::ShowMessage(strings::kTempNameError);
        return false;
    }
    QFile device(QString::fromStdString(file.string()));
    if (!device.open(QIODevice::ReadOnly) || device.size() > kMaxFileSize) {
        voltaria::platform::ShowMessage(strings::kCantOpenTemp);
        return false;
    }
    const QByteArray bytes = device.readAll();
    // Read as a snapshot, so the undo list survives and the temporary file does not become the
    // lesson's path.
    const bool ok = ReadBytes(bytes, file, false) == ReadStatus::Ok;
    modified = false;
    return ok;
}

// Reads a snapshot through its open descriptor, which needs no file name. The descriptor stays
// open and still belongs to the undo entry.
bool CVL32EDoc::ReloadHeldSnapshot(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size > kMaxFileSize) {
        voltaria::platform::ShowMessage(strings::kCantOpenTemp);
        return false;
    }
    QByteArray bytes(static_cast<qsizetype>(info.st_size), Qt::Uninitialized);
    for (qsizetype done = 0; done < bytes.size();) {
        // Reads at an explicit position, since the descriptor itself still stands at the end of
        // the file after the snapshot was written.
        const ssize_t n = ::pread(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done),
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A result of 0 means that the file is shorter than its size said. The rest of the buffer
        // is uninitialised, so it must not be parsed.
        if (n <= 0) {
            voltaria::platform::ShowMessage(strings::kCantOpenTemp);
            return false;
        }
        done += n;
    }
    const bool ok = ReadBytes(bytes, "undo snapshot", false) == ReadStatus::Ok;
    modified = false;
    return ok;
}

// An entry owns its snapshot file or descriptor, so both are released before the entry goes.
// Erasing entries in any other way would leave them behind. The index is not checked.
void CVL32EDoc::DropUndoEntry(size_t index) {
    if (!undo_[index].snapshot.empty()) {
        std::error_code ignored;
        std::filesystem::remove(undo_[index].snapshot, ignored);
    }
    if (undo_[index].heldSnapshot >= 0) {
        ::close(undo_[index].heldSnapshot);
    }
    undo_.erase(undo_.begin() + static_cast<std::ptrdiff_t>(index));
}

void CVL32EDoc::ClearUndo() {
    while (!undo_.empty()) {
        // Taken from the end, so no remaining entry has to move.
        DropUndoEntry(undo_.size() - 1);
    }
}

// Returns the first circuit of that name, or null. The pointer belongs to the control list and
// ends with the control.
COUT_VW_CrcCtl* CVL32EDoc::FindCircuit(std::string_view name) const {
    for (int i = 0; i < controls.GetCount(); ++i) {
        auto* circuit = dynamic_cast<COUT_VW_CrcCtl*>(controls.At(i));
        if (circuit && circuit->Name() == name) {
            return circuit;
        }
    }
    return nullptr;
}

UndoEntry CVL32EDoc::NewUndoEntry(int kind) {
    // The size is tested before the new entry is added, so the list can hold kUndoLimit + 1
    // entries. The next call then drops the oldest kUndoDrop at once.
    if (undo_.size() > kUndoLimit) {
        for (size_t i = 0; i < kUndoDrop; ++i) {
            DropUndoEntry(0);
        }
    }
    UndoEntry entry;
    entry.kind = kind;
    entry.id = static_cast<int32_t>(voltaria::circuit::AppGlobalIds().GetGlobalID());
    // A kind below kUndoMove wraps to a huge index here; the comparison of kind in the next line
    // keeps it from being used.
    const size_t textIndex = static_cast<size_t>(kind - kUndoMove);
    if (kind >= kUndoMove && textIndex < app.undoTexts.size()) {
        entry.text = app.undoTexts[textIndex];
    }
    return entry;
}

// With keep, the lesson is stored in an unnamed temporary file before the entry is made, so a
// failure adds nothing to the list. The error pointer must then be valid, as it is written without
// a check. Without keep, the entry holds neither file nor descriptor.
bool CVL32EDoc::PushUndoPoint(int kind, bool keep, std::string* error) {
    int held = -1;
    if (keep) {
        const std::optional<QByteArray> bytes = WriteBytes();
        if (!bytes) {
            *error = "the lesson could not be written (no student view)";
            return false;
        }
        const auto fd = voltaria::platform::CreateUnnamedTempFile(error);
        if (!fd) {
            return false;
        }
        // A write may take only part of the data, so it goes on from where the last one stopped,
        // and an interrupted call is repeated.
        for (qsizetype done = 0; done < bytes->size();) {
            const ssize_t n =
                ::write(*fd, bytes->constData() + done, static_cast<size_t>(bytes->size() - done));
            if (n < 0 && errno == EINTR) {
                continue;
            }
            // A write of 0 bytes sets no errno and is reported as a full disk.
            if (n <= 0) {
                *error = "cannot write a temporary file in " +
                         voltaria::platform::TempFolder().string() + ": " +
                         std::strerror(n < 0 ? errno : ENOSPC);
                ::close(*fd);
                return false;
            }
            done += n;
        }
        // From here on the descriptor belongs to the entry, and DropUndoEntry closes it.
        held = *fd;
    }
    UndoEntry entry = NewUndoEntry(kind);
    entry.heldSnapshot = held;
    undo_.push_back(std::move(entry));
    return true;
}

void CVL32EDoc::PushUndo(int kind, bool keepFocus) {
    // The focus is saved before the selection is cleared and comes back only after the snapshot is
    // taken.
    if (shell && keepFocus) {
        shell->SaveFocus();
    }
    if (shell) {
        shell->ClearSelection();
    }
    UndoEntry entry = NewUndoEntry(kind);
    // If no snapshot could be made, the entry is still added, with an empty snapshot path.
    if (auto file = Snapshot()) {
        entry.snapshot = *file;
    }
    if (shell && keepFocus) {
        shell->RestoreFocus();
    }
    undo_.push_back(std::move(entry));
}

// Goes back to the last entry's snapshot and uses that entry up. It returns false when the list is
// empty or the reload fails.
bool CVL32EDoc::Undo() {
    if (undo_.empty()) {
        return false;
    }
    std::string focused;
    VPoint savedScroll = scroll;
    // Scroll position and focus are taken before the reload, which replaces all controls. The
    // focused circuit is remembered by name because its object does not survive.
    if (shell) {
        focused = shell->FocusedCircuitName();
        shell->ClearSelection();
        if (const auto s = shell->ViewScrollPosition()) {
            savedScroll = *s;
        }
    }
    const std::filesystem::path keepPath = path;
    const std::string keepTitle = title;
    const bool ok = undo_.back().heldSnapshot >= 0 ? ReloadHeldSnapshot(undo_.back().heldSnapshot)
                                                   : ReloadSnapshot(undo_.back().snapshot);
    path = keepPath;
    title = keepTitle;
    // Must follow the reload, which still needs the entry's file or descriptor. The entry goes
    // even if the reload failed, so the next call uses the one before it.
    DropUndoEntry(undo_.size() - 1);
    if (!ok) {
        return false;
    }
    if (shell) {
        shell->DocumentRestored();
        shell->SetViewScrollPosition(savedScroll);
        shell->FocusCircuitByName(focused);
    }
    return true;
}

std::string CVL32EDoc::UndoMenuText() const {
    if (!undo_.empty()) {
        return undo_.back().text;
    }
    // The ninth text serves the menu when there is nothing to undo.
    return app.undoTexts.size() > 8 ? app.undoTexts[8] : std::string();
}

// Saving

bool CVL32EDoc::IsReadOnlyFile(const std::filesystem::path& file, bool* unreadable) {
    // A file counts as read-only if it may not be written or if its header carries the mark 1. A
    // missing file, or one too short to reach the mark, does not. A file that cannot be opened for
    // reading returns false and is told apart only through unreadable.
    if (unreadable) {
        *unreadable = false;
    }
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        return false;
    }
    if (::access(file.c_str(), W_OK) != 0) {
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (unreadable) {
            *unreadable = true;
        }
        return false;
    }
    char head[kHdrReadOnly + 1] = {};
    in.read(head, sizeof head);
    return in.gcount() == static_cast<std::streamsize>(sizeof head) && head[kHdrReadOnly] == 1;
}

bool CVL32EDoc::SaveTo(const std::filesystem::path& target) {
    std::string error;
    if (!WriteFile(target, &error)) {
        voltaria::platform::ShowMessage(Fill(strings::kCantSaveFile, target.string(), error),
                                        strings::kErrorCaption, MsgIcon::Error);
        return false;
    }
    // Path, title and the modified flag change only after the file is written, so a failed save
    // leaves the lesson unsaved under its old name.
    path = target;
    title = target.stem().string();
    modified = false;
    if (shell) {
        shell->DocumentSaved(target);
    }
    return true;
}

bool CVL32EDoc::Save() {
    // A read-only lesson is saved under another name: Save as.
    if (!CanSave() || path.empty()) {
        return SaveAs();
    }
    bool unreadable = false;
    // A read-only file leads on to Save as, while an unreadable one ends the save without asking
    // for another name.
    if (IsReadOnlyFile(path, &unreadable)) {
        voltaria::platform::ShowMessage(Fill(strings::kReadOnlyFile, path.string()),
                                        strings::kReadOnlyCaption, MsgIcon::Error);
        return SaveAs();
    }
    if (unreadable) {
        voltaria::platform::ShowMessage(
            Fill(strings::kCantOpenFile, path.string(), "the file cannot be opened"),
            strings::kErrorCaption, MsgIcon::Error);
        return false;
    }
    return SaveTo(path);
}

// Keeps the folder and replaces the file name: "/lessons/ohm.cir" gives "/lessons/NEWNAME.CIR".
// Without a path the title is cut before its first slash, so the plain file name remains.
std::string CVL32EDoc::ReadOnlySaveAsProposal() const {
    std::string base;
    if (!path.empty()) {
        base = path.string();
    } else {
        base = title.substr(0, 8);
        const size_t cut = base.find_first_of(" #%;/\\");
        if (cut != std::string::npos) {
            base.resize(cut);
        }
    }
    const size_t slash = base.find_last_of("/\\");
    return slash == std::string::npos ? std::string("NEWNAME.CIR")
                                      : base.substr(0, slash + 1) + "NEWNAME.CIR";
}

bool CVL32EDoc::SaveAs() {
    const bool readOnly = restrictions.readOnlyMark == 1 || (!path.empty() && IsReadOnlyFile(path));
    const std::string proposal =
        readOnly ? ReadOnlySaveAsProposal() : (path.empty() ? title : path.string());
    // Without a shell nobody can be asked, so the save ends as if it had been cancelled.
    const std::optional<std::filesystem::path> chosen =
        shell ? shell->AskSavePath(proposal) : std::nullopt;
    if (!chosen || chosen->empty()) {
        return false;
    }
    bool unreadable = false;
    if (IsReadOnlyFile(*chosen, &unreadable)) {
        voltaria::platform::ShowMessage(Fill(strings::kReadOnlyFile, chosen->string()),
                                        strings::kReadOnlyCaption, MsgIcon::Error);
        return false;
    }
    // Write stores this mark in the header, so it is cleared first; otherwise the new copy would
    // be read-only as well. If the save fails, the old mark comes back.
    const uint8_t oldMark = restrictions.readOnlyMark;
    restrictions.readOnlyMark = 0;
    if (!SaveTo(*chosen)) {
        restrictions.readOnlyMark = oldMark;
        return false;
    }
    return true;
}

// Counts and graphs

int CVL32EDoc::CircuitsNotBare() const {
    int count = 0;
    for (COUT_VW_Control* c : controls.Controls()) {
        if (const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(c);
            circuit && !circuit->bare) {
            ++count;
        }
    }
    return count;
}

// The pointers belong to the control list and hold only as long as their graphs do. A graph
// without settings is included, since only existing settings are checked for problems.
std::vector<voltaria::circuit::GraphSweep*> CVL32EDoc::GraphsSweptBy(int32_t circuitId) {
    std::vector<voltaria::circuit::GraphSweep*> sweeps;
    for (COUT_VW_GrphCtl* graph : controls.GraphsTimedBy(circuitId)) {
        // Time curves grow with the ticks of the run, and a graph whose
        // settings no longer hold (its component deleted) is not swept:
        // neither would find its X component.
        if (graph->IsTimeCurve() ||
            (graph->hasSettings && !voltaria::lesson::GraphSettingsProblem(*graph).empty())) {
            continue;
        }
        sweeps.push_back(graph);
    }
    return sweeps;
}
