// The cell array: list handling and connectivity.
#include "circuitfixture.h"

#include "voltaria/circuit/circnode.h"

namespace {

using namespace circuittest;
using voltaria::circuit::AllocationCheck;

// Fixture with one array and a builder that adds cells to it. The array is declared before the
// builder because the builder is constructed from it.
class CellArray : public CircuitTest {
protected:
    // An array does not delete its elements when it goes out of scope, so the cells are deleted
    // here. The tests rely on this when they hold the same cells in a second, shallow array.
    ~CellArray() override { list.DeleteAll(0); }

    CElnArray list;
    Builder b{list};
};

TEST_F(CellArray, FindsCellsByNameMemberTextAndId) {
    CCompCell& r = b.Part(kResistor, P(0, 0), P(10, 0));
    CCompCell& series = b.Part(700, P(0, 10), P(10, 10), "+(R1+R2)");
    CCompCell& r2 = b.Part(kResistor, P(0, 20), P(10, 20), "R2");
    EXPECT_EQ(list.IndexOf(&r2), 2);
    EXPECT_EQ(list.IndexOfName("+(R1+R2)"), 1);
    EXPECT_EQ(list.IndexOfName("R9"), -1);
    EXPECT_EQ(list.GetCell("R"), &r);
    EXPECT_EQ(list.GetCell("R1"), nullptr);
    // Members of composites count; a plain name must match exactly.
    EXPECT_EQ(list.GetCellByMember("R1"), &series);
    // The composite stands before the plain cell R2 in the list, and the first match wins.
    EXPECT_EQ(list.GetCellByMember("R2"), &series);
    EXPECT_EQ(list.GetCellByMember("R"), &r);
    // A composite answers to its members here, not to its own full name; IndexOfName is the lookup
    // for that.
    EXPECT_EQ(list.GetCellByMember("+(R1+R2)"), nullptr);
    EXPECT_EQ(list.FindById(r2.CellId()), &r2);
    EXPECT_EQ(list.FindById(-5), nullptr);

    CElnArray found;
    // Emptying the result array must not delete r, which still belongs to the fixture's list.
    found.Add(&r);                                   // emptied first
    EXPECT_EQ(list.CollectByText("R2", found), &r2); // the last element visited
    EXPECT_EQ(Names(found), (std::vector<std::string>{"+(R1+R2)", "R2"}));
    CElnArray empty;
    EXPECT_EQ(empty.CollectByText("R", found), nullptr);
    EXPECT_TRUE(found.IsEmpty());
}

TEST_F(CellArray, FindsWiresByEndsAndByInnerPoints) {
    CCompCell& h = b.Wire(P(0, 0), P(20, 0));
    CCompCell& v = b.Wire(P(30, 0), P(30, 20));
    CCompCell& back = b.Wire(P(60, 10), P(40, 10)); // ends stored right to left
    // The ends are given in reverse here: FindWire accepts either order.
    EXPECT_EQ(list.FindWire(P(20, 0), P(0, 0)), &h);
    EXPECT_EQ(list.FindWire(P(30, 0), P(30, 20)), &v);
    EXPECT_EQ(list.FindWire(P(0, 0), P(30, 0)), nullptr);
    EXPECT_EQ(list.FindWireAt(P(10, 0)), &h);
    EXPECT_EQ(list.FindWireAt(P(30, 5)), &v);
    EXPECT_EQ(list.FindWireAt(P(20, 0)), nullptr); // an end is not inside
    EXPECT_EQ(list.FindWireAt(P(10, 1)), nullptr);
    // The point lies between 40 and 60, but this wire runs from 60 to 40 and the inner-point
    // search expects the smaller coordinate first. FindWire below still finds the same wire.
    EXPECT_EQ(list.FindWireAt(P(50, 10)), nullptr); // stored order counts
    EXPECT_EQ(list.FindWire(P(40, 10), P(60, 10)), &back);

    CElnArray nodes;
    CCircNode first(1, 5, 5), second(2, 5, 5), third(3, 6, 5);
    nodes.Add(&first);
    nodes.Add(&second);
    nodes.Add(&third);
    // Two nodes share this position; the one added first is returned.
    EXPECT_EQ(nodes.FindNodeAt(5, 5), &first);
    EXPECT_EQ(nodes.FindNodeAt(6, 5), &third);
    EXPECT_EQ(nodes.FindNodeAt(7, 5), nullptr);
}

TEST_F(CellArray, CopiesAreShallowOrDeepAndFilteredByModel) {
    b.Wire(P(0, 0), P(10, 0));
    CCompCell& r = b.Part(kResistor, P(10, 0), P(20, 0));
    b.Wire(P(20, 0), P(30, 0));

    CElnArray shallow;
    list.Copy(false, shallow);
    EXPECT_EQ(shallow.GetAt(1), &r);

    CElnArray deep;
    list.Copy(true, deep);
    ASSERT_EQ(deep.GetSize(), 3);
    EXPECT_NE(deep.GetAt(1), &r);
    EXPECT_EQ(deep.CellAt(1)->Name(), "R");
    // A deep copy keeps the name but gets an id of its own, so copies must be matched by name and
    // not by id.
    EXPECT_NE(deep.CellAt(1)->CellId(), r.CellId());

    CElnArray wires, others;
    // The third argument chooses the side of the filter: 1 takes the cells of model 600, the
    // wires, and 0 takes all others.
    list.CopyFiltered(false, wires, 1, 600);
    list.CopyFiltered(true, others, 0, 600);
    EXPECT_EQ(Names(wires), (std::vector<std::string>{"", "1"}));
    ASSERT_EQ(others.GetSize(), 1);
    EXPECT_NE(others.GetAt(0), &r);

    CCompCell* added = deep.AddCopy(r);
    EXPECT_EQ(deep.GetAt(3), added);
    EXPECT_EQ(added->Name(), "R");

    // RemoveList takes this list's elements out of the other, deleting none.
    wires.RemoveList(shallow);
    // The list whose elements are removed ends up empty as well, and the two wires live on in the
    // fixture's list.
    EXPECT_TRUE(wires.IsEmpty());
    EXPECT_EQ(Names(shallow), (std::vector<std::string>{"R"}));

    // Only the deep copies are deleted here. The cells in the shallow arrays belong to the
    // fixture's list, and deleting them would destroy them twice.
    deep.DeleteAll(0);
    others.DeleteAll(0);
}

TEST_F(CellArray, RemoveCellDeletesOnlyListedCells) {
    CCompCell& r = b.Part(kResistor, P(0, 0), P(10, 0));
    // This cell lives on the stack, so RemoveCell must leave it alone; it reports a message and
    // the count of destroyed cells stays the same.
    CCompCell stranger(602);
    const uint32_t dead = ids.destroyedCount;
    list.RemoveCell(&stranger);
    EXPECT_EQ(list.GetSize(), 1);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "RemoveCell-Can't find");
    EXPECT_EQ(ids.destroyedCount, dead);
    list.RemoveCell(&r);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(ids.destroyedCount, dead + 1);
}

TEST_F(CellArray, RemoveByNameRemovesEveryMember) {
    b.Part(kResistor, P(0, 0), P(10, 0), "R1");
    b.Part(kResistor, P(10, 0), P(20, 0), "R2");
    b.Part(kResistor, P(20, 0), P(30, 0), "R3");
    // The composite name serves as a list of names to remove. Unlike RemoveCell, a missing one
    // causes no message.
    list.RemoveByName("+(R1+R2+R9)"); // R9 is not there: skipped
    EXPECT_EQ(Names(list), (std::vector<std::string>{"R3"}));
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(CellArray, MoveToFrontKeepsTheOrderOfEachGroup) {
    b.Part(kResistor, P(0, 0), P(10, 0), "R1");
    b.Wire(P(0, 0), P(0, 10), "W1");
    b.Part(kResistor, P(0, 10), P(10, 10), "R2");
    b.Wire(P(10, 0), P(10, 10), "W2");
    // With 1 the cells of model 600 come to the front, with 0 all the others do. Both ways keep
    // the relative order within each group.
    list.MoveToFront(600, 1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"W1", "W2", "R1", "R2"}));
    list.MoveToFront(600, 0);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"R1", "R2", "W1", "W2"}));
}

// A control-like object that notes its death.
struct Counted : CObject {
    // The counter and the flag are references to the caller's variables, so they can still be read
    // after the object is gone. Both must outlive it.
    Counted(int kind_, int& deaths_, bool& gone_) : kind(kind_), deaths(deaths_), gone(gone_) {}
    ~Counted() override {
        ++deaths;
        gone = true;
    }
    int ControlKind() const override { return kind; }
    int kind;
    int& deaths;
    bool& gone;
};

TEST(CellArrayDeleteAll, KindDecidesWhatIsDeleted) {
    struct Case {
        int kind;
        int deleted;
    };
    const Case cases[] = {{0, 5}, {1, 5}, {2, 5}, {5, 5}, {3, 3}, {4, 2}, {6, 0}, {-1, 0}};
    const int kinds[5] = {0, 2001, 2004, 2005, 2006};
    for (const Case& c : cases) {
        int deaths = 0;
        bool gone[5] = {};
        Counted* objects[5];
        CElnArray controls;
        for (int i = 0; i < 5; ++i) {
            objects[i] = new Counted(kinds[i], deaths, gone[i]);
            controls.Add(objects[i]);
        }
        controls.DeleteAll(c.kind);
        EXPECT_TRUE(controls.IsEmpty()) << c.kind;
        EXPECT_EQ(deaths, c.deleted) << c.kind;
        // DeleteAll empties the array even of objects it spares, so the survivors are freed here.
        // The flag decides, because a deleted object can no longer be asked.
        for (int i = 0; i < 5; ++i) {
            if (!gone[i]) {
                delete objects[i];
            }
        }
    }
}

// Connectivity.

TEST_F(CellArray, NeighboursListEveryCellOnEachPoint) {
    CCompCell& r = b.Part(kResistor, P(10, 0), P(30, 0));
    b.Wire(P(0, 0), P(10, 0));
    b.Wire(P(30, 0), P(40, 0));
    b.Wire(P(30, 0), P(30, 10));
    b.Wire(P(30, -10), P(30, 0));
    // One list per connection point: lists[0] takes the cells at the first terminal, lists[1]
    // those at the second. Lists beyond the cell's points are emptied too.
    CElnArray lists[5];
    lists[3].Add(&r); // emptied first
    EXPECT_EQ(list.Neighbours(r, lists), &r);
    EXPECT_EQ(Names(lists[0]), (std::vector<std::string>{""}));
    EXPECT_EQ(Names(lists[1]), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_TRUE(lists[3].IsEmpty());

    // A copy from another list stands for its namesake here.
    const CCompCell copy(r);
    EXPECT_EQ(list.Neighbours(copy, lists), &r);
    CCompCell stranger(602);
    stranger.SetName("X");
    // An unknown cell gives null, and the lists are still emptied, so no neighbours from the
    // previous call remain.
    EXPECT_EQ(list.Neighbours(stranger, lists), nullptr);
    EXPECT_TRUE(lists[0].IsEmpty());
    EXPECT_TRUE(lists[1].IsEmpty());
}

TEST_F(CellArray, NeighboursCountACellOncePerTouchingPoint) {
    CCompCell& wire = b.Wire(P(0, 0), P(20, 0));
    b.Part(kResistor, P(20, 0), P(20, 0)); // both terminals on the wire's end
    CElnArray lists[5];
    list.Neighbours(wire, lists);
    // The one resistor is listed twice because both its terminals touch this point. The size
    // counts contacts, not different cells.
    EXPECT_EQ(lists[1].GetSize(), 2);
}

TEST_F(CellArray, GroundSeesEveryTerminalWiredToIt) {
    // The ground has one connection point; the parts around it are compared
    // by all of theirs, so a part whose second terminal is on the ground
    // counts as connected.
    CCompCell& g = b.Ground(P(0, 0));
    b.Part(kResistor, P(10, 0), P(0, 0)); // second terminal on the ground
    CElnArray lists[5];
    list.Neighbours(g, lists);
    EXPECT_EQ(Names(lists[0]), (std::vector<std::string>{"R"}));
    b.Part(kResistor, P(0, 0), P(0, 10)); // first terminal on the ground
    list.Neighbours(g, lists);
    EXPECT_EQ(Names(lists[0]), (std::vector<std::string>{"R", "R1"}));
    EXPECT_TRUE(lists[1].IsEmpty());
}

TEST_F(CellArray, ContractingTwoWiresJoinsBatteryAndResistor) {
    CCompCell& e = b.Part(kBattery, P(0, 20), P(0, 0));
    CCompCell& r = b.Part(kResistor, P(20, 0), P(20, 20));
    b.Wire(P(0, 0), P(20, 0));
    b.Wire(P(0, 20), P(20, 20));
    list.ContractShorts(nullptr, 5);
    ASSERT_EQ(Names(list), (std::vector<std::string>{"E", "R"}));
    // Contracting a wire brings its two ends together, so the resistor's first terminal now lies
    // on the battery's second one and the other pair meets likewise. No point joins both terminals
    // of one part, hence no short.
    EXPECT_EQ(Pt(r.draw.points[0]), Pt(e.draw.points[1]));
    EXPECT_EQ(Pt(r.draw.points[1]), Pt(e.draw.points[0]));
    EXPECT_FALSE(r.IsSelfShorted());
}

TEST_F(CellArray, ContractingAWireAcrossAResistorShortsIt) {
    CCompCell& r = b.Part(kResistor, P(0, 0), P(20, 0));
    // Three wires lead from one terminal round to the other. Once all are contracted, both
    // terminals of the resistor share one point.
    b.Path({P(20, 0), P(20, 10), P(0, 10), P(0, 0)});
    list.ContractShorts(nullptr, 5);
    EXPECT_EQ(list.GetSize(), 1);
    EXPECT_TRUE(r.IsSelfShorted());
}

TEST_F(CellArray, ContractingSparesTheExceptedWireAndOtherOrientations) {
    b.Part(kResistor, P(0, 0), P(10, 0));
    CCompCell& h1 = b.Wire(P(10, 0), P(20, 0), "h1");
    b.Wire(P(20, 0), P(20, 10), "v");
    b.Wire(P(20, 10), P(30, 10), "h2");
    CElnArray copy;
    list.Copy(true, copy);
    // Orientation 0 contracts the horizontal wires h1 and h2 and leaves the vertical v; 5 takes
    // wires of both orientations.
    copy.ContractShorts(nullptr, 0);
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"R", "v"}));
    copy.DeleteAll(0);

    list.Copy(true, copy);
    // h1 is a cell of the original list, while this array holds copies. The spared wire therefore
    // cannot be recognised by its address.
    copy.ContractShorts(&h1, 5);
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"R", "h1"}));
    copy.DeleteAll(0);
}

TEST_F(CellArray, PathToAPointAnswersTheTerminalThatLeadsThere) {
    CCompCell& r1 = b.Part(kResistor, P(0, 0), P(10, 0));
    b.Part(kResistor, P(10, 0), P(20, 0));
    b.Part(kResistor, P(30, 0), P(20, 0)); // turned round
    // A point where no cell lies, so it never stops the walk.
    const VPoint noStops[1] = {P(-100, -100)};
    CCompCell stranger(602);
    stranger.SetName("X");
    // Created after the cells and the stranger, so that only allocations made by the walks are
    // checked.
    AllocationCheck check;
    EXPECT_EQ(list.Cell_To_PntInBrnch(0, 0, r1, noStops, 1), 0); // its own terminal
    EXPECT_EQ(list.Cell_To_PntInBrnch(10, 0, r1, noStops, 1), 1);
    // The walk leaves r1 by terminal 1, crosses the second resistor and enters the third by its
    // second terminal. The answer is the terminal of r1, and kIntMax means there is no way.
    EXPECT_EQ(list.Cell_To_PntInBrnch(30, 0, r1, noStops, 1), 1);
    EXPECT_EQ(list.Cell_To_PntInBrnch(50, 0, r1, noStops, 1), kIntMax);
    // A stop point is not walked past.
    const VPoint stops[2] = {P(10, 0), P(-100, -100)};
    // The same target gave 1 above. Now r1's own second terminal is a stop point, and the way ends
    // there.
    EXPECT_EQ(list.Cell_To_PntInBrnch(30, 0, r1, stops, 2), kIntMax);
    EXPECT_EQ(list.Cell_To_PntInBrnch(0, 0, stranger, noStops, 1), kIntMax);
    // Every copy made for the walks is gone, and the list is untouched.
    EXPECT_TRUE(check.Finish());
    EXPECT_EQ(list.GetSize(), 3);
    EXPECT_EQ(Pt(r1.draw.points[1]), Pt(P(10, 0)));
}

TEST_F(CellArray, PathSearchBacktracksOutOfADeadEnd) {
    CCompCell& r1 = b.Part(kResistor, P(0, 0), P(10, 0));
    b.Part(kResistor, P(10, 0), P(10, 10)); // a dead end, tried first
    b.Part(kResistor, P(10, 0), P(20, 0));
    b.Part(kResistor, P(20, 0), P(30, 0));
    // The target is itself a stop point, yet it must still be found: a stop ends the walk there
    // but does not hide the point.
    const VPoint stops[2] = {P(30, 0), P(0, 0)};
    // The walk goes down to (10, 10), finds nothing, returns to (10, 0) and goes on through (20,
    // 0) to (30, 0).
    EXPECT_EQ(list.Cell_To_PntInBrnch(30, 0, r1, stops, 2), 1);
}

} // namespace
