// The editing state that every circuit control of a page shares, and what the
// editing operations need of the window and of the document.
//
// The main frame owns one CEditState. A circuit window describes itself to
// the operations with an EditView (its rectangles, scroll offset and a way to
// repaint part of itself), never as a widget; the document and the frame
// answer through CEditHost (undo points, the modified mark, the beep). The
// command-line tool and the tests fill both without any window.
#pragma once

#include "voltaria/circuit/elnarray.h"
#include "voltmdls/records.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCompCell;
class CElnNetwork;

namespace voltaria::circuit {

// Editing modes, as the frame numbers them.
enum EditMode : int {
    kModeNone = 0,      // an operation was abandoned by leaving the control
    kModeSelect = 1,    // nothing selected
    kModeGroup = 2,     // a group is selected
    kModeMoveGroup = 3, // the selected group is being moved
    kModeFocus = 4,     // one component has the focus
    kModePlace = 5,     // a new component is being placed
    kModeWire = 7,      // a wire is being drawn from a connection point
    kModeMove = 8,      // the focused component is being moved
    kModeRebuild = 9,   // the circuit is being rebuilt (transient)
    kModeDelete = 10,   // components are being deleted (transient)
    kModePaste = 11,    // the next click places the clipboard
    kModeSlider = 12,   // a rheostat's slider is being dragged
};

// Cursors (the application's cursor resources).
inline constexpr int kCursorArrow = 148;
inline constexpr int kCursorPlace = 149;
inline constexpr int kCursorMove = 150;
inline constexpr int kCursorPaste = 151;
inline constexpr int kCursorStretch = 152;

// Placement verdicts.
inline constexpr int kVerdictRefused = 3;
inline constexpr int kVerdictFree = 4;
inline constexpr int kVerdictSnapped = 5;

// Undo kinds the editing records (the document's numbers).
inline constexpr int kUndoKindMove = 20;
inline constexpr int kUndoKindCut = 21;
inline constexpr int kUndoKindDelete = 22;
inline constexpr int kUndoKindPaste = 23;
inline constexpr int kUndoKindProperties = 25;
inline constexpr int kUndoKindCreate = 26;

// String 9022, shown when a component is given a name already in use.
inline constexpr int kStrDuplicateName = 9022;
const char* DuplicateNameText();

// The placement verdict of a component being placed or moved, with the point
// each of its connection points snaps to.
struct PlacementRecord {
    int verdict = kVerdictFree;
    bool snaps[5] = {};
    VPoint snapTo[5] = {};
};

// One mark the window paints at a connection point while a component is
// dragged: a circle or a square filling `box`, in the colour 0xRRGGBB.
struct PlacementMark {
    enum Shape { Circle, Square };
    Shape shape = Circle;
    VRect box{};
    uint32_t rgb = 0;
};

// What a circuit window tells the editing operations about itself, and the
// settings of its circuit control that they apply.
struct EditView {
    // The client rectangle, and the part of it below the caption bar where
    // cells lie (the whole client area of a bare circuit).
    VRect client{};
    VRect cellArea{};
    VPoint scroll{0, 0};
    // The grab offset of a drag: the size argument of the models' layout.
    VSize grabOffset{0, 0};
    // Repaints a rectangle of the window (cell coordinates); may be empty.
    std::function<void(const VRect&)> invalidate;

    // The circuit control.
    std::string circuitName;
    bool bare = false;
    bool stopwatchShown = true;
    int presentation = 1;
    int colourCode = 0; // kColourCodeMarker when resistors show colour bands

    void Invalidate(const VRect& r) const {
        if (invalidate) {
            invalidate(r);
        }
    }
};

// The document and frame side of an edit.
class CEditHost {
public:
    virtual ~CEditHost();
    // Records an undo point: a snapshot of the document before the change.
    virtual void RecordUndo(int kind, bool keepFocus) = 0;
    virtual void MarkModified() = 0;
    // The system's default beep (a paste that finds no place, a selection).
    virtual void Beep() {}
    virtual void ShowFloatingBars(bool /*show*/) {}
    // A running circuit (pass 1) was changed: run it again and refresh the
    // controls that show it.
    virtual void CircuitChanged(CElnNetwork& /*network*/) {}
    // Closes the component viewer of a cell about to be deleted.
    virtual void CloseViewer(CCompCell& /*cell*/) {}
    // The lesson open now, as a value that changes whenever another lesson is
    // opened (an undo keeps it), and whether it still shows a circuit control
    // of that name: a clipboard from another lesson or a closed window is not
    // pasted.
    virtual uint64_t LessonKey() const = 0;
    virtual bool HasCircuit(std::string_view name) const = 0;
};

// Where the clipboard's cells were copied from.
struct ClipboardSource {
    uint64_t lessonKey = 0;
    std::string circuit;
    bool bare = false;
};

class CEditState {
public:
    explicit CEditState(int smallUnit = 4);
    ~CEditState();
    CEditState(const CEditState&) = delete;
    CEditState& operator=(const CEditState&) = delete;

    // The pick tolerance (screen width / 160) and the tolerances made from it.
    void SetSmallUnit(int smallUnit);
    int SmallUnit() const { return smallUnit_; }
    int WireTolX() const { return smallUnit_ - 1; }       // t
    int WireTolY() const { return smallUnit_ - 1; }       // t'
    int ComponentTol() const { return smallUnit_ + 1; }   // u
    int SelectionMargin() const { return smallUnit_; }
    int PickTolerance() const { return smallUnit_; }

    // The component tool: 600 draws wires, a model id above it places that
    // component. The template cell is a cell of that model (none for 600),
    // its orientation kept when the same tool is chosen again.
    void SetTool(uint32_t modelId);
    uint32_t Tool() const { return tool_; }
    CCompCell* TemplateCell() const { return template_.get(); }

    // The selection, kept by cell id so that a selection can never point at
    // a cell that an undo or a delete took away. Selected cells carry flag
    // 0x80 while selected.
    void Select(CElnNetwork& network, const std::vector<CCompCell*>& cells);
    void ClearSelection();
    // The selected cells still in the circuit, in selection order.
    std::vector<CCompCell*> Selection() const;
    CElnNetwork* SelectionNetwork() const { return selectionNet_; }
    // 1 one component, 2 a group, 0 nothing.
    int SelectionKind() const;
    VRect selectionRect{};

    // The clipboard list (owned copies), the size of the selection it was
    // copied from, and its source.
    CElnArray& Clipboard() { return clipboard_; }
    const CElnArray& Clipboard() const { return clipboard_; }
    void ClearClipboard();
    VSize clipboardSize{0, 0};
    ClipboardSource clipboardSource;

    // A network is going away: any reference to it is dropped.
    void NetworkDestroyed(const CElnNetwork* network);

    int mode = kModeSelect;
    // What an operation abandoned by leaving its control was doing: the
    // tool and the mode to resume when the pointer comes back.
    uint32_t rememberedTool = 600;
    int rememberedMode = kModeSelect;
    CElnNetwork* focusedNetwork = nullptr;
    PlacementRecord placement;
    // The marker rectangle of the focused component (cell rectangle grown by
    // the selection margin).
    VRect markerRect{};

private:
    int smallUnit_ = 4;
    uint32_t tool_ = 600;
    std::unique_ptr<CCompCell> template_;
    CElnNetwork* selectionNet_ = nullptr;
    std::vector<int32_t> selection_;
    CElnArray clipboard_;
};

} // namespace voltaria::circuit
