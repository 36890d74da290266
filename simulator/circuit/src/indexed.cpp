// The indexed forms of the network's passes. Each finds cells by grid point
// or by name instead of scanning and copying the lists, and makes the same
// changes in the same order as its scanning form: the names, signs and
// orientations that come out of them are the same.
#include "voltaria/circuit/elnnetwork.h"

#include "fasttopo.h"
#include "netutil.h"

#include "voltaria/circuit/circuitstrings.h"
#include "voltaria/circuit/compositename.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/platform/messages.h"
#include "voltmdls/mex.h"

#include <algorithm>

using namespace voltaria::circuit;
using namespace voltaria::circuit::detail;

namespace {

constexpr unsigned kPortGround = 601;

bool Contains(const std::vector<CCompCell*>& list, const CCompCell* cell) {
    return std::find(list.begin(), list.end(), cell) != list.end();
}

// The cells of a list in list order, with their positions.
struct Ordered {
    std::vector<CCompCell*> cells;
    std::unordered_map<const CCompCell*, size_t> position;

    explicit Ordered(const CElnArray& list) {
        for (int i = 0; i < list.GetSize(); ++i) {
            if (CCompCell* cell = list.CellAt(i)) {
                position.emplace(cell, cells.size());
                cells.push_back(cell);
            }
        }
    }
    // The smallest position of the cells on the cell's connection points.
    size_t FirstAround(const PointIndex& index, const CCompCell* cell, size_t from) const {
        size_t first = from;
        for (int j = 0; j < index.Count(cell); ++j) {
            if (const auto* entries = index.At(cell->draw.points[j])) {
                for (const auto& e : *entries) {
                    const auto it = position.find(e.cell);
                    if (it != position.end()) {
                        first = std::min(first, it->second);
                    }
                }
            }
        }
        return first;
    }
};

} // namespace

// ---- lookups during an attempt ----

CCompCell* CElnNetwork::CircuitCell(std::string_view name) {
    return index_ ? index_->circuit.First(name) : circuit.GetCell(name);
}

CCompCell* CElnNetwork::NoShortCell(std::string_view name) {
    return index_ ? index_->noShort.First(name) : NoShrtCircCopy.GetCell(name);
}

int CElnNetwork::NoShortWalk(const VPoint& target, const CCompCell& cell, const VPoint* stops,
                             int stopCount, const std::unordered_set<const CCompCell*>* excluded) {
    if (index_ && index_->noShortIndexed) {
        static const std::unordered_set<const CCompCell*> none;
        return WalkToPoint(index_->noShortPoints, index_->noShort,
                           SetExclusion(excluded ? *excluded : none), target, cell, stops,
                           stopCount);
    }
    if (!excluded || excluded->empty()) {
        return NoShrtCircCopy.Cell_To_PntInBrnch(target.x, target.y, cell, stops, stopCount);
    }
    CElnArray list;
    for (CObject* object : NoShrtCircCopy) {
        if (!excluded->count(static_cast<const CCompCell*>(object))) {
            list.Add(object);
        }
    }
    return list.Cell_To_PntInBrnch(target.x, target.y, cell, stops, stopCount);
}

void CElnNetwork::MoveNoShortPoint(CCompCell* cell, int j, const VPoint& to) {
    if (index_ && index_->noShortIndexed) {
        index_->noShortPoints.SetPoint(cell, j, to);
    } else {
        cell->draw.points[j] = to;
    }
}

CCircNode* CElnNetwork::NodeAt(const VPoint& p) const {
    if (index_) {
        const auto it = index_->nodeAt.find(PointKey(p));
        return it == index_->nodeAt.end() ? nullptr : it->second;
    }
    return nodes.FindNodeAt(p.x, p.y);
}

// ---- nodes ----

void CElnNetwork::NumberNodesIndexed() {
    // The first node on a point takes in the branches of every later one,
    // in list order.
    auto& first = index_->nodeAt;
    first.clear();
    int kept = 0;
    for (int i = 0; i < nodes.GetSize(); ++i) {
        auto* node = dynamic_cast<CCircNode*>(nodes.GetAt(i));
        if (!node) {
            nodes.SetAt(kept++, nodes.GetAt(i));
            continue;
        }
        const auto [it, fresh] = first.emplace(PointKey(VPoint{node->x, node->y}), node);
        if (fresh) {
            nodes.SetAt(kept++, node);
            continue;
        }
        CCircNode* s = it->second;
        for (CObject* branch : node->Branches) {
            if (!s->Branches.Contains(branch)) {
                s->Branches.Add(branch);
            }
        }
        delete node;
    }
    nodes.RemoveAt(kept, nodes.GetSize() - kept);
    for (int i = 0; i < nodes.GetSize(); ++i) {
        auto* node = dynamic_cast<CCircNode*>(nodes.GetAt(i));
        if (node && node->index != 0) {
            node->index = i;
        }
    }
}

// ---- chaining ----

void CElnNetwork::ChainBranchesIndexed(const CElnArray& working, CElnArray& used,
                                       std::unordered_set<const CCompCell*>& usedSet) {
    PointIndex index;
    if (!index.Build(working)) {
        ChainBranches(working, used);
        for (CObject* object : used) {
            usedSet.insert(static_cast<const CCompCell*>(object));
        }
        return;
    }
    const Ordered order(working);
    std::vector<CCompCell*> around;
    auto markUsed = [&](CCompCell* cell) {
        used.Add(cell);
        usedSet.insert(cell);
    };
    // Whether a cell may start a branch depends only on the working list,
    // which chaining does not change: a cell passed over once stays so.
    size_t cursor = 0;
    for (;;) {
        CCompCell* start = nullptr;
        CCompCell* m = nullptr;
        int e = 0;
        for (; cursor < order.cells.size(); ++cursor) {
            CCompCell* cell = order.cells[cursor];
            if (cell->IsSelfShorted() || usedSet.count(cell)) {
                continue;
            }
            // A ground alone on an end makes it a dead end (ChainCount).
            auto chainCount = [&](int j) {
                const int n = index.CountAt(cell, j);
                if (n == 1) {
                    index.NeighboursAt(cell, j, around);
                    return around.front()->IsGround() ? 0 : 1;
                }
                return n;
            };
            const int n0 = chainCount(0);
            const int n1 = chainCount(1);
            if (n0 == 1 && n1 != 1) {
                e = 0;
            } else if (n1 == 1 && n0 != 1) {
                e = 1;
            } else {
                continue;
            }
            index.NeighboursAt(cell, e, around);
            m = around.front();
            const unsigned t = cell->OnePortType();
            const unsigned u = m->OnePortType();
            const bool refuse =
                m->IsSelfShorted() || t == kPortGround || t == kPortCurrentSource ||
                u == kPortCurrentSource || (t == kPortImpedance && u == kPortControlled) ||
                (t == kPortControlled &&
                 (u == kPortImpedance || u == kPortMeter || u == kPortDiode)) ||
                (t == kPortMeter && u == kPortControlled) ||
                (t == kPortDiode && (u == kPortControlled || u == kPortMeter));
            if (refuse) {
                return;
            }
            start = cell;
            break;
        }
        if (!start) {
            return;
        }
        auto* branch = new CCircBranch;
        branch->type = CCircBranch::TypeForPort(start->OnePortType());
        branch->BrCnctPnt[0] = start->draw.points[0];
        branch->BrCnctPnt[1] = start->draw.points[1];
        branch->AddCell(start);
        markUsed(start);
        branches.Add(branch);
        while (m) {
            branch->AddCell(m);
            markUsed(m);
            int farEnd = 0;
            if (Same(m->draw.points[0], branch->BrCnctPnt[e])) {
                branch->BrCnctPnt[e] = m->draw.points[1];
                farEnd = 1;
            } else if (Same(m->draw.points[1], branch->BrCnctPnt[e])) {
                branch->BrCnctPnt[e] = m->draw.points[0];
                farEnd = 0;
            } else {
                break;
            }
            // NextBranchCell.
            CCompCell* cell = m;
            m = nullptr;
            if (cell->IsSelfShorted() || cell->OnePortType() == kPortGround) {
                break;
            }
            if (index.CountAt(cell, farEnd) != 1) {
                break;
            }
            index.NeighboursAt(cell, farEnd, around);
            CCompCell* d = around.front();
            if (d->IsSelfShorted() || d->IsGround()) {
                break;
            }
            const unsigned t = d->OnePortType();
            if (t == kPortCurrentSource) {
                branch->type = CCircBranch::kCurrentSourceStop;
                break;
            }
            if ((branch->type == CCircBranch::kOrdinary && t == kPortControlled) ||
                (branch->type == CCircBranch::kControlled &&
                 (t == kPortImpedance || t == kPortMeter)) ||
                usedSet.count(d)) {
                break;
            }
            m = d;
        }
    }
}

// ---- the reduction of the working copy ----

bool CElnNetwork::CopyContractedIndexed(PointIndex& index) {
    // Contracting a wire moves every point on its second end to its first
    // end: the points on one grid point always move together. Each group
    // of points keeps the grid point it stands on now.
    std::unordered_map<uint64_t, uint64_t> parent;
    std::unordered_map<uint64_t, VPoint> where;
    auto find = [&](const VPoint& p) {
        uint64_t key = PointKey(p);
        if (parent.emplace(key, key).second) {
            where.emplace(key, p);
            return key;
        }
        uint64_t root = key;
        while (parent[root] != root) {
            root = parent[root];
        }
        while (key != root) {
            uint64_t& up = parent[key];
            key = up;
            up = root;
        }
        return root;
    };
    for (int i = 0; i < circuit.GetSize(); ++i) {
        const CCompCell* cell = circuit.CellAt(i);
        if (!cell || cell->ConnectionPointCount() > 2) {
            return false;
        }
        if (cell->IsShort() &&
            (!ValidPoint(cell->draw.points[0]) || !ValidPoint(cell->draw.points[1]))) {
            return false;
        }
    }
    for (int i = 0; i < circuit.GetSize(); ++i) {
        const CCompCell* wire = circuit.CellAt(i);
        if (wire->IsShort()) {
            const uint64_t to = find(wire->draw.points[0]);
            const uint64_t from = find(wire->draw.points[1]);
            if (to != from) {
                parent[from] = to;
            }
        }
    }
    for (int i = 0; i < circuit.GetSize(); ++i) {
        const CCompCell* cell = circuit.CellAt(i);
        if (cell->IsShort()) {
            continue;
        }
        auto* copy = new CCompCell(*cell);
        const int count = cell->ConnectionPointCount();
        for (int j = 0; j < count; ++j) {
            if (ValidPoint(copy->draw.points[j])) {
                copy->draw.points[j] = where[find(copy->draw.points[j])];
            }
        }
        workingCopy.Add(copy);
    }
    index.Build(workingCopy);
    return true;
}

CCircNode* CElnNetwork::MergeGroundsIndexed(PointIndex& index, int& code) {
    code = 2;
    CCircNode* node = nullptr;
    std::vector<CCompCell*> merged;
    std::unordered_set<const CObject*> removed;
    std::vector<CCompCell*> grounds;
    for (int i = 0; i < workingCopy.GetSize(); ++i) {
        CCompCell* cell = workingCopy.CellAt(i);
        if (cell && cell->IsGround()) {
            grounds.push_back(cell);
        }
    }
    std::vector<PointIndex::Entry> touching;
    for (CCompCell* ground : grounds) {
        const VPoint point = ground->draw.points[0];
        touching.clear();
        if (ValidPoint(point)) {
            if (const auto* entries = index.At(point)) {
                for (const auto& e : *entries) {
                    // The scan of a cell's points stops at its first unused one.
                    if (e.cell != ground && (e.j == 0 || e.cell->draw.points[0].x != kIntMax)) {
                        touching.push_back(e);
                    }
                }
            }
        }
        if (touching.empty()) {
            code = 1;
            Compact(workingCopy, removed);
            for (CCompCell* done : merged) {
                delete done;
            }
            return node;
        }
        if (!node) {
            code = 0;
            node = new CCircNode(0, point.x, point.y);
        }
        for (const auto& e : touching) {
            index.SetPoint(e.cell, e.j, VPoint{node->x, node->y});
        }
        index.Remove(ground);
        removed.insert(ground);
        merged.push_back(ground);
    }
    Compact(workingCopy, removed);
    if (!merged.empty()) {
        workingCopy.Add(merged.front());
        index.Append(merged.front());
        for (size_t k = 1; k < merged.size(); ++k) {
            delete merged[k];
        }
    }
    return node;
}

int CElnNetwork::CheckSingleCircuitIndexed(bool& done) {
    // Deleting cells that touch others (joining their ends) leaves one cell
    // per connected piece: count the pieces.
    done = false;
    PointSets sets;
    std::vector<const CCompCell*> cells;
    for (int i = 0; i < workingCopy.GetSize(); ++i) {
        const CCompCell* cell = workingCopy.CellAt(i);
        if (!cell) {
            continue;
        }
        const int count = cell->ConnectionPointCount();
        if (count > 2 || (count == 2 && !ValidPoint(cell->draw.points[0]) &&
                          ValidPoint(cell->draw.points[1]))) {
            return 0; // not a case for counting; the caller scans
        }
        cells.push_back(cell);
        if (count == 2 && ValidPoint(cell->draw.points[0]) && ValidPoint(cell->draw.points[1])) {
            sets.Join(PointKey(cell->draw.points[0]), PointKey(cell->draw.points[1]));
        }
    }
    done = true;
    std::unordered_set<uint64_t> pieces;
    int remaining = 0;
    for (const CCompCell* cell : cells) {
        if (cell->ConnectionPointCount() == 0 || !ValidPoint(cell->draw.points[0])) {
            ++remaining;
        } else if (pieces.insert(sets.Find(PointKey(cell->draw.points[0]))).second) {
            ++remaining;
        }
    }
    if (remaining < 2) {
        return 1;
    }
    Report(CResVwMsg::kError, CircuitString(kStrSingleCircuit));
    anlz.status = 0;
    return 0;
}

int CElnNetwork::MergeParallelIndexed(PointIndex& index) {
    const Ordered order(workingCopy);
    std::unordered_set<const CObject*> removed;
    bool mergedAny = false;
    std::vector<CCompCell*> l0;
    std::vector<CCompCell*> l1;
    std::vector<CCompCell*> joining;
    std::unordered_set<const CCompCell*> onBoth;
    // Every cell before `i` cannot merge; a merge can only change that for
    // the cells around the merged one.
    for (size_t i = 0; i < order.cells.size();) {
        CCompCell* r = order.cells[i];
        if (removed.count(r) || r->IsSelfShorted()) {
            ++i;
            continue;
        }
        const unsigned t = r->OnePortType();
        if (t == kPortDiode) {
            ++i;
            continue;
        }
        index.NeighboursAt(r, 0, l0);
        index.NeighboursAt(r, 1, l1);
        // r takes in every cell of its kind that lies on both its points, in
        // the order of its first point, all at once: the group is named and
        // taken out of the index once, however many join it.
        joining.clear();
        if (t != kPortMeter && !l0.empty() && !l1.empty()) {
            onBoth.clear();
            onBoth.insert(l1.begin(), l1.end());
            for (CCompCell* s : l0) {
                if (!s->IsSelfShorted() && s->OnePortType() == t && onBoth.erase(s) != 0) {
                    joining.push_back(s);
                }
            }
        }
        const bool merged = !joining.empty();
        if (merged) {
            absorbed.Add(new CCompCell(*r));
            std::vector<std::string_view> names{r->Name()};
            for (const CCompCell* s : joining) {
                names.push_back(s->Name());
            }
            r->SetName(GroupName('|', names));
            r->ChangeModelKeepData(t);
            index.RemoveAll(joining);
            for (CCompCell* s : joining) {
                removed.insert(s);
                absorbed.Add(s);
            }
        }
        if (merged) {
            mergedAny = true;
            i = order.FirstAround(index, r, i);
        } else {
            ++i;
        }
    }
    Compact(workingCopy, removed);
    return mergedAny ? 1 : 0;
}

int CElnNetwork::MergeSeriesIndexed(PointIndex& index) {
    const Ordered order(workingCopy);
    std::unordered_set<const CObject*> removed;
    int merges = 0;
    std::vector<CCompCell*> lj;
    std::vector<CCompCell*> lk;
    for (size_t i = 0; i < order.cells.size();) {
        CCompCell* r = order.cells[i];
        if (removed.count(r) || r->IsSelfShorted()) {
            ++i;
            continue;
        }
        const unsigned t = r->OnePortType();
        if (t == kPortDiode || t == kPortMeter) {
            ++i;
            continue;
        }
        bool merged = false;
        for (int j = 0; j < 2 && !merged; ++j) {
            // Counted first: on a point where thousands meet nothing is listed.
            if (index.CountAt(r, j) != 1) {
                continue;
            }
            index.NeighboursAt(r, j, lj);
            CCompCell* p = lj.front();
            index.NeighboursAt(r, 1 - j, lk);
            if (p->IsSelfShorted() || p->OnePortType() != t || Contains(lk, p)) {
                continue;
            }
            auto* before = new CCompCell(*r);
            const VPoint old = r->draw.points[j];
            if (!AbsorbInSeries(*r, j, *p)) {
                delete before;
                continue;
            }
            const VPoint moved = r->draw.points[j];
            r->draw.points[j] = old;
            index.SetPoint(r, j, moved);
            absorbed.Add(before);
            r->ChangeModelKeepData(t);
            index.Remove(p);
            removed.insert(p);
            absorbed.Add(p);
            ++merges;
            merged = true;
        }
        if (merged) {
            i = order.FirstAround(index, r, i);
        } else {
            ++i;
        }
    }
    Compact(workingCopy, removed);
    return merges;
}

// ---- the checks run when a circuit starts ----

namespace {

int PointInAirIndexed(const PointIndex& index, const CCompCell& cell) {
    ConnectionCounts counts;
    for (int i = 0; i < 2; ++i) {
        counts.Set(i, index.CountAt(&cell, i));
    }
    return MExPointInAir(cell.modelIdx, counts.Get());
}

// Whether the wires' names are all different (the checks look wires up by
// name in their copies) and every cell has at most two points.
bool PlainWires(const CElnArray& circuit) {
    std::unordered_set<std::string> names;
    for (int i = 0; i < circuit.GetSize(); ++i) {
        const CCompCell* cell = circuit.CellAt(i);
        if (!cell) {
            continue;
        }
        if (cell->ConnectionPointCount() > 2) {
            return false;
        }
        if (cell->IsShort() && (!names.insert(cell->Name()).second ||
                                !ValidPoint(cell->draw.points[0]) ||
                                !ValidPoint(cell->draw.points[1]))) {
            return false;
        }
    }
    return true;
}

// Pass33 on an indexed deep copy of the circuit: wires in series are joined
// and of wires between the same two points one stays; returns the names
// recorded for removal, in the order the scanning form records them.
std::vector<std::string> ParallelWireNames(const CElnArray& circuit) {
    std::vector<std::string> recorded;
    AllocationCheck check;
    // Only wires change or go here: the other cells stand in the copy as
    // they are, and only the wires are copied.
    CElnArray copy;
    std::vector<CCompCell*> wires;
    for (int i = 0; i < circuit.GetSize(); ++i) {
        CCompCell* cell = circuit.CellAt(i);
        if (cell && cell->IsShort()) {
            wires.push_back(new CCompCell(*cell));
            copy.Add(wires.back());
        } else if (cell) {
            copy.Add(cell);
        }
    }
    PointIndex index;
    index.Build(copy);
    const Ordered order(copy);
    std::unordered_set<const CObject*> removed;
    std::vector<CCompCell*> lj;
    std::vector<CCompCell*> lk;
    std::unordered_set<const CCompCell*> onBoth;
    auto drop = [&](CCompCell* cell) {
        index.Remove(cell);
        removed.insert(cell);
    };
    // (a) Wires in series; every wire before `i` cannot join, and a join
    // can change that only for the cells around the joined wire.
    auto joinSeries = [&] {
        bool any = false;
        for (size_t i = 0; i < order.cells.size();) {
            CCompCell* r = order.cells[i];
            if (removed.count(r) || !r->IsShort()) {
                ++i;
                continue;
            }
            bool joined = false;
            for (int j = 0; j < 2 && !joined; ++j) {
                if (index.CountAt(r, j) != 1) {
                    continue;
                }
                index.NeighboursAt(r, j, lj);
                CCompCell* p = lj.front();
                index.NeighboursAt(r, 1 - j, lk);
                if (!p->IsShort() || Contains(lk, p)) {
                    continue;
                }
                const VPoint old = r->draw.points[j];
                if (AbsorbInSeries(*r, j, *p)) {
                    const VPoint moved = r->draw.points[j];
                    r->draw.points[j] = old;
                    index.SetPoint(r, j, moved);
                    drop(p);
                    joined = true;
                }
            }
            if (joined) {
                any = true;
                i = order.FirstAround(index, r, i);
            } else {
                ++i;
            }
        }
        return any;
    };
    // (b) Parallel wires. Removing wires never makes two others parallel,
    // so the scan goes on from the wire that had some.
    auto removeParallel = [&] {
        bool any = false;
        for (size_t i = 0; i < order.cells.size(); ++i) {
            CCompCell* p = order.cells[i];
            if (removed.count(p) || !p->IsShort()) {
                continue;
            }
            index.NeighboursAt(p, 0, lj);
            index.NeighboursAt(p, 1, lk);
            onBoth.clear();
            onBoth.insert(lk.begin(), lk.end());
            std::vector<CCompCell*> parallel;
            for (CCompCell* r : lj) {
                if (r->IsShort() && onBoth.erase(r) != 0) {
                    parallel.push_back(r);
                }
            }
            if (parallel.empty()) {
                continue;
            }
            any = true;
            std::vector<CCompCell*> dropping;
            for (CCompCell* r : parallel) {
                if (p->IsComposite() && !r->IsComposite()) {
                    recorded.push_back(p->Name());
                    dropping.push_back(p);
                    break;
                }
                recorded.push_back(r->Name());
                dropping.push_back(r);
            }
            // All at once: thousands of wires side by side leave together.
            index.RemoveAll(dropping);
            removed.insert(dropping.begin(), dropping.end());
            --i; // this wire again, as the scan from the first would find it
        }
        return any;
    };
    for (;;) {
        const bool joined = joinSeries();
        const bool dropped = removeParallel();
        if (!joined && !dropped) {
            break;
        }
    }
    for (CCompCell* wire : wires) {
        delete wire;
    }
    if (!check.Finish()) {
        voltaria::platform::ShowMessage("Allocation problems during Pass33");
    }
    return recorded;
}

} // namespace

int CElnNetwork::PreRunChecksIndexed(std::vector<std::string>& errorNames,
                                     std::vector<int>& errorStrings, bool& done) {
    done = false;
    if (!PlainWires(circuit)) {
        return 0;
    }
    done = true;
    PointIndex index;
    index.Build(circuit);
    // Joining wires lays the joined wire out again in an open circuit window
    // (as the scanning passes do), which may move its points: the index is
    // told of every point that moves.
    VSize grab{0, 0};
    QWidget* window = mainFrame ? mainFrame->CurrentCircuitWindow(&grab) : nullptr;
    auto layOutAgain = [&](CCompCell* wire, const VPoint& far) {
        const VPoint before[2] = {wire->draw.points[0], wire->draw.points[1]};
        wire->MExSetDrawStruct(window, grab, display.drawingFont, far, CompSetCentre0);
        for (int j = 0; j < 2; ++j) {
            const VPoint now = wire->draw.points[j];
            if (!Same(now, before[j])) {
                wire->draw.points[j] = before[j];
                index.SetPoint(wire, j, now);
            }
        }
    };
    auto remove = [&](CCompCell* cell) {
        index.Remove(cell);
        DeleteFromCircuit(cell);
    };

    auto removeDangling = [&] {
        for (;;) {
            std::vector<CCompCell*> dangling;
            for (int i = 0; i < circuit.GetSize(); ++i) {
                CCompCell* wire = circuit.CellAt(i);
                if (wire && wire->IsShort() &&
                    (wire->IsSelfShorted() || PointInAirIndexed(index, *wire) == 1)) {
                    dangling.push_back(wire);
                }
            }
            if (dangling.empty()) {
                return;
            }
            for (CCompCell* wire : dangling) {
                remove(wire);
            }
        }
    };

    auto joinCollinear = [&] {
        const Ordered order(circuit);
        std::unordered_set<const CCompCell*> gone;
        std::vector<CCompCell*> around;
        for (size_t i = 0; i < order.cells.size();) {
            CCompCell* r = order.cells[i];
            if (gone.count(r) || !r->IsShort()) {
                ++i;
                continue;
            }
            if (index.CountAt(r, 1) != 1) {
                ++i;
                continue;
            }
            index.NeighboursAt(r, 1, around);
            CCompCell* q = around.front();
            if (!q->IsShort() || q->draw.orientation != r->draw.orientation) {
                ++i;
                continue;
            }
            const VPoint far =
                Same(q->draw.points[0], r->draw.points[1]) ? q->draw.points[1] : q->draw.points[0];
            index.SetPoint(r, 1, far);
            if (window) {
                layOutAgain(r, far);
            }
            gone.insert(q);
            remove(q);
            // Only the cells around r can have changed.
            i = order.FirstAround(index, r, i);
        }
    };

    removeDangling();
    joinCollinear();

    // Pass31: a wire is removed when the wires joined to it (contracted)
    // reach no component at either of its ends, i.e. when its whole wire
    // network touches no component.
    {
        PointSets sets;
        for (int i = 0; i < circuit.GetSize(); ++i) {
            const CCompCell* cell = circuit.CellAt(i);
            if (cell && cell->IsShort()) {
                sets.Join(PointKey(cell->draw.points[0]), PointKey(cell->draw.points[1]));
            }
        }
        std::unordered_set<uint64_t> reached;
        for (int i = 0; i < circuit.GetSize(); ++i) {
            const CCompCell* cell = circuit.CellAt(i);
            if (!cell || cell->IsShort()) {
                continue;
            }
            const int count = cell->ConnectionPointCount();
            for (int j = 0; j < count; ++j) {
                if (ValidPoint(cell->draw.points[j])) {
                    reached.insert(sets.Find(PointKey(cell->draw.points[j])));
                }
            }
        }
        std::vector<CCompCell*> idle;
        for (int i = 0; i < circuit.GetSize(); ++i) {
            CCompCell* cell = circuit.CellAt(i);
            if (cell && cell->IsShort() &&
                !reached.count(sets.Find(PointKey(cell->draw.points[0])))) {
                idle.push_back(cell);
            }
        }
        for (CCompCell* wire : idle) {
            remove(wire);
        }
    }

    {
        // The first cell of each member's name goes, as deleting them one by
        // one would find them, but the list is compacted once.
        NameIndex names;
        names.Build(circuit);
        std::unordered_set<const CObject*> doomed;
        std::vector<CCompCell*> doomedCells;
        for (const std::string& name : ParallelWireNames(circuit)) {
            for (const std::string& member : MemberNames(name)) {
                if (CCompCell* cell = names.First(member)) {
                    names.Remove(cell);
                    doomed.insert(cell);
                    doomedCells.push_back(cell);
                }
            }
        }
        Compact(circuit, doomed);
        for (CCompCell* cell : doomedCells) {
            if (cell == currentCell) {
                currentCell = nullptr;
            }
            delete cell;
        }
    }
    index.Build(circuit);
    joinCollinear();
    removeDangling();

    // Pass4: with every wire contracted, a cell whose point meets no other
    // cell is not connected.
    int status = 1;
    {
        PointSets sets;
        for (int i = 0; i < circuit.GetSize(); ++i) {
            const CCompCell* cell = circuit.CellAt(i);
            if (cell && cell->IsShort()) {
                sets.Join(PointKey(cell->draw.points[0]), PointKey(cell->draw.points[1]));
            }
        }
        // The components' points by wire network, in list order.
        std::unordered_map<uint64_t, std::vector<CCompCell*>> at;
        for (int i = 0; i < circuit.GetSize(); ++i) {
            CCompCell* cell = circuit.CellAt(i);
            if (!cell || cell->IsShort()) {
                continue;
            }
            const int count = cell->ConnectionPointCount();
            for (int j = 0; j < count; ++j) {
                if (ValidPoint(cell->draw.points[j])) {
                    at[sets.Find(PointKey(cell->draw.points[j]))].push_back(cell);
                }
            }
        }
        for (int i = 0; i < circuit.GetSize(); ++i) {
            CCompCell* cell = circuit.CellAt(i);
            if (!cell || cell->IsShort()) {
                continue;
            }
            // How many other cells each point reaches: the cells of its
            // wire network less the cell's own points there.
            ConnectionCounts counts;
            const int count = cell->ConnectionPointCount();
            const bool endsJoined = count >= 2 && ValidPoint(cell->draw.points[0]) &&
                              ValidPoint(cell->draw.points[1]) &&
                              sets.Find(PointKey(cell->draw.points[0])) ==
                                  sets.Find(PointKey(cell->draw.points[1]));
            for (int j = 0; j < count && j < 5; ++j) {
                if (!ValidPoint(cell->draw.points[j])) {
                    break;
                }
                const uint64_t set = sets.Find(PointKey(cell->draw.points[j]));
                int own = 0;
                for (int k = 0; k < count; ++k) {
                    const VPoint& q = cell->draw.points[k];
                    own += ValidPoint(q) && sets.Find(PointKey(q)) == set ? 1 : 0;
                }
                counts.Set(j, static_cast<int>(at[set].size()) - own);
            }
            if (MExPointInAir(cell->modelIdx, counts.Get()) == 1) {
                status = 0;
                errorNames.push_back(cell->Name());
                errorStrings.push_back(UnconnectedString(*cell, endsJoined));
            }
        }
    }
    return status;
}
