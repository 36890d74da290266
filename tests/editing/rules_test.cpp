// The placement checks, the placement verdict and the wiring rules, through
// the real operations on real model layouts.
#include "editfixture.h"

namespace edittest {
namespace {

// A resistor R with its first terminal at (100, 100), drawn left to right.
class RulesTest : public EditTest {
protected:
    // The name is set before the layout is computed, so that the label rectangle belongs to "R".
    // The terminals are copied last, because the layout decides where they are.
    RulesTest() {
        r = Put(kResistor, P(100, 100));
        r->SetName("R");
        r->MExSetDrawStruct(nullptr, VSize{0, 0}, &font, P(0, 0), CompSetKeep);
        r1 = r->draw.points[0];
        r2 = r->draw.points[1];
    }
    CCompCell* r = nullptr;
    VPoint r1{}, r2{};
};

TEST_F(RulesTest, WirePlacement) {
    ASSERT_EQ(r1.y, r2.y);
    const VRect label = r->draw.labelRect;
    ASSERT_LT(label.left, label.right) << "the label is measured";
    // The middle of the picture and of the label, taken from the measured layout, so that the
    // crossing cases hold whatever the font's size.
    const int mid = (r1.x + r2.x) / 2;
    const int labelY = (label.top + label.bottom) / 2;
    // Here 1 means that the wire may lie there and 0 that it may not. Touching R at a terminal is
    // allowed, while running through its picture or label is refused.
    struct Case {
        const char* what;
        VPoint a, b;
        int expected;
    } cases[] = {
        {"ends on the first terminal", P(60, 100), r1, 1},
        {"leaves the second terminal", r2, P(200, 100), 1},
        {"crosses the picture", P(mid, 60), P(mid, 140), 0},
        {"runs along the picture", P(r1.x + 4, 100), P(r2.x - 4, 100), 0},
        {"crosses the label", P(label.left - 20, labelY), P(label.right + 20, labelY), 0},
        {"passes well above", P(60, 60), P(200, 60), 1},
        {"leaves the area on the left", P(-10, 200), P(50, 200), 0},
        {"runs under the caption", P(40, 10), P(200, 10), 0},
        {"leaves the area on the right", P(300, 200), P(400, 200), 0},
    };
    for (const Case& c : cases) {
        // The wire is already in the circuit while it is checked, and it is taken out afterwards
        // so that the next case meets R alone.
        CCompCell* w = PutWire(c.a, c.b);
        EXPECT_EQ(net->CheckShortPlace(1, *w, view, edit), c.expected) << c.what;
        net->circuit.RemoveCell(w);
    }
    // A wire reduced to a point is never placed.
    CCompCell* point = PutWire(P(50, 200), P(50, 200));
    EXPECT_EQ(net->CheckShortPlace(1, *point, view, edit), 0);
}

TEST_F(RulesTest, PlacementVerdict) {
    const int width = r2.x - r1.x;
    const VRect label = r->draw.labelRect;
    // The label case aims the first terminal at label.top + half + 1. With the terminal at half
    // the picture's height, the picture then begins one pixel below the label's top and so
    // overlaps it.
    const int half = (r->draw.bmpRect.bottom - r->draw.bmpRect.top) / 2;
    struct Case {
        const char* what;
        VPoint at;
        int orientation;
        int verdict;
        bool snaps;
        VPoint snapTo;
    } cases[] = {
        {"on top of R", r1, 0, kVerdictRefused, false, {}},
        {"half over R", P(r1.x + width / 2, 100), 0, kVerdictRefused, false, {}},
        {"far away", P(200, 200), 0, kVerdictFree, false, {}},
        {"end to end", r2, 0, kVerdictSnapped, true, r2},
        {"within t of R.2", P(r2.x + 2, 101), 0, kVerdictSnapped, true, r2},
        {"picture over R's label", P(label.left, label.top + half + 1), 0, kVerdictRefused, false,
         {}},
        {"outside the area", P(340, 100), 0, kVerdictRefused, false, {}},
        {"under the caption", P(100, 20), 0, kVerdictRefused, false, {}},
    };
    for (const Case& c : cases) {
        // The order matters: the tool supplies the template, its orientation shapes the layout,
        // and the verdict judges the template as laid out.
        edit.SetTool(kResistor);
        edit.TemplateCell()->draw.orientation = c.orientation;
        LayOutTemplateAt(*net, edit, view, c.at);
        const PlacementRecord record = PlacementVerdict(*net, edit, view, *edit.TemplateCell());
        EXPECT_EQ(record.verdict, c.verdict) << c.what;
        // The cases aim the first terminal, so its snap is the one compared; for the point 2 right
        // and 1 below R.2 the target is R.2 itself.
        EXPECT_EQ(record.snaps[0], c.snaps) << c.what;
        if (c.snaps) {
            EXPECT_EQ(record.snapTo[0].x, c.snapTo.x) << c.what;
            EXPECT_EQ(record.snapTo[0].y, c.snapTo.y) << c.what;
        }
        // The marks say the same: red circles when refused, a green square
        // where a point snaps.
        const auto marks = PlacementMarks(edit, *edit.TemplateCell(), record);
        // A resistor has two terminals, and there is one mark for each. The "far away" case checks
        // no more than this count.
        ASSERT_EQ(marks.size(), 2u) << c.what;
        if (c.verdict == kVerdictRefused) {
            EXPECT_EQ(marks[0].rgb, 0xFF0000u) << c.what;
        } else if (c.snaps) {
            EXPECT_EQ(marks[0].shape, PlacementMark::Square) << c.what;
            // The second terminal touches nothing in these cases, yet its mark is green too,
            // because the placement as a whole is accepted.
            EXPECT_EQ(marks[1].rgb, 0x008000u) << c.what;
        }
    }
}

TEST_F(RulesTest, PlacedComponentSnapsAndIsWiredToNearbyPoints) {
    // Dropped with its first terminal 2 px off R.2: it lands on R.2.
    CCompCell* a = Place(kAmmeter, P(r2.x + 2, 101));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->draw.points[0].x, r2.x);
    EXPECT_EQ(a->draw.points[0].y, r2.y);
    // Snapping adds no undo step of its own: the whole placement is one "create" entry. The new
    // cell becomes the current one and the tool changes to the wire.
    EXPECT_EQ(host.undoKinds, std::vector<int>{kUndoKindCreate});
    EXPECT_EQ(net->currentCell, a);
    EXPECT_EQ(edit.Tool(), kModelShort);
}

TEST_F(RulesTest, ComponentOnAWireCutsIt) {
    CCompCell* w = PutWire(P(40, 200), P(240, 200));
    // Upright, its first terminal on the middle of the wire.
    CCompCell* b = Place(kBattery, P(140, 200), 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(Wires().size(), 2u);
    EXPECT_EQ(WireEndsAt(P(140, 200)), 2);
    // The old wire is shortened, not replaced: w stays in the circuit as one half and a single new
    // cell is the other. Pointers to a wire that was cut therefore stay usable.
    EXPECT_TRUE(net->circuit.Contains(w));
}

TEST_F(RulesTest, AutomaticWiringBridgesAGapWithinU) {
    // Dropped 4 px right of R.2: more than t, so it does not snap, but
    // within u, so a wire joins the two terminals.
    CCompCell* s = Place(kResistor, P(r2.x + 4, 100));
    ASSERT_NE(s, nullptr);
    // The terminal keeps its 4 px distance, which shows that the gap was bridged and not closed by
    // a snap.
    EXPECT_EQ(s->draw.points[0].x, r2.x + 4);
    ASSERT_EQ(Wires().size(), 1u);
    EXPECT_EQ(WireEndsAt(r2), 1);
    EXPECT_EQ(WireEndsAt(s->draw.points[0]), 1);
    // Far from everything: no wire.
    ASSERT_NE(Place(kResistor, P(200, 220)), nullptr);
    // The count is still the one wire from before, so the second resistor got none.
    EXPECT_EQ(Wires().size(), 1u);
}

// A split gives back the new piece, or null when the point is at an end or off the wire. The cases
// share one wire, so the refused ones must leave it whole for the last to cut.
TEST_F(RulesTest, SplitWire) {
    CCompCell* w = PutWire(P(40, 200), P(240, 200));
    struct Case {
        const char* what;
        VPoint at;
        bool splits;
    } cases[] = {
        {"at the first end", P(40, 200), false},
        {"at the second end", P(240, 200), false},
        {"beyond the end on its line", P(260, 200), false},
        {"far off the wire", P(140, 230), false},
        {"in the middle", P(140, 200), true},
    };
    CCompCell* middle = nullptr;
    for (const Case& c : cases) {
        const size_t before = Wires().size();
        CCompCell* piece = net->SplitWire(view, c.at, *w, edit);
        EXPECT_EQ(piece != nullptr, c.splits) << c.what;
        EXPECT_EQ(Wires().size(), before + (c.splits ? 1 : 0)) << c.what;
        // A refusal gives null and must not wipe out the piece kept for the second half of the
        // test.
        middle = piece ? piece : middle;
    }
    EXPECT_EQ(WireEndsAt(P(140, 200)), 2);
    // A point within the pick tolerance of the line is taken onto it.
    ASSERT_NE(middle, nullptr);
    // After the first cut w runs from 40 to 140 and the new piece from 140 to 240, so x = 190 can
    // be cut on that piece alone. The point is 2 px below the line, and the cut lands on y = 200.
    ASSERT_NE(net->SplitWire(view, P(190, 202), *middle, edit), nullptr);
    EXPECT_EQ(WireEndsAt(P(190, 200)), 2);
    EXPECT_EQ(Wires().size(), 3u);
}

TEST_F(RulesTest, WireDrawing) {
    std::vector<CCompCell*> made;
    // Straight.
    ASSERT_EQ(DrawWires(*net, edit, view, P(20, 200), P(60, 200), &made), 1);
    EXPECT_EQ(made.size(), 1u);
    // L route through (to.x, from.y).
    ASSERT_EQ(DrawWires(*net, edit, view, P(200, 60), P(240, 90), &made), 1);
    // The list is filled afresh by each call: it holds the two legs of the L, not those and the
    // straight wire before them.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(WireEndsAt(P(240, 60)), 2);
    // That corner's leg would cross R's picture: through (from.x, to.y).
    ASSERT_EQ(DrawWires(*net, edit, view, P(r1.x - 10, 140), P(r1.x + 16, 70), &made), 1);
    EXPECT_EQ(WireEndsAt(P(r1.x - 10, 70)), 2);
    // The rejected route must leave no leg behind, not even the one that was free.
    EXPECT_EQ(WireEndsAt(P(r1.x + 16, 140)), 0);
    // Both routes start inside R's picture: nothing is added.
    const int before = net->circuit.GetSize();
    EXPECT_EQ(DrawWires(*net, edit, view, P(r1.x + 10, r1.y), P(r1.x + 25, 60), &made), 0);
    // A refusal is all or nothing, so the number of cells is unchanged.
    EXPECT_EQ(net->circuit.GetSize(), before);
    // A wire of no length is refused.
    EXPECT_EQ(DrawWires(*net, edit, view, P(50, 250), P(50, 250), &made), 0);
}

TEST_F(RulesTest, CrossingWiresAreCutIntoFourEnds) {
    ASSERT_EQ(DrawWires(*net, edit, view, P(40, 200), P(240, 200)), 1);
    ASSERT_EQ(DrawWires(*net, edit, view, P(140, 150), P(140, 250)), 1);
    // Both wires are cut at (140, 200), the old one as well as the new, which makes four pieces
    // that each end there.
    EXPECT_EQ(Wires().size(), 4u);
    EXPECT_EQ(WireEndsAt(P(140, 200)), 4);
}

// Overlaps are cut at every end and the doubled part is kept once. With 40-240 there and 100-160
// drawn, the pieces are 40-100, 100-160 and 160-240: three wires, two of them meeting at x = 100.
TEST_F(RulesTest, JoiningOverlapsAndDuplicates) {
    struct Case {
        const char* what;
        VPoint a1, a2; // the wire there
        VPoint b1, b2; // the wire drawn
        size_t wires;
        VPoint junction;
        int endsAtJunction;
    } cases[] = {
        {"T: new wire ends on the middle", P(40, 200), P(240, 200), P(140, 250), P(140, 200), 3,
         P(140, 200), 3},
        {"drawn within an old one", P(40, 200), P(240, 200), P(100, 200), P(160, 200), 3,
         P(100, 200), 2},
        {"drawn over an old one", P(100, 200), P(160, 200), P(40, 200), P(240, 200), 3,
         P(160, 200), 2},
        {"the same wire again", P(40, 200), P(240, 200), P(240, 200), P(40, 200), 1, P(40, 200),
         1},
    };
    for (const Case& c : cases) {
        // Only the wires go; R stays, and each case starts without the pieces of the one before.
        for (CCompCell* w : Wires()) {
            net->circuit.RemoveCell(w);
        }
        PutWire(c.a1, c.a2);
        // Drawing the same wire again also gives 1, although the circuit ends with no more wires
        // than it had.
        ASSERT_EQ(DrawWires(*net, edit, view, c.b1, c.b2), 1) << c.what;
        EXPECT_EQ(Wires().size(), c.wires) << c.what;
        EXPECT_EQ(WireEndsAt(c.junction), c.endsAtJunction) << c.what;
    }
}

// The second wire is the first one reversed and counts as its duplicate. The third is parallel, 10
// px lower, and stays. The result is the number removed.
TEST_F(RulesTest, RemoveDuplicateWiresKeepsTheFirst) {
    CCompCell* first = PutWire(P(40, 200), P(240, 200));
    PutWire(P(240, 200), P(40, 200));
    PutWire(P(40, 210), P(240, 210));
    EXPECT_EQ(net->RemoveDuplicateWires(), 1);
    ASSERT_EQ(Wires().size(), 2u);
    EXPECT_EQ(Wires()[0], first);
}

TEST_F(RulesTest, StubsGoWhenAComponentStartsToMove) {
    // A 2 px stub on R.2 leading nowhere, a 2 px joint from R.1 to a long
    // wire, and a long wire on R.2 that stays.
    PutWire(r2, P(r2.x + 2, r2.y));
    PutWire(P(r1.x - 2, r1.y), r1);
    PutWire(P(r1.x - 60, r1.y), P(r1.x - 2, r1.y));
    CCompCell* kept = PutWire(P(r2.x, r2.y), P(r2.x, r2.y + 60));
    // Both 2 px wires go, whether or not they lead anywhere. The long wire on the left stays and
    // now ends 2 px short of R.1.
    EXPECT_EQ(RemoveStubs(*net, edit, *r), 2);
    EXPECT_EQ(Wires().size(), 2u);
    EXPECT_TRUE(net->circuit.Contains(kept));
}

// A cell must lie wholly inside the band to be selected. None, one or several cells lead to the
// modes select, focus and group. The two-cell case must stay last, because the checks after the
// loop read the selection it leaves.
TEST_F(RulesTest, BandSelection) {
    CCompCell* b = Put(kBattery, P(250, 200), 1);
    struct Case {
        const char* what;
        VRect band;
        int selected;
        int mode;
    } cases[] = {
        {"a band as wide as the pick tolerance", VRect{60, 60, 64, 160}, 0, kModeSelect},
        {"a band cutting R in half", VRect{60, 60, r1.x + 10, 160}, 0, kModeSelect},
        {"R whole", VRect{60, 60, 160, 160}, 1, kModeFocus},
        {"both, drawn backwards", VRect{360, 260, 60, 60}, 2, kModeGroup},
    };
    for (const Case& c : cases) {
        // The beep counter runs on through the cases, so the difference is compared: one beep for
        // a selection however many cells it has, none for an empty one.
        const int beeps = host.beeps;
        EXPECT_EQ(SelectInRect(*net, edit, view, host, c.band), c.selected) << c.what;
        EXPECT_EQ(edit.mode, c.mode) << c.what;
        EXPECT_EQ(host.beeps - beeps, c.selected ? 1 : 0) << c.what;
    }
    EXPECT_EQ(edit.Selection().size(), 2u);
    EXPECT_NE(r->draw.flags & kFlagSelected, 0u);
    EXPECT_NE(b->draw.flags & kFlagSelected, 0u);
}

TEST_F(RulesTest, SelectAllOfNothingIsSilent) {
    // R is the only cell, so the circuit is now empty; r must not be used after this.
    net->circuit.RemoveCell(r);
    EXPECT_EQ(SelectAll(*net, edit, view, host), 0);
    EXPECT_EQ(host.beeps, 0);
    EXPECT_EQ(edit.mode, kModeSelect);
}

} // namespace
} // namespace edittest
