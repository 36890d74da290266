// Nodal analysis of a network: the attempts and passes, branch values, the
// nodal equations and the distribution of the branch results.
#include "voltaria/circuit/elnnetwork.h"

#include "fasttopo.h"
#include "netutil.h"
#include "nodalsolve.h"

#include "voltaria/circuit/circuitstrings.h"
#include "voltaria/circuit/compositename.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/platform/messages.h"
#include "voltmdls/mex.h"

#include "diode_block.h"
#include "loads_block.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

using namespace voltaria::circuit;
using namespace voltaria::circuit::detail;

namespace {

constexpr uint32_t kModelLamp = 622;
constexpr uint32_t kModelBell = 624;
constexpr uint32_t kModelFan = 625;
constexpr uint32_t kModelFuse = 626;
constexpr uint32_t kModelPseudoVoltage = 701;
constexpr uint32_t kModelPseudoCurrent = 702;
constexpr unsigned kPortGround = 601;
// Resistance that ResetCells writes back into a fuse at the start of an attempt in pass 2, so an
// earlier change to that value does not carry over.
constexpr double kFuseIntact = 0.001;
// The smallest positive normal double. BranchValues inverts YE only above it, so a source without
// internal resistance keeps a YE of zero instead of a division by zero.
constexpr double kSmallestNormal = 2.2250738585072014e-308;
constexpr const char* kBoundReached =
    "Error: the analysis does not settle (the components keep changing state)!";

// Works on its own copy of the argument, so the caller's value stays as it was; CCmplx::Invert
// changes the object it is called on.
CCmplx Inverse(CCmplx z) {
    z.Invert();
    return z;
}

bool IsNaN(const CCmplx& z) {
    return std::isnan(z.re) || std::isnan(z.im);
}

// Views a cell's raw data as the parameter block of its model. Null when there is no data or fewer
// bytes than the block needs. The size is the one thing tested, so the caller must pick Block from
// the cell's modelId first.
template <class Block>
Block* BlockOf(CCompCell& cell) {
    if (!cell.data || cell.DataSize() < sizeof(Block)) {
        return nullptr;
    }
    return reinterpret_cast<Block*>(cell.data);
}

// The models whose passive presence keeps a current source out of a branch.
bool KeepsCurrentSourceOut(uint32_t modelId) {
    // The range 621 to 626 takes in the lamp, bell, fan and fuse named above. NodalSolve asks this
    // for the members of a branch, not just for the composite that stands for them.
    return modelId == kModelDiode || (modelId >= 621 && modelId <= 626) || modelId == 686 ||
           modelId == 687;
}

// Removes the used cells from a list.
void RemoveUsed(CElnArray& from, const std::unordered_set<const CCompCell*>& used) {
    // The marks are gathered as CObject pointers because Compact compares list entries, while the
    // caller's set holds cell pointers.
    std::unordered_set<const CObject*> marked;
    for (CObject* object : from) {
        if (used.count(static_cast<const CCompCell*>(object))) {
            marked.insert(object);
        }
    }
    Compact(from, marked);
}

// Makes a branch of one cell, with the cell's terminals 0 and 1 as its ends in that order. The
// caller owns the new branch until it is added to the network's branch list.
CCircBranch* BranchOf(CCompCell* cell) {
    auto* branch = new CCircBranch;
    branch->type = CCircBranch::TypeForPort(cell->OnePortType());
    branch->BrCnctPnt[0] = cell->draw.points[0];
    branch->BrCnctPnt[1] = cell->draw.points[1];
    branch->AddCell(cell);
    return branch;
}

} // namespace

// ---- trace ----

namespace {

// Whether the trace shows entries of that level.
bool TraceWanted(int level) {
    // An unset or empty variable turns the trace off. A whole number is the highest level shown:
    // with "1", levels 0 and 1 appear and level 2 does not. Text that is not a whole number, such
    // as "on", shows every level, because strtol then stops before the end of the string.
    const char* setting = std::getenv("VOLTARIA_TRACE");
    if (!setting || !*setting) {
        return false;
    }
    char* end = nullptr;
    const long limit = std::strtol(setting, &end, 10);
    return !(end && *end == '\0' && level > limit);
}

} // namespace

// Writes the title and, if a matrix is given, its rows to stderr. The format is applied twice per
// element, to the real and then the imaginary part, so it must hold exactly one conversion for a
// long double. The title is printed with an explicit length because a string_view need not end in
// a null character.
void CElnNetwork::Trace(int level, std::string_view title, const CMatrix* matrix,
                        const char* format) {
    if (!TraceWanted(level)) {
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(title.size()), title.data());
    if (!matrix) {
        return;
    }
    const char* element = format ? format : "  %15.13LG   ";
    for (int r = 1; r <= matrix->Rows(); ++r) {
        for (int c = 1; c <= matrix->Cols(); ++c) {
            const CCmplx& value = (*matrix)(r, c);
            std::fprintf(stderr, element, static_cast<long double>(value.re));
            std::fprintf(stderr, element, static_cast<long double>(value.im));
        }
        std::fputc('\n', stderr);
    }
}

// ---- cells ----

void CElnNetwork::ResetCells() {
    // Clears the results of the previous attempt in the circuit's own cells. DoAnlz calls this
    // before each attempt, ahead of the working copy, so the copy starts from cleared cells as
    // well.
    for (int k = 0; k < circuit.GetSize(); ++k) {
        CCompCell* cell = circuit.CellAt(k);
        if (!cell) {
            continue;
        }
        cell->sign = 1;
        cell->voltage = CCmplx();
        cell->current = CCmplx();
        cell->admittance = CCmplx();
        // Outside pass 2 the parameter blocks are left alone, so a state that one attempt stored
        // in a component is still there for the next one.
        if (anlz.pass != 2) {
            continue;
        }
        // In pass 2 destructible loads start each attempt from their ratings.
        switch (cell->modelId) {
        case kModelLamp:
        case kModelBell:
        case kModelFan: {
            // Bells and fans are read through LampBlock too, so their blocks must begin with the
            // same fields in the same places: voltage, power, resistance and rated current.
            auto* lamp = BlockOf<voltmdls::LampBlock>(*cell);
            if (!lamp) {
                break;
            }
            // The ratings are worked on between MExNormalData and MExUnNormalData. The two calls
            // must stay paired: a way out between them would leave the cell at another
            // normalisation depth.
            cell->MExNormalData();
            if (cell->modelId == kModelBell) {
                if (auto* bell = BlockOf<voltmdls::BellBlock>(*cell)) {
                    bell->ringing = 0;
                }
            } else if (cell->modelId == kModelFan) {
                if (auto* fan = BlockOf<voltmdls::FanBlock>(*cell)) {
                    fan->running = 0;
                }
            }
            // Resistance from the ratings, R = U * U / P. A part rated 6 V and 3 W gets 36 / 3 =
            // 12 ohms, and for a bell or fan the rated current below becomes 6 / 12 = 0.5 A.
            lamp->resistance = lamp->voltage * lamp->voltage / lamp->power;
            if (cell->modelId != kModelLamp) {
                lamp->ratedCurrent = lamp->voltage / lamp->resistance;
            }
            cell->MExUnNormalData();
            if (cell->modelId == kModelBell) {
                cell->draw.StateWord() = kNormalStateMarker;
            }
            break;
        }
        case kModelFuse:
            if (auto* fuse = BlockOf<voltmdls::FuseBlock>(*cell)) {
                fuse->resistance = kFuseIntact;
                cell->draw.StateWord() = kNormalStateMarker;
            }
            break;
        default:
            break;
        }
    }
}

// Puts the diodes into the blocking state. RunAnalysis does this once at its start and ResetCells
// leaves diodes out: if each attempt cleared the state, what one attempt found about a diode would
// be lost before the next could use it.
void CElnNetwork::ResetDiodes() {
    for (int k = 0; k < circuit.GetSize(); ++k) {
        CCompCell* cell = circuit.CellAt(k);
        if (cell && cell->modelId == kModelDiode) {
            if (auto* d = BlockOf<voltmdls::DiodeBlock>(*cell)) {
                d->conducting = 0;
            }
        }
    }
}

// Turns round the cells of a branch whose current came out negative. It goes by name because a
// cell of a branch may be a composite that stands for several cells. The branch itself is not
// changed; the caller negates its current.
void CElnNetwork::ReverseBranch(const CCircBranch& branch) {
    const CElnArray cells = branch.AllCells();
    for (int k = 0; k < cells.GetSize(); ++k) {
        ReverseByName(cells.CellAt(k)->Name());
    }
}

// True as soon as one switch among the passive members is open, even if a closed path lies
// parallel to it. BranchIsOpen is the stricter question that respects the grouping. Composite
// names are resolved to single cells through NoShortCell.
bool CElnNetwork::HoldsOpenSwitch(const CCircBranch& branch) {
    for (int k = 0; k < branch.Passive.GetSize(); ++k) {
        for (const std::string& member : MemberNames(branch.Passive.CellAt(k)->Name())) {
            CCompCell* cell = NoShortCell(member);
            if (cell && cell->modelId == kModelSwitch) {
                auto* s = BlockOf<voltmdls::SwitchBlock>(*cell);
                if (s && s->closed == 0) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool CElnNetwork::BranchIsOpen(const CCircBranch& branch) {
    // A group is open when a series item is open or every parallel
    // alternative is.
    std::function<bool(const NameTree&)> open = [&](const NameTree& tree) {
        // A leaf of the name tree is a single cell. It counts as open only if it is a switch whose
        // block says so; a name that finds no cell counts as closed.
        if (tree.op == 0) {
            CCompCell* cell = NoShortCell(tree.name);
            if (!cell || cell->modelId != kModelSwitch) {
                return false;
            }
            auto* s = BlockOf<voltmdls::SwitchBlock>(*cell);
            return s && s->closed == 0;
        }
        bool any = false;
        bool all = true;
        for (const NameTree& item : tree.items) {
            const bool itemOpen = open(item);
            any = any || itemOpen;
            all = all && itemOpen;
        }
        // '+' joins items in series, where one open item is enough. In a parallel group every item
        // must be open: an open switch beside a resistor leaves the group closed, since the
        // resistor still conducts.
        return tree.op == '+' ? any : all;
    };
    // The passive cells of a branch lie in series, so one open cell opens the whole branch. A name
    // that cannot be parsed is passed over.
    for (int k = 0; k < branch.Passive.GetSize(); ++k) {
        NameTree tree;
        if (ParseCompositeName(branch.Passive.CellAt(k)->Name(), tree) && open(tree)) {
            return true;
        }
    }
    return false;
}

// ---- passes and attempts ----

int CElnNetwork::RepeatBound() const {
    // Every repetition that can lead anywhere changes the state of at least
    // one component for good (a burnt load, a diode switching), so twice the
    // number of cells, plus a margin for the smallest circuits, is plenty.
    return 2 * circuit.GetSize() + 4;
}

// Pass 3 marks a failed analysis. RunAnalysis leaves the pass at 1 when it succeeds, so the field
// tells the outcome afterwards.
void CElnNetwork::FailAnalysis() {
    anlz.pass = 3;
    if (mainFrame) {
        mainFrame->ShowReport(true);
    }
}

// Runs DoAnlz again for as long as it answers 4, and hands any other answer straight back. With 10
// cells the bound is 2 * 10 + 4 = 24 attempts; if the last of them still answers 4, the analysis
// is reported as not settling and 0 is returned.
int CElnNetwork::RepeatAttempts() {
    const int bound = RepeatBound();
    for (int attempt = 1;; ++attempt) {
        const int r = DoAnlz();
        if (r != 4) {
            return r;
        }
        if (attempt >= bound) {
            Report(CResVwMsg::kError, kBoundReached);
            voltaria::platform::ShowMessage(CircuitString(kStrCannotProcess));
            return 0;
        }
    }
}

// Pass 1 runs with the components in the state they are in. If anlz.changed is 1 after it,
// everything is solved once more as pass 2, in which ResetCells starts destructible loads from
// their ratings. The flag must be cleared before pass 1, or an old value would force the second
// pass.
void CElnNetwork::RunAnalysis() {
    ResetDiodes();
    anlz.pass = 1;
    anlz.changed = 0;
    if (RepeatAttempts() == 0) {
        FailAnalysis();
        return;
    }
    if (anlz.changed == 1) {
        anlz.pass = 2;
        if (RepeatAttempts() == 0) {
            FailAnalysis();
            return;
        }
        anlz.pass = 1;
    }
}

// One complete solution of the circuit: reset, copy, contract shorts, merge grounds, merge
// parallel and series cells, then NodalSolve. A result of 2 is repeated here, up to the bound. Any
// other nonzero result goes to the caller, where 4 asks RepeatAttempts for a new run. 0 means
// failure.
int CElnNetwork::DoAnlz() {
    Trace(0, "Start DoAnlz!");
    const int bound = RepeatBound();
    for (int attempt = 1;; ++attempt) {
        ResetCells();
        branches.DeleteAll(0);
        nodes.DeleteAll(0);
        for (CMatrix* m : {&A, &Y_n, &J_n, &V_n, &V_b, &spare}) {
            m->SetSize(0, 0);
        }

        int r = 0;
        bool reported = false; // ended before solving: no message box
        {
            AllocationCheck check;
            // The indexed passes follow the working copy's changes in their
            // index; the exact ones scan the list each time.
            PointIndex workIndex;
            // If the indexed copy is not wanted or does not succeed, the working copy is built and
            // contracted by the exact methods. The choice then holds for all merging steps of this
            // attempt, since the index must have followed every change of the list.
            const bool indexed = UseFastTopology() && CopyContractedIndexed(workIndex);
            if (!indexed) {
                circuit.Copy(true, workingCopy);
                workingCopy.ContractShorts(nullptr, 5);
            }
            int code = 2;
            // A null reference has two meanings, told apart by the code: with 1 there is a ground
            // point that is not connected, which ends the attempt. Otherwise the circuit has no
            // ground, and NodalSolve places a temporary one.
            CCircNode* reference = indexed ? MergeGroundsIndexed(workIndex, code) : MergeGrounds(code);
            if (!reference && code == 1) {
                Report(CResVwMsg::kError, "Error: not connected Ground point found!");
                reported = true;
            } else {
                // This copy is taken after shorts and grounds are dealt with but before parallel
                // and series cells are merged. Later steps look up the members of composite names
                // in it, so it cannot be taken after the merging loop.
                workingCopy.Copy(true, NoShrtCircCopy);
                bool counted = false;
                // The indexed check says through `counted` whether its answer holds; if not, the
                // exact check decides.
                int single = indexed ? CheckSingleCircuitIndexed(counted) : 0;
                if (!counted) {
                    single = CheckSingleCircuit();
                }
                if (single != 1) {
                    reported = true;
                } else {
                    // Each series pass that merges removes cells, so the
                    // number of cells bounds the repetitions.
                    for (int previous = -1, rounds = workingCopy.GetSize() + 1; rounds > 0;
                         --rounds) {
                        if (indexed) {
                            MergeParallelIndexed(workIndex);
                        } else {
                            MergeParallel();
                        }
                        const int k = indexed ? MergeSeriesIndexed(workIndex) : MergeSeries();
                        // Merging in series can create new parallel pairs, hence the repetition.
                        // Two resistors in series beside a third are joined by the first series
                        // pass, and the pair and the third by the next parallel pass. The loop
                        // ends when the series pass answers less than 1 or the same as last time.
                        if (k < 1 || k == previous) {
                            break;
                        }
                        previous = k;
                    }
                    if (anlz.status == 0) {
                        reported = true;
                    }
                }
            }
            if (reported) {
                // Until it is added to the node list the reference node belongs to this function,
                // so an attempt that ends before solving must delete it.
                delete reference;
            } else {
                if (reference) {
                    // Added while the node list is still empty, so the reference becomes node 0,
                    // the one whose potential is taken as zero and which has no row in the nodal
                    // equations.
                    nodes.Add(reference);
                }
                // A condition of the circuit that the attempt cannot handle
                // ends it with a report line, never the program.
                try {
                    AttemptScope scope;
                    r = NodalSolve();
                } catch (const AnalysisFault& fault) {
                    Report(CResVwMsg::kError, "Error: " + fault.text);
                    r = 0;
                }
            }
            // The copies are emptied before the allocation check finishes, and also after a failed
            // attempt, so that the next one starts with empty lists.
            workingCopy.DeleteAll(0);
            NoShrtCircCopy.DeleteAll(0);
            absorbed.DeleteAll(0);
            if (!check.Finish()) {
                voltaria::platform::ShowMessage("Allocation problems during DOAnlz!");
            }
        }
        if (reported) {
            return 0;
        }
        // A repetition starts from the top with fresh copies, branches and nodes. What carries
        // over is the state kept in the circuit's own cells, which is why the next attempt can end
        // differently.
        if (r == 2) {
            if (attempt < bound) {
                continue;
            }
            Report(CResVwMsg::kError, kBoundReached);
            r = 0;
        }
        if (r != 0) {
            if (mainFrame) {
                mainFrame->CloseReportWindow();
            }
            return r;
        }
        voltaria::platform::ShowMessage(CircuitString(kStrCannotProcess));
        return 0;
    }
}

// ---- the nodal solution ----

CCompCell* CElnNetwork::PlaceTempGround(CElnArray& cells) {
    // Chooses a zero point for a circuit without a ground. Terminal 1 of the first diode comes
    // first, then the first terminal with a count of two or more, then any used terminal. All
    // cells are looked at before choosing, so a diode late in the list still wins over a junction
    // found earlier.
    std::vector<VPoint> diodes;
    std::vector<VPoint> high;
    std::vector<VPoint> low;
    PointIndex index;
    const bool indexed = index_ && index.Build(cells);
    for (int k = 0; k < cells.GetSize(); ++k) {
        CCompCell* cell = cells.CellAt(k);
        if (!cell) {
            continue;
        }
        if (cell->modelId == kModelDiode) {
            diodes.push_back(cell->draw.points[1]);
            continue;
        }
        CElnArray lists[5];
        if (!indexed) {
            cells.Neighbours(*cell, lists);
        }
        for (int j = 0; j < 2; ++j) {
            const VPoint p = cell->draw.points[j];
            if (p.x == kIntMax) {
                continue;
            }
            const int touching = indexed ? index.CountAt(cell, j) : lists[j].GetSize();
            (touching >= 2 ? high : low).push_back(p);
        }
    }
    const VPoint* chosen = !diodes.empty() ? &diodes.front()
                           : !high.empty() ? &high.front()
                           : !low.empty()  ? &low.front()
                                           : nullptr;
    if (!chosen) {
        return nullptr;
    }
    // The caller owns the returned ground: the list receives a plain pointer, and NodalSolve keeps
    // the cell in a unique_ptr. A node 0 at the same point goes into the node list, just as DoAnlz
    // does for a real ground. The unused connection points get the INT_MAX mark.
    auto* ground = new CCompCell(kModelGround);
    ground->draw.points[0] = *chosen;
    for (int j = 1; j < 5; ++j) {
        ground->draw.points[j] = VPoint{kIntMax, kIntMax};
    }
    ground->SetName("");
    cells.Add(ground);
    nodes.Add(new CCircNode(0, chosen->x, chosen->y));
    return ground;
}

// Combines the cells of a branch into one equivalent. Y and YE first collect impedances and become
// admittances when inverted. With a 4 ohm resistor and a 12 V source of 2 ohms inside, Y sums to 6
// and ends as 1/6, YE sums to 2 and ends as 1/2, and E is 12.
int CElnNetwork::BranchValues(CCircBranch& branch) {
    branch.Y = CCmplx();
    branch.E = CCmplx();
    branch.YE = CCmplx();
    branch.J = CCmplx();
    branch.YJ = CCmplx();
    for (int k = 0; k < branch.Passive.GetSize(); ++k) {
        branch.Y += branch.Passive.CellAt(k)->CompositeValue(700, *this);
    }
    for (int k = 0; k < branch.VSources.GetSize(); ++k) {
        std::unique_ptr<CCompCell> combined;
        // `combined` receives the cell that stands for the whole composite, from which its
        // internal resistance is then read. It is freed at the end of each turn.
        branch.E += branch.VSources.CellAt(k)->CompositeValue(701, *this, &combined);
        const CCmplx z = combined->MExGetCompValue(700, &anlz);
        branch.YE += z;
        branch.Y += z;
    }
    if (branch.YE.Abs() > kSmallestNormal) {
        branch.YE.Invert();
    }
    // NodalSolve takes a branch that is alone off the list before asking for its values, so it
    // arrives here with a count below two.
    if (branches.GetSize() < 2) {
        // A single loop: current sources become Thevenin sources in series.
        for (int k = 0; k < branch.CSources.GetSize(); ++k) {
            std::unique_ptr<CCompCell> combined;
            const CCmplx j = branch.CSources.CellAt(k)->CompositeValue(702, *this, &combined);
            const CCmplx z = combined->MExGetCompValue(700, &anlz);
            // A source of 2 A with 100 ohms across it acts like 200 V in series with 100 ohms, so
            // it adds to both E and the impedance sum. That is why Y may be inverted only after
            // this loop.
            branch.E += j * z;
            branch.Y += z;
            branch.YJ += z;
        }
        branch.Y.Invert();
        if (branch.YJ.Abs() != 0.0) {
            branch.YJ.Invert();
        }
    } else {
        // Current sources stay Norton sources across the branch.
        branch.Y.Invert();
        for (int k = 0; k < branch.CSources.GetSize(); ++k) {
            std::unique_ptr<CCompCell> combined;
            branch.J += branch.CSources.CellAt(k)->CompositeValue(702, *this, &combined);
            const CCmplx y = Inverse(combined->MExGetCompValue(700, &anlz));
            branch.YJ += y;
            branch.Y += y;
        }
    }
    for (const CCmplx& value : {branch.Y, branch.E, branch.YE, branch.J, branch.YJ}) {
        if (IsNaN(value)) {
            return 0; // a combination failed and has been reported
        }
    }
    return 1;
}

// Replaces the current of nearly ideal source branches by what the current balance at one of their
// nodes demands. Their own product Y * (V + E) multiplies a huge admittance by a tiny difference
// of nearly equal voltages, so rounding errors would swamp it. Results are written in place, so
// later branches build on currents already corrected.
void CElnNetwork::CorrectSourceCurrents(CMatrix& I_bY, const CMatrix& J_b) {
    const int b = I_bY.Rows();
    for (int k = 1; k <= b; ++k) {
        auto* branch = static_cast<CCircBranch*>(branches.GetAt(k - 1));
        bool source = false;
        for (int c = 0; c < branch->VSources.GetSize(); ++c) {
            source = source || branch->VSources.CellAt(c)->OnePortType() == kPortVoltageSource;
        }
        // Left as computed are branches without a voltage source, those whose admittance is below
        // 1e9, for which the product is accurate enough, and those with an open switch among their
        // passive members.
        if (!source || branch->Y.re < 1e9 || HoldsOpenSwitch(*branch)) {
            continue;
        }
        // The balance needs a node with an equation. Node 0 has no row in A, so the other end is
        // used when node1 is the reference.
        const int m = branch->node1 != 0 ? branch->node1 : branch->node2;
        if (m < 1 || m > V_n.Rows()) {
            continue;
        }
        // The incidence of node m and branch i; read from the branch's nodes
        // when the dense matrix was not built.
        const bool dense = A.Rows() > 0;
        auto incidence = [&](int i) {
            if (dense) {
                return A(m, i).re;
            }
            const auto* other = static_cast<const CCircBranch*>(branches.GetAt(i - 1));
            return other->node2 == m ? -1.0 : (other->node1 == m ? 1.0 : 0.0);
        };
        // The current the other branches carry away from node m (their
        // source currents included): what the ideal source must deliver.
        double others = 0.0;
        for (int i = 1; i <= b; ++i) {
            if (i != k) {
                others += incidence(i) * (I_bY(i, 1).re - J_b(i, 1).re);
            }
        }
        // The balance at node m says that the incidences times (I - J), summed over all branches,
        // give zero. Solved for branch k this is J - incidence * others, since an incidence of 1
        // or -1 is its own inverse. If the others carry 0.3 A and 0.2 A away, J is 0 and the
        // incidence is 1, the result is -0.5 A.
        const double exact = J_b(k, 1).re - incidence(k) * others;
        const double s = std::abs(exact);
        double& current = I_bY(k, 1).re;
        // A current whose magnitude already matches is left untouched, sign included.
        if (std::abs(current) == s) {
            continue;
        }
        if (exact >= 0.0) {
            current = s;
        } else {
            current = -s;
        }
    }
}

// Turns the merged working copy into branches, solves the node potentials and writes the results
// back to the cells. Answers 1 when solved and 0 when it cannot be; 2 asks DoAnlz for another
// attempt, and other codes of DistributeBranch are passed up. Every return may leave branches and
// nodes filled; the next attempt empties them.
int CElnNetwork::NodalSolve() {
    // The lookups of this attempt, dropped whatever way it ends.
    struct IndexScope {
        CElnNetwork& network;
        ~IndexScope() { network.index_.reset(); }
    } scope{*this};
    // Built only now, when merging is over and the lists no longer change under the lookups.
    // Without fast topology index_ stays null, and the steps below take the exact paths.
    if (UseFastTopology()) {
        index_ = std::make_unique<AnalysisIndex>();
        index_->circuit.Build(circuit);
        index_->working.Build(workingCopy);
        index_->absorbed.Build(absorbed);
        index_->noShort.Build(NoShrtCircCopy);
        index_->noShortIndexed = index_->noShortPoints.Build(NoShrtCircCopy);
    }
    // X is the list of cells not yet placed in a branch. Each stage below takes some cells, marks
    // them as used and strikes them out.
    CElnArray X;
    workingCopy.Copy(false, X);
    CElnArray used;
    std::unordered_set<const CCompCell*> usedSet;
    // The list and the set must stay in step: the set answers whether a cell is taken, without a
    // search of the list.
    auto markUsed = [&](CCompCell* cell) {
        used.Add(cell);
        usedSet.insert(cell);
    };
    std::unique_ptr<CCompCell> tempGround;
    // Potentials are defined only against a reference, so a circuit without one borrows a ground
    // for this attempt.
    if (nodes.IsEmpty()) {
        tempGround.reset(PlaceTempGround(X));
        if (!tempGround) {
            return 0;
        }
    }
    // Without a ground of its own a failure may be retried; with one it
    // cannot change.
    auto fail = [&](int r) {
        // Only code 2 is turned into 0 for a circuit with its own ground; a 4 passes through
        // either way.
        return tempGround ? r : (r == 2 ? 0 : r);
    };

    if (index_) {
        ChainBranchesIndexed(X, used, usedSet);
    } else {
        ChainBranches(X, used);
        // The exact chaining fills just the list, so the set is brought level here; the indexed
        // one receives both.
        for (CObject* object : used) {
            usedSet.insert(static_cast<const CCompCell*>(object));
        }
    }
    if (tempGround) {
        markUsed(tempGround.get());
    }
    RemoveUsed(X, usedSet);

    for (int k = 0; k < X.GetSize(); ++k) {
        CCompCell* cell = X.CellAt(k);
        if (!cell) {
            continue;
        }
        // Both terminals lie on one point. A source there still drives a current through itself,
        // so it becomes a branch and is later solved as a loop. Any other such cell has no voltage
        // across it and drops out without a branch.
        if (cell->IsSelfShorted()) {
            if (cell->MExHaveProperty(kPropertySource)) {
                branches.Add(BranchOf(cell));
            }
            markUsed(cell);
            continue;
        }
        const unsigned t = cell->OnePortType();
        // Grounds form no branch. Sources wait in X: current sources may still join a plain
        // branch, and those left over get branches of their own further down.
        if (t == kPortGround || t == kPortVoltageSource || t == kPortCurrentSource) {
            continue;
        }
        branches.Add(BranchOf(cell));
        markUsed(cell);
    }
    RemoveUsed(X, usedSet);

    // A current source across a plain branch joins it.
    bool currentSourceLeft = false;
    for (int c = 0; c < X.GetSize(); ++c) {
        const CCompCell* cell = X.CellAt(c);
        currentSourceLeft = currentSourceLeft || (cell && cell->OnePortType() == kPortCurrentSource);
    }
    for (int k = 0; currentSourceLeft && k < branches.GetSize(); ++k) {
        auto* branch = static_cast<CCircBranch*>(branches.GetAt(k));
        // A branch with a voltage source is not plain: its EMF would act on
        // the current source's internal resistance too.
        bool plain = branch->VSources.IsEmpty() && branch->CSources.IsEmpty();
        for (int c = 0; c < branch->Passive.GetSize() && plain; ++c) {
            for (const std::string& member : MemberNames(branch->Passive.CellAt(c)->Name())) {
                const CCompCell* m = NoShortCell(member);
                // If a member is not found among the unmerged cells, the model of the composite
                // itself decides.
                const uint32_t id = m ? m->modelId : branch->Passive.CellAt(c)->modelId;
                if (KeepsCurrentSourceOut(id)) {
                    plain = false;
                    break;
                }
            }
        }
        if (!plain) {
            continue;
        }
        for (int c = 0; c < X.GetSize(); ++c) {
            CCompCell* cell = X.CellAt(c);
            // X is struck out only after the loop over the branches, so the used set is what stops
            // a source from joining a second branch with the same ends.
            if (!cell || usedSet.count(cell) || cell->OnePortType() != kPortCurrentSource) {
                continue;
            }
            const VPoint* ends = branch->BrCnctPnt;
            const VPoint* t = cell->draw.points;
            // The source may lie across the branch either way round; both orders of its terminals
            // match.
            if ((Same(t[0], ends[0]) && Same(t[1], ends[1])) ||
                (Same(t[0], ends[1]) && Same(t[1], ends[0]))) {
                branch->AddCell(cell);
                markUsed(cell);
            }
        }
    }
    RemoveUsed(X, usedSet);

    for (int k = 0; k < X.GetSize(); ++k) {
        CCompCell* cell = X.CellAt(k);
        const unsigned t = cell ? cell->OnePortType() : 0;
        if (t == kPortVoltageSource || t == kPortCurrentSource) {
            branches.Add(BranchOf(cell));
        }
    }

    // Loops: branches that close on themselves, and a branch that is alone.
    CElnArray loops;
    // Walking backwards keeps the remaining positions valid while branches are removed, and
    // inserting at the front keeps the loops in their original order.
    for (int k = branches.GetSize() - 1; k >= 0; --k) {
        auto* branch = static_cast<CCircBranch*>(branches.GetAt(k));
        if (Same(branch->BrCnctPnt[0], branch->BrCnctPnt[1])) {
            loops.InsertAt(0, branch);
            branches.RemoveAt(k);
        }
    }
    // A single branch has no second path for its current, so it needs no nodal equations: E * Y
    // gives the current directly, in the loop section below.
    if (branches.GetSize() == 1) {
        loops.InsertAt(0, branches.GetAt(0));
        branches.RemoveAt(0);
    }
    // Whatever happens, the loop branches end in the branch list.
    struct LoopKeeper {
        CElnArray& loops;
        CElnArray& branches;
        ~LoopKeeper() {
            for (CObject* loop : loops) {
                if (!branches.Contains(loop)) {
                    branches.Add(loop);
                }
            }
        }
    } keeper{loops, branches};

    // Counted after the loops are out: row k of the vectors belongs to branch k - 1 of the list.
    // Loops are appended only later, so this numbering holds throughout the nodal part.
    const int b = branches.GetSize();
    if (b > 1) {
        CreateNodes();
    }
    // Includes the reference node 0, so there are n - 1 unknown potentials.
    const int n = nodes.GetSize();
    // Large systems are factorised: the dense incidence, branch and nodal
    // matrices (which would grow with the square of the circuit) are then
    // left without storage, and only the vectors are kept.
    const bool factorise = b >= 2 && n - 1 > DenseOrderLimit();
    CMatrix J_b(b, 1), E_src(b, 1), Y_b, V_bY(b, 1), I_bY(b, 1);
    V_b.SetSize(b, 1);
    spare.SetSize(b, 1);
    if (!factorise) {
        Y_b.SetSize(b, b);
        A.SetSize(n - 1, b);
        Y_n.SetSize(n - 1, n - 1);
    }
    J_n.SetSize(n - 1, 1);
    V_n.SetSize(n - 1, 1);

    if (b >= 2) {
        auto valid = [&](int node) { return node >= 0 && node <= n - 1; };
        for (int k = 1; k <= b; ++k) {
            auto* branch = static_cast<CCircBranch*>(branches.GetAt(k - 1));
            // The node numbers are used as matrix rows right below, so a branch that cannot be
            // oriented or names a node outside 0 to n - 1 ends the attempt.
            if (!Orient(*branch, b) || !valid(branch->node1) || !valid(branch->node2)) {
                return 0;
            }
            const int p = branch->node1;
            const int q = branch->node2;
            if (p != 0 && !factorise) {
                A(p, k) = CCmplx(1.0, 0.0);
            }
            if (q != 0 && !factorise) {
                A(q, k) = CCmplx(-1.0, 0.0);
            }
            if (!BranchValues(*branch)) {
                return 0;
            }
            E_src(k, 1) = branch->E;
            J_b(k, 1) = branch->J;
            // Every branch stamps its own admittance. A controlled branch
            // would use its controlling branch's nodes, but no model of the
            // library is controlled, so it controls itself; a branch whose
            // chain stopped at a current source is an ordinary admittance in
            // series with that source's branch.
            const CCmplx Y = branch->Y;
            if (!factorise) {
                Y_b(k, k) = Y;
                // Standard nodal stamp. A branch of admittance 0.5 from node 1 to node 2 adds 0.5
                // at (1,1) and (2,2) and -0.5 at (1,2) and (2,1); entries for node 0 are left out.
                const CCmplx minus = CCmplx() - Y;
                if (p != 0) {
                    Y_n(p, p) += Y;
                }
                if (p != 0 && q != 0) {
                    Y_n(p, q) += minus;
                    Y_n(q, p) += minus;
                }
                if (q != 0) {
                    Y_n(q, q) += Y;
                }
            }
            // The EMF enters the equations as an equivalent current Y * E. With Y = 0.5 and E = 10
            // that is 5 A, taken from the right side at node1 and added at node2; the source
            // current J has the opposite signs.
            const CCmplx t = Y * branch->E;
            if (p != 0) {
                J_n(p, 1) += branch->J - t;
            }
            if (q != 0) {
                J_n(q, 1) += CCmplx(-1.0, 0.0) * branch->J + t;
            }
        }
        const char* wide = "  %15.13LG   ";
        if (factorise) {
            if (SolveFactorised(b, n, E_src, V_bY, I_bY) != 1) {
                return fail(2);
            }
            // The dense matrices were never built: only their titles go to
            // the trace.
            Trace(2, "finaly Y_b_mtx = ");
            Trace(2, " Y_n_mtx = ");
            Trace(2, " Y_n_rev = ");
            Trace(2, " J_n_vct = ", &J_n, wide);
            Trace(2, " V_n_vct = Y_n_rev * J_n_vct = ", &V_n, wide);
            Trace(2, " A_trans = ");
        } else {
            // Elimination with pivoting, not the cofactor inverse: next to
            // ideal parts the cofactors cancel (see densesolve.cpp).
            std::vector<const CCircBranch*> list;
            for (int k = 0; k < b; ++k) {
                list.push_back(static_cast<const CCircBranch*>(branches.GetAt(k)));
            }
            CMatrix Y_n_rev;
            // The inverse is not needed for the solution, so it gets storage only when the trace
            // will print it.
            const bool traced = TraceWanted(2);
            if (traced) {
                Y_n_rev.SetSize(n - 1, n - 1);
            }
            if (!Anchored(list, n) ||
                !SolveDense(list, A, Y_b, Y_n, E_src, V_n, V_b, V_bY, I_bY,
                            traced ? &Y_n_rev : nullptr)) {
                return fail(2);
            }
            const CMatrix A_trans = A.Transpose();
            Trace(2, "finaly Y_b_mtx = ", &Y_b, wide);
            Trace(2, " Y_n_mtx = ", &Y_n, wide);
            Trace(2, " Y_n_rev = ", &Y_n_rev, wide);
            Trace(2, " J_n_vct = ", &J_n, wide);
            Trace(2, " V_n_vct = Y_n_rev * J_n_vct = ", &V_n, wide);
            Trace(2, " A_trans = ", &A_trans, "  %3.1LG   ");
        }
        Trace(2, " V_b_Cmpz_vct = A_trans * V_n_vct ", &V_b, wide);
        Trace(2, " E_src_vct = ", &E_src, wide);
        Trace(2, " V_bY_vct = V_b_Cmpz_vct + E_src_vct =", &V_bY, wide);
        Trace(2, "I_bY_vct = Y_b_mtx * V_bY_vct");
        // Must come before the loop below, which copies these currents into the branches and hands
        // them on to the cells.
        CorrectSourceCurrents(I_bY, J_b);

        for (int k = 1; k <= b; ++k) {
            auto* branch = static_cast<CCircBranch*>(branches.GetAt(k - 1));
            branch->I = I_bY(k, 1);
            // A branch at -0.2 A is turned round and carries 0.2 A, so cells receive a current
            // that is not negative. Written as a negation, the test also takes this path for a
            // NaN.
            if (!(branch->I.re >= 0.0)) {
                ReverseBranch(*branch);
                branch->I *= CCmplx(-1.0, 0.0);
            }
            const int r = DistributeBranch(*branch);
            if (r != 1) {
                return fail(r);
            }
        }
    }

    for (int k = 0; k < loops.GetSize(); ++k) {
        auto* branch = static_cast<CCircBranch*>(loops.GetAt(k));
        const VPoint loopPoint = branch->BrCnctPnt[0];
        // The terminals that were moved to open a loop, kept so that `close` can put them back.
        std::vector<std::pair<CCompCell*, int>> moved;
        const bool opened = Same(branch->BrCnctPnt[0], branch->BrCnctPnt[1]);
        // A point no cell can lie on. It stays below INT_MAX, which marks an
        // unused connection point: a loop on x = 0 or y = 0 would otherwise
        // lose its terminal.
        auto far = [](int32_t c) { return c >= 0 ? kIntMax - 1 - c : kIntMax - 1; };
        const VPoint aux{far(loopPoint.x), far(loopPoint.y)};
        if (opened) {
            // Open the loop at its point so that the orientation walk has
            // two ends to run between. The cut lies between two cells of the
            // branch: every member of a composite (a parallel group) stays on
            // its side of it.
            std::vector<std::vector<std::pair<CCompCell*, int>>> touching;
            const CElnArray cells = branch->AllCells();
            for (int c = 0; c < cells.GetSize(); ++c) {
                std::vector<std::pair<CCompCell*, int>> ends;
                for (const std::string& member : MemberNames(cells.CellAt(c)->Name())) {
                    CCompCell* m = NoShortCell(member);
                    for (int j = 0; m && j < 2; ++j) {
                        if (Same(m->draw.points[j], loopPoint)) {
                            ends.emplace_back(m, j);
                            // One terminal per member is enough; a member with both ends on the
                            // point keeps its second one there.
                            break;
                        }
                    }
                }
                if (!ends.empty()) {
                    touching.push_back(std::move(ends));
                }
            }
            // The last cell that touches the point stays where it is. With two cells, the first
            // moves to the auxiliary point and the second keeps the loop point, which gives the
            // branch its two ends. With a single cell nothing is moved.
            for (size_t c = 0; c + 1 < touching.size(); ++c) {
                for (const auto& end : touching[c]) {
                    MoveNoShortPoint(end.first, end.second, aux);
                    moved.push_back(end);
                }
            }
            branch->BrCnctPnt[1] = aux;
        }
        // Puts the moved terminals and the branch's ends back on the loop point. It has to run on
        // the early returns as well as after the distribution, because later loops look up the
        // same unmerged cells.
        auto close = [&] {
            for (const auto& [cell, j] : moved) {
                MoveNoShortPoint(cell, j, loopPoint);
            }
            if (opened) {
                for (VPoint& end : branch->BrCnctPnt) {
                    if (Same(end, aux)) {
                        end = loopPoint;
                    }
                }
            }
        };
        if (!Orient(*branch, 1)) {
            close();
            return 0;
        }
        if (!BranchValues(*branch)) {
            close();
            return 0;
        }
        // A branch left alone with two different ends and no current source
        // across it is open: it hangs from one node of the circuit down to a
        // ground (a dead end), and no current flows through it, whatever
        // EMF it holds.
        const bool deadEnd = !opened && !Same(branch->BrCnctPnt[0], branch->BrCnctPnt[1]) &&
                             branch->CSources.IsEmpty();
        // For the branch of 12 V and 6 ohms in all, this is 12 * 1/6 = 2 A.
        branch->I = deadEnd ? CCmplx() : branch->E * branch->Y;
        if (!(branch->I.re >= 0.0)) {
            ReverseBranch(*branch);
            branch->I *= CCmplx(-1.0, 0.0);
        }
        const int r = DistributeBranch(*branch);
        // Closed before the result is examined, so the points are restored after a failed
        // distribution too, but not before it, since the distribution still works on the opened
        // branch.
        close();
        branches.Add(branch);
        if (r != 1) {
            return fail(r);
        }
    }
    return 1;
}

// Hands the branch results to its cells: passive ones first, then voltage sources, then current
// sources. The roles are the same codes BranchValues uses for impedance, EMF and source current.
// The first answer other than 1 stops the work and goes up unchanged, leaving the remaining cells
// without results from this attempt.
int CElnNetwork::DistributeBranch(const CCircBranch& branch) {
    const CElnArray* lists[] = {&branch.Passive, &branch.VSources, &branch.CSources};
    const unsigned roles[] = {700, 701, 702};
    for (int l = 0; l < 3; ++l) {
        for (int k = 0; k < lists[l]->GetSize(); ++k) {
            const int r = lists[l]->CellAt(k)->Distribute(roles[l], branch, *this);
            if (r != 1) {
                return r;
            }
        }
    }
    return 1;
}
