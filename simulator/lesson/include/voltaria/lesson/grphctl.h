// Graph control profile (kind 2005) and graph variables.
//
// A graph describes a sweep of one component quantity of a circuit (X) with up
// to three recorded quantities (Y1 to Y3). Its sweep data is the circuit
// core's GraphSweep, which the network sweeps when the circuit runs. A graph
// over the default time variable is not swept: it records a point each tick
// of its running circuit. The settings of a graph that was set up travel in a
// block of their own at the end of the lesson file (graphsettings.h); one
// without them takes its default set-up.
#pragma once

#include "voltaria/circuit/graphsweep.h"
#include "voltaria/lesson/outvwcontrol.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

// Quantity ids of graph variables (model context ids).
inline constexpr int32_t kQuantityData = 5500;
inline constexpr int32_t kQuantityCurrent = 5501;
inline constexpr int32_t kQuantityVoltage = 5502;
inline constexpr int32_t kQuantityPower = 5503;
inline constexpr int32_t kQuantityTime = 5504;
// Owner value and component id of the default time variable.
inline constexpr int32_t kDefaultVariableMark = 5999;

class GrphVarObject : public CObject, public voltaria::circuit::GraphVariable {
    VOLT_DECLARE_DYNAMIC(GrphVarObject)
public:
    // A variable without a quantity: owner, circuit and component -1 (not
    // used), the data quantity's name and defaults.
    GrphVarObject();
    // A variable of a component quantity: its name from the model library
    // after the prefix, its symbol and defaults from the library's defaults.
    GrphVarObject(int32_t ownerValue, int32_t circuitId, int32_t componentId, int32_t quantityId,
                  std::string_view namePrefix = {}, std::string_view symbol = {});

    // Every field of the source but its points: the target gets a buffer of
    // the source's point count, not filled.
    static void CopyVariable(const voltaria::circuit::GraphVariable& source,
                             voltaria::circuit::GraphVariable& target);
    // Fills a variable's fields as the constructors do.
    static void Fill(voltaria::circuit::GraphVariable& variable, int32_t ownerValue,
                     int32_t circuitId, int32_t componentId, int32_t quantityId,
                     std::string_view namePrefix, std::string_view symbol);
};

// An owning array of graph variables.
class CGrphVarArray {
public:
    void Add(std::unique_ptr<GrphVarObject> variable) { items_.push_back(std::move(variable)); }
    int GetSize() const { return static_cast<int>(items_.size()); }
    GrphVarObject* GetAt(int i) const { return items_[static_cast<size_t>(i)].get(); }
    void RemoveAll() { items_.clear(); }

private:
    std::vector<std::unique_ptr<GrphVarObject>> items_;
};

class COUT_VW_GrphCtl : public COUT_VW_Control, public voltaria::circuit::GraphSweep {
    VOLT_DECLARE_DYNAMIC(COUT_VW_GrphCtl)
public:
    // A new graph: four variables without quantity, no X variable set.
    explicit COUT_VW_GrphCtl(CVL32EDoc* doc);
    // Build from record: with a circuit control named exactly "Circuit1"
    // already read, the X variable is that circuit's default time variable
    // (drawn in black) and is set.
    COUT_VW_GrphCtl(const ControlRecord& record, CVL32EDoc* doc);

    // No data block: the start is the current position and nothing is
    // written or read.
    qint64 WriteDataBlock(QIODevice& file, qint64& start) const override;

    // Whether any of the four variables names the circuit.
    bool RelatesTo(int32_t circuitId) const;
    // Whether the circuit sweeps it: X set and on that circuit.
    bool SweptBy(int32_t circuitId) const;
    // Whether its X variable is the default time variable of its circuit:
    // the curves then grow a point each tick instead of being swept.
    bool IsTimeCurve() const;
    // Back to the default set-up of a graph read from a file, keeping the
    // name, rectangle and title: no stored settings, nothing recorded.
    void Unset();
    // No curve, no X variable, an empty mapping: the start of a set-up.
    void InitSettings();
    // The plot rectangle a graph of that rectangle gets by default: inside
    // it, with room for the title, the axis labels and the legend.
    static VRect DefaultPlotArea(const VRect& rect);
    // Sets the automatic ranges from the recorded values, then the scales,
    // and maps every recorded value into its plot point again.
    void Remap();

    void Rescale(int newWidth, int newHeight) override;
    // The plot point of a value pair.
    voltaria::circuit::GraphPoint MapPoint(double x, double y) const { return mapping.Map(x, y); }

    std::string title;
    // The graph was set up (by its settings in the file, the lesson's JSON
    // form or the dialog): its settings are written with the lesson.
    bool hasSettings = false;
    // The plot range of an axis follows the recorded values.
    bool xAuto = false;
    bool yAuto = false;
    // Background colour (white), then 0, 1, 2, 0, 0, 0.
    std::array<int32_t, 7> display{0xFFFFFF, 0, 1, 2, 0, 0, 0};

private:
    void InitVariables();
};
