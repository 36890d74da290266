/*
 * Turns a composite name into a flat tree of members and answers which cells a walk starting from
 * one member must pass over. Build parses the name, flattens the tree, maps cells to leaf indices
 * and then counts, for every valid point of those cells, how many entries fall under each tree
 * node. LeftOut and OnlyOthers read those tables, so they depend on a successful Build.
 * MemberExclusion applies them to one fixed member m_.
 */
#include "memberwalk.h"

#include "voltaria/circuit/compositename.h"

#include <unordered_set>

namespace voltaria::circuit::detail {
namespace {

// Nodes are stored parent before child, and each covers the half-open leaf range [first, last).
// For a group of A and (B|C), the leaves are A=0, B=1, C=2 and the inner group covers [1, 3).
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
    // Reached by index because the recursive calls may have reallocated nodes.
    nodes[static_cast<size_t>(self)].last = static_cast<uint32_t>(leaves.size());
}

} // namespace

bool CompositeMembers::Build(std::string_view name, const NameIndex& names,
                             const PointIndex& points) {
    nodes_.clear();
    leaves_.clear();
    leafNode_.clear();
    cells_.clear();
    points_.clear();
    NameTree tree;
    if (!ParseCompositeName(name, tree)) {
        return false;
    }
    Flatten(tree, -1, leaves_, leafNode_, nodes_);
    cells_.reserve(leaves_.size());
    // The views point into leaves_, which must not change while this set is in use.
    std::unordered_set<std::string_view> seen;
    seen.reserve(leaves_.size());
    for (size_t m = 0; m < leaves_.size(); ++m) {
        // A repeated name fails the build with nodes_ and leaves_ still filled, but points_ empty.
        if (!seen.insert(leaves_[m]).second) {
            return false;
        }
        // A name without a cell keeps its leaf index, so the ranges stay intact.
        if (const CCompCell* cell = names.First(leaves_[m])) {
            cells_.emplace(cell, m);
        }
    }
    CountPoints(points);
    return true;
}

void CompositeMembers::CountPoints(const PointIndex& points) {
    // The points the members' cells stand on, each taken once.
    std::vector<uint64_t> keys;
    std::vector<VPoint> where;
    for (const auto& [cell, m] : cells_) {
        const int count = points.Count(cell);
        for (int j = 0; j < count; ++j) {
            const VPoint& p = cell->draw.points[j];
            if (ValidPoint(p) && points_.try_emplace(PointKey(p)).second) {
                keys.push_back(PointKey(p));
                where.push_back(p);
            }
        }
    }
    // Each point is visited once here; a repeat would double its counts.
    for (size_t k = 0; k < keys.size(); ++k) {
        PointInfo& info = points_[keys[k]];
        const auto* entries = points.At(where[k]);
        if (!entries) {
            continue;
        }
        for (const PointIndex::Entry& e : *entries) {
            const std::optional<size_t> m = IndexOf(e.cell);
            if (!m) {
                info.others.push_back(e);
                continue;
            }
            // Adding to the leaf and all its ancestors makes node 0 hold the total for all
            // members.
            for (int node = leafNode_[*m]; node >= 0;
                 node = nodes_[static_cast<size_t>(node)].parent) {
                ++info.members[node];
            }
        }
    }
}

// Null means the caller gets no shortcut; a non-null result may still be an empty list.
const std::vector<PointIndex::Entry>* CompositeMembers::OnlyOthers(size_t m,
                                                                   const VPoint& p) const {
    const auto it = points_.find(PointKey(p));
    if (it == points_.end()) {
        return nullptr;
    }
    const PointInfo& info = it->second;
    // The members on p that the walk of m leaves out: in each parallel group
    // around m, those under the other items.
    int child = leafNode_[m];
    int leftOut = 0;
    for (int node = nodes_[static_cast<size_t>(child)].parent; node >= 0;
         child = node, node = nodes_[static_cast<size_t>(node)].parent) {
        if (nodes_[static_cast<size_t>(node)].op == '|') {
            leftOut += info.Under(node) - info.Under(child);
        }
    }
    // With A and (B|C), m = B and one entry each for B and C, this is 2 - 1 - 1 = 0. An entry of A
    // as well leaves 1, giving null.
    const int left = info.Under(0) - leftOut - info.Under(leafNode_[m]);
    return left == 0 ? &info.others : nullptr;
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
        // In A and (B|C) with m = B, C meets B in the parallel group and is left out, while A
        // meets it only at the root and stays.
        if (n.first <= m && m < n.last) {
            return n.op == '|';
        }
        node = n.parent;
    }
    return false;
}

bool MemberExclusion::Has(const CCompCell* cell) const {
    const std::optional<size_t> other = members_.IndexOf(cell);
    // A cell that is no member is never excluded.
    return other && members_.LeftOut(m_, *other);
}

const std::vector<PointIndex::Entry>* MemberExclusion::Candidates(const VPoint& p,
                                                                  const CCompCell* self) const {
    // Only for the walk that starts from the member's own cell.
    const std::optional<size_t> own = members_.IndexOf(self);
    // OnlyOthers discounts the entries of m_ itself, which fits only when self is that member's
    // cell.
    return own && *own == m_ ? members_.OnlyOthers(m_, p) : nullptr;
}

} // namespace voltaria::circuit::detail
