// The members of a composite name and, for each member, the alternatives its
// orientation walk leaves out, answered per cell instead of listed: listing
// them costs the square of the members of a wide parallel group.
#pragma once

#include "fasttopo.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voltaria::circuit::detail {

class CompositeMembers {
public:
    // False when the name is not well formed or names a member twice; the
    // caller then lists the alternatives member by member. Each member
    // stands for the first cell of its name in `names`; `points` indexes the
    // list the walks run on.
    bool Build(std::string_view name, const NameIndex& names, const PointIndex& points);

    size_t Count() const { return leaves_.size(); }
    const std::string& Member(size_t m) const { return leaves_[m]; }
    // The member a cell stands for.
    std::optional<size_t> IndexOf(const CCompCell* cell) const;
    // Whether member `other` lies in another item of a parallel group around
    // member `m` (OtherAlternatives of `m` names it).
    bool LeftOut(size_t m, size_t other) const;
    // The entries on p that are not members, in index order, when no member
    // on p but m itself is left in for the walk of m; null otherwise (and on
    // points no member touches).
    const std::vector<PointIndex::Entry>* OnlyOthers(size_t m, const VPoint& p) const;

private:
    struct Node {
        int parent;
        char op;
        // The members under the node: [first, last).
        uint32_t first;
        uint32_t last;
    };
    // What lies on a point that members touch: how many member entries
    // there are under each group (and member) of the name, and the entries
    // of the other cells.
    struct PointInfo {
        std::unordered_map<int, int> members;
        std::vector<PointIndex::Entry> others;
        int Under(int node) const {
            const auto it = members.find(node);
            return it == members.end() ? 0 : it->second;
        }
    };
    void CountPoints(const PointIndex& points);

    std::vector<Node> nodes_;
    std::vector<std::string> leaves_;
    std::vector<int> leafNode_;
    std::unordered_map<const CCompCell*, size_t> cells_;
    std::unordered_map<uint64_t, PointInfo> points_;
};

// Absent for the walk of member `m`: the cells that stand for the members it
// leaves out.
class MemberExclusion final : public Exclusion {
public:
    MemberExclusion(const CompositeMembers& members, size_t m) : members_(members), m_(m) {}
    bool Has(const CCompCell* cell) const override;
    const std::vector<PointIndex::Entry>* Candidates(const VPoint& p,
                                                     const CCompCell* self) const override;

private:
    const CompositeMembers& members_;
    size_t m_;
};

} // namespace voltaria::circuit::detail
