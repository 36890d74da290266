// Reduction of the working copy: grounds, the single-circuit test, and the
// parallel and series merges that build composite cells.
#include "voltaria/circuit/elnnetwork.h"

#include "netutil.h"

#include "voltaria/circuit/circuitstrings.h"
#include "voltaria/circuit/compositename.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltmdls/mex.h"

using namespace voltaria::circuit;
using namespace voltaria::circuit::detail;

namespace {

// Removes every occurrence of the object from the list.
void RemoveAllOf(CElnArray& list, const CObject* object) {
    // Runs from the end down, because RemoveAt shifts the later entries and an upward scan would
    // skip the one after each hit.
    for (int i = list.GetSize() - 1; i >= 0; --i) {
        if (list.GetAt(i) == object) {
            list.RemoveAt(i);
        }
    }
}

} // namespace

// Pulls all grounded places together onto one node, numbered 0 and placed at the first ground's
// point. Each pass takes the first ground left in the working copy, moves the touching connection
// points to the node and takes the ground out, so the loop ends when none is left. On return, code
// is 2 if there was no ground (node null), 1 if a ground touches nothing, and 0 otherwise. With
// code 1 the node may still be set, from grounds handled before the loose one.
CCircNode* CElnNetwork::MergeGrounds(int& code) {
    code = 2;
    CCircNode* node = nullptr;
    std::vector<CCompCell*> merged;
    for (;;) {
        CCompCell* ground = nullptr;
        for (int i = 0; i < workingCopy.GetSize() && !ground; ++i) {
            CCompCell* cell = workingCopy.CellAt(i);
            if (cell && cell->IsGround()) {
                ground = cell;
            }
        }
        if (!ground) {
            // One ground stays in the list: it marks the reference point for
            // the chaining of branches.
            if (!merged.empty()) {
                // The first merged ground lies on the node's own point, so it can go back unmoved;
                // the list owns it again and the others are deleted.
                workingCopy.Add(merged.front());
                for (size_t k = 1; k < merged.size(); ++k) {
                    delete merged[k];
                }
            }
            return node;
        }
        const VPoint point = ground->draw.points[0];
        // Every cell with a connection point (of its own) on the ground's point.
        std::vector<std::pair<CCompCell*, int>> touching;
        for (int i = 0; i < workingCopy.GetSize(); ++i) {
            CCompCell* cell = workingCopy.CellAt(i);
            if (!cell || cell == ground) {
                continue;
            }
            const int count = cell->ConnectionPointCount();
            // An x of kIntMax marks an unused point and ends the cell's list of points, even if
            // the count is higher.
            for (int j = 0; j < count && cell->draw.points[j].x != kIntMax; ++j) {
                if (Same(cell->draw.points[j], point)) {
                    touching.emplace_back(cell, j);
                }
            }
        }
        if (touching.empty()) {
            code = 1;
            // The grounds merged so far are out of the list; they are not
            // needed any more.
            for (CCompCell* done : merged) {
                delete done;
            }
            return node;
        }
        if (!node) {
            code = 0;
            node = new CCircNode(0, point.x, point.y);
        }
        // Moving every touching point together keeps these cells connected to each other while
        // joining them to the cells of earlier grounds.
        for (const auto& [cell, j] : touching) {
            cell->draw.points[j] = VPoint{node->x, node->y};
        }
        workingCopy.RemoveAt(workingCopy.IndexOf(ground));
        merged.push_back(ground);
    }
}

// Tests connectedness by shrinking a copy: each pass removes one cell that touches another, so
// each connected piece ends as a single cell. A ring A(P-Q), B(Q-R), C(R-P) loses A, then B, and C
// remains: one circuit. Returns 1 for one piece or none; otherwise it reports the error, sets the
// analysis status to 0 and returns 0.
int CElnNetwork::CheckSingleCircuit() {
    CElnArray copy;
    workingCopy.Copy(true, copy);
    for (;;) {
        CCompCell* found = nullptr;
        CElnArray lists[5];
        for (int i = 0; i < copy.GetSize() && !found; ++i) {
            CCompCell* cell = copy.CellAt(i);
            if (!cell) {
                continue;
            }
            copy.Neighbours(*cell, lists);
            const bool touches = cell->IsGround()
                                     ? lists[0].GetSize() > 0
                                     : lists[0].GetSize() > 0 || lists[1].GetSize() > 0;
            if (touches) {
                found = cell;
            }
        }
        if (!found) {
            break;
        }
        // A cell joined at both ends is a bridge, so before it goes its second end is folded onto
        // its first; otherwise its removal could split a connected circuit. The lists still belong
        // to the found cell, because the search stops there.
        if (!found->IsGround() && lists[0].GetSize() > 0 && lists[1].GetSize() > 0) {
            const VPoint from = found->draw.points[1];
            const VPoint to = found->draw.points[0];
            for (CObject* object : lists[1]) {
                MovePoint(*static_cast<CCompCell*>(object), from, to);
            }
        }
        copy.RemoveAt(copy.IndexOf(found));
        delete found;
    }
    const int remaining = copy.GetSize();
    copy.DeleteAll(0);
    if (remaining < 2) {
        return 1;
    }
    Report(CResVwMsg::kError, CircuitString(kStrSingleCircuit));
    anlz.status = 0;
    return 0;
}

// Merges cells of the same type that share both end points into the first of them, in place. The
// absorbed list takes over what the composite was made of: a copy of the cell before each merge,
// and the partner. Three parallel resistors therefore give two merges and four absorbed cells.
// Returns 1 if anything merged, not the number of merges.
int CElnNetwork::MergeParallel() {
    bool mergedAny = false;
    for (int i = 0; i < workingCopy.GetSize(); ++i) {
        CCompCell* r = workingCopy.CellAt(i);
        if (!r || r->IsSelfShorted()) {
            continue;
        }
        const unsigned t = r->OnePortType();
        if (t == kPortDiode) {
            continue; // diodes are never merged
        }
        CElnArray lists[5];
        workingCopy.Neighbours(*r, lists);
        CElnArray& l0 = lists[0];
        CElnArray& l1 = lists[1];
        bool merged = false;
        for (int k = 0; k < l0.GetSize(); ++k) {
            auto* s = static_cast<CCompCell*>(l0[k]);
            if (s->IsSelfShorted() || s->OnePortType() != t || !l1.Contains(s) || t == kPortMeter) {
                continue;
            }
            // The copy must come before SetName, or the stored part would already carry the
            // composite's name.
            absorbed.Add(new CCompCell(*r));
            r->SetName(ParallelName(r->Name(), s->Name()));
            r->ChangeModelKeepData(t);
            workingCopy.RemoveAt(workingCopy.IndexOf(s));
            absorbed.Add(s);
            // The partner now belongs to the absorbed list; left in these lists it would be merged
            // a second time.
            RemoveAllOf(l0, s);
            RemoveAllOf(l1, s);
            merged = true;
            k = -1; // the scan of L0 starts again
        }
        if (merged) {
            mergedAny = true;
            i = -1; // again from the first cell
        }
    }
    return mergedAny ? 1 : 0;
}

// Merges two cells of the same type that meet at a point where nothing else connects, and returns
// the number of merges. Composites made here can be candidates for MergeParallel, and the other
// way round.
int CElnNetwork::MergeSeries() {
    int merges = 0;
    for (int i = 0; i < workingCopy.GetSize(); ++i) {
        CCompCell* r = workingCopy.CellAt(i);
        if (!r || r->IsSelfShorted()) {
            continue;
        }
        const unsigned t = r->OnePortType();
        if (t == kPortDiode || t == kPortMeter) {
            continue; // diodes and meters are never merged
        }
        bool merged = false;
        for (int j = 0; j < 2 && !merged; ++j) {
            CElnArray lists[5];
            workingCopy.Neighbours(*r, lists);
            // Exactly one neighbour means no third branch leaves this point, so both cells carry
            // the same current.
            if (lists[j].GetSize() != 1) {
                continue;
            }
            auto* p = static_cast<CCompCell*>(lists[j][0]);
            // A partner that also touches the other end lies in parallel, not in series.
            if (p->IsSelfShorted() || p->OnePortType() != t || lists[1 - j].Contains(p)) {
                continue;
            }
            // Copied beforehand because AbsorbInSeries works on the cell itself; if it refuses,
            // the copy is dropped and the other end is tried.
            auto* before = new CCompCell(*r);
            if (!AbsorbInSeries(*r, j, *p)) {
                delete before;
                continue;
            }
            absorbed.Add(before);
            r->ChangeModelKeepData(t);
            workingCopy.RemoveAt(workingCopy.IndexOf(p));
            absorbed.Add(p);
            ++merges;
            merged = true;
        }
        if (merged) {
            // The removal shifted the indices, and the longer composite may now have a new partner
            // among cells already passed.
            i = -1; // again from the first cell
        }
    }
    return merges;
}
