/*
 * Holds a graph's variables and samples and turns the samples into points of the plot. A variable
 * is built by GrphVarObject and copied into the x or y slots; samples come from outside and stay
 * unscaled, so Remap can rebuild the points whenever the ranges or the plot rectangle change. A
 * circuit id of -1 marks an unset slot, and the mapping skips such y curves.
 */
#include "voltaria/lesson/grphctl.h"

#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/graphscale.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltmdls/mex.h"

#include <QIODevice>

#include <cmath>
#include <cstring>

VOLT_IMPLEMENT_DYNAMIC(GrphVarObject, CObject)
VOLT_IMPLEMENT_DYNAMIC(COUT_VW_GrphCtl, COUT_VW_Control)

using voltaria::circuit::GraphVariable;

namespace {

// Fills the field with zeros and copies at most size - 1 bytes, so the text ends in a zero byte
// and no old bytes remain. With size 15, a text of 20 bytes keeps its first 14. The size must be
// at least 1, or size - 1 would wrap round.
void CopyText(char* field, size_t size, std::string_view text) {
    std::memset(field, 0, size);
    if (!text.empty()) {
        std::memcpy(field, text.data(), std::min(text.size(), size - 1));
    }
}

} // namespace

// The record is zeroed first, so the ids, texts and defaults must be set after that. The name is
// the prefix followed by the library's title for the quantity, cut to fit the field.
void GrphVarObject::Fill(GraphVariable& variable, int32_t ownerValue, int32_t circuitId,
                         int32_t componentId, int32_t quantityId, std::string_view namePrefix,
                         std::string_view symbol) {
    _strGrphVar& f = variable.fields;
    std::memset(&f, 0, sizeof f);
    f.ownerValue = ownerValue;
    f.circuitId = circuitId;
    f.componentId = componentId;
    f.quantityId = quantityId;
    // The library's titles are short; the buffer leaves room for any.
    char title[256] = {};
    MExCxtGetIDStr(static_cast<unsigned>(quantityId), title);
    std::string name(namePrefix);
    name += title;
    CopyText(f.name, sizeof f.name, name);
    CopyText(f.symbol, sizeof f.symbol, symbol);
    MExCxtGetDflt(-1, static_cast<unsigned>(quantityId), &f);
    variable.points.clear();
}

GrphVarObject::GrphVarObject() {
    Fill(*this, -1, -1, -1, kQuantityData, {}, {});
}

GrphVarObject::GrphVarObject(int32_t ownerValue, int32_t circuitId, int32_t componentId,
                             int32_t quantityId, std::string_view namePrefix,
                             std::string_view symbol) {
    Fill(*this, ownerValue, circuitId, componentId, quantityId, namePrefix, symbol);
}

// Copies the fields but just the number of points: the target gets that many default points, and
// Remap gives them their values. Copying a variable onto itself returns early, as it would
// otherwise reset its own points.
void GrphVarObject::CopyVariable(const GraphVariable& source, GraphVariable& target) {
    if (&source == &target) {
        return;
    }
    target.fields = source.fields;
    target.points.assign(source.points.size(), voltaria::circuit::GraphPoint{});
}

COUT_VW_GrphCtl::COUT_VW_GrphCtl(CVL32EDoc* doc) : COUT_VW_Control(kKindGraph, doc) {
    InitVariables();
}

COUT_VW_GrphCtl::COUT_VW_GrphCtl(const ControlRecord& record, CVL32EDoc* doc)
    : COUT_VW_Control(record, doc) {
    InitVariables();
    // The circuit must already be in the document's list for the graph to start with time on its x
    // axis; otherwise x stays unset. The kind is tested because a table or graph could bear the
    // same name.
    const COUT_VW_Control* circuit = doc ? doc->controls.FindByName("Circuit1") : nullptr;
    if (circuit && circuit->kind == kKindCircuit) {
        const GrphVarObject time(kDefaultVariableMark, circuit->globalId, kDefaultVariableMark,
                                 kQuantityTime);
        GrphVarObject::CopyVariable(time, x);
        x.fields.defaults.colour = 0; // black
        xVariableSet = 1;
    }
}

// Leaves the samples, hasSettings and the automatic range flags alone; callers that need those
// reset do it themselves.
void COUT_VW_GrphCtl::InitVariables() {
    xVariableSet = 0;
    const GrphVarObject none;
    GrphVarObject::CopyVariable(none, x);
    for (GraphVariable& v : y) {
        GrphVarObject::CopyVariable(none, v);
    }
    mapping = voltaria::circuit::PointMapping{};
}

qint64 COUT_VW_GrphCtl::WriteDataBlock(QIODevice& file, qint64& start) const {
    start = file.pos();
    return 0;
}

// Looks at x and the y slots alike. Unset slots hold -1, so asking for circuit -1 matches a graph
// with a free slot.
bool COUT_VW_GrphCtl::RelatesTo(int32_t circuitId) const {
    if (x.fields.circuitId == circuitId) {
        return true;
    }
    for (const GraphVariable& v : y) {
        if (v.fields.circuitId == circuitId) {
            return true;
        }
    }
    return false;
}

// Stricter than RelatesTo: the circuit must supply x, and x must have been set.
bool COUT_VW_GrphCtl::SweptBy(int32_t circuitId) const {
    return xVariableSet == 1 && x.fields.circuitId == circuitId;
}

void COUT_VW_GrphCtl::InitSettings() {
    InitVariables();
    samples.clear();
    xAuto = false;
    yAuto = false;
}

// Does not look at the circuit, so callers pair it with SweptBy. The x variable made by Unset or
// by the record constructor passes this test.
bool COUT_VW_GrphCtl::IsTimeCurve() const {
    return x.fields.componentId == kDefaultVariableMark && x.fields.quantityId == kQuantityTime;
}

// Returns to the variables the record constructor sets up, time on x included. InitSettings
// differs: it leaves x unset and does not touch hasSettings.
void COUT_VW_GrphCtl::Unset() {
    const COUT_VW_Control* circuit = doc ? doc->controls.FindByName("Circuit1") : nullptr;
    InitVariables();
    hasSettings = false;
    xAuto = false;
    yAuto = false;
    samples.clear();
    if (circuit && circuit->kind == kKindCircuit) {
        const GrphVarObject time(kDefaultVariableMark, circuit->globalId, kDefaultVariableMark,
                                 kQuantityTime);
        GrphVarObject::CopyVariable(time, x);
        x.fields.defaults.colour = 0;
        xVariableSet = 1;
    }
}

VRect COUT_VW_GrphCtl::DefaultPlotArea(const VRect& r) {
    // Room for the title above, the values and unit of Y on the left and
    // those of X below; small graphs keep at least a few pixels of plot.
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // A 400 by 300 graph gets the full margins 48, 20, 30 and 12, which leaves a plot of 340 by
    // 250. At 60 by 40 the fractions win with 20, 10, 13 and 6, which leaves 34 by 17.
    const int left = std::min(48, width / 3);
    const int top = std::min(20, height / 4);
    const int bottom = std::min(30, height / 3);
    const int right = std::min(12, width / 10);
    return VRect{r.left + left, r.top + top, r.right - right, r.bottom - bottom};
}

// The order matters: automatic ranges come from the samples, the scales from the ranges, and the
// points from the scales. Ranges that are not automatic stay as they are.
void COUT_VW_GrphCtl::Remap() {
    auto& m = mapping;
    if (xAuto) {
        std::vector<double> xs;
        for (const auto& s : samples) {
            xs.push_back(s.x);
        }
        if (IsTimeCurve()) {
            // Takes time 0 into the fit, so samples from 2 to 5 are fitted as a range that also
            // covers the start.
            xs.push_back(0.0);
        }
        std::tie(m.xMin, m.xMax) = voltaria::lesson::FitRange(xs);
    }
    if (yAuto) {
        std::vector<double> ys;
        for (const auto& s : samples) {
            for (int c = 0; c < 3; ++c) {
                // Unset curves are left out, as their sample slots hold no reading.
                if (y[c].fields.circuitId != -1) {
                    ys.push_back(s.y[c]);
                }
            }
        }
        std::tie(m.yMin, m.yMax) = voltaria::lesson::FitRange(ys);
    }
    m.UpdateScales();
    for (int c = 0; c < 3; ++c) {
        if (y[c].fields.circuitId == -1) {
            continue;
        }
        y[c].points.assign(samples.size(), voltaria::circuit::GraphPoint{});
        for (size_t k = 0; k < samples.size(); ++k) {
            y[c].points[k] = m.Map(samples[k].x, samples[k].y[c]);
        }
    }
}

void COUT_VW_GrphCtl::Rescale(int newWidth, int newHeight) {
    if (doc) {
        const int from = doc->design.width;
        using voltaria::lesson::ScaleCoordinate;
        // The plot must scale by the same width ratio as the control's rectangle in the base
        // method, vertical coordinates included, or it would drift inside its frame.
        VRect& p = mapping.plot;
        p = VRect{ScaleCoordinate(p.left, from, newWidth), ScaleCoordinate(p.top, from, newWidth),
                  ScaleCoordinate(p.right, from, newWidth),
                  ScaleCoordinate(p.bottom, from, newWidth)};
    }
    COUT_VW_Control::Rescale(newWidth, newHeight);
    if (hasSettings) {
        // The points were mapped for the old plot rectangle, so they are computed again from the
        // samples.
        Remap();
    }
}
