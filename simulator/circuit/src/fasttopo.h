// Indexes that let the network's passes find cells by grid point and by name
// without scanning (or copying) whole lists. Each pass that uses them gives
// the results of its list-scanning form: neighbours come out in list order,
// a name finds the first cell of that name.
#pragma once

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnarray.h"
#include "voltmdls/records.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CCircNode;

namespace voltaria::circuit::detail {

// Whether the indexed passes and the factorising solver are in use (they
// are unless VOLTARIA_EXACT_SOLVER=1 or SetSolverMode says otherwise).
bool UseFastTopology();
// The largest order of nodal system that the cofactor inverse solves.
int DenseOrderLimit();

inline uint64_t PointKey(const VPoint& p) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) |
           static_cast<uint32_t>(p.y);
}

inline bool ValidPoint(const VPoint& p) {
    return p.x != kIntMax && p.y != kIntMax;
}

// Connection points of a list's cells by grid point. Entries at a point keep
// the list order of their cells (and the order of the cells' own points), so
// a query answers as a scan of the list would.
class PointIndex {
public:
    struct Entry {
        uint32_t order;
        int32_t j;
        CCompCell* cell;
    };

    // Indexes the cells of the list. False when a cell has more than two
    // connection points: the passes then keep to their scanning form.
    bool Build(const CElnArray& list);
    bool Has(const CCompCell* cell) const { return info_.count(cell) != 0; }
    int Count(const CCompCell* cell) const;
    uint32_t Order(const CCompCell* cell) const;
    // The entries on a point (null when none).
    const std::vector<Entry>* At(const VPoint& p) const;
    // The other cells on connection point i of `self`, one per touching
    // point, in list order; empty when point i is past the cell's points or
    // an unused point comes first.
    void NeighboursAt(const CCompCell* self, int i, std::vector<CCompCell*>& out) const;
    // How many such cells there are.
    int CountAt(const CCompCell* self, int i) const;

    // Removes many cells at once: each point they leave is compacted once,
    // where removing them one by one would shift its entries for each.
    void RemoveAll(const std::vector<CCompCell*>& cells);
    void Remove(CCompCell* cell);
    // Moves the cell's connection point j (the cell itself and the index).
    void SetPoint(CCompCell* cell, int j, const VPoint& to);
    // Indexes a cell appended to the list.
    void Append(CCompCell* cell);

private:
    struct Info {
        uint32_t order;
        int32_t count;
    };
    void Insert(CCompCell* cell, const Info& info, int j);
    void Erase(CCompCell* cell, const VPoint& p, int j);
    bool SelfPoint(const CCompCell* self, int i, VPoint& p) const;

    std::unordered_map<const CCompCell*, Info> info_;
    std::unordered_map<uint64_t, std::vector<Entry>> at_;
    uint32_t next_ = 0;
};

// Cells of a list by name, in list order.
class NameIndex {
public:
    void Build(const CElnArray& list);
    // The first cell of that name (GetCell), or null.
    CCompCell* First(std::string_view name) const;
    const std::vector<CCompCell*>* All(std::string_view name) const;
    // True when no two cells share a name.
    bool Unique() const { return unique_; }
    void Remove(CCompCell* cell);

private:
    // Looked up by string_view without making a string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::vector<CCompCell*>, Hash, std::equal_to<>> byName_;
    bool unique_ = true;
};

// Disjoint sets of grid points.
class PointSets {
public:
    uint64_t Find(uint64_t p);
    void Join(uint64_t a, uint64_t b);

private:
    std::unordered_map<uint64_t, uint64_t> parent_;
};

// What the analysis looks up while it solves one attempt: the four lists by
// name, NoShrtCircCopy by point, and the nodes by point.
struct AnalysisIndex {
    NameIndex circuit;
    NameIndex working;
    NameIndex absorbed;
    NameIndex noShort;
    PointIndex noShortPoints;
    bool noShortIndexed = false;
    std::unordered_map<uint64_t, CCircNode*> nodeAt;
};

// The cells a walk treats as absent from its list.
class Exclusion {
public:
    // The entries on p that the walk of `self` has to look at, in index
    // order: a list that holds every entry there that is neither excluded
    // nor `self`. Null when the exclusion cannot tell: the walk then looks
    // at every entry on p.
    virtual const std::vector<PointIndex::Entry>* Candidates(const VPoint& p,
                                                             const CCompCell* self) const {
        (void)p;
        (void)self;
        return nullptr;
    }
    virtual bool Has(const CCompCell* cell) const = 0;

protected:
    ~Exclusion() = default;
};

// Absent: the cells of a set.
class SetExclusion final : public Exclusion {
public:
    explicit SetExclusion(const std::unordered_set<const CCompCell*>& cells) : cells_(cells) {}
    bool Has(const CCompCell* cell) const override { return cells_.count(cell) != 0; }

private:
    const std::unordered_set<const CCompCell*>& cells_;
};

// Cell_To_PntInBrnch on an indexed list, walking without copying: the cells
// passed over are only marked; `excluded` cells count as not in the list.
int WalkToPoint(const PointIndex& index, const NameIndex& names, const Exclusion& excluded,
                const VPoint& target, const CCompCell& cell, const VPoint* stops, int stopCount);

// Removes the marked cells from the list, keeping the order of the others.
void Compact(CElnArray& list, const std::unordered_set<const CObject*>& removed);

} // namespace voltaria::circuit::detail
