// The checks and clean-up passes run when a circuit is started.
#include "circuitfixture.h"

#include "voltaria/circuit/circuitstrings.h"

#include <QWidget>

#include <cstring>
#include <memory>

namespace {

using namespace circuittest;
using voltaria::circuit::kStrDataError;
using voltaria::circuit::kStrNotConnected;
using voltaria::circuit::kStrShortedSources;
using voltaria::circuit::SolverMode;

class FakeFrame : public CElnFrame {
public:
    QWidget* CurrentCircuitWindow(VSize* grab) override {
        ++asked;
        *grab = VSize{0, 0};
        return window;
    }
    void NetworkDestroyed(const CElnNetwork* network) override { destroyed = network; }

    int asked = 0;
    const CElnNetwork* destroyed = nullptr;
    QWidget* window = nullptr; // the circuit window open in the program
};

class PreRun : public CircuitTest {
protected:
    // Battery on the left, a component on the right, a wire on top ("") and
    // one below ("1").
    void Loop(uint32_t right = kResistor) {
        b.Part(kBattery, P(0, 40), P(0, 0));
        b.Part(right, P(40, 0), P(40, 40));
        b.Wire(P(0, 0), P(40, 0));
        b.Wire(P(0, 40), P(40, 40));
    }

    int Check() {
        names.clear();
        strings.clear();
        return net.PreRunChecks(names, strings);
    }

    CElnNetwork net;
    Builder b{net.circuit};
    std::vector<std::string> names;
    std::vector<int> strings;
};

TEST_F(PreRun, ConnectedLoopPassesUnchanged) {
    Loop();
    EXPECT_EQ(Check(), 1);
    EXPECT_EQ(net.anlz.status, 1);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(Names(net.circuit), (std::vector<std::string>{"E", "R", "", "1"}));
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(PreRun, WiresThatReachNoComponentAreDeleted) {
    struct Case {
        const char* what;
        std::vector<std::pair<VPoint, VPoint>> extra;
    };
    const Case cases[] = {
        {"a wire to nowhere and its continuation", {{P(40, 0), P(60, 0)}, {P(60, 0), P(60, -20)}}},
        {"a wire with both ends on one point", {{P(40, 0), P(40, 0)}}},
        {"a loop of wires apart from the circuit",
         {{P(100, 100), P(120, 100)},
          {P(120, 100), P(120, 120)},
          {P(120, 120), P(100, 120)},
          {P(100, 120), P(100, 100)}}},
        {"a loop of wires hanging on the circuit",
         {{P(40, 0), P(60, 0)},
          {P(60, 0), P(60, -20)},
          {P(60, -20), P(40, -20)},
          {P(40, -20), P(40, 0)}}},
        {"a second wire between the same points", {{P(0, 0), P(40, 0)}}},
        {"a second wire between the same points, drawn back", {{P(40, 40), P(0, 40)}}},
    };
    for (const Case& c : cases) {
        net.circuit.DeleteAll(0);
        Loop();
        for (const auto& [from, to] : c.extra) {
            b.Wire(from, to);
        }
        EXPECT_EQ(Check(), 1) << c.what;
        EXPECT_EQ(Names(net.circuit), (std::vector<std::string>{"E", "R", "", "1"})) << c.what;
        EXPECT_TRUE(names.empty()) << c.what;
    }
    EXPECT_TRUE(sink.Messages().empty()); // every pass's copies balanced
}

TEST_F(PreRun, CollinearWiresBecomeOne) {
    FakeFrame frame;
    net.mainFrame = &frame;
    b.Part(kBattery, P(0, 40), P(0, 0));
    b.Part(kResistor, P(40, 0), P(40, 40));
    b.Wire(P(0, 0), P(20, 0));
    b.Wire(P(20, 0), P(40, 0));
    b.Wire(P(0, 40), P(40, 40));
    EXPECT_EQ(Check(), 1);
    EXPECT_EQ(Names(net.circuit), (std::vector<std::string>{"E", "R", "", "2"}));
    const CCompCell* top = net.circuit.GetCell("");
    EXPECT_EQ(Pt(top->draw.points[0]), Pt(P(0, 0)));
    EXPECT_EQ(Pt(top->draw.points[1]), Pt(P(40, 0)));
    EXPECT_EQ(frame.asked, 1);
    net.mainFrame = nullptr;
}

// In the program a circuit window is open while a circuit starts: joined
// wires are laid out again in it. The indexed passes must leave the same
// cells, at the same points, as the scanning ones, and must not give way to
// them (they ask for the window once; the scanning passes once a join).
TEST_F(PreRun, WiresJoinedInAnOpenWindowAsTheScanningPassesJoinThem) {
    QWidget window;
    window.resize(400, 300);
    FakeFrame frame;
    frame.window = &window;
    struct Result {
        std::vector<std::string> names;
        std::vector<std::pair<XY, XY>> ends;
        int asked = 0;
    };
    auto run = [&](SolverMode mode) {
        voltaria::circuit::SetSolverMode(mode);
        net.circuit.DeleteAll(0);
        net.mainFrame = &frame;
        frame.asked = 0;
        b.Part(kBattery, P(0, 60), P(0, 0));
        b.Part(kResistor, P(60, 0), P(60, 60));
        b.Part(kResistor, P(120, 0), P(120, 60));
        // Top and bottom rails in pieces, a branch in pieces, a stub.
        b.Wire(P(0, 0), P(20, 0));
        b.Wire(P(20, 0), P(40, 0));
        b.Wire(P(40, 0), P(60, 0));
        b.Wire(P(60, 0), P(90, 0));
        b.Wire(P(90, 0), P(120, 0));
        b.Wire(P(0, 60), P(60, 60));
        b.Wire(P(60, 60), P(80, 60));
        b.Wire(P(80, 60), P(120, 60));
        b.Wire(P(90, 0), P(90, -20));
        EXPECT_EQ(Check(), 1);
        Result r;
        r.names = Names(net.circuit);
        for (int i = 0; i < net.circuit.GetSize(); ++i) {
            const CCompCell* cell = net.circuit.CellAt(i);
            r.ends.emplace_back(Pt(cell->draw.points[0]), Pt(cell->draw.points[1]));
        }
        r.asked = frame.asked;
        net.mainFrame = nullptr;
        voltaria::circuit::SetSolverMode(SolverMode::FromEnvironment);
        return r;
    };
    const Result scanned = run(SolverMode::Exact);
    const Result indexed = run(SolverMode::Indexed);
    EXPECT_EQ(indexed.names, scanned.names);
    EXPECT_EQ(indexed.ends, scanned.ends);
    EXPECT_GT(scanned.asked, 1);
    EXPECT_EQ(indexed.asked, 1);
}

TEST_F(PreRun, ComponentWithAFreeEndIsNotConnected) {
    Loop();
    b.Part(kResistor, P(40, 0), P(80, 0), "R2");
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(net.anlz.status, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"R2"}));
    EXPECT_EQ(strings, (std::vector<int>{kStrNotConnected}));
}

TEST_F(PreRun, CellWithBadDataIsRecorded) {
    Loop();
    CCompCell& r = *net.circuit.GetCell("R");
    std::memset(r.data, 0, r.DataSize()); // a resistance of nothing
    ASSERT_EQ(r.MExCheckData(), 0) << "the resistor model should refuse a zero resistance";
    EXPECT_EQ(Check(), 0);
    EXPECT_EQ(net.anlz.status, 0);
    EXPECT_EQ(names, (std::vector<std::string>{"R"}));
    EXPECT_EQ(strings, (std::vector<int>{kStrDataError}));
}

TEST_F(PreRun, CircuitWithoutALoadShortsItsSources) {
    struct Case {
        uint32_t right;
        int status;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {kResistor, 1, {}},      {kLamp, 1, {}}, {kVoltmeter, 1, {}}, // a meter counts as a load
        {kSwitch, 0, {"E"}},                                          // a switch does not
        {kDiode, 0, {"E", "D"}},                                      // a diode is a source
    };
    for (const Case& c : cases) {
        net.circuit.DeleteAll(0);
        Loop(c.right);
        EXPECT_EQ(Check(), c.status) << c.right;
        EXPECT_EQ(names, c.names) << c.right;
        EXPECT_EQ(strings, std::vector<int>(c.names.size(), kStrShortedSources)) << c.right;
    }
    // A battery and wires alone: both its terminals are connected (to each
    // other), so it is shorted, once, and not reported as not connected.
    for (SolverMode mode : {SolverMode::Exact, SolverMode::Indexed}) {
        voltaria::circuit::SetSolverMode(mode);
        net.circuit.DeleteAll(0);
        b.Part(kBattery, P(0, 40), P(0, 0));
        b.Path({P(0, 0), P(40, 0), P(40, 40), P(0, 40)});
        EXPECT_EQ(Check(), 0);
        EXPECT_EQ(names, (std::vector<std::string>{"E"}));
        EXPECT_EQ(strings, (std::vector<int>{kStrShortedSources}));
        EXPECT_EQ(net.circuit.GetSize(), 4); // the wires stay
    }
    voltaria::circuit::SetSolverMode(SolverMode::FromEnvironment);
    // Nothing at all.
    net.circuit.DeleteAll(0);
    EXPECT_EQ(Check(), 0);
    EXPECT_TRUE(names.empty());
}

TEST_F(PreRun, DestroyedNetworkLetsGoOfItsFrame) {
    FakeFrame frame;
    auto other = std::make_unique<CElnNetwork>();
    other->mainFrame = &frame;
    Builder(other->circuit).Part(kResistor, P(0, 0), P(10, 0));
    const uint32_t before = ids.destroyedCount;
    const CElnNetwork* address = other.get();
    other.reset();
    EXPECT_EQ(frame.destroyed, address);
    EXPECT_EQ(ids.destroyedCount, before + 1); // its cell went with it
}

} // namespace
