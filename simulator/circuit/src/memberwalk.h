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
    // stands for the first cell of its name in `names`.
    bool Build(std::string_view name, const NameIndex& names);

    size_t Count() const { return leaves_.size(); }
    const std::string& Member(size_t m) const { return leaves_[m]; }
    // The member a cell stands for.
    std::optional<size_t> IndexOf(const CCompCell* cell) const;
    // Whether member `other` lies in another item of a parallel group around
    // member `m` (OtherAlternatives of `m` names it).
    bool LeftOut(size_t m, size_t other) const;

private:
    struct Node {
        int parent;
        char op;
        // The members under the node: [first, last).
        uint32_t first;
        uint32_t last;
    };
    std::vector<Node> nodes_;
    std::vector<std::string> leaves_;
    std::vector<int> leafNode_;
    std::unordered_map<const CCompCell*, size_t> cells_;
};

// Absent for the walk of member `m`: the cells that stand for the members it
// leaves out.
class MemberExclusion final : public Exclusion {
public:
    MemberExclusion(const CompositeMembers& members, size_t m) : members_(members), m_(m) {}
    bool Has(const CCompCell* cell) const override;

private:
    const CompositeMembers& members_;
    size_t m_;
};

} // namespace voltaria::circuit::detail
