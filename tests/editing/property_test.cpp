// Random edit scripts keep the circuit sound: unique names, no duplicate
// wires, every cell inside the area, a lesson that reads back to the same
// bytes, and a circuit that analyses or says why not.
//
// VOLTARIA_EDIT_SCRIPTS sets how many scripts run (a big run: 5000),
// VOLTARIA_EDIT_SEED the first seed, and VOLTARIA_EDIT_VERBOSE=1 prints each
// script with the number of cells it left.
#include "editfixture.h"

#include "voltaria/circuit/resvwmsg.h"

#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <sstream>

namespace edittest {
namespace {

// An unset or empty variable gives the fallback. Other text goes through atoi, which yields 0 when
// no number leads it, so VOLTARIA_EDIT_VERBOSE=yes still prints nothing.
int EnvNumber(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text && *text ? std::atoi(text) : fallback;
}

// Step makes one edit on the fixture's circuit; CheckInvariants judges the circuit once the script
// has ended. The log gathers the text of every step, so a failure prints the whole script and not
// just its last edit.
class RandomScripts : public EditTest {
protected:
    // One random step; `log` tells what it was, for the failure message.
    void Step(std::mt19937& rng, std::ostringstream& log) {
        // Both bounds are included. The numbers come from the script's own generator, so the seed
        // fixes the script; another standard library may turn the same seed into other numbers.
        auto pick = [&rng](int low, int high) {
            return std::uniform_int_distribution<int>(low, high)(rng);
        };
        // Points on a coarse grid, often on a terminal already there.
        auto point = [&]() {
            // About half the points are terminals of cells already placed. Without them wires
            // would seldom meet anything, and the joining and cutting rules would hardly run.
            if (net->circuit.GetSize() > 0 && pick(0, 1) == 0) {
                const CCompCell* c = net->circuit.CellAt(pick(0, net->circuit.GetSize() - 1));
                // A ground has one terminal, so only index 0 may be drawn for it; other cells use
                // 0 or 1.
                return c->draw.points[pick(0, c->IsGround() ? 0 : 1)];
            }
            // Now and then outside the area.
            if (pick(0, 9) == 0) {
                return P(pick(-2, 40) * 10, pick(-1, 30) * 10);
            }
            // The usual range is x from 20 to 340 and y from 40 to 250, in steps of 10.
            return P(pick(2, 34) * 10, pick(4, 25) * 10);
        };
        auto anyCell = [&]() -> CCompCell* {
            // The empty circuit is handled first because pick(0, -1) would be an invalid range.
            // Callers must test for null.
            if (net->circuit.GetSize() == 0) {
                return nullptr;
            }
            return net->circuit.CellAt(pick(0, net->circuit.GetSize() - 1));
        };
        // The table has 15 entries, and the pick(0, 14) below must change with it.
        static const uint32_t models[] = {602, 603, 606, 607, 616, 621, 622, 623,
                                          624, 625, 626, 627, 686, 687, 601};
        // Placing and wiring take two of the ten numbers each, so that scripts build more than
        // they remove. Every other edit, undo included, takes one.
        switch (pick(0, 9)) {
        case 0:
        case 1: {
            const uint32_t model = models[pick(0, 14)];
            const VPoint at = point();
            const int o = pick(0, 3);
            log << "place " << model << " " << at.x << " " << at.y << " " << o << "\n";
            // Null means that nothing was placed; the log then has the "place" line without an
            // arrow line after it.
            if (CCompCell* c = Place(model, at, o)) {
                const VRect& r = c->draw.cellRect;
                log << "  -> " << c->Name() << " [" << r.left << " " << r.top << " " << r.right << " " << r.bottom << "]\n";
            }
            break;
        }
        case 2:
        case 3: {
            const VPoint a = point();
            const VPoint b = point();
            log << "wire " << a.x << "," << a.y << " " << b.x << "," << b.y << "\n";
            // TakeBack leaves it to the caller to undo the edit. Attach follows each Undo in this
            // method, before net is used again.
            if (DrawWire(*net, edit, view, host, a, b) == EditOutcome::TakeBack) {
                log << "  (taken back)\n";
                // A failed ASSERT returns from Step alone; the loop in the test ends because it
                // asks HasFailure before the next step.
                ASSERT_TRUE(doc.Undo());
                Attach();
            }
            break;
        }
        case 4: {
            CCompCell* c = anyCell();
            // Wires are left out of this move, and an empty circuit gives null.
            if (c && !c->IsShort()) {
                const int dx = pick(-4, 4) * 10;
                const int dy = pick(-4, 4) * 10;
                // One move in four also turns the cell. The offsets run from -40 to 40 and may
                // both be 0.
                const int turns = pick(0, 3) == 0 ? 1 : 0;
                log << "move " << c->Name() << " " << dx << " " << dy << " turn " << turns << "\n";
                if (MoveComponent(*net, edit, view, host, *c, dx, dy, turns) ==
                    EditOutcome::TakeBack) {
                    log << "  (taken back)\n";
                    ASSERT_TRUE(doc.Undo());
                    Attach();
                }
            }
            break;
        }
        case 5: {
            if (CCompCell* c = anyCell()) {
                // The name is logged before the deletion, since c must not be used after it.
                log << "delete " << c->Name() << "\n";
                edit.Select(*net, {c});
                net->DeleteSelection(host, edit, view, kUndoKindDelete);
            }
            break;
        }
        case 6: {
            const VPoint a = point();
            const VPoint b = point();
            log << "select " << a.x << " " << a.y << " " << b.x << " " << b.y << "; copy; paste\n";
            // The corners are passed as drawn, so b may lie left of or above a. The log line is
            // already written, so it says "copy; paste" even when nothing was selected.
            if (SelectInRect(*net, edit, view, host, VRect{a.x, a.y, b.x, b.y}) > 0) {
                net->CopySelection(edit, view, host.lessonKey);
                const VPoint to = point();
                net->PasteCells(view, host, edit, to.x, to.y);
            }
            break;
        }
        case 7: {
            CCompCell* c = anyCell();
            if (c && c->IsShort()) {
                const VPoint p = point();
                log << "split " << c->Name() << " " << p.x << " " << p.y << "\n";
                // The point often lies far from the wire. The result is ignored because a refused
                // split is as good here as one that cuts.
                SplitWireAt(*net, edit, view, host, *c, p);
            }
            break;
        }
        case 8: {
            CCompCell* c = anyCell();
            // Unless the pick is cell 0 itself, the new name belongs to another cell. If the edit
            // let it through, the check for unique names would fail at the end of the script.
            if (c && net->circuit.GetSize() > 1) {
                CCompCell* other = net->circuit.CellAt(0);
                log << "rename " << c->Name() << " to " << other->Name() << "\n";
                CCompCell edited(*c);
                edited.SetName(other->Name());
                net->TakeEditedCell(host, *c, edited);
                // Messages from the attempted rename are dropped, as a refusal is no failure here.
                sink.Clear();
            }
            break;
        }
        default:
            if (doc.CanUndo()) {
                log << "undo\n";
                ASSERT_TRUE(doc.Undo());
                Attach();
            }
            break;
        }
    }

    void CheckInvariants(const std::string& log) {
        std::set<std::string> names;
        std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> wires;
        for (int i = 0; i < net->circuit.GetSize(); ++i) {
            const CCompCell* c = net->circuit.CellAt(i);
            ASSERT_NE(c, nullptr);
            // insert reports false when the name is already in the set. An empty name counts like
            // any other, so one cell at most may have it.
            EXPECT_TRUE(names.insert(c->Name()).second) << "two cells named " << c->Name() << "\n"
                                                        << log;
            const VRect& r = c->draw.cellRect;
            const VRect& a = view.cellArea;
            // The bounds are inclusive: a cell that touches the edge of the area is still inside.
            EXPECT_TRUE(r.left >= a.left && r.top >= a.top && r.right <= a.right &&
                        r.bottom <= a.bottom)
                << c->Name() << " outside the area\n"
                << log;
            if (c->IsShort()) {
                auto p = std::make_pair(c->draw.points[0].x, c->draw.points[0].y);
                auto q = std::make_pair(c->draw.points[1].x, c->draw.points[1].y);
                EXPECT_NE(p, q) << "a wire of no length\n" << log;
                // Ordering the ends makes direction irrelevant: (40,200)-(240,200) and
                // (240,200)-(40,200) give the same key.
                EXPECT_TRUE(wires.insert({std::min(p, q), std::max(p, q)}).second)
                    << "duplicate wire " << c->Name() << "\n"
                    << log;
            }
        }
        // Written, read and written again: the same bytes.
        const std::optional<QByteArray> bytes = doc.WriteBytes();
        ASSERT_TRUE(bytes.has_value());
        CVL32EDoc copy(app);
        // The bytes are read into a second document, so the edited one stays as the script left
        // it.
        ASSERT_EQ(copy.ReadBytes(*bytes, "copy.odc", false), ReadStatus::Ok) << log;
        const std::optional<QByteArray> again = copy.WriteBytes();
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(*bytes == *again) << "write, read, write differ\n" << log;
        // The copy's circuit analyses, or the report says why.
        for (int i = 0; i < copy.controls.GetCount(); ++i) {
            auto* c = dynamic_cast<COUT_VW_CrcCtl*>(copy.controls.At(i));
            if (!c || c->network->circuit.IsEmpty()) {
                continue;
            }
            CircuitRunInfo info;
            info.caption = "Ohm";
            c->network->RunCircuit(info);
            const bool solved = c->network->anlz.pass == 1 || c->network->anlz.pass == 2;
            int lines = 0;
            for (int m = 0; m < copy.messages.GetSize(); ++m) {
                lines += dynamic_cast<CResVwMsg*>(copy.messages.GetAt(m)) != nullptr;
            }
            // Pass 1 or 2 counts as solved. Otherwise a single CResVwMsg is not enough; at least
            // two must be there.
            EXPECT_TRUE(solved || lines > 1) << "neither solved nor reported\n" << log;
        }
    }
};

TEST_F(RandomScripts, KeepTheCircuitSound) {
    const int scripts = EnvNumber("VOLTARIA_EDIT_SCRIPTS", 200);
    const int seed = EnvNumber("VOLTARIA_EDIT_SEED", 1);
    for (int s = 0; s < scripts && !HasFailure(); ++s) {
        // Script s runs on seed + s, the number its log prints. To repeat script 57 alone, set
        // VOLTARIA_EDIT_SEED=57 and VOLTARIA_EDIT_SCRIPTS=1.
        std::mt19937 rng(static_cast<unsigned>(seed + s));
        // A fresh, empty circuit for every script.
        edit.ClearSelection();
        edit.ClearClipboard();
        // Without this an undo early in the new script could bring back cells of the one before.
        doc.ClearUndo();
        while (!net->circuit.IsEmpty()) {
            net->circuit.RemoveCell(net->circuit.CellAt(0));
        }
        // The current cell may be one of those just removed, so the pointer is reset.
        net->currentCell = nullptr;
        std::ostringstream log;
        log << "script " << seed + s << ":\n";
        const int steps = std::uniform_int_distribution<int>(6, 24)(rng);
        for (int k = 0; k < steps && !HasFailure(); ++k) {
            Step(rng, log);
        }
        CheckInvariants(log.str());
        if (EnvNumber("VOLTARIA_EDIT_VERBOSE", 0)) {
            std::cerr << log.str() << "  -> " << net->circuit.GetSize() << " cells\n";
        }
        sink.Clear();
    }
}

} // namespace
} // namespace edittest
