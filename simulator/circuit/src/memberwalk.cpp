#include "memberwalk.h"

#include "voltaria/circuit/compositename.h"

#include <unordered_set>

namespace voltaria::circuit::detail {
namespace {

void Flatten(const NameTree& tree, int parent, std::vector<std::string>& leaves,
             std::vector<int>& leafNode, auto& nodes) {
    const int self = static_cast<int>(nodes.size());
    const auto first = static_cast<uint32_t>(leaves.size());
    nodes.push_back({parent, tree.op, first, first});
    if (tree.op == 0) {
        leaves.push_back(tree.name);
        leafNode.push_back(self);
    } else {
        for (const NameTree& item : tree.items) {
            Flatten(item, self, leaves, leafNode, nodes);
        }
    }
    nodes[static_cast<size_t>(self)].last = static_cast<uint32_t>(leaves.size());
}

} // namespace

bool CompositeMembers::Build(std::string_view name, const NameIndex& names) {
    nodes_.clear();
    leaves_.clear();
    leafNode_.clear();
    cells_.clear();
    NameTree tree;
    if (!ParseCompositeName(name, tree)) {
        return false;
    }
    Flatten(tree, -1, leaves_, leafNode_, nodes_);
    cells_.reserve(leaves_.size());
    std::unordered_set<std::string_view> seen;
    seen.reserve(leaves_.size());
    for (size_t m = 0; m < leaves_.size(); ++m) {
        if (!seen.insert(leaves_[m]).second) {
            return false;
        }
        if (const CCompCell* cell = names.First(leaves_[m])) {
            cells_.emplace(cell, m);
        }
    }
    return true;
}

std::optional<size_t> CompositeMembers::IndexOf(const CCompCell* cell) const {
    const auto it = cells_.find(cell);
    if (it == cells_.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool CompositeMembers::LeftOut(size_t m, size_t other) const {
    if (other == m) {
        return false;
    }
    // Up from the other member to the first group that holds `m` too: the
    // two part there, and the other is left out when that group is parallel.
    int node = leafNode_[other];
    while (node >= 0) {
        const Node& n = nodes_[static_cast<size_t>(node)];
        if (n.first <= m && m < n.last) {
            return n.op == '|';
        }
        node = n.parent;
    }
    return false;
}

bool MemberExclusion::Has(const CCompCell* cell) const {
    const std::optional<size_t> other = members_.IndexOf(cell);
    return other && members_.LeftOut(m_, *other);
}

} // namespace voltaria::circuit::detail
