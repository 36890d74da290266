/*
 * Stores the settings of a graph as a fixed-size record followed by its title, and reads them
 * back. Circuits and components are written by name and looked up again in the graph's document on
 * reading, so the ids may differ between the two. Reading fills a separate graph object and has
 * GraphSettingsProblem check it before the real graph takes anything over. That check can also be
 * used by itself on any graph.
 */
#include "voltaria/lesson/graphsettings.h"

#include "binio.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lesson/vl32edoc.h"

#include <cmath>

namespace voltaria::lesson {

namespace {

using detail::FormatError;
using detail::Input;
using detail::Record;
using voltaria::circuit::GraphVariable;

constexpr int kCircuitName = 25;
constexpr int kComponentName = 22;
// Two names, the quantity and the colour: 25 + 22 + 4 + 4 = 55 bytes. The positions below follow
// from this size, so changing a name length moves everything behind it and changes the stored
// format.
constexpr int kVariableSize = kCircuitName + kComponentName + 4 + 4;
constexpr int kXAt = 4;
constexpr int kRangeAt = kXAt + kVariableSize;    // 59
constexpr int kYAt = kRangeAt + 24;               // 83
constexpr int kRectAt = kYAt + 3 * kVariableSize; // 248
constexpr int kPlotRangeAt = kRectAt + 16;        // 264
constexpr int kTitleLengthAt = kPlotRangeAt + 32; // 296
// Ties the positions above to the published fixed size: 296 and the four bytes of the title length
// make 300.
static_assert(kTitleLengthAt + 4 == kGraphSettingsFixedSize);

// Null stands for a graph without a document, an id that is not found, and a control that is not a
// circuit; CellOf accepts that null and passes it on.
const COUT_VW_CrcCtl* CircuitOf(const COUT_VW_GrphCtl& graph, int32_t id) {
    return graph.doc ? dynamic_cast<const COUT_VW_CrcCtl*>(graph.doc->controls.FindById(id))
                     : nullptr;
}

const CCompCell* CellOf(const COUT_VW_CrcCtl* circuit, int32_t cellId) {
    return circuit && circuit->network ? circuit->network->circuit.FindById(cellId) : nullptr;
}

// Circuit and component go in as names because GetVariable searches by name. With time set the
// component name stays empty, which is how GetVariable recognises the time axis; a circuit or cell
// that is not found is also written as an empty name.
void PutVariable(Record& r, int at, const COUT_VW_GrphCtl& graph, const GraphVariable& v,
                 bool time) {
    const COUT_VW_CrcCtl* circuit = CircuitOf(graph, v.fields.circuitId);
    r.Text(at, kCircuitName, circuit ? circuit->Name() : std::string());
    const CCompCell* cell = time ? nullptr : CellOf(circuit, v.fields.componentId);
    r.Text(at + kCircuitName, kComponentName, cell ? cell->Name() : std::string());
    r.I32(at + kCircuitName + kComponentName, v.fields.quantityId);
    r.U32(at + kCircuitName + kComponentName + 4, v.fields.defaults.colour);
}

// Reads one variable; false when its circuit or component is not there.
std::string GetVariable(const Input& in, int at, COUT_VW_GrphCtl& graph, GraphVariable& v,
                        const char* which, bool isX) {
    // The result is an empty string once v is filled, otherwise a message that begins with which.
    // v is not touched on failure, since Fill comes after all the checks.
    const std::string circuitName = in.Text(at, kCircuitName, "circuit name");
    const std::string cellName = in.Text(at + kCircuitName, kComponentName, "component name");
    const int32_t quantity = in.I32(at + kCircuitName + kComponentName, "quantity");
    const uint32_t colour = in.U32(at + kCircuitName + kComponentName + 4, "colour");
    const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(
        graph.doc ? graph.doc->controls.FindByName(circuitName) : nullptr);
    if (!circuit || circuit->kind != kKindCircuit || !circuit->network) {
        return std::string(which) + ": no circuit named \"" + circuitName + "\"";
    }
    if (!KnownQuantity(quantity)) {
        return std::string(which) + ": unknown quantity " + std::to_string(quantity);
    }
    int32_t cellId = kDefaultVariableMark;
    // Only X can stand for time, and only with an empty component name and the time quantity; a
    // curve must name a component.
    const bool time = isX && cellName.empty() && quantity == kQuantityTime;
    if (!time) {
        const CCompCell* cell = circuit->network->circuit.GetCell(cellName);
        if (!cell) {
            return std::string(which) + ": circuit \"" + circuitName + "\" has no component \"" +
                   cellName + "\"";
        }
        cellId = cell->CellId();
    }
    // The circuit and cell ids come from the objects just found in this document, not from the
    // block.
    GrphVarObject::Fill(v, time ? kDefaultVariableMark : -1, circuit->globalId, cellId, quantity,
                        {}, {});
    // Set after Fill, so that the stored colour is the one that stands.
    v.fields.defaults.colour = colour;
    return {};
}

// A circuit id of -1 marks a variable that is not in use.
bool Used(const GraphVariable& v) {
    return v.fields.circuitId != -1;
}

} // namespace

bool KnownQuantity(int32_t id) {
    // Both ranges are inclusive, and 5516 between them is not accepted.
    return (id >= 5500 && id <= 5515) || (id >= 5517 && id <= 5522);
}

QByteArray GraphSettingsBytes(const COUT_VW_GrphCtl& graph) {
    // No settings give an empty array and not a block of defaults.
    if (!graph.hasSettings) {
        return {};
    }
    Record r(kGraphSettingsFixedSize);
    r.U16(0, kGraphSettingsVersion);
    uint16_t flags = 0;
    flags |= graph.xVariableSet == 1 ? kGraphXSet : 0;
    flags |= graph.xAuto ? kGraphXAuto : 0;
    flags |= graph.yAuto ? kGraphYAuto : 0;
    r.U16(2, flags);
    if (graph.xVariableSet == 1) {
        PutVariable(r, kXAt, graph, graph.x, graph.IsTimeCurve());
        r.F64(kRangeAt, graph.x.fields.defaults.start);
        r.F64(kRangeAt + 8, graph.x.fields.defaults.end);
        r.F64(kRangeAt + 16, graph.x.fields.defaults.step);
    }
    for (int c = 0; c < 3; ++c) {
        // The slots have fixed places, so an unused curve leaves a gap and the ones behind it do
        // not move up.
        if (Used(graph.y[c])) {
            PutVariable(r, kYAt + c * kVariableSize, graph, graph.y[c], false);
        }
    }
    const auto& m = graph.mapping;
    r.I32(kRectAt, m.plot.left);
    r.I32(kRectAt + 4, m.plot.top);
    r.I32(kRectAt + 8, m.plot.right);
    r.I32(kRectAt + 12, m.plot.bottom);
    // An automatic range is worked out from the values: nothing to keep.
    r.F64(kPlotRangeAt, graph.xAuto ? 0.0 : m.xMin);
    r.F64(kPlotRangeAt + 8, graph.xAuto ? 0.0 : m.xMax);
    r.F64(kPlotRangeAt + 16, graph.yAuto ? 0.0 : m.yMin);
    r.F64(kPlotRangeAt + 24, graph.yAuto ? 0.0 : m.yMax);
    // ReadGraphSettings compares this length with the size of the block, so it and the bytes
    // appended below must come from the same title.
    r.U32(kTitleLengthAt, detail::FreeTextLength(graph.title));
    QByteArray bytes = r.Bytes();
    bytes.append(detail::FreeTextBytes(graph.title));
    return bytes;
}

// Returns an empty string on success, otherwise the reason. The graph is unset first, so its
// earlier settings are lost even when the block is refused, and it stays unset in that case.
std::string ReadGraphSettings(COUT_VW_GrphCtl& graph, const QByteArray& block) {
    graph.Unset();
    std::string problem;
    try {
        const Input in(block);
        const uint16_t version = in.U16(0, "version");
        if (version != kGraphSettingsVersion) {
            throw FormatError("settings of version " + std::to_string(version) +
                              " (this program reads version 1)");
        }
        const uint16_t flags = in.U16(2, "flags");
        const uint32_t titleLength = in.U32(kTitleLengthAt, "title length");
        // The size must match exactly, so a cut block and surplus bytes are both refused: a title
        // of 5 bytes needs a block of 305. The sum is taken in 64 bits, because a large length
        // could wrap in 32.
        if (static_cast<qint64>(titleLength) + kGraphSettingsFixedSize != in.Size()) {
            throw FormatError("the block's size does not match its title");
        }
        const std::string title = in.FreeText(kGraphSettingsFixedSize, titleLength, "title");
        // Gets the same document as the real graph, because GraphSettingsProblem looks up circuits
        // and cells through it.
        COUT_VW_GrphCtl read(graph.doc);
        read.xVariableSet = 0;
        if (flags & kGraphXSet) {
            problem = GetVariable(in, kXAt, graph, read.x, "X", true);
            read.x.fields.defaults.start = in.F64(kRangeAt, "sweep start");
            read.x.fields.defaults.end = in.F64(kRangeAt + 8, "sweep end");
            read.x.fields.defaults.step = in.F64(kRangeAt + 16, "sweep step");
            read.xVariableSet = 1;
        }
        // The loop ends at the first curve that can't be resolved, so its message is the one
        // returned.
        for (int c = 0; c < 3 && problem.empty(); ++c) {
            const int at = kYAt + c * kVariableSize;
            // The slot begins with the circuit name, so a first byte of 0 means an empty name and
            // an unused curve.
            if (in.At(at, 1, "curve")[0] != 0) {
                problem = GetVariable(in, at, graph, read.y[c],
                                      ("Y" + std::to_string(c + 1)).c_str(), false);
            }
        }
        if (!problem.empty()) {
            return problem;
        }
        auto& m = read.mapping;
        m.plot = VRect{in.I32(kRectAt, "plot"), in.I32(kRectAt + 4, "plot"),
                       in.I32(kRectAt + 8, "plot"), in.I32(kRectAt + 12, "plot")};
        m.xMin = in.F64(kPlotRangeAt, "plot range");
        m.xMax = in.F64(kPlotRangeAt + 8, "plot range");
        m.yMin = in.F64(kPlotRangeAt + 16, "plot range");
        m.yMax = in.F64(kPlotRangeAt + 24, "plot range");
        read.xAuto = (flags & kGraphXAuto) != 0;
        read.yAuto = (flags & kGraphYAuto) != 0;
        read.rect = graph.rect;
        // The names were resolved above; this checks what they do not cover, such as the sweep,
        // the plot rectangle and the ranges. Up to here the real graph has only been unset.
        problem = GraphSettingsProblem(read);
        if (!problem.empty()) {
            return problem;
        }
        graph.xVariableSet = read.xVariableSet;
        graph.x = read.x;
        for (int c = 0; c < 3; ++c) {
            graph.y[c] = read.y[c];
        }
        graph.mapping = m;
        graph.xAuto = read.xAuto;
        graph.yAuto = read.yAuto;
        graph.title = title;
        graph.hasSettings = true;
        // Comes last, when the variables, the plot rectangle, the ranges and the automatic flags
        // are all in place.
        graph.Remap();
    } catch (const FormatError& e) {
        graph.Unset();
        return e.what();
    }
    return {};
}

// Returns the first problem found, or an empty string. circuit stays null when no X variable is
// set, and the curves may then belong to different circuits.
std::string GraphSettingsProblem(const COUT_VW_GrphCtl& graph) {
    const COUT_VW_CrcCtl* circuit = nullptr;
    if (graph.xVariableSet == 1) {
        circuit = CircuitOf(graph, graph.x.fields.circuitId);
        if (!circuit) {
            return "X: the circuit is not on the page";
        }
        if (!KnownQuantity(graph.x.fields.quantityId)) {
            return "X: unknown quantity " + std::to_string(graph.x.fields.quantityId);
        }
        // A time curve has no swept component and no sweep range, so these checks are left out for
        // it.
        if (!graph.IsTimeCurve()) {
            if (!CellOf(circuit, graph.x.fields.componentId)) {
                return "X: the swept component is not in the circuit";
            }
            const auto& d = graph.x.fields.defaults;
            if (!std::isfinite(d.start) || !std::isfinite(d.end) || !std::isfinite(d.step)) {
                return "X: the sweep range is not a finite number";
            }
            if (!(d.start < d.end)) {
                return "X: the sweep must start below its end";
            }
            if (!(d.step > 0.0)) {
                return "X: the step must be above 0";
            }
            // A tiny step over a wide range passes the checks above and could still ask for an
            // enormous number of points, so the count is limited as well.
            if (!(voltaria::circuit::SweepPointCount(d.start, d.end, d.step) <=
                  CElnNetwork::kMaxSweepPoints)) {
                return "X: more than " + std::to_string(CElnNetwork::kMaxSweepPoints) +
                       " sweep points";
            }
        }
    }
    for (int c = 0; c < 3; ++c) {
        const GraphVariable& v = graph.y[c];
        if (!Used(v)) {
            continue;
        }
        const std::string which = "Y" + std::to_string(c + 1);
        const COUT_VW_CrcCtl* of = CircuitOf(graph, v.fields.circuitId);
        if (!of) {
            return which + ": the circuit is not on the page";
        }
        // Compares the control objects themselves. It holds for a time curve too, as circuit is
        // set for every X variable.
        if (circuit && of != circuit) {
            return which + ": a curve of another circuit than the swept one";
        }
        if (!KnownQuantity(v.fields.quantityId)) {
            return which + ": unknown quantity " + std::to_string(v.fields.quantityId);
        }
        if (!CellOf(of, v.fields.componentId)) {
            return which + ": the component is not in the circuit";
        }
    }
    const auto& m = graph.mapping;
    const VRect& p = m.plot;
    // The edges must differ, so a plot of zero width or height counts as empty.
    if (p.right <= p.left || p.bottom <= p.top || !RectProblem(p).empty()) {
        return "the plot rectangle is empty";
    }
    // An automatic range is not checked: GraphSettingsBytes stores it as 0 to 0, which would fail
    // here. The difference needs its own test, because -1e308 and 1e308 are both finite while
    // their distance overflows to infinity.
    if (!graph.xAuto && !(std::isfinite(m.xMin) && std::isfinite(m.xMax) && m.xMin < m.xMax &&
                          std::isfinite(m.xMax - m.xMin))) {
        return "the X plot range must be finite with its minimum below its maximum";
    }
    if (!graph.yAuto && !(std::isfinite(m.yMin) && std::isfinite(m.yMax) && m.yMin < m.yMax &&
                          std::isfinite(m.yMax - m.yMin))) {
        return "the Y plot range must be finite with its minimum below its maximum";
    }
    return {};
}

} // namespace voltaria::lesson
