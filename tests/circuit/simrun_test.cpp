// Simulation runs: the report of RunCircuit, the main window's part, and the
// graph sweeps of RunGraphLoop.
#include "circuitfixture.h"

#include "voltaria/circuit/graphsweep.h"

#include <cstring>
#include <functional>

namespace {

using namespace circuittest;
using voltaria::circuit::GraphPoint;
using voltaria::circuit::GraphProvider;
using voltaria::circuit::GraphSweep;
using voltaria::circuit::SolverMode;

// Records what a run asks of the main window instead of drawing anything, so a test can check the
// end state and, through the vectors, the order of the calls.
class RecordingFrame : public CElnFrame {
public:
    QWidget* CurrentCircuitWindow(VSize* grab) override {
        *grab = VSize{0, 0};
        // There is no circuit window here, so the grab size is set to zero and the pointer is
        // null.
        return nullptr;
    }
    void NetworkDestroyed(const CElnNetwork*) override {}
    uint32_t ComponentTool() const override { return tool; }
    void SetComponentTool(uint32_t id) override { tool = id; }
    void ShowFloatingBars(bool show) override { barsShown = show; }
    int MouseMode() const override { return mouse; }
    void SetMouseMode(int mode) override {
        mouse = mode;
        modes.push_back(mode);
    }
    // Begin and end share one counter, so it is back at 0 only when the calls balance.
    void BeginWaitCursor() override { ++waits; }
    void EndWaitCursor() override { --waits; }
    void ShowReport(bool open) override { reports.push_back(open); }
    void CloseReportWindow() override { ++closed; }

    // Starts at a value other than the 600 expected after a run, so the change of tool can be
    // seen.
    uint32_t tool = 622;
    bool barsShown = true;
    int mouse = 3;
    // Keeps each mode that was set. A mode that is set and then restored would leave no trace in
    // mouse alone.
    std::vector<int> modes;
    int waits = 0;
    std::vector<bool> reports;
    int closed = 0;
};

// Hands out the same list whatever circuit is asked for and notes the id, so choosing the graphs
// that belong to the circuit is left to the network.
class Provider : public GraphProvider {
public:
    std::vector<GraphSweep*> GraphsSweptBy(int32_t circuitId) override {
        asked = circuitId;
        return graphs;
    }
    // Plain pointers to graphs held by the fixture or by a test's locals, which must outlive the
    // run.
    std::vector<GraphSweep*> graphs;
    int32_t asked = 0;
};

class Runs : public NetworkTest {
protected:
    Runs() { net.mainFrame = &frame; }
    // The frame is a member of this class and is destroyed before the base class, so the network
    // must let go of it here or it would keep a dangling pointer.
    ~Runs() override { net.mainFrame = nullptr; }

    // An ideal 10 V battery, R0 = 1 ohm and the swept resistor R in series.
    void SweepCircuit() {
        // The internal resistance is almost nothing but not zero, and ExpectPoints includes it in
        // the same way.
        Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1e-11);
        Ohms(b.Part(kResistor, P(0, 0), P(40, 0), "R0"), 1.0);
        Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "R"), 5.0);
        b.Wire(P(0, 40), P(40, 40));
    }
    // X: the resistance of R over the range; Y1: the voltage across R.
    GraphSweep& Graph(double start, double end, double step) {
        graph.xVariableSet = 1;
        graph.x.fields.circuitId = 77;
        graph.x.fields.componentId = Cell("R").CellId();
        graph.x.fields.quantityId = 5500;
        graph.x.fields.defaults.start = start;
        graph.x.fields.defaults.end = end;
        graph.x.fields.defaults.step = step;
        graph.y[0].fields.circuitId = 77;
        graph.y[0].fields.componentId = Cell("R").CellId();
        graph.y[0].fields.quantityId = 701;
        // A circuit id of -1 marks the second and third curves as unused.
        graph.y[1].fields.circuitId = -1;
        graph.y[2].fields.circuitId = -1;
        graph.mapping.plot = VRect{0, 0, 1000, 1000};
        graph.mapping.xMax = 100.0;
        graph.mapping.yMax = 100.0;
        graph.mapping.xScale = 10.0;
        // A scale that is not a whole number leaves fractions in most heights, so truncating and
        // rounding give different pixels.
        graph.mapping.yScale = 7.3;
        provider.graphs = {&graph};
        return graph;
    }
    // Maps a value pair to plot pixels the way the sweep must: both products are cut towards zero
    // and y counts down from the bottom edge at 1000. With x = 5 and y = 8.333 this gives 50 and
    // 1000 - trunc(60.83) = 940.
    static GraphPoint Expected(double x, double y) {
        return GraphPoint{static_cast<int32_t>(std::trunc(x * 10.0)),
                          1000 - static_cast<int32_t>(std::trunc(y * 7.3))};
    }
    // Takes x in plotted units and the resistance in ohms separately, because the two differ when
    // R has another display unit. The voltage follows the divider with R0: 5 ohm gives 10 * 5 / 6
    // = 8.33 V.
    void ExpectPoints(const std::vector<double>& xs, const std::vector<double>& ohms) {
        // The size must match before the loop indexes the points. A failure here leaves only this
        // helper, not the calling test.
        ASSERT_EQ(graph.y[0].points.size(), xs.size());
        for (size_t k = 0; k < xs.size(); ++k) {
            // The battery's 1e-11 ohm counts too.
            const GraphPoint want = Expected(xs[k], 10.0 * ohms[k] / (1.0 + ohms[k] + 1e-11));
            EXPECT_EQ(graph.y[0].points[k].x, want.x) << k;
            EXPECT_EQ(graph.y[0].points[k].y, want.y) << k;
        }
    }

    RecordingFrame frame;
    Provider provider;
    GraphSweep graph;
};

// A load of 0 ohm is a data error, so the run ends with pass 3 and opens the report. The part name
// is cut to three characters, Rcarico becoming Rca.
TEST_F(Runs, ReportListsEachProblemAfterTheHeader) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    Ohms(b.Part(kResistor, P(40, 0), P(40, 40), "Rcarico"), 0.0);
    b.Wire(P(0, 0), P(40, 0));
    b.Wire(P(0, 40), P(40, 40));
    Run();
    EXPECT_EQ(net.anlz.pass, 3);
    EXPECT_EQ(ReportLines(), (std::vector<std::string>{"Circuito - Lezione",
                                                       "=========================",
                                                       "Rca- Errore nei dati"}));
    // Only the last call counts: whatever happened to the report during the run, it must end up
    // open.
    EXPECT_EQ(frame.reports.back(), true);
    EXPECT_EQ(frame.tool, 600u);
    EXPECT_EQ(frame.mouse, 3); // restored
    // The first mode set is 9, the one used during the run. The check on mouse above shows that
    // the old mode came back.
    EXPECT_EQ(frame.modes.front(), 9);
    EXPECT_TRUE(frame.barsShown);
    EXPECT_EQ(frame.waits, 0);
}

// Each situation has its own true line: a short across a source names the
// source only, a circuit without a source names no part, a part with a free
// end is not connected.
TEST_F(Runs, ReportLinesSayWhatIsReallyWrong) {
    struct Case {
        const char* what;
        std::function<void(Builder&)> draw;
        std::vector<std::string> lines;
    };
    // In the last case \xE8 is one byte, the accented e of Windows-1252, so the lines are compared
    // in that encoding and not in UTF-8. The space after it also ends the hex escape.
    const std::vector<Case> cases = {
        {"a battery shorted by a wire",
         [](Builder& c) {
             c.Part(kBattery, P(0, 40), P(0, 0), "E");
             c.Path({P(0, 0), P(40, 0), P(40, 40), P(0, 40)});
         },
         {"  E - Shorted sources."}},
        {"a loop of resistors without a source",
         [](Builder& c) {
             c.Part(kResistor, P(0, 40), P(0, 0), "R1");
             c.Part(kResistor, P(40, 0), P(40, 40), "R2");
             c.Part(kResistor, P(80, 0), P(80, 40), "R3");
             c.Path({P(0, 0), P(40, 0), P(80, 0)});
             c.Path({P(0, 40), P(40, 40), P(80, 40)});
         },
         {"Manca un generatore (una pila, per esempio)."}},
        {"a resistor with a free end beside a loop",
         [](Builder& c) {
             c.Part(kBattery, P(0, 40), P(0, 0), "E");
             c.Part(kResistor, P(40, 0), P(40, 40), "R");
             // Rx touches the loop at (40, 0), but nothing is drawn at (80, 0). Only Rx may be
             // named, since the battery and R form a complete loop.
             c.Part(kResistor, P(40, 0), P(80, 0), "Rx");
             c.Wire(P(0, 0), P(40, 0));
             c.Wire(P(0, 40), P(40, 40));
         },
         {" Rx -L'elemento non \xE8 collegato."}},
    };
    for (const Case& c : cases) {
        // Both solver modes must give the same report for the same drawing.
        for (SolverMode mode : {SolverMode::Exact, SolverMode::Indexed}) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(static_cast<int>(mode)));
            // The mode is set outside the fixture's network, so it would carry over into later
            // tests if it were not set back after the loops.
            voltaria::circuit::SetSolverMode(mode);
            // The cases share one network, so the drawing of the previous case has to go first.
            net.circuit.DeleteAll(0);
            c.draw(b);
            Run();
            EXPECT_EQ(net.anlz.pass, 3);
            std::vector<std::string> lines = ReportLines();
            // Removing the two header lines needs at least two lines to be there.
            ASSERT_GE(lines.size(), 2u);
            lines.erase(lines.begin(), lines.begin() + 2); // the header
            EXPECT_EQ(lines, c.lines);
        }
    }
    voltaria::circuit::SetSolverMode(SolverMode::FromEnvironment);
}

TEST_F(Runs, ShortNamesArePaddedAndTheNameStandsForAnEmptyCaption) {
    Source(b.Part(kBattery, P(0, 40), P(0, 0), "E"), 10.0, 1.0);
    // A closed switch shorts the battery just as a wire does, and again only the source is named.
    SwitchState(b.Part(kSwitch, P(0, 0), P(40, 0), "S"), true);
    b.Wire(P(40, 0), P(40, 40));
    b.Wire(P(40, 40), P(0, 40));
    // The caption is left unset, so the header must fall back on the control name. The
    // single-letter name E is padded on the left to three characters.
    CircuitRunInfo info;
    info.controlName = "Circuit1";
    info.documentTitle = "prova.odc";
    net.RunCircuit(info);
    EXPECT_EQ(ReportLines(), (std::vector<std::string>{"Circuit1 - prova.odc",
                                                       "=========================",
                                                       "  E - Shorted sources."}));
}

TEST_F(Runs, SuccessfulRunLeavesAnEmptyReportAndClosesIt) {
    SweepCircuit();
    Run();
    EXPECT_EQ(net.anlz.pass, 1);
    // A plain run without a provider must not leave the sweeping flag set.
    EXPECT_EQ(net.anlz.sweeping, 0);
    EXPECT_TRUE(ReportLines().empty());
    EXPECT_GE(frame.closed, 1);
    EXPECT_NEAR(Cell("R").voltage.re, 10.0 * 5.0 / 6.0, 1e-9);
    // Every cell is back in its own units.
    for (int k = 0; k < net.circuit.GetSize(); ++k) {
        EXPECT_EQ(net.circuit.CellAt(k)->normDepth, 0);
    }
}

TEST_F(Runs, SweepCountsItsPoints) {
    struct Case {
        double start, end, step;
        int count;
    };
    // A count follows from the last step that still fits: 0 to 1 by 0.3 gives 0, 0.3, 0.6 and 0.9.
    // Equal start and end draw no point at all, although SweepPointCount returns 1 for that range.
    // That case follows one with five points, so it also shows that old points are dropped.
    const Case cases[] = {
        {0.0, 10.0, 1.0, 11},
        {0.0, 1.0, 0.3, 4},
        {0.0, 1.0, 0.25, 5},
        {2.0, 2.0, 1.0, 0},
        // (0.7 - 0.1) / 0.1 falls just below 6 in floating point.
        {0.1, 0.7, 0.1, 7},
        {0.3, 0.9, 0.2, 4},
    };
    SweepCircuit();
    // Read before the first sweep, so each later case is compared with the value as drawn and not
    // with one left by a sweep.
    const double own = BlockOf<voltmdls::ResistorData>(Cell("R")).resistance;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        // Each point from the start, without accumulated rounding.
        std::vector<double> xs;
        for (int k = 0; k < c.count; ++k) {
            xs.push_back(c.start + k * c.step);
        }
        Graph(c.start, c.end, c.step);
        Run(&provider);
        EXPECT_EQ(provider.asked, 77);
        // R is shown in ohms here, so the plotted x values are also the resistances.
        ExpectPoints(xs, xs);
        // Unused curves get no values.
        for (int k = 1; k < 3; ++k) {
            for (const GraphPoint& p : graph.y[k].points) {
                EXPECT_EQ(p.x, 0);
                EXPECT_EQ(p.y, 0);
            }
        }
        // The swept resistor gets its own value back, in its own units.
        EXPECT_DOUBLE_EQ(BlockOf<voltmdls::ResistorData>(Cell("R")).resistance, own);
        EXPECT_EQ(Cell("R").normDepth, 0);
    }
    EXPECT_TRUE(sink.Messages().empty());
}

// The count is a double so that NaN can stand for a range that cannot be swept. The tolerance has
// to work both ways: 0.3 / 0.1 falls just below 3 and must still give 4 points, while 0.99 / 0.1 =
// 9.9 must give 10 and not 11.
TEST_F(Runs, SweepPointsAreCountedOnceWithATolerance) {
    struct Case {
        double start, end, step, count;
    };
    const Case cases[] = {
        {0.1, 0.7, 0.1, 7},   {0.0, 0.3, 0.1, 4},     {0.7, 0.1, -0.1, 7},
        {0.0, 1.0, 0.3, 4},   {0.0, 0.99, 0.1, 10},   {1e-3, 7e-3, 1e-3, 7},
        {2.0, 2.0, 1.0, 1},   {0.0, 1e6, 1e-3, 1e9 + 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(voltaria::circuit::SweepPointCount(c.start, c.end, c.step), c.count)
            << c.start << " to " << c.end << " by " << c.step;
    }
    // Ranges that cannot be swept.
    for (const Case& c : {Case{0.0, 1.0, 0.0, 0}, Case{0.0, 1.0, -0.1, 0},
                          Case{0.0, std::nan(""), 0.1, 0}, Case{0.0, HUGE_VAL, 0.1, 0}}) {
        EXPECT_TRUE(std::isnan(voltaria::circuit::SweepPointCount(c.start, c.end, c.step)))
            << c.start << " to " << c.end << " by " << c.step;
    }
}

TEST_F(Runs, SweepRangeIsInTheComponentsDisplayUnits) {
    SweepCircuit();
    Ohms(Cell("R0"), 1000.0);
    // Only the display unit changes, so a range of 1 to 3 now means 1000 to 3000 ohm.
    std::strcpy(BlockOf<voltmdls::ResistorData>(Cell("R")).unit, "K");
    const double own = BlockOf<voltmdls::ResistorData>(Cell("R")).resistance;
    Graph(1.0, 3.0, 1.0);
    // The measured part need not be the swept one: R is varied and the current is read in R0.
    graph.y[0].fields.componentId = Cell("R0").CellId();
    graph.y[0].fields.quantityId = 702; // the current, in amperes
    graph.mapping.yScale = 1.2345e5;
    Run(&provider);
    ASSERT_EQ(graph.y[0].points.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // At R = 1 K the current is 10 / 2000 = 5 mA, and 0.005 * 123450 = 617.25 puts the point
        // at y = 383. Taking the range as plain ohms would give nearly 10 mA. The x pixels stay
        // 10, 20 and 30, since x is plotted in display units.
        const double current = 10.0 / (1000.0 + 1000.0 * (k + 1));
        EXPECT_EQ(graph.y[0].points[k].x, 10 * (k + 1));
        EXPECT_EQ(graph.y[0].points[k].y, 1000 - static_cast<int>(std::trunc(current * 1.2345e5)));
    }
    EXPECT_DOUBLE_EQ(BlockOf<voltmdls::ResistorData>(Cell("R")).resistance, own);
    EXPECT_EQ(Cell("R").normDepth, 0);
}

TEST_F(Runs, MeasuredQuantitiesAreTheCellsResults) {
    SweepCircuit();
    Graph(1.0, 3.0, 1.0);
    // Y1 the current through R, Y2 the voltage across it, Y3 its power.
    const unsigned quantities[] = {5501, 5502, 5503};
    for (int c = 0; c < 3; ++c) {
        // Graph marks the second and third curves as unused, so each curve needs its circuit id as
        // well as its quantity.
        graph.y[c].fields.circuitId = 77;
        graph.y[c].fields.componentId = Cell("R").CellId();
        graph.y[c].fields.quantityId = static_cast<int32_t>(quantities[c]);
    }
    Run(&provider);
    for (int k = 0; k < 3; ++k) {
        const double ohms = k + 1.0;
        const double current = 10.0 / (1.0 + ohms + 1e-11);
        // Current, voltage and power in the order of the three curves. At 1 ohm they are 5 A, 5 V
        // and 25 W, so the power curve stands clearly apart.
        const double values[] = {current, current * ohms, current * current * ohms};
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(graph.y[c].points.size(), 3u);
            const GraphPoint want = Expected(ohms, values[c]);
            EXPECT_EQ(graph.y[c].points[k].y, want.y) << "curve " << c << " point " << k;
        }
    }
}

TEST_F(Runs, BadRangesAreRefusedWithAReportLine) {
    SweepCircuit();
    // The last range has a valid direction and step but would need about 1e12 points, so it is
    // refused for its size.
    for (const auto& [start, end, step] :
         std::vector<std::tuple<double, double, double>>{{0, 10, 0}, {0, 10, -1}, {10, 0, 1},
                                                         {0, 1e9, 1e-3}}) {
        SCOPED_TRACE(step);
        Graph(start, end, step);
        // Old points are put in on purpose: a refused sweep must clear them rather than leave a
        // stale curve.
        graph.y[0].points.assign(5, GraphPoint{1, 1});
        Run(&provider);
        EXPECT_TRUE(graph.y[0].points.empty());
        // Exactly one line after each run also shows that the report starts afresh and does not
        // collect lines from the ranges before.
        ASSERT_EQ(ReportLines().size(), 1u);
        // rfind with position 0 matches only at the start, so this tests the prefix and leaves the
        // rest of the text open.
        EXPECT_EQ(ReportLines()[0].rfind("RunGraphLoop: ", 0), 0u);
        EXPECT_EQ(frame.reports.back(), true);
    }
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(Runs, MissingComponentsStopTheirSweepOnly) {
    SweepCircuit();
    GraphSweep& first = Graph(0.0, 2.0, 1.0);
    // The copies below are taken after this change, so each of them has to be pointed back at R.
    first.x.fields.componentId = 987654;
    GraphSweep second = first;
    second.x.fields.componentId = Cell("R").CellId();
    // R can be swept in the second graph, but its second curve is switched on and asks for a part
    // that does not exist.
    second.y[1].fields.circuitId = 77;
    second.y[1].fields.componentId = 987654;
    GraphSweep third = first;
    third.x.fields.componentId = Cell("R").CellId();
    // The two faulty graphs come first, so the points of the third prove that the loop goes on
    // after an error.
    provider.graphs = {&first, &second, &third};
    Run(&provider);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"RunGraphLoop: X Component not found!",
                                                      "RunGraphLoop: Y2 Component not found!"}));
    for (const GraphPoint& p : first.y[0].points) {
        EXPECT_EQ(p.x, 0);
    }
    // The third graph is still swept.
    ASSERT_EQ(third.y[0].points.size(), 3u);
    EXPECT_EQ(third.y[0].points[2].x, 20);
}

TEST_F(Runs, GraphsOfOtherCircuitsAreNotSwept) {
    SweepCircuit();
    Graph(0.0, 2.0, 1.0);
    // The provider still returns this graph, so the network itself must compare the circuit id, 77
    // elsewhere in these tests, and pass it over.
    graph.x.fields.circuitId = 78;
    Run(&provider);
    EXPECT_TRUE(graph.y[0].points.empty());
    // The ordinary solution still takes place, with R at its own 5 ohm.
    EXPECT_NEAR(Cell("R").voltage.re, 10.0 * 5.0 / 6.0, 1e-9);
}

} // namespace
