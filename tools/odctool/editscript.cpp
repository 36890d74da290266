// odctool edit: a circuit edited by a line script, with the program's own
// editing operations and rules.
#include "commands.h"
#include "jsonfields.h"
#include "lessonio.h"
#include "lessonjson.h"
#include "output.h"

#include "loads_block.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/editactions.h"
#include "voltaria/circuit/editrules.h"
#include "voltaria/circuit/editstate.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/fonts.h"
#include "voltaria/platform/inputfile.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/terminaltext.h"
#include "voltaria/platform/text1252.h"
#include "voltmdls/mex.h"

#include <QFont>
#include <QString>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <unistd.h>

namespace odctool {

namespace {

using namespace voltaria::circuit;

// Runs a text script of editing commands against one circuit of a lesson and writes the changed
// lesson to a new file. The script is read whole and split into words before the first command
// runs, because a backward pass over all lines decides which undo points need a snapshot. The
// runner then turns one line at a time into calls of the circuit editor's operations, keeping
// selection, tool and clipboard between lines. A refusal travels as an exception to the command
// function, which prints the script's name and line and returns before the output is written. An
// undo rebuilds the circuit's objects, so the runner must look up its pointers again before the
// next line.
const char* const kEditUsage =
    "  edit LESSON -o OUT.odc [--circuit NAME] --script FILE|-\n"
    "            edit a circuit of the lesson with a script of editing commands,\n"
    "            one a line (# starts a comment), run by the program's own editing\n"
    "            rules: place MODEL X Y [ORIENTATION] [as NAME], wire P1 P2 [P3 ...],\n"
    "            move NAME DX DY, rotate NAME, select X1 Y1 X2 Y2, select all, copy,\n"
    "            cut, paste X Y, delete [NAME], split NAME X Y, value NAME FIELD TEXT,\n"
    "            rename NAME NEW, undo; points are x,y or NAME.1 / NAME.2; the\n"
    "            script is a file (or - for standard input) of UTF-8 text; a refused\n"
    "            or invalid line stops with FILE:LINE: why and exit status 2, and\n"
    "            nothing is written (see docs/editing.md)\n";

// A script is read whole; a lesson is at most this large, and so is a script.
constexpr qint64 kMaxScriptSize = CVL32EDoc::kMaxFileSize;

// The caption bar of a circuit window and the edge around its client area,
// as the window lays them out (the cells live in client coordinates).
constexpr int kWindowEdge = 2;
// 1.5 * 14 is 21, and 2 more make 23 pixels. Attach uses it as the top of the cell area of a
// circuit that is not bare.
constexpr int kCaptionHeight = static_cast<int>(1.5 * 14) + 2;

// A refused or invalid line.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An undo point whose snapshot cannot be written: the work failed, the
// script itself may be sound.
class SnapshotError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws and never returns, so a check that ends in Refuse guarantees its condition for the code
// below it. Cell relies on this when it dereferences the pointer it has just tested.
[[noreturn]] void Refuse(const std::string& why) {
    throw ScriptError(why);
}

// The document and frame side of the edits: undo snapshots of the document,
// no window. A snapshot is written only where an undo of the script can
// reach it (`keepSnapshots`), into an unnamed temporary file.
class ToolEditHost : public CEditHost, public CElnFrame {
public:
    // Keeps references only, so the document and the edit state must both outlive the host.
    ToolEditHost(CVL32EDoc& doc, CEditState& edit) : doc_(doc), edit_(edit) {}
    // Called by the editing operations and by Value and Rename. A point that cannot be kept throws
    // straight through the operation that asked for it, so that operation does not go on to change
    // the circuit without its undo point.
    void RecordUndo(int kind, bool) override {
        std::string error;
        if (!doc_.PushUndoPoint(kind, keepSnapshots, &error)) {
            throw SnapshotError("cannot keep the undo point: " + error);
        }
    }
    // Holds for all the points one script line records. Edit sets it before each line from the
    // plan made by UndoReach.
    bool keepSnapshots = true;
    void MarkModified() override { doc_.modified = true; }
    // One run has one lesson open, so a constant is enough to mark where a copied selection came
    // from.
    uint64_t LessonKey() const override { return 1; }
    bool HasCircuit(std::string_view name) const override {
        return doc_.FindCircuit(name) != nullptr;
    }
    // There is no window to return. The offset is still set to zero, so a caller that reads it
    // finds a defined value.
    QWidget* CurrentCircuitWindow(VSize* grabOffset) override {
        if (grabOffset) {
            *grabOffset = VSize{0, 0};
        }
        return nullptr;
    }
    // The edit state holds a plain pointer to the network (focusedNetwork), so it has to hear when
    // that network goes, as happens when an undo replaces the circuit.
    void NetworkDestroyed(const CElnNetwork* network) override { edit_.NetworkDestroyed(network); }

private:
    CVL32EDoc& doc_;
    CEditState& edit_;
};

// Carries out script lines one after another on a single circuit. What lasts from line to line
// lies in edit_, while control_, net_ and view_ are looked up from the document and are valid only
// until the next undo. Cells are found by name anew for each line, so no cell pointer is kept
// here.
class ScriptRunner {
public:
    // circuitName is the name as the control stores it, in the lesson's code page, because Attach
    // compares it byte for byte. The font is kept by address and must outlive the runner.
    ScriptRunner(CVL32EDoc& doc, std::string circuitName, const QFont* font)
        : doc_(doc), circuitName_(std::move(circuitName)), font_(font),
          edit_(voltaria::platform::LogicalScreenSize().width / 160), host_(doc, edit_) {
        // Must come before the loop, which needs net_, and throws if the circuit is not there.
        Attach();
        // Labels measured as the window draws them, so that the rules see
        // them as a student would.
        for (int i = 0; i < net_->circuit.GetSize(); ++i) {
            if (CCompCell* cell = net_->circuit.CellAt(i)) {
                cell->MExSetDrawStruct(nullptr, VSize{0, 0}, font_, VPoint{0, 0}, CompSetKeep);
            }
        }
    }
    // The network belongs to the document and lives on after the runner, but its mainFrame points
    // at host_, which is destroyed here. Without the reset the network would keep a pointer to a
    // dead object.
    ~ScriptRunner() {
        if (net_) {
            net_->mainFrame = nullptr;
        }
    }
    // A copy would share the network with the original, and its host_ would still refer to the
    // original's edit_, so copying is ruled out.
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    void KeepSnapshots(bool keep) { host_.keepSnapshots = keep; }

    // Needs at least one word, since words[0] is read unchecked; Edit skips blank and comment
    // lines for that reason. A branch checks its word count before it indexes further words,
    // either here through Count or inside the method it calls.
    void Line(const std::vector<std::string>& words) {
        const std::string& verb = words[0];
        if (verb == "place") {
            Place(words);
        } else if (verb == "wire") {
            Wire(words);
        } else if (verb == "move") {
            // The counts include the verb itself: 4 stands for "move" and its three arguments.
            Count(words, 4, 4, "move NAME DX DY");
            Move(Cell(words[1]), Number(words[2]), Number(words[3]), 0);
        } else if (verb == "rotate") {
            Count(words, 2, 2, "rotate NAME");
            // A rotation is a move by nothing with one quarter turn, so it goes through the same
            // overlap and area rules as a move.
            Move(Cell(words[1]), 0, 0, 1);
        } else if (verb == "select") {
            Select(words);
        } else if (verb == "copy") {
            Count(words, 1, 1, "copy");
            Copy();
        } else if (verb == "cut") {
            Count(words, 1, 1, "cut");
            // The copy comes first because the delete takes the selected cells away. Copy also
            // refuses an empty selection, so a cut with nothing selected ends before it reaches
            // the delete.
            Copy();
            net_->DeleteSelection(host_, edit_, view_, kUndoKindCut);
        } else if (verb == "paste") {
            Count(words, 3, 3, "paste X Y");
            Paste(Number(words[1]), Number(words[2]));
        } else if (verb == "delete") {
            Count(words, 1, 2, "delete [NAME]");
            // A null pointer tells Delete to work on the current selection instead of a named
            // cell.
            Delete(words.size() == 2 ? &Cell(words[1]) : nullptr);
        } else if (verb == "split") {
            Count(words, 4, 4, "split NAME X Y");
            Split(Cell(words[1]), VPoint{Number(words[2]), Number(words[3])});
        } else if (verb == "value") {
            Value(words);
        } else if (verb == "rename") {
            Count(words, 3, 3, "rename NAME NEW");
            Rename(Cell(words[1]), words[2]);
        } else if (verb == "undo") {
            Count(words, 1, 1, "undo");
            Undo();
        } else {
            Refuse("unknown command \"" + verb +
                   "\" (known: place, wire, move, rotate, select, copy, cut, paste, delete, "
                   "split, value, rename, undo)");
        }
    }

private:
    // Finds the circuit control and its network again (an undo rebuilds them).
    void Attach() {
        // Cleared first, so a circuit that is no longer in the document shows up as null below and
        // is not mistaken for the pointer of an earlier attach.
        control_ = nullptr;
        for (int i = 0; i < doc_.controls.GetCount(); ++i) {
            auto* c = dynamic_cast<COUT_VW_CrcCtl*>(doc_.controls.At(i));
            if (c && c->Name() == circuitName_) {
                control_ = c;
            }
        }
        // A control without a network counts as missing too, because everything below dereferences
        // the network.
        if (!control_ || !control_->network) {
            Refuse("the circuit \"" + circuitName_ + "\" is gone");
        }
        net_ = control_->network.get();
        // After an undo this may be a new network object, so the frame and the font are set at
        // each attach and not just once in the constructor.
        net_->mainFrame = &host_;
        net_->display.drawingFont = font_;
        const VRect r = control_->rect;
        // The edge is taken off on both sides, and a window smaller than its edges gives 0 instead
        // of a negative size. A rectangle 300 wide and 200 high leaves a client area of 296 by
        // 196.
        const int w = std::max(0, r.right - r.left - 2 * kWindowEdge);
        const int h = std::max(0, r.bottom - r.top - 2 * kWindowEdge);
        // Starts from a fresh view, so no setting from before an undo is carried over.
        view_ = EditView{};
        view_.client = VRect{0, 0, w, h};
        // The cells begin below the caption bar: in a client area of 296 by 196 the cell area runs
        // from y = 23 to 196. A bare circuit has no caption and starts at 0.
        view_.cellArea = VRect{0, control_->bare ? 0 : kCaptionHeight, w, h};
        view_.circuitName = control_->Name();
        view_.bare = control_->bare != 0;
        view_.stopwatchShown = control_->stopwatchShown != 0;
        view_.presentation = control_->presentation;
        view_.colourCode = control_->colourCode;
        // Replaces the pointer to the network that was in use before an undo.
        edit_.focusedNetwork = net_;
    }

    // low and high count the verb as well as its arguments. form is the correct way to write the
    // line and goes into the message as it stands.
    static void Count(const std::vector<std::string>& words, size_t low, size_t high,
                      const char* form) {
        if (words.size() < low || words.size() > high) {
            Refuse(std::string(words.size() < low ? "missing arguments" : "too many arguments") +
                   ": write " + form);
        }
    }

    static int Number(const std::string& text) {
        // strtol sets errno on overflow but does not clear it on success, so an older ERANGE would
        // otherwise be taken for one of this number.
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(text.c_str(), &end, 10);
        // The whole word must be used up: "12a" stops at the a and is refused. An empty text, as
        // in the point "5,", leaves end at the closing zero, so it needs its own test.
        if (text.empty() || *end != '\0') {
            Refuse("\"" + text + "\" is not a whole number");
        }
        // The range is tested on the long, before the value is narrowed to int. Both limits
        // themselves are refused, so what passes lies strictly between them.
        if (errno == ERANGE || v <= -COUT_VW_CrcCtl::kCoordinateLimit ||
            v >= COUT_VW_CrcCtl::kCoordinateLimit) {
            Refuse("the number " + text + " is far outside any circuit");
        }
        return static_cast<int>(v);
    }

    // The script is UTF-8 but the lesson keeps its names in Windows-1252, so a name must be
    // converted before it is compared with a cell's.
    static std::string Bytes(const std::string& utf8) {
        return voltaria::platform::EncodeCp1252(QString::fromStdString(utf8));
    }

    // The reference points at the cell inside the circuit, not at a copy. It must not be used
    // after the cell is deleted or an undo has run.
    CCompCell& Cell(const std::string& name) {
        CCompCell* cell = net_->circuit.GetCell(Bytes(name));
        if (!cell) {
            Refuse("the circuit has no cell named \"" + name + "\"");
        }
        return *cell;
    }

    // A new name: not empty, at most 21 characters, no control characters
    // and nothing the lesson's code page cannot hold, none of the characters
    // that join the names of merged cells, and not in use.
    std::string NewName(const std::string& name, const CCompCell* self) {
        std::string problem;
        const std::optional<std::string> checked = form::NameBytes(name, &problem);
        if (!checked) {
            Refuse(problem);
        }
        const std::string& bytes = *checked;
        // The length is measured after the conversion, where one character is one byte: an "é"
        // takes two bytes in the script but counts as one here. 21 characters leave room for a
        // closing zero in the 22-byte name field of a stored cell.
        if (bytes.empty() || bytes.size() > 21) {
            Refuse("a name has 1 to 21 characters: \"" + name + "\"");
        }
        if (bytes.find_first_of("()+|") != std::string::npos) {
            Refuse("a name may not hold ( ) + or |: \"" + name + "\"");
        }
        // Rename passes the cell itself as self, so giving a cell the name it already has is no
        // clash. Place passes null, so any cell of that name refuses the line.
        const CCompCell* other = net_->circuit.GetCell(bytes);
        if (other && other != self) {
            Refuse("the circuit already has a cell named \"" + name + "\"");
        }
        return bytes;
    }

    // x,y with each side a number or NAME.K, or NAME.K alone.
    VPoint Point(const std::string& text) {
        // Splits at the first comma; without one, the text must be a terminal. "R1.2,40" takes x
        // from the second terminal of R1 and sets y to 40.
        const size_t comma = text.find(',');
        if (comma == std::string::npos) {
            return Terminal(text);
        }
        auto side = [&](const std::string& part, bool x) {
            // A dot makes the side a terminal reference, of which only the matching coordinate is
            // used. A decimal such as 3.5 therefore goes to Terminal, which refuses it because 5
            // is no terminal number.
            if (part.find('.') != std::string::npos) {
                const VPoint p = Terminal(part);
                return x ? p.x : p.y;
            }
            return Number(part);
        };
        return VPoint{side(text.substr(0, comma), true), side(text.substr(comma + 1), false)};
    }

    VPoint Terminal(const std::string& text) {
        // The last dot counts, so a cell name may itself hold dots: "A.b.2" is terminal 2 of the
        // cell "A.b". Exactly one character, 1 or 2, may follow it.
        const size_t dot = text.rfind('.');
        if (dot == std::string::npos || dot + 2 != text.size() ||
            (text[dot + 1] != '1' && text[dot + 1] != '2')) {
            Refuse("\"" + text + "\" is not a point: write x,y or NAME.1 / NAME.2");
        }
        const CCompCell& cell = Cell(text.substr(0, dot));
        const int k = text[dot + 1] - '1';
        // k counts from 0, so ".2" on a cell with a single connection point is refused before the
        // array is read.
        if (k >= cell.ConnectionPointCount()) {
            Refuse("\"" + text.substr(0, dot) + "\" has only one terminal");
        }
        // Read from the cell's present layout, so after a move the same reference gives the new
        // position.
        return cell.draw.points[k];
    }

    static std::string Show(const VPoint& p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")";
    }

    void Place(const std::vector<std::string>& words) {
        std::vector<std::string> args(words.begin() + 1, words.end());
        std::string name;
        // The optional name is taken off the end before the arguments are counted. "place MODEL 10
        // 20 1 as R5" has six arguments, and the four left are model, x, y and orientation.
        if (args.size() >= 2 && args[args.size() - 2] == "as") {
            name = args.back();
            args.resize(args.size() - 2);
        }
        if (args.size() < 3 || args.size() > 4) {
            Refuse("write place MODEL X Y [ORIENTATION] [as NAME]");
        }
        uint32_t model = 0;
        try {
            // A word made of digits alone is handed over as a JSON number, any other as a JSON
            // string, so one lookup serves both ids and names. An id too large for 64 bits makes
            // stoull throw out_of_range, which is answered below.
            const bool digits = args[0].find_first_not_of("0123456789") == std::string::npos;
            model = AuthoringModel(digits ? Json(std::stoull(args[0])) : Json(args[0]), "model");
        } catch (const JsonLessonError& e) {
            Refuse(e.what());
        } catch (const std::out_of_range&) {
            Refuse("the model library has no component with the id " + args[0]);
        }
        // A wire needs two end points, while place gives just one, so wires have their own verb.
        if (model == kModelShort) {
            Refuse("wires are drawn with: wire P1 P2");
        }
        const VPoint at{Number(args[1]), Number(args[2])};
        int orientation = 0;
        if (args.size() == 4) {
            orientation = Number(args[3]);
            if (orientation < 0 || orientation > 3) {
                Refuse("an orientation is 0 to 3 quarter turns");
            }
        }
        // The name is checked before the tool is touched. An empty string stands for a line that
        // gives no name.
        const std::string bytes = name.empty() ? std::string() : NewName(name, nullptr);
        // The order matters: the tool is chosen before its template cell is fetched, the template
        // is turned before it is laid out, and it is laid out at the point before
        // PlaceFromTemplate puts it into the circuit.
        edit_.SetTool(model);
        edit_.TemplateCell()->draw.orientation = orientation;
        LayOutTemplateAt(*net_, edit_, view_, at, bytes);
        CCompCell* placed = nullptr;
        if (PlaceFromTemplate(*net_, edit_, view_, host_, &placed) != EditOutcome::Done) {
            Refuse(std::string("a ") + AuthoringModelName(model) + " cannot lie at " + Show(at) +
                   ": it would overlap another part or leave the circuit's area");
        }
    }

    void Wire(const std::vector<std::string>& words) {
        if (words.size() < 3) {
            Refuse("missing arguments: write wire P1 P2 [P3 ...]");
        }
        std::vector<VPoint> points;
        for (size_t i = 1; i < words.size(); ++i) {
            // All points are read before the first piece is drawn, so NAME.1 means the terminal as
            // it was before this line, and a bad point stops the line with nothing drawn.
            points.push_back(Point(words[i]));
        }
        // n points give n - 1 wires: 0,0 40,0 40,30 draws one from (0, 0) to (40, 0) and one from
        // (40, 0) to (40, 30). Each piece is a drawing operation of its own, so one line can
        // record more than one undo point.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const VPoint a = points[i];
            const VPoint b = points[i + 1];
            if (a.x == b.x && a.y == b.y) {
                Refuse("a wire from " + Show(a) + " to the same point has no length");
            }
            if (DrawWire(*net_, edit_, view_, host_, a, b) != EditOutcome::Done) {
                Refuse("no wire can run from " + Show(a) + " to " + Show(b) +
                       ": it would cross a part or leave the circuit's area");
            }
        }
    }

    void Move(CCompCell& cell, int dx, int dy, int turns) {
        // Rotate comes through here as well, so this turns wires away for both verbs.
        if (cell.IsShort()) {
            Refuse("\"" + voltaria::platform::DecodeCp1252(cell.Name()).toStdString() +
                   "\" is a wire: wires are not moved, draw them again");
        }
        const EditOutcome outcome = MoveComponent(*net_, edit_, view_, host_, cell, dx, dy, turns);
        // Just these two outcomes refuse the line, with different reasons; any other passes.
        // Place, Wire and Split are stricter and accept nothing but Done.
        if (outcome == EditOutcome::Refused) {
            Refuse("this component cannot be moved");
        }
        if (outcome == EditOutcome::TakeBack) {
            Refuse(std::string(turns ? "turned" : "moved") +
                   " there it would overlap another part or leave the circuit's area");
        }
    }

    void Select(const std::vector<std::string>& words) {
        // "all" is tested before the count check, because this form has two words where the
        // rectangle has five.
        if (words.size() == 2 && words[1] == "all") {
            SelectAll(*net_, edit_, view_, host_);
            return;
        }
        Count(words, 5, 5, "select X1 Y1 X2 Y2 or select all");
        // The corners are passed on in the order written; they are not sorted here.
        const VRect band{Number(words[1]), Number(words[2]), Number(words[3]), Number(words[4])};
        SelectInRect(*net_, edit_, view_, host_, band);
    }

    void Copy() {
        // Checked before the clipboard is touched, so a copy or cut without a selection leaves the
        // earlier clipboard as it was.
        if (edit_.Selection().empty()) {
            Refuse("nothing is selected");
        }
        net_->CopySelection(edit_, view_, host_.LessonKey());
    }

    void Paste(int x, int y) {
        if (edit_.Clipboard().IsEmpty()) {
            Refuse("the clipboard is empty: copy or cut first");
        }
        // PasteCells answers 1 when the cells were put in; anything else refuses the line.
        if (net_->PasteCells(view_, host_, edit_, x, y) != 1) {
            Refuse("the clipboard cannot be pasted at " + Show(VPoint{x, y}) +
                   ": it would overlap other parts or leave the circuit's area");
        }
    }

    void Delete(CCompCell* cell) {
        // The delete operation works on the selection, so a named cell is selected first and both
        // forms of the command end in the same call.
        if (cell) {
            edit_.Select(*net_, {cell});
        } else if (edit_.Selection().empty()) {
            Refuse("nothing is selected: write delete NAME, or select first");
        }
        net_->DeleteSelection(host_, edit_, view_, kUndoKindDelete);
    }

    void Split(CCompCell& wire, VPoint p) {
        if (!wire.IsShort()) {
            Refuse("only a wire can be split");
        }
        // The point may come from any numbers in range; whether it lies on the wire and between
        // its ends is decided by SplitWireAt.
        if (SplitWireAt(*net_, edit_, view_, host_, wire, p) != EditOutcome::Done) {
            Refuse("the wire cannot be split at " + Show(p) +
                   ": that is one of its ends or off it");
        }
    }

    void Value(const std::vector<std::string>& words) {
        if (words.size() < 4) {
            Refuse("missing arguments: write value NAME FIELD TEXT");
        }
        CCompCell& cell = Cell(words[1]);
        std::string text;
        // The text is everything after the field name, put together again with single spaces.
        // "value R1 FIELD 10 k" gives "10 k", and a longer run of blanks shrinks to one.
        for (size_t i = 3; i < words.size(); ++i) {
            text += (i > 3 ? " " : "") + words[i];
        }
        // The field is wrapped in a JSON object with one member, so the script's values pass
        // through AuthoringValues like those of an authored cell.
        Json values = Json::object();
        const bool isSwitch = cell.modelId == voltmdls::kModelSwitch;
        // The words true and false become JSON booleans whatever the field is. Everything else
        // stays a string, numbers included, and is left to AuthoringValues to read.
        if (text == "true" || text == "false") {
            values[words[2]] = text == "true";
        } else {
            values[words[2]] = text;
        }
        // All the work is done on a copy. The cell in the circuit stays as it is until the values
        // have been accepted and checked.
        CCompCell edited(cell);
        try {
            AuthoringValues(edited, values, words[1]);
        } catch (const JsonLessonError& e) {
            Refuse(e.where + ": " + e.what());
        }
        // The model is operated through its own edit call, and just when its state differs from
        // the one asked for: a switch that is already closed is left alone by "closed true".
        if (isSwitch && words[2] == "closed") {
            const auto* block = reinterpret_cast<const voltmdls::SwitchBlock*>(edited.data);
            if ((block->closed != 0) != (text == "true")) {
                char label[64] = {};
                MExRtBtnEditData(edited.modelIdx, edited.draw.cellRect, &edited, label, nullptr);
            }
        }
        if (MExCheckData(edited.modelIdx, &edited) == 0) {
            Refuse("the values of " + words[1] + " are out of the range its model accepts");
        }
        MExResetIdeal(edited.modelIdx, &edited);
        // The undo point must come before TakeEditedCell changes the circuit, so that a snapshot
        // holds the old values. It comes after the checks, so a refused line records none.
        host_.RecordUndo(kUndoKindProperties, true);
        net_->TakeEditedCell(host_, cell, edited);
        if (isSwitch) {
            // The switch's picture follows its state word.
            cell.draw.points[4] = edited.draw.points[4];
        }
        // The resistor's view is set again from its own state word once the new values are in the
        // cell. CompSetKeep leaves it where it is.
        if (cell.modelId == kModelResistor) {
            cell.MExSetResistorView(cell.draw.StateWord(), nullptr, VSize{0, 0}, font_,
                                    VPoint{0, 0}, CompSetKeep);
        }
    }

    void Rename(CCompCell& cell, const std::string& name) {
        const std::string bytes = NewName(name, &cell);
        // As in Value, the change is made on a copy, and the undo point is recorded before the
        // circuit takes it over.
        CCompCell edited(cell);
        edited.SetName(bytes);
        host_.RecordUndo(kUndoKindProperties, true);
        if (net_->TakeEditedCell(host_, cell, edited) != 1) {
            Refuse("the circuit already has a cell named \"" + name + "\"");
        }
        // The label is measured from the name, so the cell is laid out again in place; otherwise
        // later overlap tests would use the size of the old name.
        cell.MExSetDrawStruct(nullptr, VSize{0, 0}, font_, VPoint{0, 0}, CompSetKeep);
    }

    void Undo() {
        if (!doc_.CanUndo()) {
            Refuse("there is nothing to undo");
        }
        // A point recorded with keepSnapshots off has no snapshot to go back to. UndoReach is
        // meant to rule this out, so it is reported as an internal error and not as a mistake in
        // the script.
        if (doc_.UndoList().back().heldSnapshot < 0) {
            // The plan of the script (UndoReach) kept no snapshot here.
            throw voltaria::platform::InternalError("the undo point has no snapshot");
        }
        if (!doc_.Undo()) {
            Refuse("the undo snapshot cannot be read back");
        }
        // The undo has rebuilt the controls, so control_ and net_ would point at the objects from
        // before it. They must be replaced before another line runs.
        Attach();
    }

    CVL32EDoc& doc_;
    std::string circuitName_;
    const QFont* font_;
    // Must stay declared before host_: members are built in this order, and host_ is given a
    // reference to it.
    CEditState edit_;
    ToolEditHost host_;
    // Like net_, owned by the document and not by the runner. Attach sets both, together with
    // view_.
    COUT_VW_CrcCtl* control_ = nullptr;
    CElnNetwork* net_ = nullptr;
    EditView view_;
};

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    // A # cuts the line wherever it stands, even inside a word, so "as A#1" names the cell "A".
    // Without a #, find returns npos and substr keeps the whole line.
    std::istringstream in(std::string(line.substr(0, line.find('#'))));
    std::string word;
    // Splitting at white space also drops the carriage return of a Windows line end. There is no
    // quoting, so a cell whose name holds a blank cannot be addressed by a script.
    while (in >> word) {
        words.push_back(word);
    }
    return words;
}

// Scripts are UTF-8 text: a byte that is not, or a control character other
// than a tab (or the carriage return of a Windows line end), refuses the
// line, naming the byte, rather than reaching a name as something else.
void CheckLineText(std::string_view line) {
    char text[96];
    // The whole line is checked, its comment included. Columns count bytes from 1, so a character
    // of two bytes before the bad one moves the number on by two.
    const size_t bad = voltaria::platform::FindNonUtf8(line);
    if (bad != std::string_view::npos) {
        std::snprintf(text, sizeof text,
                      "the byte 0x%02X at column %zu is not UTF-8 (scripts are UTF-8 text)",
                      static_cast<unsigned>(static_cast<unsigned char>(line[bad])), bad + 1);
        Refuse(text);
    }
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
            std::snprintf(text, sizeof text, "the control byte 0x%02X at column %zu", c, i + 1);
            Refuse(text);
        }
    }
}

// Verbs whose every successful line records at least one undo point, and
// the verb that takes one back.
bool RecordsUndo(const std::string& verb) {
    // A verb listed here that recorded no point would be harmful: UndoReach would count it as
    // absorbing an undo and drop the snapshot of an earlier line that the undo really goes back
    // to. A recording verb left out only makes it keep more snapshots than needed.
    static const std::set<std::string> verbs{"place", "wire",   "move",  "rotate", "cut",
                                             "paste", "delete", "split", "value",  "rename"};
    return verbs.count(verb) != 0;
}

// For each line, whether an undo further on can reach the points it
// records. Counting each recording line as one point (it records at least
// one) and each undo as taking one back, the points of line i are reached
// only when, at some undo after it, more undos than recording lines have
// come since; otherwise the line's snapshots would never be read, and
// writing the whole lesson for each of them is what makes long scripts
// slow. (Dropping the oldest points of a full list only makes fewer
// reachable.)
std::vector<bool> UndoReach(const std::vector<std::vector<std::string>>& lines) {
    std::vector<bool> reach(lines.size(), false);
    // best: the largest balance of undos over recording lines, over every
    // stretch that starts after the line.
    long long best = std::numeric_limits<long long>::min() / 2;
    // Runs from the last line to the first, so best already covers everything after line i when
    // that line is reached.
    for (size_t i = lines.size(); i-- > 0;) {
        // Read before best takes in line i itself, because a line is reached only by undos that
        // follow it.
        reach[i] = best >= 1;
        const std::string verb = lines[i].empty() ? std::string() : lines[i][0];
        const int step = verb == "undo" ? 1 : RecordsUndo(verb) ? -1 : 0;
        // A stretch that starts at this line either ends here or goes on into the best one after
        // it. For place, move, undo the undo makes best 1, so move is reached; move brings it to
        // 0, so place is not. With a second undo best is 2, then 1, and both are reached.
        best = step + std::max(0LL, best);
    }
    return reach;
}

// Long scripts say how far they are, every few seconds, on standard error.
class Progress {
public:
    // The clock starts when the object is built, so a run shorter than two seconds prints nothing.
    Progress(std::string script, size_t lines) : script_(std::move(script)), lines_(lines) {}
    void At(size_t line) {
        // The clock is read only at line numbers divisible by 1024, which keeps the cost low for
        // long scripts. A message needs both such a line and two seconds since the last one.
        if ((line & 1023) != 0) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ >= std::chrono::seconds(2)) {
            std::fprintf(stderr, "odctool: edit: %s: line %zu of %zu\n",
                         voltaria::platform::Printable(script_).c_str(), line, lines_);
            last_ = now;
        }
    }

private:
    std::string script_;
    size_t lines_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// The script's text: a regular file or standard input, up to the size
// limit, without the byte-order mark some editors write first.
std::optional<std::string> ReadScript(const std::string& script) {
    voltaria::platform::InputRefusal refusal;
    const std::optional<QByteArray> bytes =
        script == "-" ? voltaria::platform::ReadDescriptor(STDIN_FILENO, kMaxScriptSize, refusal)
                      : voltaria::platform::ReadRegularFile(script, kMaxScriptSize, refusal);
    if (!bytes) {
        std::fprintf(
            stderr, "odctool: edit: cannot read the script %s: %s\n",
            voltaria::platform::Printable(script == "-" ? "from standard input" : script).c_str(),
            refusal.reason.c_str());
        return std::nullopt;
    }
    std::string text = bytes->toStdString();
    // Comparing with rfind at position 0 tests the start of the text alone. Left in place, the
    // three bytes would stick to the first verb and make it unknown.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    return text;
}

int Edit(const std::vector<std::string>& args, const GlobalOptions& options) {
    if (WantsHelp(args)) {
        PrintHelp(kEditUsage);
        return 0;
    }
    std::string input, output, circuit, script;
    bool haveScript = false;
    for (size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        // Fetches the value that follows an option and moves k past it, so the loop does not take
        // it for an argument. If there is none, it prints the message itself and throws an empty
        // ScriptError, which merely carries control to the return below.
        auto value = [&](const char* what) -> const std::string& {
            if (k + 1 >= args.size()) {
                std::fprintf(stderr, "odctool: edit: %s needs %s\n", arg.c_str(), what);
                throw ScriptError("");
            }
            return args[++k];
        };
        try {
            if (arg == "-o" || arg == "--output") {
                output = value("a file name");
            } else if (arg == "--circuit") {
                circuit = value("a circuit name");
            } else if (arg == "--script") {
                script = value("a file name or -");
                // Kept apart from the text, so that an option given with an empty name is not
                // reported as missing.
                haveScript = true;
            } else if (arg.rfind("-", 0) == 0 && arg.size() > 1) {
                std::fprintf(stderr, "odctool: edit: unknown option \"%s\"\n", arg.c_str());
                return 2;
            } else if (input.empty()) {
                input = arg;
            } else {
                std::fprintf(stderr, "odctool: edit takes one lesson\n");
                return 2;
            }
        } catch (const ScriptError&) {
            return 2;
        }
    }
    if (input.empty() || output.empty() || !haveScript) {
        std::fprintf(stderr, "odctool: edit needs LESSON, -o OUT.odc and --script FILE|-\n");
        return 2;
    }
    // The script is read before the lesson is opened, so an unreadable script ends the command
    // without loading anything.
    const std::optional<std::string> scriptText = ReadScript(script);
    if (!scriptText) {
        return 2;
    }
    const std::string scriptName = voltaria::platform::Printable(script);
    auto lesson = OpenLesson(input, options.screen);
    if (!lesson) {
        return 2;
    }
    CVL32EDoc& doc = *lesson->doc;
    std::vector<COUT_VW_CrcCtl*> circuits;
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        if (auto* c = dynamic_cast<COUT_VW_CrcCtl*>(doc.controls.At(i))) {
            // Without --circuit only circuits that are not bare are candidates, so a lesson with
            // one of these and two bare ones needs no name. With --circuit a bare one can be
            // chosen too; the names are compared in UTF-8, as the option was typed.
            if (circuit.empty() ? c->bare == 0 : Utf8(c->Name()) == circuit) {
                circuits.push_back(c);
            }
        }
    }
    if (circuits.empty()) {
        std::fprintf(stderr, "odctool: edit: %s has no circuit %s\n", input.c_str(),
                     circuit.empty() ? "to edit" : ("named \"" + circuit + "\"").c_str());
        return 2;
    }
    if (circuits.size() > 1) {
        std::fprintf(stderr, "odctool: edit: %s has several circuits: name one with --circuit\n",
                     input.c_str());
        return 2;
    }
    // The labels are measured in the font the circuit window draws them in,
    // also in circuits an undo reads back.
    static const QFont font = voltaria::platform::DrawingFont();
    // The address is kept by the lesson's application object, so the font is static and outlives
    // it.
    lesson->app->drawingFont = &font;
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < scriptText->size();) {
        // Without a further line break find returns npos, and the minimum turns that into the end
        // of the text. A break at the very end adds no empty line: "a\nb\n" gives two lines. The
        // views point into scriptText, which must stay unchanged while they are used.
        const size_t end = std::min(scriptText->find('\n', at), scriptText->size());
        lines.push_back(std::string_view(*scriptText).substr(at, end - at));
        at = end + 1;
    }
    std::vector<std::vector<std::string>> words;
    words.reserve(lines.size());
    for (const std::string_view line : lines) {
        // Every line is split before any is run, since UndoReach has to look ahead.
        words.push_back(Words(line));
    }
    const std::vector<bool> reach = UndoReach(words);
    size_t lineNumber = 0;
    // Reads lineNumber when called, so it names the line being run. If the runner cannot be built,
    // no line has begun and the number is 0.
    const auto fail = [&](const char* why, int status) {
        std::fprintf(stderr, "%s:%zu: %s\n", scriptName.c_str(), lineNumber,
                     voltaria::platform::Printable(why).c_str());
        return status;
    };
    try {
        ScriptRunner runner(doc, circuits.front()->Name(), &font);
        Progress progress(script, lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            lineNumber = i + 1;
            progress.At(lineNumber);
            // Each line is checked when its turn comes, so the first bad line in script order is
            // the one reported.
            CheckLineText(lines[i]);
            if (!words[i].empty()) {
                // Has to precede Line, which records the undo points this flag applies to.
                runner.KeepSnapshots(reach[i]);
                runner.Line(words[i]);
            }
        }
    } catch (const ScriptError& e) {
        // Every failure of a line returns from here, so the write below is reached only when the
        // whole script has succeeded.
        return fail(e.what(), kExitUnusable);
    } catch (const SnapshotError& e) {
        // A snapshot that could not be kept has its own status, because the script itself may be
        // sound.
        return fail(e.what(), kExitFailed);
    } catch (const voltaria::platform::InternalError& e) {
        return fail(e.what(), kExitUnusable);
    }
    // The undo points served the script alone, and nothing after this line goes back to them.
    doc.ClearUndo();
    std::string error;
    if (!doc.WriteFile(output, &error)) {
        std::fprintf(stderr, "odctool: edit: cannot write %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

// Nothing here calls Edit: it is handed to this object, which is built with the program's other
// static objects.
const CommandRegistration kEditCommand({"edit", kEditUsage, Edit, 25});

} // namespace

} // namespace odctool
