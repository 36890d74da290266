/*
 * Saves, loads and rescales a circuit control together with the network of cells it owns. Saving
 * puts the cells first and then a header with the title behind it; the header records where the
 * cells begin, so loading starts at the header and seeks back. On loading, the geometry and names
 * are checked in the raw bytes before the network builds a cell from them. Rescaling lets the base
 * class work first and then lays the cells out again in chains, so that terminals joined before
 * can stay joined.
 */
#include "voltaria/lesson/crcctl.h"

#include "binio.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lesson/lessonstrings.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"

#include <QIODevice>

#include <cstring>

VOLT_IMPLEMENT_DYNAMIC(COUT_VW_CrcCtl, COUT_VW_Control)

using voltaria::lesson::detail::FormatError;
using voltaria::lesson::detail::Input;
using voltaria::lesson::detail::Record;

namespace {

constexpr qint64 kCellsHeaderSize = 272;
constexpr qint64 kCellRecordSize = 832;
// The offsets below count from the start of a cell record. The drawing part begins at byte 34 with
// the orientation, and its coordinates follow as 32-bit words.
constexpr qint64 kCellName = 8;
constexpr int kCellNameSize = 22;
constexpr qint64 kCellDrawing = 34;
constexpr int32_t kCoordinateLimit = COUT_VW_CrcCtl::kCoordinateLimit;

// The geometry of every cell record, checked before the network lays any
// cell out: orientation 0 to 4; rectangles and the terminals in use within
// the coordinate limit (a ground uses one terminal). Names with control bytes
// are refused here too, as everywhere a name enters.
void CheckCellGeometry(const Input& in, qint64 cellsAt, const std::string& circuitName) {
    const int32_t count = in.I32(cellsAt, "cells count");
    const uint32_t first = in.U32(cellsAt + 4, "cells records");
    if (count < 0) {
        throw FormatError("the cells count of circuit \"" + circuitName + "\" is negative");
    }
    // The product is taken in 64 bits: the largest count times 832 is about 1.8e12, which would
    // wrap in 32 bits and let a huge count pass as a small one.
    in.Need(first, static_cast<qint64>(count) * kCellRecordSize, "cell records");
    for (int32_t i = 0; i < count; ++i) {
        const qint64 at = first + static_cast<qint64>(i) * kCellRecordSize;
        const uint32_t model = in.U32(at, "cell model");
        const int32_t orientation = in.I32(at + kCellDrawing, "cell orientation");
        bool ok = orientation >= 0 && orientation <= 4;
        // Word 0 is the orientation, so the loop starts at 1. Three rectangles of four words make
        // 12; one terminal adds x and y for 14, two terminals make 16.
        const int words = model == kModelGround ? 14 : 16; // rectangles, then terminals
        for (int w = 1; w <= words && ok; ++w) {
            const int32_t v = in.I32(at + kCellDrawing + 4 * w, "cell geometry");
            // Both limits are exclusive, as in CellsInsideLimit. The first bad word ends the loop,
            // since ok is part of its condition.
            ok = v > -kCoordinateLimit && v < kCoordinateLimit;
        }
        if (!ok) {
            throw FormatError("cell " + std::to_string(i + 1) + " of circuit \"" + circuitName +
                              "\" lies outside any page");
        }
        const char* name =
            reinterpret_cast<const char*>(in.At(at + kCellName, kCellNameSize, "cell name"));
        // A name may fill all 22 bytes with no terminating zero, so its length is found with
        // strnlen and never by running on into the next field.
        if (const std::string problem =
                voltaria::lesson::NameProblem(std::string_view(name, strnlen(name, kCellNameSize)));
            !problem.empty()) {
            throw FormatError("cell " + std::to_string(i + 1) + " of circuit \"" + circuitName +
                              "\": " + problem);
        }
    }
}

// Called from the constructors' initialiser lists, so owner is still being built and only its
// address may be relied on here. Without a document the network gets no message target and keeps
// the display it was created with.
std::unique_ptr<CElnNetwork> MakeNetwork(COUT_VW_CrcCtl* owner, CVL32EDoc* doc) {
    auto network = std::make_unique<CElnNetwork>(owner, doc ? &doc->messages : nullptr);
    if (doc) {
        network->display = doc->app.Display();
    }
    return network;
}

} // namespace

COUT_VW_CrcCtl::COUT_VW_CrcCtl(CVL32EDoc* doc)
    : COUT_VW_Control(kKindCircuit, doc), network(MakeNetwork(this, doc)) {}

COUT_VW_CrcCtl::COUT_VW_CrcCtl(const ControlRecord& record, CVL32EDoc* doc)
    : COUT_VW_Control(record, doc), network(MakeNetwork(this, doc)) {}

COUT_VW_CrcCtl::~COUT_VW_CrcCtl() = default;

// Returns the bytes written for cells, header and title together, or -1 on failure. start receives
// the position of the header, not the place where writing began, because the cells come first.
qint64 COUT_VW_CrcCtl::WriteDataBlock(QIODevice& file, qint64& start) const {
    const qint64 cellsAt = file.pos();
    const qint64 cells = network->WriteCells(file);
    // The seek puts the header directly behind the cells, wherever WriteCells left the file
    // position.
    if (cells < 0 || !file.seek(cellsAt + cells)) {
        return -1;
    }
    start = file.pos();
    Record header(kBlockHeader);
    header.U32(0, voltaria::lesson::detail::FreeTextLength(title));
    // An absolute file position in 32 bits; ReadDataBlock seeks to it, so the block can't be moved
    // within the file without changing this field.
    header.U32(4, static_cast<uint32_t>(cellsAt));
    header.U16(8, static_cast<uint16_t>(bare));
    header.I32(10, presentation);
    header.I32(14, network->anlz.accumulatedTime);
    header.F64(18, network->anlz.timeStep);
    header.I32(26, presentationChangeable);
    header.I32(30, stopwatchShown);
    header.I32(34, locked);
    header.I32(38, colourCode);
    // Without figures the header is written as it always was.
    if (figures != 0) {
        // ReadDataBlock looks for the tag and takes figures as 0 when it is missing, so leaving
        // out both words for 0 reads back as the same value.
        header.U32(kFiguresTagAt, kFiguresTag);
        header.U32(kFiguresTagAt + 4, figures);
    }
    const QByteArray body = voltaria::lesson::detail::FreeTextBytes(title);
    if (!voltaria::lesson::detail::Put(file, header.Bytes()) ||
        !voltaria::lesson::detail::Put(file, body)) {
        return -1;
    }
    return cells + kBlockHeader + body.size();
}

// offset is the header position that WriteDataBlock reports in start. Members are assigned as they
// are read, so an exception leaves the control partly filled and the caller must not go on using
// it as a loaded circuit. The result counts the header and title only, not the cells, unlike that
// of WriteDataBlock.
qint64 COUT_VW_CrcCtl::ReadDataBlock(const Input& in, QIODevice& file, qint64 offset) {
    in.Need(offset, kBlockHeader, "circuit block");
    const uint32_t titleLength = in.U32(offset, "circuit title length");
    const uint32_t cellsAt = in.U32(offset + 4, "circuit cells position");
    bare = in.I16(offset + 8, "bare circuit");
    presentation = in.I32(offset + 10, "presentation");
    network->anlz.accumulatedTime = in.I32(offset + 14, "running time");
    network->anlz.timeStep = in.F64(offset + 18, "clock calibration");
    if (const std::string problem = voltaria::lesson::ClockProblem(network->anlz.timeStep);
        !problem.empty()) {
        throw FormatError("circuit \"" + Name() + "\": " + problem);
    }
    presentationChangeable = in.I32(offset + 26, "presentation setting");
    stopwatchShown = in.I32(offset + 30, "stopwatch");
    locked = in.I32(offset + 34, "lock");
    colourCode = in.I32(offset + 38, "colour code");
    // The mask drops bits other than the two known flags, so they are neither acted on nor written
    // back at the next save.
    figures = in.U32(offset + kFiguresTagAt, "circuit figures tag") == kFiguresTag
                  ? in.U32(offset + kFiguresTagAt + 4, "circuit figures") &
                        (kFigureValues | kFigureReadings)
                  : 0;
    title = in.FreeText(offset + kBlockHeader, titleLength, "circuit title");

    // The count and the records position that CheckCellGeometry reads lie in this header.
    in.Need(cellsAt, kCellsHeaderSize, "cells block");
    CheckCellGeometry(in, cellsAt, Name());
    if (!file.seek(cellsAt)) {
        throw FormatError("cells block lies outside the file");
    }
    // The cells are read for the screen size the document was designed for; a control without a
    // document falls back on the network's own screen class.
    const voltaria::platform::ScreenSize designClass =
        doc ? doc->design : network->display.screenClass;
    const qint64 cells = network->ReadCells(file, designClass);
    // A negative result becomes an exception, so callers meet a failed cell read in the same way
    // as a malformed header.
    if (cells < 0) {
        throw FormatError("the cells of circuit \"" + Name() + "\" cannot be read");
    }
    return kBlockHeader + static_cast<qint64>(titleLength);
}

// Applies the coordinate rule of CheckCellGeometry to the cells in memory: three rectangles, and
// one terminal for a ground or two for other cells. Empty slots are skipped, and orientation is
// not looked at.
bool COUT_VW_CrcCtl::CellsInsideLimit() const {
    const auto inside = [](int32_t v) { return v > -kCoordinateLimit && v < kCoordinateLimit; };
    const auto rectInside = [&](const VRect& r) {
        return inside(r.left) && inside(r.top) && inside(r.right) && inside(r.bottom);
    };
    for (int i = 0; i < network->circuit.GetSize(); ++i) {
        const CCompCell* cell = network->circuit.CellAt(i);
        if (!cell) {
            continue;
        }
        const _str_DRAWCOMP& d = cell->draw;
        if (!rectInside(d.cellRect) || !rectInside(d.bmpRect) || !rectInside(d.labelRect)) {
            return false;
        }
        for (int k = 0; k < (cell->IsGround() ? 1 : 2); ++k) {
            if (!inside(d.points[k].x) || !inside(d.points[k].y)) {
                return false;
            }
        }
    }
    return true;
}

void COUT_VW_CrcCtl::Rescale(int newWidth, int newHeight) {
    // Taken before the base class rescales, so the cells are scaled from the width the document
    // had on entry. Without a document both widths are equal and FixResolution returns at once.
    const int from = doc ? doc->design.width : newWidth;
    COUT_VW_Control::Rescale(newWidth, newHeight);
    FixResolution(from, newWidth);
}

namespace {

// One cell during the new layout. copy is owned by hand and deleted when the results are written
// back; real stays with the circuit. original keeps the terminals as they were before scaling,
// because neighbours are found by the old coordinates even after a cell has moved.
struct LaidCell {
    CCompCell* copy;
    CCompCell* real;
    VPoint original[5];
    int points;
    bool done = false;
};

// Index of the cell's connection point on p, or -1.
int PointIndex(const LaidCell& c, VPoint p) {
    for (int i = 0; i < c.points; ++i) {
        // A point with x equal to kIntMax matches nothing, so two cells that both hold such a
        // point do not count as joined.
        if (c.original[i].x == p.x && c.original[i].y == p.y && p.x != kIntMax) {
            return i;
        }
    }
    return -1;
}

} // namespace

// Scaling every terminal by itself could pull joined cells apart, since a component's other
// terminals fall where its model puts them. So each chain scales one starting point, and each
// further cell is attached at the point where its neighbour's shared terminal came to lie.
void COUT_VW_CrcCtl::FixResolution(int fromWidth, int toWidth) {
    if (network->circuit.GetSize() == 0 || fromWidth == toWidth || fromWidth <= 0 ||
        toWidth <= 0) {
        return;
    }
    // Both axes use the ratio of the widths, so 640 to 800 stretches x and y alike by 1.25 before
    // rounding and keeps the proportions.
    const auto scale = [&](VPoint p) {
        return VPoint{voltaria::lesson::ScaleCoordinate(p.x, fromWidth, toWidth),
                      voltaria::lesson::ScaleCoordinate(p.y, fromWidth, toWidth)};
    };
    const QFont* font = network->display.drawingFont;

    // Declared outside the inner block, so that the copies and both vectors are gone again by the
    // time Finish is asked.
    voltaria::circuit::AllocationCheck check;
    {
        // Working copies, components and wires apart; each copy remembers
        // its real cell (copies keep the names, and a name may repeat).
        std::vector<LaidCell> components;
        std::vector<LaidCell> wires;
        for (int i = 0; i < network->circuit.GetSize(); ++i) {
            CCompCell* real = network->circuit.CellAt(i);
            if (!real) {
                continue;
            }
            LaidCell c{new CCompCell(*real), real, {}, 0};
            // The count bounds the index into original, which has five places; at least one point
            // is kept because a chain starts from point 0.
            c.points = std::clamp(real->ConnectionPointCount(), 1, 5);
            for (int k = 0; k < 5; ++k) {
                c.original[k] = real->draw.points[k];
            }
            (real->IsShort() ? wires : components).push_back(c);
        }

        // Chains stay within one list: a component is never followed into a wire, nor a wire into
        // a component.
        for (std::vector<LaidCell>* list : {&components, &wires}) {
            size_t remaining = list->size();
            // Each pass lays out at least one cell, so the loop ends. While remaining is above 0
            // the search below finds a cell, which is why cell is used without a test for null.
            while (remaining > 0) {
                // A new chain from the first cell not laid out.
                LaidCell* cell = nullptr;
                for (LaidCell& c : *list) {
                    if (!c.done) {
                        cell = &c;
                        break;
                    }
                }
                int from = 0;
                VPoint at = scale(cell->original[0]);
                while (cell) {
                    CCompCell& copy = *cell->copy;
                    if (copy.IsShort()) {
                        // The end the chain arrived by takes the position handed over, and the
                        // other end is scaled on its own. With from at 1, the first end is scaled
                        // from original[0] and the second becomes at.
                        const int other = from == 0 ? 1 : 0;
                        VSize none{0, 0};
                        VPoint first = from == 0 ? at : scale(cell->original[0]);
                        VPoint second = from == 0 ? scale(cell->original[other]) : at;
                        copy.MExSetDrawStruct(nullptr, none, font, first, CompSetCentre1);
                        copy.MExSetDrawStruct(nullptr, none, font, second, CompSetCentre2);
                    } else {
                        // The terminal index is added to the first terminal mode, so the CompSet
                        // values for terminals must stay consecutive.
                        const auto mode = static_cast<CompSet>(CompSetFirstTerminal + from);
                        // A resistor has its own call, which also takes the state word of the
                        // copy, so its current view goes into the layout.
                        if (copy.modelId == kModelResistor) {
                            copy.MExSetResistorView(copy.draw.StateWord(), nullptr, VSize{0, 0},
                                                    font, at, mode);
                        } else {
                            copy.MExSetDrawStruct(nullptr, VSize{0, 0}, font, at, mode);
                        }
                    }
                    cell->done = true;
                    --remaining;
                    // The next cell: a neighbour not laid out yet that shares
                    // one of this cell's connection points.
                    LaidCell* next = nullptr;
                    for (LaidCell& n : *list) {
                        if (n.done) {
                            continue;
                        }
                        // The match uses old coordinates, but at is the new position of this
                        // cell's terminal k. The neighbour will be placed with its terminal j
                        // exactly there.
                        for (int k = 0; k < cell->points && !next; ++k) {
                            const int j = PointIndex(n, cell->original[k]);
                            if (j >= 0) {
                                next = &n;
                                from = j;
                                at = copy.draw.points[k];
                            }
                        }
                        if (next) {
                            break;
                        }
                    }
                    // Only one neighbour is followed. Where a point joins three cells, one left
                    // over that the chain doesn't reach later starts a chain of its own from its
                    // scaled first terminal.
                    cell = next;
                }
            }
        }

        // The real cells change only now, after both lists are laid out, and only in orientation,
        // rectangles and points.
        for (std::vector<LaidCell>* list : {&components, &wires}) {
            for (LaidCell& c : *list) {
                _str_DRAWCOMP& target = c.real->draw;
                const _str_DRAWCOMP& laid = c.copy->draw;
                target.orientation = laid.orientation;
                target.cellRect = laid.cellRect;
                target.bmpRect = laid.bmpRect;
                target.labelRect = laid.labelRect;
                for (int k = 0; k < 5; ++k) {
                    target.points[k] = laid.points[k];
                }
                delete c.copy;
            }
        }
    }
    if (!check.Finish()) {
        voltaria::platform::ShowMessage(voltaria::lesson::strings::kFixResolutionLeak);
    }
}

// The texts and the id are taken from the circuit and document, but graphs refers to the document
// itself, so doc must outlive any use made of it through the result.
CircuitRunInfo RunInfoOf(CVL32EDoc& doc, const COUT_VW_CrcCtl& circuit) {
    CircuitRunInfo info;
    info.caption = circuit.title;
    info.controlName = circuit.Name();
    info.documentTitle = doc.title;
    info.circuitId = circuit.globalId;
    info.graphs = &doc;
    return info;
}
