// Circuit cells: construction, copying, names, the kinds of cell, the editor
// tests and the direction arrow.
#include "circuitfixture.h"

#include "voltaria/circuit/circnode.h"
#include "voltmdls/mex.h"

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <cstring>
#include <memory>

namespace {

using namespace circuittest;
using voltaria::circuit::AllocationCheck;
using voltaria::circuit::OutOfResources;

// Checks circuit cells one by one: how they are built, copied, named, hit, related to each other
// and drawn. The fixture installs its own id counters before a test body runs and removes them
// afterwards, so tests can set the next id and read exact ids and death counts. Most tests write a
// cell's geometry straight into its draw record through the placing helpers, while the naming test
// goes through a network's list, because unique names depend on the cells already listed. Error
// messages are read back from the recording sink, which is why some tests check that it is still
// empty before provoking one.
class Cell : public CircuitTest {};

TEST_F(Cell, DefaultCellIsAnUnplacedShort) {
    CCompCell cell;
    EXPECT_EQ(cell.modelId, 600u);
    EXPECT_EQ(cell.modelIdx, MExGetModelIDX(600));
    EXPECT_EQ(cell.sign, 1);
    EXPECT_EQ(cell.normDepth, 0);
    EXPECT_EQ(cell.draw.points[0].x, kIntMax);
    EXPECT_EQ(cell.draw.orientation, 0);
    EXPECT_EQ(cell.Name(), "");
    // Compares addresses, not text: the label has to point at the cell's own name buffer.
    EXPECT_EQ(cell.draw.label, cell.Name().c_str());
    EXPECT_EQ(cell.draw.flags, kDefaultDisplayFlags); // the library's reset
    EXPECT_EQ(cell.viewerX, -999);
    EXPECT_EQ(cell.viewerY, -999);
    EXPECT_TRUE(cell.contextEntries.empty());
    EXPECT_FALSE(cell.IsSelfShorted());
}

TEST_F(Cell, EveryCellTakesTheNextGlobalIdAndCountsItsDeath) {
    // The three constructions below take 40, 41 and 42 in order, the copy included, which leaves
    // 43 as the next id.
    ids.nextGlobalId = 40;
    auto first = std::make_unique<CCompCell>(602);
    CCompCell second(607);
    const CCompCell copy(*first);
    EXPECT_EQ(first->CellId(), 40);
    EXPECT_EQ(second.CellId(), 41);
    EXPECT_EQ(copy.CellId(), 42);
    EXPECT_EQ(ids.nextGlobalId, 43u);
    // The other two cells are still alive when the count is read, so exactly one death is
    // expected.
    first.reset();
    EXPECT_EQ(ids.destroyedCount, 1u);
}

TEST_F(Cell, UnknownModelBecomesAShort) {
    CCompCell cell(604); // no model of the library has this id
    EXPECT_EQ(cell.modelId, 600u);
    EXPECT_EQ(cell.modelIdx, MExGetModelIDX(600));
}

TEST_F(Cell, BindModelGivesTheDataBlockAndTheModelsContextEntries) {
    CCompCell cell(602);
    // 9 and 3 are the width and decimals that each context entry must then carry.
    ASSERT_EQ(cell.BindModel(607, 9, 3), 1);
    EXPECT_EQ(cell.modelIdx, MExGetModelIDX(607));
    EXPECT_EQ(cell.DataSize(), MExGetMdlDataSize(cell.modelIdx));
    EXPECT_EQ(cell.viewerOpen, 0);

    unsigned expected[30];
    // Goes in as the room in the array above and is read afterwards as the number of ids written
    // to it.
    int count = 30;
    MExCxtGetArray(&cell, expected, &count, 1);
    ASSERT_EQ(static_cast<int>(cell.contextEntries.size()), count);
    for (int i = 0; i < count; ++i) {
        const CContextEntry& entry = cell.contextEntries[static_cast<size_t>(i)];
        EXPECT_EQ(entry.contextId, expected[i]);
        EXPECT_EQ(entry.width, 9);
        EXPECT_EQ(entry.decimals, 3);
        char title[256] = {};
        MExCxtGetIDStr(expected[i], title);
        EXPECT_EQ(entry.idText, title);
        char units[256] = {};
        MExCxtGetUnits(-1, expected[i], units);
        const std::string list(units);
        // The units come as a comma-separated list and the entry keeps the first. Without a comma,
        // find gives npos and substr keeps the whole text.
        EXPECT_EQ(entry.unit, list.substr(0, list.find(',')));
    }
    // Shorts, grounds and pseudo impedances carry no entries.
    for (uint32_t id : {600u, 601u, 700u}) {
        // On the first pass the cell still holds the entries of model 607, so the empty list also
        // shows that binding drops the earlier ones.
        ASSERT_EQ(cell.BindModel(id), 1);
        EXPECT_TRUE(cell.contextEntries.empty()) << id;
    }
}

TEST_F(Cell, CopyKeepsEverythingButTheCellId) {
    CCompCell source(602);
    source.SetName("R7");
    source.voltage = CCmplx(1.5, 0);
    source.current = CCmplx(0.25, 0);
    source.admittance = CCmplx(0.01, 0);
    // Differs from the 1 of a new cell, so a copy that merely kept its default would be noticed.
    source.sign = -1;
    PlaceComponent(source, P(10, 20), P(40, 20));
    source.draw.flags = 0x1234;
    source.draw.presentation = 1;
    source.draw.frame1 = 2;
    source.draw.frame2 = 3;
    source.draw.points[4] = P(5, kNormalStateMarker);
    for (unsigned i = 0; i < source.DataSize(); ++i) {
        // Gives 1, 8, 15 and so on, wrapping at 256. As 7 is odd, no value returns within 256
        // bytes, so a shifted or partial copy shows up in the comparison.
        source.data[i] = static_cast<unsigned char>(i * 7 + 1);
    }
    source.viewerOpen = 1;
    source.viewerX = 300;
    source.viewerY = 200;
    source.viewerCaption = "Resistenza";
    // Appended after the entries the model gave the cell, which is why the copy is checked through
    // back().
    source.contextEntries.push_back({5501, 8, 1, "Corrente", "A"});

    auto copy = std::make_unique<CCompCell>(source);
    EXPECT_NE(copy->CellId(), source.CellId());
    EXPECT_EQ(copy->Name(), "R7");
    EXPECT_NE(copy->draw.label, source.draw.label); // its own name
    EXPECT_STREQ(copy->draw.label, "R7");
    EXPECT_EQ(copy->voltage.re, 1.5);
    EXPECT_EQ(copy->current.re, 0.25);
    EXPECT_EQ(copy->admittance.re, 0.01);
    EXPECT_EQ(copy->sign, -1);
    EXPECT_EQ(copy->draw.flags, 0x1234u);
    EXPECT_EQ(copy->draw.orientation, source.draw.orientation);
    EXPECT_EQ(copy->draw.frame2, 3);
    EXPECT_EQ(Pt(copy->draw.points[1]), Pt(P(40, 20)));
    EXPECT_EQ(copy->draw.points[4].y, kNormalStateMarker);
    ASSERT_EQ(copy->DataSize(), source.DataSize());
    EXPECT_EQ(std::memcmp(copy->data, source.data, source.DataSize()), 0);
    // Each cell needs a block of its own; with a shared one, setting a value in the copy would
    // change the source as well.
    EXPECT_NE(copy->data, source.data);
    EXPECT_EQ(copy->viewerOpen, 1);
    EXPECT_EQ(copy->viewerX, 300);
    EXPECT_EQ(copy->viewerCaption, "Resistenza");
    ASSERT_EQ(copy->contextEntries.size(), source.contextEntries.size());
    EXPECT_EQ(copy->contextEntries.back().idText, "Corrente");

    // The name stays valid through renames of either cell.
    source.SetName("A much longer name that does not fit any small buffer");
    EXPECT_STREQ(copy->draw.label, "R7");
    copy->SetName("+(R7+R8)");
    EXPECT_STREQ(copy->draw.label, "+(R7+R8)");
}

TEST_F(Cell, CopyOfAShortKeepsNoViewerSettings) {
    CCompCell wire;
    wire.viewerOpen = 1;
    wire.viewerX = 5;
    wire.viewerCaption = "x";
    const CCompCell copy(wire);
    // The settings fall back to those of a new cell, although the source held 1, 5 and "x". The
    // resistor in the test above kept its settings when copied.
    EXPECT_EQ(copy.viewerOpen, 0);
    EXPECT_EQ(copy.viewerX, -999);
    EXPECT_EQ(copy.viewerCaption, "");
}

TEST_F(Cell, MergedCellCopiesKeepTheirWholeDataBlock) {
    CCompCell lamp(622);
    for (unsigned i = 0; i < lamp.DataSize(); ++i) {
        lamp.data[i] = static_cast<unsigned char>(i + 1);
    }
    // Taken before the model changes, since afterwards the size belongs to the kept block and need
    // not be that of model 700. A copy must therefore take the size from its source cell, not look
    // it up by model.
    const unsigned lampSize = lamp.DataSize();
    lamp.ChangeModelKeepData(700); // as the merges do
    EXPECT_EQ(lamp.modelId, 700u);
    EXPECT_EQ(lamp.modelIdx, MExGetModelIDX(700));
    ASSERT_EQ(lamp.DataSize(), lampSize);
    const CCompCell copy(lamp);
    ASSERT_EQ(copy.DataSize(), lampSize);
    EXPECT_EQ(std::memcmp(copy.data, lamp.data, lampSize), 0);
}

TEST_F(Cell, UniqueNamesCountUpAndReuseFreedOnes) {
    CElnNetwork net;
    Builder b(net.circuit);
    // The builder picks the name before it lists the cell, so the search sees the earlier cells
    // only: R is free here, and the next part finds it taken and becomes R1.
    CCompCell& r = b.Part(kResistor, P(0, 0), P(10, 0));
    CCompCell& r1 = b.Part(kResistor, P(0, 10), P(10, 10));
    b.Part(kResistor, P(0, 20), P(10, 20));
    EXPECT_EQ(Names(net.circuit), (std::vector<std::string>{"R", "R1", "R2"}));

    net.circuit.RemoveCell(&r1);
    // R and R2 are listed at this point. The lowest gap is filled, giving R1 and not R3.
    EXPECT_EQ(b.Part(kResistor, P(0, 30), P(10, 30)).Name(), "R1");
    net.circuit.RemoveCell(&r);
    EXPECT_EQ(b.Part(kResistor, P(0, 40), P(10, 40)).Name(), "R");
    // Wires have no label: "", then "1", "2", ...
    EXPECT_EQ(b.Wire(P(0, 50), P(10, 50)).Name(), "");
    EXPECT_EQ(b.Wire(P(0, 60), P(10, 60)).Name(), "1");

    // From the current name, the cell itself counting once it is listed; the
    // viewer caption goes.
    CCompCell* again = net.circuit.GetCell("R2");
    again->viewerCaption = "old";
    // The search starts from "R2", which the listed cell itself occupies, so the number is
    // appended to the whole name: "R2" and "1" give "R21", not "R3".
    EXPECT_EQ(again->MakeUniqueName(net.circuit, true), "R21");
    EXPECT_EQ(again->viewerCaption, "");
}

TEST_F(Cell, DisplayNameNamesTheCircuitOnlyWhenThereAreSeveral) {
    CCompCell cell(602);
    cell.SetName("R1");
    EXPECT_EQ(cell.DisplayName(1, "Circuito A", "C1"), "R1");
    // With more than one circuit the name is joined to the title by "in" without spaces; the last
    // argument stands in when the title is empty.
    EXPECT_EQ(cell.DisplayName(2, "Circuito A", "C1"), "R1inCircuito A");
    EXPECT_EQ(cell.DisplayName(3, "", "C1"), "R1inC1");
}

TEST_F(Cell, SelfShortedLooksAtTwoPointsOfAShortAndFiveOfOthers) {
    struct Case {
        uint32_t model;
        VPoint points[5];
        bool shorted;
    };
    // Unused points all hold this same pair. If the scan did not stop at the first of them, two
    // unused points would match each other and an ordinary resistor would count as shorted.
    const VPoint none = P(kIntMax, kIntMax);
    const Case cases[] = {
        {600, {P(5, 5), P(5, 5), none, none, none}, true},
        {600, {P(5, 5), P(9, 5), none, none, none}, false},
        {600, {P(5, 5), P(9, 5), P(5, 5), none, none}, false}, // only two points count
        {602, {P(5, 5), P(5, 5), none, none, none}, true},
        {602, {P(5, 5), P(9, 5), P(9, 5), none, none}, true},  // model points count too
        {602, {P(5, 5), P(9, 5), none, P(5, 5), none}, false}, // the scan stops at INT_MAX
        {602, {P(5, 5), P(9, 5), P(1, 1), P(2, 2), P(3, 4)}, false},
    };
    for (const Case& c : cases) {
        CCompCell cell(c.model);
        std::copy(std::begin(c.points), std::end(c.points), cell.draw.points);
        EXPECT_EQ(cell.IsSelfShorted(), c.shorted) << c.model << " " << c.points[2].x;
    }
}

TEST_F(Cell, CompositeNamesAreThoseWithAParenthesis) {
    CCompCell cell(700);
    // Model 700 alone does not make a cell composite; the name decides.
    cell.SetName("R1");
    EXPECT_FALSE(cell.IsComposite());
    cell.SetName("+(R1+R2)");
    EXPECT_TRUE(cell.IsComposite());
}

TEST_F(Cell, IdsRunOutBeforeTheLastOne) {
    // One id is still handed out, moving the counter to 0xFFFFFFFE. The next request is refused
    // there and leaves the counter where it is.
    ids.nextGlobalId = 0xFFFFFFFDu;
    EXPECT_EQ(ids.GetGlobalID(), 0xFFFFFFFDu);
    EXPECT_THROW(CCompCell cell(602), OutOfResources);
    EXPECT_EQ(ids.nextGlobalId, 0xFFFFFFFEu);
    // An object whose constructor throws is never destroyed, so no death is counted for it.
    EXPECT_EQ(ids.destroyedCount, 0u); // nothing was made
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0], "CVL32EApp::GetGlobalID - Out of system resources !");
}

TEST_F(Cell, AllocationCheckCountsFromZeroAndRestoresTheCounter) {
    ids.nextGlobalId = 100;
    {
        // Sets the counter of 100 aside and starts again at 0, so the two cells below get ids 0
        // and 1.
        AllocationCheck check;
        auto a = std::make_unique<CCompCell>(602);
        auto b = std::make_unique<CCompCell>(*a);
        EXPECT_EQ(a->CellId(), 0);
        EXPECT_EQ(b->CellId(), 1);
        // Both cells must die before Finish compares births with deaths; left to the end of the
        // block, they would still count as alive.
        a.reset();
        b.reset();
        EXPECT_TRUE(check.Finish());
    }
    EXPECT_EQ(ids.nextGlobalId, 100u);
    EXPECT_EQ(ids.savedGlobalId, 0u);
    const CCompCell kept(602);
    {
        AllocationCheck check;
        // Destroyed at the end of the block, after Finish has run, so the check sees one birth and
        // no death.
        const CCompCell alive(602); // still alive when the check ends
        EXPECT_FALSE(check.Finish());
    }
    // The kept cell took 100, so the counter stood at 101 when the second check began. It is
    // restored even though that check failed.
    EXPECT_EQ(ids.nextGlobalId, 101u);
}

// Hit tests and overlaps.

TEST_F(Cell, RectangleHitsBitmapThenLabel) {
    CCompCell r(602);
    r.draw.bmpRect = VRect{10, -4, 30, 4};
    r.draw.labelRect = VRect{12, 5, 28, 12};
    struct Case {
        VRect rect;
        bool hit;
        bool label;
    };
    // The label is consulted when the bitmap is missed: the third rectangle starts at y 6, below
    // the bitmap's bottom at 4 but inside the label's 5 to 12.
    const Case cases[] = {
        {{0, 0, 11, 2}, true, false},
        {{29, 3, 0, 0}, true, false}, // normalised first
        {{14, 6, 16, 8}, true, true},
        {{30, -4, 40, 4}, false, false}, // the right edge is not the bitmap's
        {{40, 40, 50, 50}, false, false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the expected value, so a call that leaves it unwritten fails.
        bool label = !c.label;
        EXPECT_EQ(r.HitTestRect(c.rect, &label), c.hit) << c.rect.left << "," << c.rect.top;
        EXPECT_EQ(label, c.label) << c.rect.left << "," << c.rect.top;
    }
    // A short is hit by the box of its two ends, edges included.
    CCompCell wire;
    // The cell rectangle is grown to -2..22 by -2..2, yet the rectangle starting at x 21 below
    // must miss: the test goes by the two end points, not by the grown box.
    PlaceWire(wire, P(0, 0), P(20, 0));
    EXPECT_TRUE(wire.HitTestRect(VRect{20, 0, 25, 5}));
    EXPECT_TRUE(wire.HitTestRect(VRect{5, -3, 8, 0}));
    EXPECT_FALSE(wire.HitTestRect(VRect{21, -5, 25, 5}));
    EXPECT_FALSE(wire.HitTestRect(VRect{5, 1, 8, 3}));
}

TEST_F(Cell, OverlapTestIgnoresCellsAtRightAngles) {
    CCompCell a(602), b(602), c(602), d(602);
    PlaceComponent(a, P(0, 0), P(20, 0));
    PlaceComponent(b, P(10, 0), P(30, 0));    // on top of a
    PlaceComponent(c, P(20, 0), P(40, 0));    // shares a's terminal
    PlaceComponent(d, P(10, -10), P(10, 10)); // vertical, across a
    // 0 means the cells overlap and 1 that they do not. The boxes of a and b share x 10 to 20,
    // while a and c merely touch at x 20.
    EXPECT_EQ(a.OverlapTest(b), 0);
    EXPECT_EQ(a.OverlapTest(c), 1);
    EXPECT_EQ(a.OverlapTest(d), 1);
}

TEST_F(Cell, CellsConnectAtCommonPointsAndWhereAComponentCrossesAWire) {
    CCompCell r(602), rv(602), wire, vwire, inline_(600), other(602);
    PlaceComponent(r, P(0, 0), P(20, 0));
    PlaceWire(wire, P(20, 0), P(40, 0));
    PlaceWire(vwire, P(20, -20), P(20, 20));
    PlaceWire(inline_, P(10, 0), P(40, 0));
    PlaceComponent(other, P(20, 0), P(20, 30));
    PlaceComponent(rv, P(50, 0), P(70, 0));

    CElnArray lists[5];
    // The first cell's points are looked up in the second cell's rectangle, so the order of the
    // arguments matters. The terminal of r at (20, 0) lies inside the wire's grown box, 18 to 42.
    EXPECT_EQ(CCompCell::AreCellsConnected(r, wire, lists), 1);
    EXPECT_EQ(lists[0].GetSize(), 0);
    // The lists follow the points of the first cell: r's points[1] makes the contact, so the entry
    // is in list 1 and list 0 stays empty.
    EXPECT_EQ(lists[1].GetSize(), 1);
    // A point must lie inside the other cell's rectangle, whose right and
    // bottom edges are not its own: the wire meets r's left terminal only.
    CCompCell leftWire;
    PlaceWire(leftWire, P(-20, 0), P(0, 0));
    EXPECT_EQ(CCompCell::AreCellsConnected(leftWire, r), 1);
    // The same pair the other way round: the wire's end at x 20 falls on r's right edge, which is
    // excluded.
    EXPECT_EQ(CCompCell::AreCellsConnected(wire, r), 0);
    EXPECT_EQ(CCompCell::AreCellsConnected(r, other), 1);
    EXPECT_EQ(CCompCell::AreCellsConnected(r, rv), 0);

    // The terminal on the middle of a vertical wire: they cross.
    CElnArray crossing[5];
    EXPECT_EQ(CCompCell::AreCellsConnected(r, vwire, crossing), 1);
    EXPECT_EQ(crossing[1].GetSize(), 1);
    // On the middle of a wire running the same way: no connection.
    EXPECT_EQ(CCompCell::AreCellsConnected(r, inline_), 0);
    // Shows that the single message expected below comes from the short to short call.
    EXPECT_TRUE(sink.Messages().empty());

    EXPECT_EQ(CCompCell::AreCellsConnected(wire, vwire), 0);
    ASSERT_EQ(sink.Texts().size(), 1u);
    EXPECT_EQ(sink.Texts()[0],
              "Internal error! - AreCellsConnected called for short to short connection.");
}

TEST_F(Cell, WireRelationCodes) {
    struct Case {
        VPoint a1, a2, b1, b2;
        int code;
        VPoint point;
        WireEnds ends;
    };
    // The flags tell which ends touch or lie within the other wire. For code 2, the spans 0 to 20
    // and 10 to 30 set a2 (20) and b1 (10). Identical wires, code 1, leave all four false, as does
    // a crossing, code 9. The point is filled in for codes 5, 8 and 9 and is (0, 0) for the rest.
    const Case cases[] = {
        {P(0, 0), P(10, 0), P(0, 20), P(10, 20), 0, P(0, 0), {}},
        {P(0, 0), P(10, 0), P(10, 0), P(0, 0), 1, P(0, 0), {}},
        {P(0, 0), P(20, 0), P(10, 0), P(30, 0), 2, P(0, 0), {false, true, true, false}},
        {P(10, 0), P(20, 0), P(0, 0), P(30, 0), 3, P(0, 0), {true, true, false, false}},
        {P(0, 0), P(30, 0), P(10, 0), P(20, 0), 4, P(0, 0), {false, false, true, true}},
        {P(0, 0), P(10, 0), P(10, 0), P(20, 0), 5, P(10, 0), {false, true, true, false}},
        {P(0, 0), P(30, 0), P(0, 0), P(10, 0), 6, P(0, 0), {true, false, true, true}},
        {P(0, 0), P(10, 0), P(0, 0), P(30, 0), 7, P(0, 0), {true, true, true, false}},
        {P(0, 10), P(0, 40), P(0, 20), P(0, 30), 4, P(0, 0), {false, false, true, true}},
        {P(0, 0), P(10, 0), P(10, 0), P(10, 10), 8, P(10, 0), {false, true, true, false}},
        {P(5, -5), P(5, 5), P(0, 0), P(10, 0), 9, P(5, 0), {}},
        {P(0, 2), P(10, 2), P(5, -5), P(5, 5), 9, P(5, 2), {}},
        // Parallel wires of no regular orientation (both slanted).
        {P(0, 0), P(10, 10), P(10, 10), P(20, 25), 5, P(10, 10), {false, true, true, false}},
        {P(0, 0), P(10, 10), P(5, 5), P(20, 25), 2, P(0, 0), {}},
    };
    for (const Case& c : cases) {
        CCompCell a, b;
        PlaceWire(a, c.a1, c.a2);
        PlaceWire(b, c.b1, c.b2);
        // All flags start true and the point at (-1, -1), so the call has to write its outputs
        // even when the expected result is all false or zero.
        WireEnds ends{true, true, true, true};
        VPoint point{-1, -1};
        EXPECT_EQ(CCompCell::WireRelation(a, b, ends, point), c.code) << c.code;
        EXPECT_EQ(Pt(point), Pt(c.point)) << c.code;
        EXPECT_EQ(ends.a1, c.ends.a1) << c.code;
        EXPECT_EQ(ends.a2, c.ends.a2) << c.code;
        EXPECT_EQ(ends.b1, c.ends.b1) << c.code;
        EXPECT_EQ(ends.b2, c.ends.b2) << c.code;
    }
}

// Direction arrows.

TEST_F(Cell, DirectionArrowBitmapAndPosition) {
    struct Case {
        uint32_t model;
        VPoint t1, t2;
        int sign;
        int bitmap;
        VPoint at;
    };
    // Components are 8 pixels thick around their terminals.
    const Case cases[] = {
        {602, P(20, 40), P(20, 10), -1, 3, P(20, 12)}, // orientation 1
        {602, P(20, 10), P(20, 40), 1, 3, P(20, 12)},  // orientation 3
        {602, P(10, 20), P(50, 20), 1, 0, P(12, 20)},  // orientation 0
        {602, P(50, 20), P(10, 20), -1, 0, P(12, 20)}, // orientation 2
        {606, P(10, 20), P(50, 20), 1, 2, P(12, 20)},  // current sources point back
        {606, P(10, 20), P(50, 20), -1, 0, P(12, 20)},
    };
    for (const Case& c : cases) {
        CCompCell cell(c.model);
        PlaceComponent(cell, c.t1, c.t2);
        cell.sign = c.sign;
        int bitmap = -1;
        VPoint at{};
        ASSERT_TRUE(cell.DirectionArrow(bitmap, at));
        EXPECT_EQ(bitmap, c.bitmap) << c.model << " o" << cell.draw.orientation;
        EXPECT_EQ(Pt(at), Pt(c.at)) << c.model << " o" << cell.draw.orientation;
    }
    CCompCell point;
    // The orientation PlaceWire gives a slanted wire; there is no arrow for it.
    point.draw.orientation = 4;
    int bitmap = 0;
    VPoint at{};
    EXPECT_FALSE(point.DirectionArrow(bitmap, at));
}

TEST_F(Cell, DirectionArrowIsDrawnFromItsRow) {
    // Two rows of four 4 x 4 arrows, each a colour of its own.
    std::vector<QImage> arrows;
    for (int i = 0; i < 8; ++i) {
        QImage arrow(4, 4, QImage::Format_ARGB32);
        // The red value identifies the arrow: row 1, bitmap 2 is index 1 * 4 + 2 = 6, hence red 60
        // in the checks below.
        arrow.fill(QColor(10 * i, 100, 50));
        arrows.push_back(arrow);
    }
    CCompCell cell(602);
    PlaceComponent(cell, P(10, 20), P(50, 20));
    cell.sign = -1; // bitmap 2 of the row
    QImage page(80, 40, QImage::Format_ARGB32);
    page.fill(Qt::black);
    {
        // The inner block ends the painter before the page is read.
        QPainter dc(&page);
        cell.DrawDirectionArrow(&dc, arrows, 1);
    }
    EXPECT_EQ(page.pixelColor(12, 20), QColor(60, 100, 50)); // row 1, bitmap 2
    // The last pixel of the arrow: 4 x 4 from (12, 20) covers x 12 to 15 and y 20 to 23.
    EXPECT_EQ(page.pixelColor(15, 23), QColor(60, 100, 50));
    EXPECT_EQ(page.pixelColor(16, 20), QColor(Qt::black));
    EXPECT_EQ(page.pixelColor(11, 20), QColor(Qt::black));
}

TEST_F(Cell, NodeIsASquareWithItsNumber) {
    QFont font("DejaVu Sans", 12);
    // Qt would quietly substitute another font if this one were absent, and the text checks would
    // then depend on the machine.
    ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Sans"));
    CCircNode node(7, 20, 20);
    QImage page(80, 60, QImage::Format_ARGB32);
    page.fill(Qt::white);
    {
        QPainter dc(&page);
        node.Draw(&dc, &font);
    }
    const QColor blue(0, 0, 200);
    // The square reaches 3 pixels either way from (20, 20), so it fills 17 to 22 on both axes.
    EXPECT_EQ(page.pixelColor(17, 17), blue);
    EXPECT_EQ(page.pixelColor(22, 22), blue);
    EXPECT_EQ(page.pixelColor(23, 23), QColor(Qt::white)); // right and bottom edges excluded
    EXPECT_EQ(page.pixelColor(16, 16), QColor(Qt::white));
    int textPixels = 0;
    for (int y = 19; y < 60; ++y) {
        for (int x = 25; x < 80; ++x) {
            // Adds 1 for each clearly blue pixel. The red limit keeps out the white background,
            // whose blue is high too, and the area starts at x 25 so that the square itself is not
            // counted.
            textPixels += page.pixelColor(x, y).blue() > 150 && page.pixelColor(x, y).red() < 100;
        }
    }
    EXPECT_GT(textPixels, 0) << "the index is written to the right of the square";
    for (int x = 0; x < 80; ++x) {
        EXPECT_EQ(page.pixelColor(x, 10), QColor(Qt::white)) << "nothing above the text's top";
    }
}

} // namespace
