// Branches and nodes: chaining the reduced cells into branches, numbering the
// nodes, and orienting each branch with the signs of its cells.
#include "voltaria/circuit/elnnetwork.h"

#include "fasttopo.h"
#include "memberwalk.h"
#include "netutil.h"

#include "voltaria/circuit/compositename.h"
#include "voltaria/platform/messages.h"
#include "voltmdls/mex.h"

#include <utility>

using namespace voltaria::circuit;
using namespace voltaria::circuit::detail;

namespace {

constexpr unsigned kPortGround = 601;

// A diode counts as a source here, so a branch holding one goes through the full search in
// ChooseReference, where the diode takes precedence.
bool IsSourcePort(unsigned t) {
    return t == kPortVoltageSource || t == kPortCurrentSource || t == kPortDiode;
}

// How many cells touch an end for the chaining of branches. A ground alone
// on an end leaves that end a dead end at the reference node: the ground is
// never chained into a branch.
int ChainCount(const CElnArray& around) {
    const int n = around.GetSize();
    // A lone ground gives 0, but a ground together with one other cell gives 2, so that end counts
    // as a node.
    return n == 1 && around.CellAt(0)->IsGround() ? 0 : n;
}

// The first member name of a cell: its own name when it is a plain one.
std::string FirstMember(const CCompCell& cell) {
    const std::vector<std::string> members = MemberNames(cell.Name());
    return members.empty() ? cell.Name() : members.front();
}

} // namespace

// Scans working in list order for an unused cell with exactly one end that has a single neighbour
// to grow into. growEnd and next are set only when a cell is returned. A nullptr means either that
// no candidate is left or that the first one was refused, and ChainBranches stops in both cases.
CCompCell* CElnNetwork::FindBranchStart(const CElnArray& used, const CElnArray& working,
                                        int& growEnd, CCompCell*& next) const {
    for (int i = 0; i < working.GetSize(); ++i) {
        CCompCell* cell = working.CellAt(i);
        if (!cell || cell->IsSelfShorted() || used.Contains(cell)) {
            continue;
        }
        CElnArray lists[5];
        working.Neighbours(*cell, lists);
        const int n0 = ChainCount(lists[0]);
        const int n1 = ChainCount(lists[1]);
        int end = -1;
        // With counts 1 and 3 the cell sits beside a node and the branch grows from end 0. Counts
        // 1 and 1 mean the middle of a chain, and 2 and 3 a cell alone between two nodes; neither
        // can start a branch here.
        if (n0 == 1 && n1 != 1) {
            end = 0;
        } else if (n1 == 1 && n0 != 1) {
            end = 1;
        } else {
            continue;
        }
        // The first candidate decides.
        auto* m = static_cast<CCompCell*>(lists[end][0]);
        // The count at this end was 1, so its list holds exactly one cell and m is not a ground.
        const unsigned t = cell->OnePortType();
        const unsigned u = m->OnePortType();
        // t is the start cell and u its neighbour, and the pairs depend on that order: a diode
        // start refuses a meter, while a meter start accepts a diode. Check both directions when
        // changing a pair.
        const bool refuse =
            m->IsSelfShorted() || t == kPortGround || t == kPortCurrentSource ||
            u == kPortCurrentSource || (t == kPortImpedance && u == kPortControlled) ||
            (t == kPortControlled && (u == kPortImpedance || u == kPortMeter || u == kPortDiode)) ||
            (t == kPortMeter && u == kPortControlled) ||
            (t == kPortDiode && (u == kPortControlled || u == kPortMeter));
        if (refuse) {
            return nullptr;
        }
        growEnd = end;
        next = m;
        return cell;
    }
    return nullptr;
}

// Decides whether the single cell touching farEnd continues the branch. It returns 1 with next
// set, or 0 with next left as the caller had it. It may also change the type of the branch, which
// later affects Orient.
int CElnNetwork::NextBranchCell(CCircBranch& branch, const CCompCell& cell, int farEnd,
                                const CElnArray& working, const CElnArray& used,
                                CCompCell*& next) const {
    if (cell.IsSelfShorted() || cell.OnePortType() == kPortGround) {
        return 0;
    }
    CElnArray lists[5];
    working.Neighbours(cell, lists);
    if (lists[farEnd].GetSize() != 1) {
        return 0; // a node, or an open end
    }
    auto* d = static_cast<CCompCell*>(lists[farEnd][0]);
    // A ground ends the branch on the reference node.
    if (d->IsSelfShorted() || d->IsGround()) {
        return 0;
    }
    const unsigned t = d->OnePortType();
    if (t == kPortCurrentSource) {
        // The current source itself is not added to the branch. The new type makes Orient use the
        // first cell as reference instead of calling ChooseReference.
        branch.type = CCircBranch::kCurrentSourceStop;
        return 0;
    }
    if (branch.type == CCircBranch::kOrdinary && t == kPortControlled) {
        return 0;
    }
    // Together with the test above, this keeps impedances and meters out of a controlled branch
    // and controlled cells out of an ordinary one.
    if (branch.type == CCircBranch::kControlled && (t == kPortImpedance || t == kPortMeter)) {
        return 0;
    }
    // The start cell is already in used, so this also ends a chain that runs round a closed loop
    // back to its beginning.
    if (used.Contains(d)) {
        return 0;
    }
    next = d;
    return 1;
}

// Makes one branch per round until FindBranchStart finds no start, and returns how many were
// added. Each start goes into used, which the caller shares, so no cell can start two branches and
// the outer loop comes to an end.
int CElnNetwork::ChainBranches(const CElnArray& working, CElnArray& used) {
    int made = 0;
    for (;;) {
        int e = 0;
        CCompCell* m = nullptr;
        CCompCell* start = FindBranchStart(used, working, e, m);
        if (!start) {
            return made;
        }
        auto* branch = new CCircBranch;
        branch->type = CCircBranch::TypeForPort(start->OnePortType());
        // BrCnctPnt holds the two outer ends of the chain. It begins as the two ends of the start
        // cell; from then on only entry e moves, and the other stays fixed.
        branch->BrCnctPnt[0] = start->draw.points[0];
        branch->BrCnctPnt[1] = start->draw.points[1];
        branch->AddCell(start);
        used.Add(start);
        branches.Add(branch);
        ++made;
        while (m) {
            branch->AddCell(m);
            used.Add(m);
            int farEnd = 0;
            // The end of m that touches the branch is matched and the opposite one becomes the new
            // outer end. With a start from (0,0) to (10,0), e = 1 and m from (10,0) to (20,0),
            // BrCnctPnt[1] moves to (20,0) and the search goes on at end 1 of m.
            if (Same(m->draw.points[0], branch->BrCnctPnt[e])) {
                branch->BrCnctPnt[e] = m->draw.points[1];
                farEnd = 1;
            } else if (Same(m->draw.points[1], branch->BrCnctPnt[e])) {
                branch->BrCnctPnt[e] = m->draw.points[0];
                farEnd = 0;
            } else {
                break;
            }
            CCompCell* d = nullptr;
            m = NextBranchCell(*branch, *m, farEnd, working, used, d) ? d : nullptr;
        }
    }
}

// Makes one node for each end of each branch, then lets the numbering merge those at the same
// point. Two branches between the same two points first give four nodes and end up with two. The
// branches must be complete, because the nodes copy their end points.
void CElnNetwork::CreateNodes() {
    for (int i = 0; i < branches.GetSize(); ++i) {
        auto* branch = dynamic_cast<CCircBranch*>(branches.GetAt(i));
        if (!branch) {
            continue;
        }
        for (const VPoint& end : branch->BrCnctPnt) {
            // kIntMax stands for a node without a number yet; it must differ from 0, which
            // NumberNodes would leave alone.
            auto* node = new CCircNode(kIntMax, end.x, end.y);
            node->Branches.Add(branch);
            nodes.Add(node);
        }
    }
    if (index_) {
        NumberNodesIndexed();
    } else {
        NumberNodes();
    }
}

// Merges nodes with equal coordinates into the one that comes first in the list, then numbers what
// remains by position. Each merge removes an entry and shifts the later ones, so the scan starts
// again until a pass finds nothing to merge.
void CElnNetwork::NumberNodes() {
    for (bool merged = true; merged;) {
        merged = false;
        for (int i = 1; i < nodes.GetSize() && !merged; ++i) {
            auto* r = dynamic_cast<CCircNode*>(nodes.GetAt(i));
            if (!r) {
                continue;
            }
            for (int k = 0; k < i; ++k) {
                auto* s = dynamic_cast<CCircNode*>(nodes.GetAt(k));
                if (!s || s->x != r->x || s->y != r->y) {
                    continue;
                }
                for (CObject* branch : r->Branches) {
                    // A branch with both ends on one point has two nodes there, and this test
                    // keeps it from being listed twice in the merged node.
                    if (!s->Branches.Contains(branch)) {
                        s->Branches.Add(branch);
                    }
                }
                nodes.RemoveAt(i);
                delete r;
                merged = true;
                // r has been deleted, so the inner loop must not compare it again; merged also
                // ends the outer pass.
                break;
            }
        }
    }
    for (int i = 0; i < nodes.GetSize(); ++i) {
        auto* node = dynamic_cast<CCircNode*>(nodes.GetAt(i));
        // A node already at index 0 keeps it, while the others take their list position, which is
        // why merging has to be finished first.
        if (node && node->index != 0) {
            node->index = i;
        }
    }
}

// Picks the cell that gives an ordinary branch its direction, and puts the deciding member in
// name. Without a source the first cell is returned; otherwise the first diode wins, and failing
// that the direction with the larger sum of source values. name stays empty when no member was
// decisive, and Orient then falls back to the first member of the cell.
CCompCell* CElnNetwork::ChooseReference(const CCircBranch& branch, std::string& name) {
    name.clear();
    const CElnArray cells = branch.AllCells();
    if (cells.IsEmpty()) {
        return nullptr;
    }
    bool haveSource = false;
    for (int i = 0; i < cells.GetSize(); ++i) {
        haveSource = haveSource || IsSourcePort(cells.CellAt(i)->OnePortType());
    }
    if (!haveSource) {
        return cells.CellAt(0);
    }

    // The sums choose the direction and the maxima choose the member within it. Sources of 5 and 3
    // forward against 6 backward give 8 to 6, so the forward source of 5 is the reference even
    // though 6 is the largest single value.
    double forwardSum = 0.0;
    double backwardSum = 0.0;
    double forwardMax = 0.0;
    double backwardMax = 0.0;
    std::string forwardName = "NOTFound";
    std::string backwardName = "NOTFound";
    for (int i = 0; i < cells.GetSize(); ++i) {
        CCompCell* cell = cells.CellAt(i);
        if (!IsSourcePort(cell->OnePortType())) {
            continue;
        }
        for (const std::string& member : MemberNames(cell->Name())) {
            CCompCell* q = NoShortCell(member);
            if (!q) {
                continue;
            }
            const unsigned type = q->OnePortType();
            if (type == kPortDiode) {
                name = member; // the first diode decides
                return cell;
            }
            const double w = q->MExGetCompValue(type == kPortVoltageSource ? 998 : 999, &anlz).re;
            // The walk starts at the first branch end; 0 counts as forward and any other result as
            // backward.
            const int h = NoShortWalk(branch.BrCnctPnt[0], *q, branch.BrCnctPnt, 2);
            double& sum = h != 0 ? backwardSum : forwardSum;
            double& largest = h != 0 ? backwardMax : forwardMax;
            std::string& largestName = h != 0 ? backwardName : forwardName;
            sum += w;
            // Only a strictly larger value replaces the name, so the first of several equal
            // sources is kept, and a value of zero or less never sets one.
            if (w > largest) {
                largest = w;
                largestName = member;
            } else if (w == largest) {
                largest = w;
            }
        }
    }
    // Equal sums go to the forward side. If no value on the chosen side was above zero, the name
    // is still the initial marker and the search below normally ends at the first cell.
    const std::string& chosen = forwardSum >= backwardSum ? forwardName : backwardName;
    for (int i = 0; i < cells.GetSize(); ++i) {
        CCompCell* cell = cells.CellAt(i);
        for (const std::string& member : MemberNames(cell->Name())) {
            if (member == chosen) {
                name = chosen;
                return cell;
            }
        }
    }
    return cells.CellAt(0);
}

// Turns the branch so that its reference cell points forward, then records its nodes and gives the
// cells their signs. It returns 1 when done, and 0 for an empty branch or when the reference can't
// be found or reached. The nodes must be numbered before this, since their indexes are copied
// here.
int CElnNetwork::Orient(CCircBranch& branch, int branchCount) {
    const CElnArray cells = branch.AllCells();
    if (cells.IsEmpty()) {
        return 0;
    }
    std::string name;
    CCompCell* reference = nullptr;
    if (branch.type == CCircBranch::kOrdinary) {
        reference = ChooseReference(branch, name);
    } else if (branch.type == CCircBranch::kControlled && !branch.Passive.IsEmpty()) {
        reference = branch.Passive.CellAt(0);
    } else {
        // A branch whose chain stopped at a current source (and any other
        // kind) is oriented by its first cell.
        reference = cells.CellAt(0);
    }
    // Only ChooseReference can fill name. The walk needs a single member, because a reduced cell
    // may carry a composite name.
    if (name.empty()) {
        name = FirstMember(*reference);
    }

    CCompCell* start = NoShortCell(name);
    if (!start) {
        voltaria::platform::ShowMessage("StartTag=" + name +
                                        ", pNtw->NoShrtCircCopy.GetCell(StartTag) Can't find!");
        return 0;
    }
    const int i = NoShortWalk(branch.BrCnctPnt[0], *start, branch.BrCnctPnt, 2);
    if (i == kIntMax) {
        voltaria::platform::ShowMessage(
            "StartTag=" + name +
            ", pNtw->NoShrtCircCopy.Cell_To_PntInBrnch(pBrnch->BrCnctPnt[0],pStartCell,"
            "pBrnch->BrCnctPnt)- Can't find!");
        return 0;
    }
    // A result of 1 means the reference is met the other way round. Swapping the ends makes the
    // same walk in SetSign give 0, hence sign 1, for the reference. It has to come before the node
    // lookup and the signs, as both use the order of the ends.
    if (i == 1) {
        std::swap(branch.BrCnctPnt[0], branch.BrCnctPnt[1]);
    }
    // With fewer than two branches both ends are put on node 0 without a lookup. Otherwise kIntMax
    // marks an end where no node was found.
    if (branchCount < 2) {
        branch.node1 = 0;
        branch.node2 = 0;
    } else {
        const CCircNode* n1 = NodeAt(branch.BrCnctPnt[0]);
        const CCircNode* n2 = NodeAt(branch.BrCnctPnt[1]);
        branch.node1 = n1 ? n1->index : kIntMax;
        branch.node2 = n2 ? n2->index : kIntMax;
    }
    for (int k = 0; k < cells.GetSize(); ++k) {
        cells.CellAt(k)->SetSign(*this, branch.BrCnctPnt);
    }
    return 1;
}

// Gives every member of the cell a sign by walking from stops[0] to it: 1 for a result of 0,
// otherwise -1. Members of parallel groups are walked one at a time with their alternatives left
// out. With an index the exclusions are marks or tests; without one they are removals from a
// copied list.
void CCompCell::SetSign(CElnNetwork& network, const VPoint stops[2]) {
    const VPoint start = stops[0];
    auto fail = [] {
        FailAttempt("CCompCell::SetSign-Can't define point connection!");
    };
    if (network.index_) {
        // The same walks on the indexed NoShrtCircCopy: the left-out
        // alternatives are only marked.
        const NameIndex& names = network.index_->noShort;
        // Returns the first cell of that name not yet excluded. If a name occurs twice among the
        // alternatives, the second lookup therefore marks the next cell, just as repeated removal
        // from the list does below.
        auto firstOf = [&](const std::string& name,
                           const std::unordered_set<const CCompCell*>& excluded) -> CCompCell* {
            if (const auto* all = names.All(name)) {
                for (CCompCell* c : *all) {
                    if (!excluded.count(c)) {
                        return c;
                    }
                }
            }
            return nullptr;
        };
        std::unordered_set<const CCompCell*> excluded;
        if (!IsComposite()) {
            const int i = network.NoShortWalk(start, *this, stops, 2, &excluded);
            if (i == kIntMax) {
                fail();
            }
            network.SetSignByName(Name(), i == 0 ? 1 : -1);
            return;
        }
        CompositeMembers members;
        // The exclusions are tested by name here, so every name must stand for one cell. If that
        // or the point index is lacking, or Build fails, the explicit set below is used instead.
        if (names.Unique() && network.index_->noShortIndexed &&
            members.Build(Name(), names, network.index_->noShortPoints)) {
            // Every name once: each member's left-out alternatives are
            // answered as the walk meets them rather than listed.
            for (size_t m = 0; m < members.Count(); ++m) {
                const std::string& member = members.Member(m);
                const CCompCell* cell = names.First(member);
                const int i = cell
                                  ? WalkToPoint(network.index_->noShortPoints, names,
                                                MemberExclusion(members, m), start, *cell, stops, 2)
                                  : kIntMax;
                if (i == kIntMax) {
                    fail();
                }
                network.SetSignByName(member, i == 0 ? 1 : -1);
            }
            return;
        }
        for (const std::string& member : MemberNames(Name())) {
            // The set is rebuilt for each member, because a cell left out for one member can be
            // the next one to get its sign.
            excluded.clear();
            for (const std::string& other : OtherAlternatives(Name(), member)) {
                if (CCompCell* c = firstOf(other, excluded)) {
                    excluded.insert(c);
                }
            }
            // The lookup comes after the exclusions so that it can't return a cell of the same
            // name that has just been left out.
            const CCompCell* cell = firstOf(member, excluded);
            const int i =
                cell ? network.NoShortWalk(start, *cell, stops, 2, &excluded) : kIntMax;
            if (i == kIntMax) {
                fail();
            }
            network.SetSignByName(member, i == 0 ? 1 : -1);
        }
        return;
    }
    auto store = [&](const CElnArray& list, const CCompCell* cell, const std::string& name) {
        // A name without a cell is treated like a walk that found nothing.
        const int i = cell ? list.Cell_To_PntInBrnch(start.x, start.y, *cell, stops, 2) : kIntMax;
        if (i == kIntMax) {
            fail();
        }
        network.SetSignByName(name, i == 0 ? 1 : -1);
    };
    if (!IsComposite()) {
        store(network.NoShrtCircCopy, this, Name());
        return;
    }
    for (const std::string& member : MemberNames(Name())) {
        // The walk must pass through the member: the other alternatives of
        // every parallel group around it are left out.
        CElnArray list;
        // Every member gets a fresh copy. With A and B in parallel, B is taken out for A and A for
        // B; removing them from the shared list would leave B missing on its own turn.
        network.NoShrtCircCopy.Copy(false, list);
        for (const std::string& other : OtherAlternatives(Name(), member)) {
            const int index = list.IndexOfName(other);
            if (index >= 0) {
                list.RemoveAt(index);
            }
        }
        store(list, list.GetCell(member), member);
    }
}
