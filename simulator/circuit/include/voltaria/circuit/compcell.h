// One cell of a circuit: a component, a wire (a short, model 600) or a ground
// point (model 601).
//
// The fields the model library works on come first (CCompCellCore, shared
// with the library); the simulator's own fields follow. The cell owns its
// model data block and its name; the drawing record's label pointer always
// points at that name.
#pragma once

#include "voltaria/circuit/object.h"
#include "voltmdls/ids.h"
#include "voltmdls/records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CCircBranch;
class CElnArray;
class CElnNetwork;
class QFont;
class QImage;
class QPainter;
class QWidget;

// Model ids, one-port types and display flags the simulator itself tells
// apart (named once, in the model library's header).
using voltmdls::kModelBattery;
using voltmdls::kModelCurrentSource;
using voltmdls::kModelDiode;
using voltmdls::kModelGround;
using voltmdls::kModelPseudoImpedance;
using voltmdls::kModelResistor;
using voltmdls::kModelShort;
using voltmdls::kModelSwitch;
using voltmdls::kPortControlled;
using voltmdls::kPortCurrentSource;
using voltmdls::kPortDiode;
using voltmdls::kPortImpedance;
using voltmdls::kPortMeter;
using voltmdls::kPortVoltageSource;

// Property that every source, pseudo source, diode and pseudo diode has.
inline constexpr unsigned kPropertySource = 1501;

using voltmdls::kFlagBatteryDischarge;
using voltmdls::kFlagViewerOpen;

// One quantity a component viewer lists.
struct CContextEntry {
    uint32_t contextId = 0;
    int32_t width = 7;
    int32_t decimals = 2;
    std::string idText; // title of the context id
    std::string unit;   // first unit of its units list
};

// Which ends WireRelation found involved.
struct WireEnds {
    bool a1 = false;
    bool a2 = false;
    bool b1 = false;
    bool b2 = false;
};

class CCompCell : public CCompCellCore, public CObject {
    VOLT_DECLARE_DYNCREATE(CCompCell)
public:
    // A short.
    CCompCell();
    explicit CCompCell(uint32_t modelId);
    // A cell of the model whose data block, drawing record, sign and viewer
    // settings the caller fills at once (a reader of stored cells): the block
    // is allocated zeroed but not reset, and no context entries are made.
    struct Unfilled {};
    CCompCell(uint32_t modelId, Unfilled);
    // Deep copy with a new cell id: the model, the results, the sign, the
    // drawing record with flags and name, the data block and, for cells that
    // have them, the viewer settings and context entries. The normalisation
    // depth starts at 0.
    CCompCell(const CCompCell& other);
    CCompCell& operator=(const CCompCell&) = delete;
    ~CCompCell() override;

    // Binds the cell to a model: a fresh, reset data block, the viewer closed
    // and unplaced, the context entries of the model. An unknown id binds a
    // short. 0 when the data block cannot be allocated.
    int BindModel(uint32_t modelId, int width = 7, int decimals = 2);

    const std::string& Name() const { return name_; }
    void SetName(std::string_view name);

    // Gives the cell the first name, starting from its model's label (or from
    // its current name), that no cell of the list carries: R, R1, R2, ...
    // The viewer caption is emptied. Returns the name.
    std::string MakeUniqueName(const CElnArray& circuit, bool fromCurrentName);

    // The name, followed by "in" and the circuit control's caption (its name
    // when the caption is empty) when the lesson shows more than one circuit
    // control that is not bare.
    std::string DisplayName(int visibleCircuitControls, std::string_view controlCaption,
                            std::string_view controlName) const;

    int32_t CellId() const { return draw.cellId; }
    unsigned OnePortType() const;
    // How many connection points the model has (2, 1 for a ground, 5 for a
    // controlled pseudo cell).
    int ConnectionPointCount() const;
    bool IsShort() const { return modelId == kModelShort; }
    bool IsGround() const { return modelId == kModelGround; }
    // Shorts, grounds and pseudo impedances carry no viewer settings and no
    // context entries.
    static bool HasNoViewer(uint32_t modelId);
    // Two of the first connection points (2 for a short, 5 otherwise) lie on
    // one point; the scan stops at a point whose x is INT_MAX.
    bool IsSelfShorted() const;
    bool IsComposite() const;

    // Bytes the data block holds (at least the model's size).
    unsigned DataSize() const { return dataSize_; }
    // Takes another model id and index while keeping the data block as it is
    // (the merge passes do this); the block only grows when the new model
    // needs more bytes, the new bytes zero.
    void ChangeModelKeepData(uint32_t modelId);

    // The model library's operations on this cell.
    void MExNormalData();
    void MExUnNormalData();
    int MExCheckData();
    int MExHaveProperty(unsigned property);
    CCmplx MExGetCompValue(unsigned valueId, _strAnlZ* anlz);
    void MExSetCompValue(unsigned valueId, CCmplx value, _strAnlZ* anlz);
    // `window` is the circuit window (with its grab offset as the size) or
    // null with a zero size; the font is the application's drawing font.
    void MExSetDrawStruct(QWidget* window, VSize size, const QFont* font, VPoint p, CompSet mode);
    void MExUpdateOneCell(QPainter* dc, const QFont* font, _strAnlZ* anlz);
    // Resistors only (the library ignores other cells).
    void MExSetResistorView(int stateWord, QWidget* window, VSize size, const QFont* font, VPoint p,
                            CompSet mode);

    // Editor tests.
    // Whether a rectangle touches the cell: a short by the box of its two ends
    // (edges included), any other cell by its bitmap rectangle and else by its
    // label rectangle, which sets *labelHit.
    bool HitTestRect(VRect rect, bool* labelHit = nullptr) const;
    // 1 when the two cells may lie where they are, 0 when this cell's picture
    // (shrunk by 2) touches the other cell. Cells at right angles never
    // overlap.
    int OverlapTest(const CCompCell& other) const;
    // 1 when a connection point of p that lies inside q's cell rectangle
    // (right and bottom edges excluded) meets q: it equals one of q's
    // connection points, or, q being a wire, lies on the wire where the two
    // cells cross. `lists`, when given, is an array of five lists; list i
    // receives q for each connection point i of p that touches it. Two wires
    // are an internal error (a message, answer 0).
    static int AreCellsConnected(const CCompCell& p, const CCompCell& q,
                                 CElnArray* lists = nullptr);
    // How wire a (ends a1, a2) and wire b (b1, b2) lie to each other:
    //   0 their boxes do not meet            5 parallel, a common end, each going its own way
    //   1 the same box                       6 parallel, a common end, b's far end within a
    //   2 parallel, overlapping partly       7 parallel, a common end, a's far end within b
    //   3 parallel, a within b               8 at an angle, a common end
    //   4 parallel, b within a               9 at an angle, crossing
    // `point` is the common end (5 to 8), the crossing point (9) or (0, 0).
    // `ends` marks the common ends (5 to 8), with the far end lying inside the
    // other wire (6, 7), or the ends lying within the other wire's extent
    // (2 to 4).
    static int WireRelation(const CCompCell& a, const CCompCell& b, WireEnds& ends, VPoint& point);

    // The direction arrow of a running circuit: which bitmap of the row and
    // where its top-left corner goes. False for orientations outside 0..3.
    bool DirectionArrow(int& bitmap, VPoint& topLeft) const;
    // Draws it from a table of arrow bitmaps, four per row.
    void DrawDirectionArrow(QPainter* dc, const std::vector<QImage>& arrows, int row) const;

    // The sign along its branch (+1 when the first terminal faces the branch's
    // first end), found by walking from the cell to `stops[0]` in the
    // network's NoShrtCircCopy; for a composite cell, once per member. No path
    // is an internal error.
    void SetSign(CElnNetwork& network, const VPoint stops[2]);

    // Analysis of a cell of the working copy.
    // The value (700 impedance, 701 EMF, 702 source current) of the cell's
    // composite expression, combined from its members by the model library;
    // `target`, when given, receives a copy of the combined cell.
    CCmplx CompositeValue(unsigned valueId, CElnNetwork& network,
                          std::unique_ptr<CCompCell>* target = nullptr);
    // Passes the solved branch down to the components the cell names; `role`
    // is 700 for a passive cell, 701 a voltage source, 702 a current source.
    // Results as UpdateFromResult; 0 when a result cannot be formed.
    int Distribute(unsigned role, const CCircBranch& branch, CElnNetwork& network);
    // On a circuit cell: stores its voltage, current and admittance and
    // applies its model's state rules. 1 normal, 2 a current of 1e-6 A or
    // more through an open switch, 4 the component changed state.
    int UpdateFromResult(CCmplx v, CCmplx i, char op, CElnNetwork& network,
                         const CCircBranch* branch = nullptr);

    int32_t viewerOpen = 0;
    int32_t viewerX = -999;
    int32_t viewerY = -999;
    std::string viewerCaption; // empty: the display name
    std::vector<CContextEntry> contextEntries;

private:
    void InitFields();
    void FreeData();
    // Binds the model of the id (a wire's where the id is unknown) and gives
    // the cell a zeroed data block of the model's size; false when memory
    // ran out (the message is shown).
    bool AllocateModelData(uint32_t id);
    void SyncLabel() { draw.label = name_.data(); }

    std::string name_;
    unsigned dataSize_ = 0;
};
