// Grounds, the single-circuit test, series and parallel merges, branches,
// nodes and the orientation of branches.
#include "circuitfixture.h"

#include "voltaria/circuit/circuitstrings.h"
#include "voltaria/circuit/compositename.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltmdls/mex.h"

#include <cstring>
#include <memory>

namespace {

using namespace circuittest;
using voltaria::platform::InternalError;

// Calls the steps of an analysis one at a time on a hand-drawn circuit, so each can be checked
// without solving anything. The cells exist in several lists at once: the drawing, the working
// copy that merging changes, the copy made before merging, and the cells absorbed by merges.
class Topology : public CircuitTest {
protected:
    ~Topology() override { messages.DeleteAll(0); }

    // The working copy as an analysis makes it: the circuit copied, its wires
    // contracted.
    void Working() {
        // A test that calls this a second time empties the working copy first.
        net.circuit.Copy(true, net.workingCopy);
        net.workingCopy.ContractShorts(nullptr, 5);
    }

    // The reduction of an analysis attempt up to the branches: grounds merged,
    // one piece, series and parallel groups merged, cells chained into
    // branches, nodes numbered and every branch oriented.
    void Reduce() {
        Working();
        int code = 0;
        // Null when the drawing has no usable ground. The reduction then goes on without a
        // reference node.
        CCircNode* reference = net.MergeGrounds(code);
        // This copy must be taken after the grounds are merged but before any series or parallel
        // merge, because Orient later looks up single cells in it by name.
        net.workingCopy.Copy(true, net.NoShrtCircCopy);
        ASSERT_EQ(net.CheckSingleCircuit(), 1);
        // A series merge can create a new parallel pair and the other way round, so the two
        // alternate. The loop ends when a pass joins nothing in series, or as many as the pass
        // before.
        for (int previous = -1;;) {
            net.MergeParallel();
            const int k = net.MergeSeries();
            if (k < 1 || k == previous) {
                break;
            }
            previous = k;
        }
        if (reference) {
            // Added before any other node so that the reference comes first in the list and keeps
            // index 0.
            net.nodes.Add(reference);
        }
        CElnArray used;
        net.ChainBranches(net.workingCopy, used);
    }

    // Both accessors cast without checking the type or the index, so tests assert the list size
    // first.
    CCircBranch& Branch(int i) { return *static_cast<CCircBranch*>(net.branches.GetAt(i)); }
    CCircNode& Node(int i) { return *static_cast<CCircNode*>(net.nodes.GetAt(i)); }

    // Declared before the network, which is given its address; the network is therefore also
    // destroyed before the list.
    CElnArray messages;
    CElnNetwork net{nullptr, &messages};
    Builder b{net.circuit};
};

// Grounds.

TEST_F(Topology, GroundsAtDifferentPointsBecomeOneReferenceNode) {
    // No wire joins the bottom ends. The loop is closed only through the two grounds, which is why
    // merging them has to move the end of R.
    b.Part(kBattery, P(0, 40), P(0, 0), "E");
    b.Part(kResistor, P(40, 0), P(40, 40), "R");
    b.Wire(P(0, 0), P(40, 0));
    b.Ground(P(0, 40), "g");
    b.Ground(P(40, 40), "g1");
    Working();
    // Starts at a value that is not expected, so the 0 must come from the call.
    int code = -1;
    // The node is not added to the network's list here, so the test has to delete it.
    std::unique_ptr<CCircNode> node(net.MergeGrounds(code));
    EXPECT_EQ(code, 0);
    ASSERT_TRUE(node);
    EXPECT_EQ(node->index, 0);
    EXPECT_EQ(Pt(P(node->x, node->y)), Pt(P(0, 40)));
    // One ground stays, at the end; the resistor's end moved onto the node.
    EXPECT_EQ(Names(net.workingCopy), (std::vector<std::string>{"E", "R", "g"}));
    EXPECT_EQ(Pt(net.workingCopy.GetCell("R")->draw.points[1]), Pt(P(0, 40)));
    EXPECT_EQ(Pt(net.workingCopy.GetCell("g")->draw.points[0]), Pt(P(0, 40)));
}

TEST_F(Topology, GroundResultWithoutOrWithAnUnconnectedGround) {
    b.Part(kBattery, P(0, 40), P(0, 0), "E");
    b.Part(kResistor, P(0, 0), P(0, 40), "R");
    Working();
    int code = -1;
    EXPECT_EQ(net.MergeGrounds(code), nullptr);
    // Two results come with a null node: 2 when there is no ground at all, 1 when a ground touches
    // nothing.
    EXPECT_EQ(code, 2);
    net.workingCopy.DeleteAll(0);

    b.Ground(P(100, 100), "g"); // touches nothing
    b.Ground(P(0, 40), "g1");
    Working();
    EXPECT_EQ(net.MergeGrounds(code), nullptr);
    EXPECT_EQ(code, 1);
    // A failed merge changes nothing: both grounds are still there, although g1 is properly
    // connected.
    EXPECT_EQ(Names(net.workingCopy), (std::vector<std::string>{"E", "R", "g", "g1"}));
}

// One piece.

TEST_F(Topology, SeparateLoopsAreReported) {
    b.Part(kBattery, P(0, 40), P(0, 0));
    b.Part(kResistor, P(40, 0), P(40, 40));
    b.Path({P(0, 0), P(40, 0)});
    b.Path({P(0, 40), P(40, 40)});
    b.Ground(P(0, 40));
    Working();
    EXPECT_EQ(net.CheckSingleCircuit(), 1);
    EXPECT_TRUE(messages.IsEmpty());

    // A second complete loop that shares no point with the first. Each loop would work alone, so
    // only the lack of a connection can be reported.
    b.Part(kBattery, P(100, 40), P(100, 0));
    b.Part(kResistor, P(140, 0), P(140, 40));
    b.Path({P(100, 0), P(140, 0)});
    b.Path({P(100, 40), P(140, 40)});
    net.workingCopy.DeleteAll(0);
    Working();
    // Set by hand so that the change to 0 can be seen.
    net.anlz.status = 1;
    // The counters are compared before and after: as many cells must be destroyed as the check
    // creates, or its private copy leaks.
    const uint32_t made = ids.nextGlobalId;
    const uint32_t dead = ids.destroyedCount;
    EXPECT_EQ(net.CheckSingleCircuit(), 0);
    EXPECT_EQ(net.anlz.status, 0);
    ASSERT_EQ(messages.GetSize(), 1);
    const auto* message = static_cast<CResVwMsg*>(messages.GetAt(0));
    EXPECT_EQ(message->kind, 1);
    EXPECT_EQ(message->text, "Collegare tutti i componenti per formare UN SOLO circuito.");
    // Four parts and the ground; the wires were already contracted away.
    EXPECT_EQ(net.workingCopy.GetSize(), 5); // the test works on a copy of its own
    EXPECT_EQ(ids.nextGlobalId - made, ids.destroyedCount - dead);
}

// Merges.

TEST_F(Topology, SeriesRunBecomesOneFlatComposite) {
    b.Part(kBattery, P(0, 40), P(0, 0), "E");
    b.Part(kResistor, P(0, 0), P(20, 0), "R1");
    b.Part(kResistor, P(20, 0), P(40, 0), "R2");
    b.Part(kResistor, P(40, 0), P(40, 40), "R3");
    b.Wire(P(40, 40), P(0, 40));
    Working();
    // The result counts joins, not groups: three resistors in a row take two.
    EXPECT_EQ(net.MergeSeries(), 2);
    // The name stays flat, not +(+(R1+R2)+R3), and the battery is left out although it lies in the
    // same loop.
    ASSERT_EQ(Names(net.workingCopy), (std::vector<std::string>{"E", "+(R1+R2+R3)"}));
    const CCompCell& merged = *net.workingCopy.CellAt(1);
    EXPECT_EQ(merged.modelId, 700u);
    EXPECT_EQ(merged.OnePortType(), 700u);
    EXPECT_EQ(Pt(merged.draw.points[0]), Pt(P(0, 0)));
    EXPECT_EQ(Pt(merged.draw.points[1]), Pt(P(40, 40))); // where the bottom wire took E
    // The cell as it was before each merge, and each cell it took in.
    EXPECT_EQ(Names(net.absorbed), (std::vector<std::string>{"R1", "R2", "+(R1+R2)", "R3"}));
    EXPECT_EQ(net.MergeSeries(), 0);
}

// The order of drawing must not decide the name. R1 comes first in the list, but from left to
// right the path runs through R2 and then R1.
TEST_F(Topology, SeriesNameFollowsTheWayTheCellsMeet) {
    // R2 meets R1's first end: its name comes first.
    b.Part(kBattery, P(0, 40), P(0, 0), "E");
    b.Part(kResistor, P(20, 0), P(40, 0), "R1");
    b.Part(kResistor, P(0, 0), P(20, 0), "R2");
    b.Wire(P(40, 0), P(40, 40));
    b.Wire(P(40, 40), P(0, 40));
    Working();
    EXPECT_EQ(net.MergeSeries(), 1);
    EXPECT_EQ(Names(net.workingCopy), (std::vector<std::string>{"E", "+(R2+R1)"}));
}

TEST_F(Topology, ParallelGroupsMergeAndKeepTheirGroupInASeriesRun) {
    b.Part(kBattery, P(0, 40), P(0, 0), "E");
    b.Part(kResistor, P(10, 0), P(30, 0), "R1");
    b.Path({P(10, 0), P(10, 10)});
    b.Part(kResistor, P(10, 10), P(30, 10), "R2");
    b.Path({P(30, 10), P(30, 0)});
    b.Part(kResistor, P(30, 0), P(30, 40), "R3");
    b.Path({P(0, 0), P(10, 0)});
    b.Path({P(30, 40), P(0, 40)});
    Working();
    // Unlike MergeSeries, the result counts groups, so the three resistors of the next test also
    // give 1.
    EXPECT_EQ(net.MergeParallel(), 1);
    EXPECT_EQ(Names(net.workingCopy), (std::vector<std::string>{"E", "|(R1|R2)", "R3"}));
    EXPECT_EQ(net.MergeParallel(), 0);
    EXPECT_EQ(net.MergeSeries(), 1);
    // The parallel group keeps its own brackets inside the series name, so its members can still
    // be told apart when signs are set later.
    EXPECT_EQ(Names(net.workingCopy), (std::vector<std::string>{"E", "+(|(R1|R2)+R3)"}));
}

TEST_F(Topology, ThreeInParallelMakeOneGroupOfThree) {
    b.Part(kBattery, P(0, 40), P(0, 0), "E");
    for (int x : {20, 40, 60}) {
        b.Part(kResistor, P(x, 0), P(x, 40), "R" + std::to_string(x / 20));
    }
    b.Path({P(0, 0), P(20, 0), P(40, 0), P(60, 0)});
    b.Path({P(0, 40), P(20, 40), P(40, 40), P(60, 40)});
    Working();
    EXPECT_EQ(net.MergeParallel(), 1);
    ASSERT_EQ(Names(net.workingCopy), (std::vector<std::string>{"E", "|(R1|R2|R3)"}));
    // Splitting the name gives back the three members, which works only because the group was not
    // nested.
    EXPECT_EQ(voltaria::circuit::MemberNames(net.workingCopy.CellAt(1)->Name()).size(), 3u);
    EXPECT_EQ(net.workingCopy.CellAt(1)->modelId, 700u);
}

TEST_F(Topology, DiodesAndMetersAreNeverMerged) {
    struct Case {
        uint32_t model;
        bool parallel; // two of them side by side, else one after the other
    };
    // Each kind is tried in the arrangement given by the flag. The resistor beside the battery
    // also checks that a plain part is not merged with a diode, a meter or the source.
    const Case cases[] = {
        {kDiode, false}, {kDiode, true}, {kAmmeter, false}, {kVoltmeter, true}, {kAmmeter, true}};
    for (const Case& c : cases) {
        net.circuit.DeleteAll(0);
        net.workingCopy.DeleteAll(0);
        // Merging also fills the absorbed list, so it is emptied with the other two to give each
        // case a clean start.
        net.absorbed.DeleteAll(0);
        b.Part(kBattery, P(0, 40), P(0, 0), "E");
        b.Part(kResistor, P(0, 0), P(40, 0), "R");
        if (c.parallel) {
            b.Part(c.model, P(40, 0), P(40, 40), "M1");
            b.Part(c.model, P(60, 0), P(60, 40), "M2");
            b.Path({P(40, 0), P(60, 0)});
            b.Path({P(40, 40), P(60, 40)});
        } else {
            b.Part(c.model, P(40, 0), P(40, 20), "M1");
            b.Part(c.model, P(40, 20), P(40, 40), "M2");
        }
        b.Wire(P(40, 40), P(0, 40));
        Working();
        EXPECT_EQ(net.MergeParallel(), 0) << c.model;
        EXPECT_EQ(net.MergeSeries(), 0) << c.model;
        // The battery, the resistor and the two tested parts, all still separate.
        EXPECT_EQ(net.workingCopy.GetSize(), 4) << c.model;
    }
}

// Branches and nodes.

TEST_F(Topology, DrawnCircuitIsCutIntoOrientedBranchesAndNumberedNodes) {
    // Left: battery below a resistor; middle: two resistors in parallel;
    // right: an ammeter above a lamp; a ground at the bottom left.
    b.Part(kBattery, P(0, 40), P(0, 20), "E");
    b.Part(kResistor, P(0, 20), P(0, 0), "R1");
    b.Part(kResistor, P(20, 0), P(20, 40), "R2");
    b.Part(kResistor, P(30, 0), P(30, 40), "R3");
    b.Part(kAmmeter, P(40, 0), P(40, 20), "A");
    b.Part(kLamp, P(40, 20), P(40, 40), "B");
    b.Path({P(0, 0), P(20, 0), P(30, 0), P(40, 0)});
    b.Path({P(0, 40), P(20, 40), P(30, 40), P(40, 40)});
    b.Ground(P(0, 40), "g");
    Reduce();

    // The parallel pair becomes one cell, while the ammeter and the lamp stay apart although they
    // are in series. The contracted top wire puts the upper node at (0, 0).
    EXPECT_EQ(Names(net.workingCopy),
              (std::vector<std::string>{"E", "R1", "|(R2|R3)", "A", "B", "g"}));
    // Chaining finds only the two runs of several cells. The merged pair stands alone between the
    // nodes and is not among them.
    ASSERT_EQ(net.branches.GetSize(), 2);
    CCircBranch& left = Branch(0);
    EXPECT_EQ(left.type, CCircBranch::kOrdinary);
    EXPECT_EQ(Names(left.Passive), (std::vector<std::string>{"R1"}));
    EXPECT_EQ(Names(left.VSources), (std::vector<std::string>{"E"}));
    EXPECT_EQ(Pt(left.BrCnctPnt[0]), Pt(P(0, 40)));
    EXPECT_EQ(Pt(left.BrCnctPnt[1]), Pt(P(0, 0)));
    CCircBranch& right = Branch(1);
    EXPECT_EQ(Names(right.Passive), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(Pt(right.BrCnctPnt[0]), Pt(P(0, 0)));
    EXPECT_EQ(Pt(right.BrCnctPnt[1]), Pt(P(0, 40)));

    // The parallel pair is a branch of its own between the two nodes.
    auto* middle = new CCircBranch;
    middle->type = CCircBranch::kOrdinary;
    CCompCell* pair = net.workingCopy.GetCell("|(R2|R3)");
    middle->AddCell(pair);
    // The ends are taken from the merged cell, whose terminals already lie on the two nodes after
    // contraction.
    middle->BrCnctPnt[0] = pair->draw.points[0];
    middle->BrCnctPnt[1] = pair->draw.points[1];
    net.branches.Add(middle);

    // Must come after the last branch is added, as the nodes and their branch lists are built from
    // the branch ends.
    net.CreateNodes();
    ASSERT_EQ(net.nodes.GetSize(), 2);
    EXPECT_EQ(Node(0).index, 0);
    EXPECT_EQ(Pt(P(Node(0).x, Node(0).y)), Pt(P(0, 40)));
    EXPECT_EQ(Node(1).index, 1);
    EXPECT_EQ(Pt(P(Node(1).x, Node(1).y)), Pt(P(0, 0)));
    // Left, middle and right meet at both nodes, so each lists three branches.
    EXPECT_EQ(Node(0).Branches.GetSize(), 3);
    EXPECT_EQ(Node(1).Branches.GetSize(), 3);

    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(net.Orient(Branch(i), 3), 1);
    }
    // The battery leads the left branch from the reference node upwards.
    EXPECT_EQ(Pt(left.BrCnctPnt[0]), Pt(P(0, 40)));
    EXPECT_EQ(left.node1, 0);
    EXPECT_EQ(left.node2, 1);
    // The signs are checked in the drawn circuit, not only in the working copy. A sign of 1 means
    // that the branch passes the cell from its first terminal to its second.
    EXPECT_EQ(net.circuit.GetCell("E")->sign, 1);
    EXPECT_EQ(net.circuit.GetCell("R1")->sign, 1);
    // The right branch runs from its first cell's first terminal: top to bottom.
    EXPECT_EQ(right.node1, 1);
    EXPECT_EQ(right.node2, 0);
    EXPECT_EQ(net.circuit.GetCell("A")->sign, 1);
    EXPECT_EQ(net.circuit.GetCell("B")->sign, 1);
    // Each member of the parallel pair gets its own sign.
    EXPECT_EQ(Pt(middle->BrCnctPnt[0]), Pt(P(0, 0)));
    EXPECT_EQ(net.circuit.GetCell("R2")->sign, 1);
    EXPECT_EQ(net.circuit.GetCell("R3")->sign, 1);
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(Topology, BranchIsTurnedToFollowItsVoltageSource) {
    // The resistor comes first in the list, the battery points down.
    b.Part(kResistor, P(0, 20), P(0, 0), "R1");
    b.Part(kBattery, P(0, 20), P(0, 40), "E");
    b.Part(kResistor, P(20, 0), P(20, 40), "R2");
    b.Part(kVoltmeter, P(40, 40), P(40, 0), "V");
    b.Path({P(0, 0), P(20, 0), P(40, 0)});
    b.Path({P(0, 40), P(20, 40), P(40, 40)});
    Reduce();
    ASSERT_EQ(net.branches.GetSize(), 1);
    CCircBranch& branch = Branch(0);
    // Before orienting, the branch starts at the battery's far end. The checks below only mean
    // something because this start is the wrong one.
    EXPECT_EQ(Pt(branch.BrCnctPnt[0]), Pt(P(0, 40)));
    // The nodes are numbered before the branch is turned, so its old start keeps index 0 and the
    // turned branch runs from node 1 to node 0.
    net.CreateNodes();
    ASSERT_EQ(net.Orient(branch, 2), 1);
    // Now it runs from the end that the battery's first terminal leads to.
    EXPECT_EQ(Pt(branch.BrCnctPnt[0]), Pt(P(0, 0)));
    EXPECT_EQ(Pt(branch.BrCnctPnt[1]), Pt(P(0, 40)));
    EXPECT_EQ(branch.node1, 1);
    EXPECT_EQ(branch.node2, 0);
    // Each list holds its own cell of that name, so a sign has to be written to each of them. R1
    // is passed from its second terminal at (0, 0) to its first, hence -1.
    for (CElnArray* list : {&net.circuit, &net.workingCopy, &net.NoShrtCircCopy}) {
        EXPECT_EQ(list->GetCell("E")->sign, 1);
        EXPECT_EQ(list->GetCell("R1")->sign, -1);
    }
}

TEST_F(Topology, ReversedMemberOfAParallelGroupGetsTheOppositeSign) {
    b.Part(kBattery, P(0, 40), P(0, 0), "E");
    b.Part(kResistor, P(20, 0), P(20, 40), "R2");
    b.Part(kResistor, P(30, 40), P(30, 0), "R3"); // turned round
    b.Path({P(0, 0), P(20, 0), P(30, 0)});
    b.Path({P(0, 40), P(20, 40), P(30, 40)});
    Reduce();
    CCompCell* pair = net.workingCopy.GetCell("|(R2|R3)");
    ASSERT_NE(pair, nullptr);
    // A local branch that is not added to the network; Orient needs only its cells and its two
    // ends.
    CCircBranch branch;
    branch.type = CCircBranch::kOrdinary;
    branch.AddCell(pair);
    branch.BrCnctPnt[0] = pair->draw.points[0];
    branch.BrCnctPnt[1] = pair->draw.points[1];
    ASSERT_EQ(net.Orient(branch, 1), 1);
    // CreateNodes is not called in this test. Both node numbers read 0, and the signs are set all
    // the same.
    EXPECT_EQ(branch.node1, 0);
    EXPECT_EQ(branch.node2, 0);
    EXPECT_EQ(net.circuit.GetCell("R2")->sign, 1);
    EXPECT_EQ(net.circuit.GetCell("R3")->sign, -1);
    // The members of a group live on in the absorbed list, so the sign must reach that copy too.
    EXPECT_EQ(net.absorbed.GetCell("R3")->sign, -1);
}

// Two cells meet at (10, 0), and the pair of kinds decides whether the first may start a branch.
// The order matters: a diode followed by a voltmeter is refused, a voltmeter followed by a diode
// is accepted.
TEST_F(Topology, BranchStartIsRefusedByTheKindsThatMeet) {
    struct Case {
        uint32_t start;
        uint32_t next;
        bool starts;
    };
    const Case cases[] = {
        {kResistor, kResistor, true},
        {kBattery, kResistor, true},
        {kResistor, kCurrentSource, false},
        {kCurrentSource, kResistor, false},
        {kResistor, 703, false},
        {703, kResistor, false},
        {703, kAmmeter, false},
        {703, kDiode, false},
        {kAmmeter, 703, false},
        {kDiode, 703, false},
        {kDiode, kVoltmeter, false},
        {kVoltmeter, kDiode, true},
        {kDiode, kResistor, true},
        {kLamp, kVoltmeter, true},
    };
    for (const Case& c : cases) {
        // A list apart from the network's own, so each case contains exactly the two cells under
        // test.
        CElnArray working;
        Builder w(working);
        CCompCell& start = w.Part(c.start, P(0, 0), P(10, 0), "S");
        CCompCell& next = w.Part(c.next, P(10, 0), P(20, 0), "N");
        int end = -1;
        CCompCell* m = nullptr;
        CElnArray used;
        CCompCell* found = net.FindBranchStart(used, working, end, m);
        if (c.starts) {
            EXPECT_EQ(found, &start) << c.start << " " << c.next;
            // The index of the terminal where the start cell meets its neighbour: (10, 0) is its
            // second terminal, so 1.
            EXPECT_EQ(end, 1);
            EXPECT_EQ(m, &next);
        } else {
            EXPECT_EQ(found, nullptr) << c.start << " " << c.next;
        }
        working.DeleteAll(0);
    }
}

TEST_F(Topology, BranchStartIsDecidedByTheFirstCandidate) {
    CElnArray working;
    Builder w(working);
    w.Part(kResistor, P(0, 0), P(10, 0), "R");
    w.Part(kCurrentSource, P(10, 0), P(20, 0), "J"); // refuses R as a start
    w.Part(kResistor, P(50, 0), P(60, 0), "R1");
    w.Part(kResistor, P(60, 0), P(70, 0), "R2");
    int end = -1;
    CCompCell* m = nullptr;
    CElnArray used;
    // The search does not go on to R1 and R2, though they would make a valid start. The first
    // unused cell that has a neighbour settles the result, here as a refusal.
    EXPECT_EQ(net.FindBranchStart(used, working, end, m), nullptr);
    used.Add(working.GetCell("R")); // used cells are passed over
    used.Add(working.GetCell("J"));
    // With R and J marked as used, the same call reaches the second pair.
    EXPECT_EQ(net.FindBranchStart(used, working, end, m), working.GetCell("R1"));
    working.DeleteAll(0);
}

TEST_F(Topology, ChainStopsAtACurrentSourceAndFilesCellsByKind) {
    CElnArray working;
    Builder w(working);
    w.Part(kResistor, P(0, 0), P(10, 0), "R");
    CCompCell& d = w.Part(kDiode, P(10, 0), P(20, 0), "D");
    w.Part(kCurrentSource, P(20, 0), P(30, 0), "J");
    // The state fills four bytes, so they are cleared together before the lowest one is set; a
    // leftover byte would make a different number.
    std::memset(d.data + kDiodeStateOffset, 0, 4);
    d.data[kDiodeStateOffset] = 1; // conducting
    CElnArray used;
    EXPECT_EQ(net.ChainBranches(working, used), 1);
    ASSERT_EQ(net.branches.GetSize(), 1);
    // The chain takes R and D and stops in front of J at (20, 0). J is neither in the branch nor
    // in the used list, and the branch type records why it ended.
    CCircBranch& branch = Branch(0);
    EXPECT_EQ(branch.type, CCircBranch::kCurrentSourceStop);
    EXPECT_EQ(Names(branch.Passive), (std::vector<std::string>{"R"}));
    // While it conducts, the diode is filed with the voltage sources and not with the passive
    // cells.
    EXPECT_EQ(Names(branch.VSources), (std::vector<std::string>{"D"}));
    EXPECT_TRUE(branch.CSources.IsEmpty());
    EXPECT_EQ(Pt(branch.BrCnctPnt[0]), Pt(P(0, 0)));
    EXPECT_EQ(Pt(branch.BrCnctPnt[1]), Pt(P(20, 0)));
    EXPECT_EQ(Names(used), (std::vector<std::string>{"R", "D"}));

    // A blocking diode is passive; a current source goes with the sources.
    CCircBranch filed;
    // The other three bytes are still 0 from above. AddCell reads the state at the time of the
    // call, so the same diode now goes to the passive list.
    d.data[kDiodeStateOffset] = 0;
    filed.AddCell(&d);
    filed.AddCell(working.GetCell("J"));
    EXPECT_EQ(Names(filed.Passive), (std::vector<std::string>{"D"}));
    EXPECT_EQ(Names(filed.CSources), (std::vector<std::string>{"J"}));
    working.DeleteAll(0);
}

// In an ordinary branch the voltage source decides the direction. Here the type hands that
// decision to the first passive cell, even though the battery was added first and the branch is
// given starting at it.
TEST_F(Topology, BranchOfACurrentSourceStopIsOrientedByItsFirstCell) {
    b.Part(kResistor, P(0, 0), P(10, 0), "R");
    b.Part(kBattery, P(20, 0), P(10, 0), "E"); // points the other way
    Working();
    net.workingCopy.Copy(true, net.NoShrtCircCopy);
    CCircBranch branch;
    branch.type = CCircBranch::kCurrentSourceStop;
    branch.AddCell(net.workingCopy.GetCell("E"));
    branch.AddCell(net.workingCopy.GetCell("R"));
    branch.BrCnctPnt[0] = P(20, 0);
    branch.BrCnctPnt[1] = P(0, 0);
    ASSERT_EQ(net.Orient(branch, 1), 1);
    // R, the first passive cell, decides: the branch starts at its first terminal.
    EXPECT_EQ(Pt(branch.BrCnctPnt[0]), Pt(P(0, 0)));
    EXPECT_EQ(net.circuit.GetCell("R")->sign, 1);
    // From (0, 0) the path enters the battery at its second terminal (10, 0), which makes its sign
    // negative.
    EXPECT_EQ(net.circuit.GetCell("E")->sign, -1);
}

TEST_F(Topology, NodesOnOnePointMergeAndAreNumberedInOrder) {
    CCircBranch b1, b2, b3;
    // Builds nodes by hand on the line y = 0, so x alone tells whether two of them lie on one
    // point.
    auto add = [&](int index, int x, CCircBranch* branch) {
        auto* node = new CCircNode(index, x, 0);
        node->Branches.Add(branch);
        net.nodes.Add(node);
    };
    add(0, 5, &b1);
    // kIntMax marks a node that has no number yet; only the reference already has its 0.
    add(kIntMax, 7, &b1);
    add(kIntMax, 5, &b2);
    add(kIntMax, 9, &b2);
    add(kIntMax, 7, &b3);
    add(kIntMax, 7, &b1);
    // The six entries fall on three points: x = 5 with b1 and b2, x = 7 with b1 and b3, x = 9 with
    // b2. The numbers follow the order in which the points first appear.
    net.NumberNodes();
    ASSERT_EQ(net.nodes.GetSize(), 3);
    EXPECT_EQ(Node(0).index, 0);
    EXPECT_EQ(Node(0).Branches.GetSize(), 2);
    EXPECT_EQ(Node(1).index, 1);
    EXPECT_EQ(Node(1).x, 7);
    EXPECT_EQ(Node(1).Branches.GetSize(), 2); // b1 once, b3
    EXPECT_EQ(Node(2).index, 2);
    EXPECT_EQ(Node(2).x, 9);
}

// Failures and names.

TEST_F(Topology, OrientReportsAMissingOrUnreachableReference) {
    b.Part(kResistor, P(0, 0), P(10, 0), "R");
    Working();
    CCircBranch branch;
    branch.type = CCircBranch::kOrdinary;
    branch.AddCell(net.workingCopy.GetCell("R"));
    branch.BrCnctPnt[0] = P(0, 0);
    branch.BrCnctPnt[1] = P(10, 0);
    EXPECT_EQ(net.Orient(branch, 1), 0); // NoShrtCircCopy is empty
    net.workingCopy.Copy(true, net.NoShrtCircCopy);
    // A point that nothing touches, so the lookup by name succeeds and only the path search can
    // fail.
    branch.BrCnctPnt[0] = P(50, 50);
    EXPECT_EQ(net.Orient(branch, 1), 0);
    ASSERT_EQ(sink.Texts().size(), 2u);
    EXPECT_EQ(sink.Texts()[0], "StartTag=R, pNtw->NoShrtCircCopy.GetCell(StartTag) Can't find!");
    EXPECT_EQ(sink.Texts()[1],
              "StartTag=R, pNtw->NoShrtCircCopy.Cell_To_PntInBrnch(pBrnch->BrCnctPnt[0],"
              "pStartCell,pBrnch->BrCnctPnt)- Can't find!");
}

TEST_F(Topology, SignWithoutAPathEndsTheProgram) {
    b.Part(kResistor, P(0, 0), P(10, 0), "R1");
    b.Part(kResistor, P(10, 0), P(20, 0), "R2");
    Working();
    net.workingCopy.Copy(true, net.NoShrtCircCopy);
    net.MergeSeries();
    // Neither stop touches the merged pair, so no direction through its members can be worked out.
    const VPoint stops[2] = {P(50, 50), P(60, 60)};
    // Unlike Orient, which returns 0, this throws after writing its message, so a caller gets no
    // wrong sign to go on with.
    EXPECT_THROW(net.workingCopy.CellAt(0)->SetSign(net, stops), InternalError);
    EXPECT_EQ(sink.Texts().back(), "CCompCell::SetSign-Can't define point connection!");
}

TEST_F(Topology, CellsAreFoundAndSignedByNameInEveryList) {
    b.Part(kResistor, P(0, 0), P(10, 0), "R1");
    b.Part(kResistor, P(10, 0), P(20, 0), "R2");
    b.Part(kResistor, P(30, 0), P(40, 0), "R3");
    Working();
    net.workingCopy.Copy(true, net.NoShrtCircCopy);
    net.MergeSeries(); // R1 takes in R2: both names reach the absorbed list
    // Pointers are compared, not names: a cell still in the working copy is returned from there,
    // while a merged one comes from the absorbed list.
    EXPECT_EQ(net.GetCellGlobal("R3"), net.workingCopy.GetCell("R3"));
    EXPECT_EQ(net.GetCellGlobal("R2"), net.absorbed.GetCell("R2"));
    // An unknown name throws instead of returning null, so callers need no check of their own.
    EXPECT_THROW(net.GetCellGlobal("R9"), InternalError);
    EXPECT_EQ(sink.Texts().back(), "CElnNetwork::GetCellGlobal - Can't find cell!");

    net.SetSignByName("R2", -1);
    // The working copy is missing here because R2 exists there only inside the merged cell.
    for (CElnArray* list : {&net.circuit, &net.absorbed, &net.NoShrtCircCopy}) {
        EXPECT_EQ(list->GetCell("R2")->sign, -1);
    }
    // No cell has this name. It is split into its members and each sign is flipped: R2 goes from
    // -1 back to 1, R3 from 1 to -1.
    net.ReverseByName("+(R2+R3)");
    for (CElnArray* list : {&net.circuit, &net.NoShrtCircCopy}) {
        EXPECT_EQ(list->GetCell("R2")->sign, 1);
        EXPECT_EQ(list->GetCell("R3")->sign, -1);
    }
    EXPECT_EQ(net.workingCopy.GetCell("R3")->sign, -1);
    // R1 is merged with R2 in the working copy but is not named in the call, so it must keep its
    // sign.
    EXPECT_EQ(net.circuit.GetCell("R1")->sign, 1);
}

TEST_F(Topology, PresentationAndResistorViewLayEveryCellOutAgain) {
    net.display.screenClass = voltaria::platform::kScreen1024;
    CCompCell& r = b.Part(kResistor, P(0, 0), P(20, 0), "R");
    CCompCell& e = b.Part(kBattery, P(0, 40), P(0, 0), "E");
    // The picture lies far from the drawn terminals, so terminals computed from it cannot match
    // the old ones by chance.
    r.draw.bmpRect = VRect{100, 92, 132, 108};
    net.SetPresentation(1);
    EXPECT_EQ(r.draw.presentation, 1);
    EXPECT_EQ(e.draw.presentation, 1);
    EXPECT_NE(Pt(r.draw.points[1]), Pt(P(20, 0))); // laid out from its picture
    // The marker goes into the state word of resistors only. The battery, laid out by the same
    // call, must not receive it.
    net.SetResistorView(kColourCodeMarker);
    EXPECT_EQ(r.draw.StateWord(), kColourCodeMarker);
    EXPECT_NE(e.draw.StateWord(), kColourCodeMarker);
}

} // namespace
