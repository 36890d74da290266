// Records shared by the simulator and the model library.
//
// The simulator owns every cell; the model library reads and writes the
// fields below in place. Their order is part of the contract between the two,
// so fields are only ever appended where a comment allows it.
#pragma once

#include "voltaria/ccmplx.h"

#include <cstdint>

// Plain geometry, as the drawing records store it.
struct VPoint {
    int32_t x;
    int32_t y;
};
struct VSize {
    int32_t cx;
    int32_t cy;
};
struct VRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

inline constexpr int32_t kIntMax = 2147483647;
// State word of a cell showing its normal picture.
inline constexpr int32_t kNormalStateMarker = 0x7FFFFFFE;
// State word asking a resistor for colour bands instead of its value.
inline constexpr int32_t kColourCodeMarker = 210155;
// Display flags of a freshly reset cell.
inline constexpr uint32_t kDefaultDisplayFlags = 0x03FF063F;

// Analysis record: one per circuit, passed to every operation that may depend
// on the state of the analysis.
struct _strAnlZ {
    int32_t status = 0;          // 1 when the circuit passed the network checks
    int32_t sweeping = 0;        // 1 while a run or sweep is in progress
    int32_t pass = 0;            // 0 none, 1 or 2 results of that pass, 3 failed
    int32_t ticking = 0;         // 1 during the timer's battery step
    int32_t changed = 0;         // 1 when the circuit must be analysed again
    int32_t elapsedTime = 0;     // seconds of this run
    int32_t accumulatedTime = 0; // seconds of earlier runs
    double timeStep = 1.0;       // simulated hours per timer second
};

// Drawing record, embedded in every cell. The five connection points of a
// cell are points[0..4]: the two terminals, then the four model-point words
// (points[2], points[3]), then the two model-extra words (points[4]); the
// second model-extra word (points[4].y) doubles as the state word.
struct _str_DRAWCOMP {
    int32_t cellId = 0;      // first word: the cell id, not read by the library
    int32_t orientation = 0; // 0..3 quarter turns; a short: 0, 1 or 4 (a point)
    VRect cellRect{};
    VRect bmpRect{};
    VRect labelRect{};
    VPoint points[5]{};
    uint32_t flags = 0;
    char* label = nullptr; // the cell's name, zero-terminated, owned by the cell
    int32_t presentation = 0; // 1 icons (picture set 1), otherwise symbols (set 2)
    int32_t frame1 = 0;
    int32_t frame2 = 0;

    VPoint& Terminal(int i) { return points[i]; }
    const VPoint& Terminal(int i) const { return points[i]; }
    // Model points as four words (x1, y1, x2, y2).
    int32_t& ModelPoint(int i) { return (i < 2 ? &points[2].x : &points[3].x)[i % 2]; }
    int32_t& ModelExtra(int i) { return i == 0 ? points[4].x : points[4].y; }
    int32_t& StateWord() { return points[4].y; }
    int32_t StateWord() const { return points[4].y; }
};

// Display flags the library reads.
inline constexpr uint32_t kFlagLabelEditable = 0x10;
inline constexpr uint32_t kFlagSelected = 0x80;

// The fields of a cell the model library works on, in this order. The
// simulator's cell class derives from this and adds its own fields after it.
struct CCompCellCore {
    uint32_t modelId = 600;
    int32_t modelIdx = 0;
    unsigned char* data = nullptr; // model data block, owned by the cell
    int32_t sign = 1;
    int32_t normDepth = 0;
    CCmplx voltage;
    CCmplx current;
    CCmplx admittance;
    _str_DRAWCOMP draw;
};

// Neighbours of one cell: for each of its connection points, the other cells
// with a connection point at the same grid position. MExPointInAir reads the
// counts only, and a caller that has only the counts may leave items null.
struct _strConList {
    void** items = nullptr; // cells of the simulator, or null
    int32_t count = 0;
};
struct _strCONDESCRIPT {
    _strConList lists[5];
};

// Where a picture goes relative to the point given to the layout.
enum CompSet : int32_t {
    CompSetCentre0 = 0,
    CompSetCentre1 = 1,
    CompSetCentre2 = 2,
    CompSetKeep = 3,
    CompSetFromCellOrigin = 4,
    CompSetMinusSize = 5,
    CompSetFirstTerminal = 6,
    CompSetSecondTerminal = 7,
    CompSetRefresh8 = 8,
    CompSetRefresh9 = 9,
    CompSetRefresh10 = 10,
};

#pragma pack(push, 1)
// Defaults of a graph variable, as the library fills them.
struct _strGrphDefaults {
    uint32_t colour;
    int32_t zero1;
    double start;
    double end;
    double step;
    char unit[6];
    double further1;
    double further2;
    int32_t zero2;
    int32_t zero3;
    double final1;
    double final2;
};
static_assert(sizeof(_strGrphDefaults) == 78);

// The leading fields of a graph variable, byte for byte; the graph variable of
// the document embeds this at its start.
struct _strGrphVar {
    int32_t ownerValue;
    int32_t circuitId;
    int32_t componentId;
    int32_t quantityId;
    char name[48];
    int16_t setting1;
    uint8_t setting2;
    char symbol[50];
    uint8_t setting3;
    _strGrphDefaults defaults;
};
#pragma pack(pop)
