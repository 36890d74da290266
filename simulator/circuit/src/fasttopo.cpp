/*
 * Finds cells by grid point and by name, and joined points by set, through hash maps, once the
 * solver mode has settled whether such lookups are used. The indexes are built from a list and
 * hold pointers to its cells, so a pass must report the cells it removes, appends or moves. A walk
 * reads both indexes and changes neither; the list itself is cut down afterwards in one sweep.
 */
#include "fasttopo.h"

#include "voltaria/circuit/elnnetwork.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <span>
#include <utility>

namespace voltaria::circuit {

namespace {
SolverMode g_mode = SolverMode::FromEnvironment;
} // namespace

void SetSolverMode(SolverMode mode) {
    g_mode = mode;
}

SolverMode EffectiveSolverMode() {
    if (g_mode != SolverMode::FromEnvironment) {
        return g_mode;
    }
    const char* exact = std::getenv("VOLTARIA_EXACT_SOLVER");
    // Read on each call; only the exact text 1 selects the exact solver.
    if (exact && std::strcmp(exact, "1") == 0) {
        return SolverMode::Exact;
    }
    return SolverMode::Indexed;
}

} // namespace voltaria::circuit

namespace voltaria::circuit::detail {

bool UseFastTopology() {
    return EffectiveSolverMode() != SolverMode::Exact;
}

int DenseOrderLimit() {
    // The limit is inclusive: by default order 8 still goes to the cofactor inverse and order 9
    // does not.
    switch (EffectiveSolverMode()) {
    case SolverMode::Exact:
        return kIntMax;
    case SolverMode::Factorised:
        return 0;
    default:
        return 8;
    }
}

// ---- PointIndex ----

bool PointIndex::Build(const CElnArray& list) {
    info_.Clear();
    at_.Clear();
    next_ = 0;
    info_.Reserve(static_cast<size_t>(list.GetSize()));
    // At most two points per cell: 100 cells reserve 200 keys, for which the map takes 512 slots.
    at_.Reserve(static_cast<size_t>(list.GetSize()) * 2);
    for (int i = 0; i < list.GetSize(); ++i) {
        CCompCell* cell = list.CellAt(i);
        if (!cell) {
            continue;
        }
        if (cell->ConnectionPointCount() > 2) {
            // The cells before this one are already indexed, so after false the index is
            // incomplete and must not be queried.
            return false;
        }
        Append(cell);
    }
    return true;
}

int PointIndex::Count(const CCompCell* cell) const {
    const Info* info = info_.Find(CellKey(cell));
    return info && info->count >= 0 ? info->count : 0;
}

uint32_t PointIndex::Order(const CCompCell* cell) const {
    const Info* info = info_.Find(CellKey(cell));
    return info && info->count >= 0 ? info->order : UINT32_MAX;
}

const PointIndex::Entries* PointIndex::At(const VPoint& p) const {
    const Entries* entries = at_.Find(PointKey(p));
    // A point that lost its last entry keeps an empty list. The pointer lasts only until the next
    // insertion, which may move the lists, so MergeGroundsIndexed copies the entries before moving
    // points.
    return !entries || entries->empty() ? nullptr : entries;
}

bool PointIndex::SelfPoint(const CCompCell* self, int i, VPoint& p) const {
    const int count = Count(self);
    if (i >= count) {
        return false;
    }
    // Neighbours stops at the first unused point of the cell.
    for (int k = 0; k <= i; ++k) {
        if (!ValidPoint(self->draw.points[k])) {
            return false;
        }
    }
    p = self->draw.points[i];
    return true;
}

void PointIndex::NeighboursAt(const CCompCell* self, int i, std::vector<CCompCell*>& out) const {
    out.clear();
    VPoint p{};
    if (!SelfPoint(self, i, p)) {
        return;
    }
    if (const auto* entries = At(p)) {
        for (const Entry& e : *entries) {
            if (e.cell != self) {
                out.push_back(e.cell);
            }
        }
    }
}

// Subtracts the cell's own entries from the list's size, so the cost does not grow with the cells
// meeting there. Five entries on p, two of them the cell's own, give 3.
int PointIndex::CountAt(const CCompCell* self, int i) const {
    VPoint p{};
    if (!SelfPoint(self, i, p)) {
        return 0;
    }
    const auto* entries = At(p);
    if (!entries) {
        return 0;
    }
    // Every entry on p but the cell's own ones there.
    int own = 0;
    const int count = Count(self);
    for (int j = 0; j < count; ++j) {
        const VPoint& q = self->draw.points[j];
        own += ValidPoint(q) && q.x == p.x && q.y == p.y ? 1 : 0;
    }
    return static_cast<int>(entries->size()) - own;
}

void PointIndex::Insert(CCompCell* cell, const Info& info, int j) {
    const VPoint& p = cell->draw.points[j];
    if (!ValidPoint(p)) {
        return;
    }
    auto& entries = at_[PointKey(p)];
    const Entry e{info.order, j, cell};
    // Sorted by list order, then point number, so a point moved here late lands where a list scan
    // would meet it: order 3 between 2 and 5.
    const auto pos = std::lower_bound(entries.begin(), entries.end(), e,
                                      [](const Entry& a, const Entry& b) {
                                          return a.order != b.order ? a.order < b.order
                                                                    : a.j < b.j;
                                      });
    entries.insert(pos, e);
}

void PointIndex::Erase(CCompCell* cell, const VPoint& p, int j) {
    if (!ValidPoint(p)) {
        return;
    }
    Entries* found = at_.Find(PointKey(p));
    if (!found) {
        return;
    }
    Entries& entries = *found;
    for (auto e = entries.begin(); e != entries.end(); ++e) {
        // Both fields have to match, because a cell with its two ends on one point has two entries
        // here.
        if (e->cell == cell && e->j == j) {
            entries.erase(e);
            return;
        }
    }
}

void PointIndex::Append(CCompCell* cell) {
    // Order numbers only grow, so a cell removed and appended again sorts behind the others. The
    // clamp keeps the count from going negative, which would mean removed.
    const Info info{next_++, std::clamp(cell->ConnectionPointCount(), 0, 5)};
    info_[CellKey(cell)] = info;
    for (int j = 0; j < info.count; ++j) {
        Insert(cell, info, j);
    }
}

void PointIndex::Remove(CCompCell* cell) {
    Info* info = info_.Find(CellKey(cell));
    if (!info || info->count < 0) {
        return;
    }
    for (int j = 0; j < info->count; ++j) {
        // Reads the points from the cell, so the cell must still exist and stand where the index
        // last saw it.
        Erase(cell, cell->draw.points[j], j);
    }
    info->count = -1;
}

void PointIndex::RemoveAll(const std::vector<CCompCell*>& cells) {
    std::unordered_set<const CCompCell*> gone;
    std::vector<uint64_t> points;
    for (CCompCell* cell : cells) {
        Info* info = info_.Find(CellKey(cell));
        if (!info || info->count < 0) {
            continue;
        }
        gone.insert(cell);
        for (int j = 0; j < info->count; ++j) {
            if (ValidPoint(cell->draw.points[j])) {
                points.push_back(PointKey(cell->draw.points[j]));
            }
        }
        // Marking it now makes a cell listed twice be skipped the second time.
        info->count = -1;
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    for (const uint64_t key : points) {
        if (Entries* entries = at_.Find(key)) {
            // Backwards, since erase shifts down only the entries after e, which have been looked
            // at already.
            for (const Entry* e = entries->end(); e != entries->begin();) {
                --e;
                if (gone.count(e->cell) != 0) {
                    entries->erase(e);
                }
            }
        }
    }
}

void PointIndex::SetPoint(CCompCell* cell, int j, const VPoint& to) {
    const Info* info = info_.Find(CellKey(cell));
    if (!info || info->count < 0 || j >= info->count) {
        cell->draw.points[j] = to;
        return;
    }
    const Info kept = *info;
    // The old entry is found through the old position, so it goes before the point is overwritten;
    // Insert then reads the new position from the cell.
    Erase(cell, cell->draw.points[j], j);
    cell->draw.points[j] = to;
    Insert(cell, kept, j);
}

// ---- NameIndex ----

void NameIndex::Build(const CElnArray& list) {
    byName_.clear();
    unique_ = true;
    byName_.reserve(static_cast<size_t>(list.GetSize()));
    for (int i = 0; i < list.GetSize(); ++i) {
        if (CCompCell* cell = list.CellAt(i)) {
            auto& cells = byName_[cell->Name()];
            // Once false this stays false until the next Build, whatever Remove takes out.
            unique_ = unique_ && cells.empty();
            cells.push_back(cell);
        }
    }
}

CCompCell* NameIndex::First(std::string_view name) const {
    const auto* cells = All(name);
    return cells && !cells->empty() ? cells->front() : nullptr;
}

const NameIndex::Cells* NameIndex::All(std::string_view name) const {
    const auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

void NameIndex::Remove(CCompCell* cell) {
    // Looks under the cell's present name, so a cell has to be removed before it is renamed.
    const auto it = byName_.find(cell->Name());
    if (it == byName_.end()) {
        return;
    }
    Cells& cells = it->second;
    for (CCompCell** at = cells.end(); at != cells.begin();) {
        --at;
        if (*at == cell) {
            cells.erase(at);
        }
    }
}

// ---- PointSets ----

uint64_t PointSets::Find(uint64_t p) {
    auto it = parent_.find(p);
    if (it == parent_.end()) {
        parent_.emplace(p, p);
        return p;
    }
    uint64_t root = p;
    while (true) {
        const uint64_t up = parent_[root];
        if (up == root) {
            break;
        }
        root = up;
    }
    // Path compression.
    while (p != root) {
        uint64_t& up = parent_[p];
        // Saved before up is overwritten: with 5 under 3 under 1, both 5 and 3 end directly under
        // 1.
        const uint64_t next = up;
        up = root;
        p = next;
    }
    return root;
}

void PointSets::Join(uint64_t a, uint64_t b) {
    const uint64_t ra = Find(a);
    const uint64_t rb = Find(b);
    if (ra != rb) {
        parent_[rb] = ra;
    }
}

// ---- walking ----

int WalkToPoint(const PointIndex& index, const NameIndex& names, const Exclusion& excluded,
                const VPoint& target, const CCompCell& cell, const VPoint* stops, int stopCount) {
    // The cell of that name that stands in the list.
    const CCompCell* s = nullptr;
    // Matched by name rather than address, so the caller may pass a copy of the listed cell.
    if (const auto* all = names.All(cell.Name())) {
        for (const CCompCell* c : *all) {
            if (!excluded.Has(c) && index.Has(c)) {
                s = c;
                break;
            }
        }
    }
    if (!s) {
        return kIntMax;
    }
    const int count = index.Count(s);
    // The walk moves these copies of the ends, not the cell or the index. There is room for two,
    // which is enough because Build refuses cells with more points.
    VPoint points[2] = {s->draw.points[0], s->draw.points[1]};
    std::unordered_set<const CCompCell*> passed;
    auto isStop = [&](const VPoint& p) {
        for (int k = 0; k < stopCount; ++k) {
            if (stops[k].x == p.x && stops[k].y == p.y) {
                return true;
            }
        }
        return false;
    };
    auto same = [](const VPoint& a, const VPoint& b) { return a.x == b.x && a.y == b.y; };
    std::vector<std::pair<VPoint, int>> backtrack;
    for (;;) {
        for (int i = 0; i < count; ++i) {
            // Tested before the stops, so a target that is also a stop is still reached. The
            // result is the number of the end that arrived, 0 if both did.
            if (same(points[i], target)) {
                return i;
            }
        }
        // The neighbours of the walking cell, as they stand now, from the
        // points before the first unused one. A step takes the first
        // neighbour that ends at the point and needs to know only whether
        // there is a second: at a point where thousands of cells meet (a
        // wide parallel group, most of it left out) the scan stops there,
        // and where the exclusion can tell that none of them is left in, it
        // hands over the few other cells of the point instead.
        int listed = 0;
        while (listed < count && ValidPoint(points[listed])) {
            ++listed;
        }
        const CCompCell* lastPassed = nullptr;
        for (int j = 0; j < count; ++j) {
            const VPoint here = points[j];
            if (here.x == kIntMax) {
                break;
            }
            if (isStop(here) || j >= listed) {
                continue;
            }
            std::span<const PointIndex::Entry> entries;
            if (const auto* candidates = excluded.Candidates(here, s)) {
                entries = std::span<const PointIndex::Entry>(candidates->data(), candidates->size());
            } else if (const auto* at = index.At(here)) {
                entries = std::span<const PointIndex::Entry>(at->begin(), at->size());
            } else {
                continue;
            }
            const CCompCell* next = nullptr;
            VPoint far{};
            size_t neighbours = 0;
            for (const auto& e : entries) {
                if (e.cell == s || passed.count(e.cell) || excluded.Has(e.cell)) {
                    continue;
                }
                ++neighbours;
                if (!next) {
                    // The end jumps to the far side of the cell. A cell with both sides here
                    // leaves the end in place but still counts as a step.
                    if (same(e.cell->draw.points[0], here)) {
                        next = e.cell;
                        far = e.cell->draw.points[1];
                    } else if (same(e.cell->draw.points[1], here)) {
                        next = e.cell;
                        far = e.cell->draw.points[0];
                    }
                }
                if (next && neighbours > 1) {
                    break;
                }
            }
            if (next) {
                if (neighbours > 1) {
                    // With X and Y ahead of end 1, X is taken first; if it leads nowhere, end 1 is
                    // put back here and takes Y, X being marked as passed.
                    backtrack.emplace_back(here, j);
                }
                points[j] = far;
                lastPassed = next;
            }
        }
        if (lastPassed) {
            // Each round that moves an end marks a cell not passed before, so the walk also ends
            // in a network with loops.
            passed.insert(lastPassed);
            continue;
        }
        if (backtrack.empty()) {
            return kIntMax;
        }
        points[backtrack.back().second] = backtrack.back().first;
        backtrack.pop_back();
    }
}

void Compact(CElnArray& list, const std::unordered_set<const CObject*>& removed) {
    if (removed.empty()) {
        return;
    }
    int out = 0;
    for (int i = 0; i < list.GetSize(); ++i) {
        CObject* object = list.GetAt(i);
        if (!removed.count(object)) {
            // out never runs ahead of i, so a slot is overwritten only after it has been read.
            // With b marked, a b c d becomes a c d d and the last slot is cut off below. The
            // objects themselves are not deleted here.
            list.SetAt(out++, object);
        }
    }
    list.RemoveAt(out, list.GetSize() - out);
}

} // namespace voltaria::circuit::detail
