// Every face of a reading shows one number: a curve over time, a sweep's
// curve, a table row, a component viewer and what `odctool run` prints
// agree for each kind of component and each quantity a graph can plot, and
// the number is the one worked out by hand.
#include "circuitfixture.h"
#include "lessonfixture.h"

#include "voltaria/circuit/readings.h"
#include "voltaria/lesson/graphtime.h"
#include "voltaria/lesson/tblfill.h"
#include "voltaria/lesson/viewerdef.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>

namespace {

using namespace lessontest;
using circuittest::P;

constexpr double kNoHand = std::numeric_limits<double>::quiet_NaN();

// One circuit of the table below, drawn by `draw`.
struct Shape {
    const char* name;
    std::function<void(circuittest::Builder&)> draw;
};

// A 10 V battery with 1 ohm inside into 99 ohm; an ammeter and a voltmeter
// wired against the current (they read negative); the battery's charge kept
// in mAh.
void Battery(circuittest::Builder& b) {
    CCompCell& e =
        circuittest::Source(b.Part(circuittest::kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    auto& block = circuittest::BlockOf<voltmdls::VoltageSourceData>(e);
    block.capacity = 80.0;
    block.charge = 50.0;
    std::strcpy(block.capacityUnit, "mAh");
    e.draw.flags |= voltmdls::kFlagBatteryDischarge;
    circuittest::MeterOhms(b.Part(circuittest::kAmmeter, P(40, 0), P(0, 0), "A"), 1e-10);
    circuittest::Ohms(b.Part(circuittest::kResistor, P(40, 0), P(40, 40), "R"), 99.0);
    circuittest::MeterOhms(b.Part(circuittest::kVoltmeter, P(80, 0), P(80, 40), "V"), 1e10);
    b.Path({P(40, 0), P(80, 0)});
    b.Path({P(0, 40), P(40, 40), P(80, 40)});
}

// 100 mA with 10 kohm inside into 99 ohm: one loop, a Thevenin source.
void CurrentSourceLoop(circuittest::Builder& b) {
    circuittest::CurrentSource(b.Part(circuittest::kCurrentSource, P(0, 40), P(0, 0), "J"), 0.1,
                               1e4);
    circuittest::Ohms(b.Part(circuittest::kResistor, P(40, 0), P(40, 40), "R"), 99.0);
    b.Wire(P(0, 0), P(40, 0));
    b.Wire(P(0, 40), P(40, 40));
}

// 5 V (1e-11 ohm inside), a conducting diode of 0.7 V and 1 ohm, 100 ohm.
void Diode(circuittest::Builder& b) {
    circuittest::Source(b.Part(circuittest::kBattery, P(0, 40), P(0, 0), "E"), 5.0, 1e-11);
    circuittest::DiodeValues(b.Part(circuittest::kDiode, P(0, 0), P(40, 0), "D"), 1.0, 0.7);
    circuittest::Ohms(b.Part(circuittest::kResistor, P(40, 0), P(40, 40), "R"), 100.0);
    b.Wire(P(0, 40), P(40, 40));
}

const Shape kShapes[] = {
    {"battery", Battery}, {"current source", CurrentSourceLoop}, {"diode", Diode}};

constexpr unsigned kCurrent = voltmdls::kCxtCurrent;
constexpr unsigned kVoltage = voltmdls::kCxtVoltage;
constexpr unsigned kPower = voltmdls::kCxtPower;
constexpr unsigned kCharge = 5520;

struct Case {
    const char* shape;
    const char* part;
    unsigned quantity;
    double hand; // in base units; NaN where only the agreement is checked
};

const double kLoadAmps = 10.0 / 100.0;
const double kLoopVolts = 0.1 * 99.0 * 1e4 / (1e4 + 99.0);
const double kDiodeAmps = 4.3 / 101.0;

const Case kCases[] = {
    {"battery", "E", kVoltage, 9.9},
    {"battery", "E", kCurrent, kLoadAmps},
    {"battery", "E", kPower, 10.0 * kLoadAmps},
    {"battery", "E", kCharge, 0.05},
    {"battery", "R", kVoltage, 9.9},
    {"battery", "R", kCurrent, kLoadAmps},
    {"battery", "R", kPower, 9.9 * kLoadAmps},
    {"battery", "A", kCurrent, -kLoadAmps},
    {"battery", "A", kVoltage, kNoHand},
    {"battery", "V", kVoltage, -9.9},
    {"battery", "V", kCurrent, kNoHand},
    {"current source", "J", kVoltage, kLoopVolts},
    {"current source", "J", kCurrent, kLoopVolts / 99.0},
    {"current source", "J", kPower, 0.1 * kLoopVolts},
    {"current source", "R", kVoltage, kLoopVolts},
    {"current source", "R", kPower, kLoopVolts* kLoopVolts / 99.0},
    {"diode", "D", kVoltage, 0.7 + kDiodeAmps},
    {"diode", "D", kCurrent, kDiodeAmps},
    {"diode", "D", kPower, (0.7 + kDiodeAmps) * kDiodeAmps},
    {"diode", "E", kVoltage, 5.0},
    {"diode", "R", kVoltage, 100.0 * kDiodeAmps},
};

class ReadingFaces : public testsupport::RecordingTest {
protected:
    // The shape as a lesson: its circuit, a table of every part, a curve
    // over time and a sweep of one point (the resistor R at its own value).
    void Build(const Shape& shape) {
        doc = std::make_unique<CVL32EDoc>(app, &shell);
        auto control = std::make_unique<COUT_VW_CrcCtl>(doc.get());
        control->SetName("C");
        control->rect = VRect{10, 10, 300, 200};
        circuittest::Builder b(control->network->circuit);
        shape.draw(b);
        circuit = control.get();
        doc->controls.Add(std::move(control));

        auto tbl = std::make_unique<COUT_VW_TblCtl>(doc.get());
        tbl->SetName("T");
        tbl->rect = VRect{310, 10, 630, 200};
        tbl->source = circuit;
        CElnArray& cells = circuit->network->circuit;
        for (int i = 0; i < cells.GetSize(); ++i) {
            if (CCompCell* cell = cells.CellAt(i); !cell->IsShort() && !cell->IsGround()) {
                tbl->rows.push_back(cell->CellId());
            }
        }
        table = tbl.get();
        doc->controls.Add(std::move(tbl));

        for (const char* name : {"Tempo", "Sweep"}) {
            auto graph = std::make_unique<COUT_VW_GrphCtl>(doc.get());
            graph->SetName(name);
            graph->rect = VRect{10, 210, 300, 400};
            graph->InitSettings();
            graph->hasSettings = true;
            graph->mapping.plot = COUT_VW_GrphCtl::DefaultPlotArea(graph->rect);
            graph->xAuto = true;
            graph->yAuto = true;
            graph->xVariableSet = 1;
            if (name[0] == 'T') {
                GrphVarObject::Fill(graph->x, -1, circuit->globalId, kDefaultVariableMark,
                                    kQuantityTime, {}, {});
                timeCurve = graph.get();
            } else {
                const double own =
                    circuittest::BlockOf<voltmdls::ResistorData>(Cell("R")).resistance;
                GrphVarObject::Fill(graph->x, -1, circuit->globalId, Cell("R").CellId(), 5510, {},
                                    {});
                graph->x.fields.defaults.start = own;
                graph->x.fields.defaults.end = own + 1.0;
                graph->x.fields.defaults.step = 10.0;
                sweep = graph.get();
            }
            doc->controls.Add(std::move(graph));
        }
    }

    CCompCell& Cell(const char* name) {
        CCompCell* cell = circuit->network->circuit.GetCell(name);
        EXPECT_NE(cell, nullptr) << name;
        return *cell;
    }

    // Starts the circuit as the program does (its sweeps first, the time
    // curves' first point after).
    void Start() {
        CircuitRunInfo info;
        info.caption = "C";
        info.controlName = "C";
        info.documentTitle = "Letture";
        info.circuitId = circuit->globalId;
        info.graphs = doc.get();
        circuit->network->RunCircuit(info);
        voltaria::lesson::StartTimeCurves(*circuit);
    }

    TestApp app;
    TestShell shell;
    std::unique_ptr<CVL32EDoc> doc;
    COUT_VW_CrcCtl* circuit = nullptr;
    COUT_VW_TblCtl* table = nullptr;
    COUT_VW_GrphCtl* timeCurve = nullptr;
    COUT_VW_GrphCtl* sweep = nullptr;
};

// The number at the start of a viewer's text ("9.900000 V").
double Leading(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

TEST_F(ReadingFaces, CurvesTablesViewersAndRunShowOneNumber) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string(c.shape) + " " + c.part + " " + std::to_string(c.quantity));
        const Shape* shape = nullptr;
        for (const Shape& s : kShapes) {
            if (std::strcmp(s.name, c.shape) == 0) {
                shape = &s;
            }
        }
        ASSERT_NE(shape, nullptr);
        Build(*shape);
        CCompCell& cell = Cell(c.part);
        for (COUT_VW_GrphCtl* graph : {timeCurve, sweep}) {
            GrphVarObject::Fill(graph->y[0], -1, circuit->globalId, cell.CellId(),
                                static_cast<int32_t>(c.quantity), {}, {});
        }
        Start();
        CElnNetwork& net = *circuit->network;
        ASSERT_EQ(net.anlz.pass, 1);

        ASSERT_EQ(timeCurve->samples.size(), 1u);
        ASSERT_EQ(sweep->samples.size(), 1u);
        const double curve = timeCurve->samples[0].y[0];
        const double scale = std::max(1.0, std::fabs(curve));
        EXPECT_NEAR(sweep->samples[0].y[0], curve, 1e-12 * scale) << "sweep";
        if (!std::isnan(c.hand)) {
            EXPECT_NEAR(curve, c.hand, 1e-6 * scale) << "by hand";
        }

        // The table's row, where it has a column for the quantity.
        const voltaria::lesson::TableFill fill = voltaria::lesson::FillTable(*table, true);
        for (const voltaria::lesson::TableRow& row : fill.rows) {
            if (row.cellId != cell.CellId()) {
                continue;
            }
            std::optional<double> shown;
            if (c.quantity == kCurrent) {
                shown = row.current;
            } else if (c.quantity == kVoltage) {
                shown = row.voltage;
            } else if (c.quantity == kPower && !row.power.empty()) {
                shown = row.power[0];
            }
            if (shown) {
                EXPECT_NEAR(*shown, curve, 1e-12 * scale) << "table";
            }
        }

        // What `odctool run` prints: the voltage between the terminals and
        // the stored current; a meter's needle gives them their sign.
        const bool meter =
            cell.modelId == circuittest::kAmmeter || cell.modelId == circuittest::kVoltmeter;
        double run = kNoHand;
        if (c.quantity == kVoltage) {
            run = voltaria::circuit::TerminalVoltage(cell, net).re;
        } else if (c.quantity == kCurrent) {
            run = cell.current.re;
        }
        if (!std::isnan(run)) {
            EXPECT_NEAR(meter ? std::fabs(run) : run, meter ? std::fabs(curve) : curve,
                        1e-12 * scale)
                << "run";
        }

        // The viewer, with six decimals in the base unit (a charge in the
        // battery's own unit, mAh here).
        CContextEntry entry;
        entry.contextId = c.quantity;
        entry.width = 12;
        entry.decimals = 6;
        entry.unit = c.quantity == kCurrent ? "A" : c.quantity == kVoltage ? "V" : "W";
        cell.contextEntries = {entry};
        const auto columns = voltaria::lesson::ViewerColumns(cell, &net);
        ASSERT_EQ(columns.size(), 1u);
        const bool milli = columns[0].value.find("mAh") != std::string::npos;
        const double viewer = Leading(columns[0].value) / (milli ? 1000.0 : 1.0);
        EXPECT_NEAR(viewer, curve, 2e-6 * scale) << "viewer \"" << columns[0].value << "\"";
    }
}

} // namespace
