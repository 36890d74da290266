// Indexes that let the network's passes find cells by grid point and by name
// without scanning (or copying) whole lists. Each pass that uses them gives
// the results of its list-scanning form: neighbours come out in list order,
// a name finds the first cell of that name.
#pragma once

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnarray.h"
#include "voltmdls/records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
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

// A short list of plain values that keeps its first N inside itself: the
// cells meeting at a grid point are nearly always two to four, and the
// indexes are built afresh for every attempt of a run.
template <class T, unsigned N>
class ShortList {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    ShortList() = default;
    ShortList(const ShortList& other) { Assign(other); }
    ShortList(ShortList&& other) noexcept { Take(other); }
    ShortList& operator=(const ShortList& other) {
        if (this != &other) {
            size_ = 0;
            Assign(other);
        }
        return *this;
    }
    ShortList& operator=(ShortList&& other) noexcept {
        if (this != &other) {
            Release();
            Take(other);
        }
        return *this;
    }
    ~ShortList() { Release(); }

    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }
    T* begin() { return data_; }
    T* end() { return data_ + size_; }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T& front() const { return data_[0]; }

    void insert(const T* at, const T& value) {
        const auto pos = static_cast<size_t>(at - data_);
        Reserve(size_ + 1);
        std::memmove(data_ + pos + 1, data_ + pos, (size_ - pos) * sizeof(T));
        data_[pos] = value;
        ++size_;
    }
    void push_back(const T& value) { insert(end(), value); }
    void erase(const T* at) {
        const auto pos = static_cast<size_t>(at - data_);
        std::memmove(data_ + pos, data_ + pos + 1, (size_ - pos - 1) * sizeof(T));
        --size_;
    }
    void clear() { size_ = 0; }

private:
    void Reserve(size_t wanted) {
        if (wanted <= capacity_) {
            return;
        }
        const size_t capacity = std::max<size_t>(wanted, 2 * capacity_);
        T* block = new T[capacity];
        std::memcpy(block, data_, size_ * sizeof(T));
        Release();
        data_ = block;
        capacity_ = capacity;
    }
    void Release() {
        if (data_ != local_) {
            delete[] data_;
        }
        data_ = local_;
        capacity_ = N;
    }
    void Assign(const ShortList& other) {
        Reserve(other.size_);
        std::memcpy(data_, other.data_, other.size_ * sizeof(T));
        size_ = other.size_;
    }
    void Take(ShortList& other) {
        if (other.data_ == other.local_) {
            std::memcpy(local_, other.local_, other.size_ * sizeof(T));
            data_ = local_;
            capacity_ = N;
        } else {
            data_ = other.data_;
            capacity_ = other.capacity_;
            other.data_ = other.local_;
            other.capacity_ = N;
        }
        size_ = other.size_;
        other.size_ = 0;
    }

    T local_[N];
    T* data_ = local_;
    size_t size_ = 0;
    size_t capacity_ = N;
};

// A map from 64-bit keys (grid points, cell addresses) to values, open
// addressing with linear probing in one block: no allocation per entry. Keys
// are never removed; a value left empty stands for a removed one.
template <class V>
class FlatMap {
public:
    void Clear() {
        slots_.clear();
        used_ = 0;
    }
    void Reserve(size_t count) {
        size_t capacity = 16;
        while (capacity < 2 * count) {
            capacity *= 2;
        }
        if (capacity > slots_.size()) {
            Rehash(capacity);
        }
    }
    V* Find(uint64_t key) {
        if (slots_.empty()) {
            return nullptr;
        }
        for (size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (!s.full) {
                return nullptr;
            }
            if (s.key == key) {
                return &s.value;
            }
        }
    }
    const V* Find(uint64_t key) const { return const_cast<FlatMap*>(this)->Find(key); }
    V& operator[](uint64_t key) {
        if (2 * (used_ + 1) > slots_.size()) {
            Rehash(slots_.empty() ? 16 : 2 * slots_.size());
        }
        for (size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& s = slots_[i];
            if (!s.full) {
                s.full = true;
                s.key = key;
                ++used_;
                return s.value;
            }
            if (s.key == key) {
                return s.value;
            }
        }
    }

private:
    struct Slot {
        uint64_t key = 0;
        bool full = false;
        V value{};
    };
    size_t Home(uint64_t key) const {
        const uint64_t mixed = (key ^ (key >> 29)) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(mixed >> 20) & (slots_.size() - 1);
    }
    void Rehash(size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        used_ = 0;
        for (Slot& s : old) {
            if (s.full) {
                (*this)[s.key] = std::move(s.value);
            }
        }
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

inline uint64_t CellKey(const CCompCell* cell) {
    return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(cell));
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
    using Entries = ShortList<Entry, 4>;

    // Indexes the cells of the list. False when a cell has more than two
    // connection points: the passes then keep to their scanning form.
    bool Build(const CElnArray& list);
    bool Has(const CCompCell* cell) const {
        const Info* info = info_.Find(CellKey(cell));
        return info && info->count >= 0;
    }
    int Count(const CCompCell* cell) const;
    uint32_t Order(const CCompCell* cell) const;
    // The entries on a point (null when none).
    const Entries* At(const VPoint& p) const;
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
    // A count of -1 marks a removed cell.
    struct Info {
        uint32_t order = 0;
        int32_t count = -1;
    };
    void Insert(CCompCell* cell, const Info& info, int j);
    void Erase(CCompCell* cell, const VPoint& p, int j);
    bool SelfPoint(const CCompCell* self, int i, VPoint& p) const;

    FlatMap<Info> info_;
    FlatMap<Entries> at_;
    uint32_t next_ = 0;
};

// Cells of a list by name, in list order.
class NameIndex {
public:
    void Build(const CElnArray& list);
    // The first cell of that name (GetCell), or null.
    CCompCell* First(std::string_view name) const;
    using Cells = ShortList<CCompCell*, 2>;
    const Cells* All(std::string_view name) const;
    // True when no two cells share a name.
    bool Unique() const { return unique_; }
    void Remove(CCompCell* cell);

private:
    // Looked up by string_view without making a string.
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, Cells, Hash, std::equal_to<>> byName_;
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
