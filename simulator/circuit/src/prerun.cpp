// The checks and clean-up passes run when a circuit is started.
#include "voltaria/circuit/elnnetwork.h"

#include "fasttopo.h"
#include "netutil.h"

#include "voltaria/circuit/circuitstrings.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/circuit/compositename.h"
#include "voltaria/circuit/globalids.h"
#include "voltaria/platform/messages.h"
#include "voltmdls/mex.h"

#include <algorithm>

namespace voltaria::circuit::detail {

// The item pointers are taken only after a list is filled, because a growing vector moves its
// storage. The casts go through CCompCell to its CCompCellCore part before the pointer becomes
// void*, which carries no type to adjust the address later.
ConDescript::ConDescript(const CElnArray lists[5]) {
    for (int i = 0; i < 5; ++i) {
        for (CObject* object : lists[i]) {
            // The library sees the cells by the part it knows.
            items_[i].push_back(static_cast<CCompCellCore*>(static_cast<CCompCell*>(object)));
        }
        descript_.lists[i].items = items_[i].data();
        descript_.lists[i].count = static_cast<int32_t>(items_[i].size());
    }
}

int PointInAir(const CElnArray& list, const CCompCell& cell) {
    CElnArray lists[5];
    list.Neighbours(cell, lists);
    const ConDescript descript(lists);
    return MExPointInAir(cell.modelIdx, descript.Get());
}

int UnconnectedString(CCompCell& cell, bool endsJoined) {
    return endsJoined && cell.MExHaveProperty(kPropertySource) ? kStrShortedSources
                                                              : kStrNotConnected;
}

// Stops after the first match, so a cell with two points on `from` keeps the second one there.
void MovePoint(CCompCell& cell, const VPoint& from, const VPoint& to) {
    const int count = cell.ConnectionPointCount();
    for (int j = 0; j < count; ++j) {
        if (Same(cell.draw.points[j], from)) {
            cell.draw.points[j] = to;
            return;
        }
    }
}

// The first case is a neighbour turned against r, the second one that runs on in the same
// direction. With r from (0,0) to (1,0), j = 1 and p from (1,0) to (2,0), p's point k = 0 matches,
// so r ends at (2,0) and the name puts r before p; at j = 0 p comes first.
bool AbsorbInSeries(CCompCell& r, int j, const CCompCell& p) {
    const int k = 1 - j;
    const VPoint end = r.draw.points[j];
    if (Same(p.draw.points[j], end)) {
        r.draw.points[j] = p.draw.points[k];
        r.SetName(SeriesName(r.Name(), p.Name()));
        return true;
    }
    if (Same(p.draw.points[k], end)) {
        r.draw.points[j] = p.draw.points[j];
        r.SetName(j == 1 ? SeriesName(r.Name(), p.Name()) : SeriesName(p.Name(), r.Name()));
        return true;
    }
    return false;
}

} // namespace voltaria::circuit::detail

namespace {

using namespace voltaria::circuit;
using namespace voltaria::circuit::detail;

// Records a problem of a cell once.
void Record(std::vector<std::string>& names, std::vector<int>& strings, const CCompCell& cell,
            int stringId) {
    // Entries at the same index of the two lists belong together. A cell may appear again with a
    // different string, but not with the same one.
    for (size_t k = 0; k < names.size() && k < strings.size(); ++k) {
        if (names[k] == cell.Name() && strings[k] == stringId) {
            return;
        }
    }
    names.push_back(cell.Name());
    strings.push_back(stringId);
}

void EndCheck(AllocationCheck& check, const char* text) {
    if (!check.Finish()) {
        voltaria::platform::ShowMessage(text);
    }
}

// Step (a) of Pass33: wires in series are joined; 1 when any joined.
bool JoinSeriesWires(CElnArray& copy) {
    bool any = false;
    for (int i = 0; i < copy.GetSize(); ++i) {
        CCompCell* r = copy.CellAt(i);
        if (!r || !r->IsShort()) {
            continue;
        }
        for (int j = 0; j < 2; ++j) {
            CElnArray lists[5];
            copy.Neighbours(*r, lists);
            // Only a point shared by exactly two cells can vanish; at a junction the other cells
            // would lose their connection to r.
            if (lists[j].GetSize() != 1) {
                continue;
            }
            auto* p = static_cast<CCompCell*>(lists[j][0]);
            // A wire that meets r at both ends is parallel to it. Absorbing it would bring both
            // ends of r to one point, so it is left to RemoveParallelWires.
            if (!p->IsShort() || lists[1 - j].Contains(p)) {
                continue;
            }
            if (AbsorbInSeries(*r, j, *p)) {
                copy.RemoveCell(p);
                any = true;
                // The removal shifts the indices and outdates the neighbour lists. Each join takes
                // one cell out of the copy, so the restarts come to an end.
                i = -1; // again from the first wire
                break;
            }
        }
    }
    return any;
}

// Step (b) of Pass33: of wires that join the same two points one stays; the
// names of the others are recorded. 1 when any was removed.
bool RemoveParallelWires(CElnArray& copy, std::vector<std::string>& recorded) {
    bool any = false;
    for (;;) {
        bool found = false;
        for (int i = 0; i < copy.GetSize() && !found; ++i) {
            CCompCell* p = copy.CellAt(i);
            if (!p || !p->IsShort()) {
                continue;
            }
            CElnArray lists[5];
            copy.Neighbours(*p, lists);
            std::vector<CCompCell*> parallel;
            for (CObject* object : lists[0]) {
                auto* r = static_cast<CCompCell*>(object);
                // A wire is parallel to p when it is in the neighbour lists of both of p's ends;
                // the search keeps it from being collected twice.
                if (r->IsShort() && lists[1].Contains(r) &&
                    std::find(parallel.begin(), parallel.end(), r) == parallel.end()) {
                    parallel.push_back(r);
                }
            }
            if (parallel.empty()) {
                continue;
            }
            found = true;
            for (CCompCell* r : parallel) {
                // A single wire is kept in preference to a composite one, which stands for several
                // wires. Once p itself is removed the loop must stop; wires still parallel to r
                // are found in the next round.
                if (p->IsComposite() && !r->IsComposite()) {
                    recorded.push_back(p->Name());
                    copy.RemoveCell(p);
                    break;
                }
                recorded.push_back(r->Name());
                copy.RemoveCell(r);
            }
        }
        if (!found) {
            return any;
        }
        any = true;
    }
}

} // namespace

// Returns 1 when the circuit may run, else 0, and leaves the same value in anlz.status. The
// clean-up comes first, by the indexed variant or, when that does not report itself done, by the
// passes here; the data, load and source checks then look at the cells that remain.
int CElnNetwork::PreRunChecks(std::vector<std::string>& errorNames,
                              std::vector<int>& errorStrings) {
    int status = 1;
    bool done = false;
    if (UseFastTopology()) {
        status = PreRunChecksIndexed(errorNames, errorStrings, done);
    }
    if (!done) {
        // Drops whatever status the indexed attempt returned, since the passes below judge the
        // circuit afresh.
        status = 1;
        RemoveDanglingWires();
        JoinCollinearWires();
        Pass31();
        Pass33();
        // Pass31 and Pass33 take wires away, which can turn a junction into a plain joint or leave
        // a wire end open, so both clean-ups run again before Pass4 judges the connections.
        JoinCollinearWires();
        RemoveDanglingWires();
        if (!Pass4(errorNames, errorStrings)) {
            status = 0;
        }
    }
    bool haveLoad = false;
    bool haveSource = false;
    for (int i = 0; i < circuit.GetSize(); ++i) {
        CCompCell* cell = circuit.CellAt(i);
        if (!cell) {
            continue;
        }
        if (!cell->MExCheckData()) {
            status = 0;
            Record(errorNames, errorStrings, *cell, kStrDataError);
        }
        const uint32_t id = cell->modelId;
        const bool source = cell->MExHaveProperty(kPropertySource) != 0;
        haveSource = haveSource || source;
        // A switch does not count as a load: a battery closed only through a switch leaves
        // haveLoad false and is reported below as shorted.
        if (!source && id != kModelShort && id != kModelGround && id != kModelSwitch) {
            haveLoad = true;
        }
    }
    if (circuit.GetSize() > 0 && haveLoad) {
        if (!haveSource) {
            // Nothing drives a current: the circuit is not run, and the
            // report says why rather than blaming its parts.
            Report(CResVwMsg::kError, CircuitString(kStrNoSource));
            status = 0;
        }
        anlz.status = status;
        return status;
    }
    // Reached when the circuit is empty or has no load. Each source is then recorded as shorted,
    // and the result is 0 even if nothing was recorded.
    for (int i = 0; i < circuit.GetSize(); ++i) {
        CCompCell* cell = circuit.CellAt(i);
        if (cell && cell->MExHaveProperty(kPropertySource)) {
            Record(errorNames, errorStrings, *cell, kStrShortedSources);
        }
    }
    anlz.status = 0;
    return 0;
}

// Works in rounds, because removing one wire can bare the end of the next: of three wires hanging
// in a row from a part, the outermost goes first and the other two in the following rounds. Each
// round collects before it deletes, so that the indices hold during the scan.
void CElnNetwork::RemoveDanglingWires() {
    for (;;) {
        std::vector<CCompCell*> dangling;
        for (int i = 0; i < circuit.GetSize(); ++i) {
            CCompCell* wire = circuit.CellAt(i);
            if (wire && wire->IsShort() &&
                (wire->IsSelfShorted() || PointInAir(circuit, *wire) == 1)) {
                dangling.push_back(wire);
            }
        }
        if (dangling.empty()) {
            return;
        }
        for (CCompCell* wire : dangling) {
            DeleteFromCircuit(wire);
        }
    }
}

// Merges wires of equal orientation that meet at r's second end with no other cell there. For r
// from (0,0) to (2,0) and q from (2,0) to (5,0), r is stretched to (5,0) and q deleted. The scan
// then starts over, as the deletion changes indices and neighbours.
void CElnNetwork::JoinCollinearWires() {
    for (bool joined = true; joined;) {
        joined = false;
        for (int i = 0; i < circuit.GetSize() && !joined; ++i) {
            CCompCell* r = circuit.CellAt(i);
            if (!r || !r->IsShort()) {
                continue;
            }
            CElnArray lists[5];
            circuit.Neighbours(*r, lists);
            if (lists[1].GetSize() != 1) {
                continue;
            }
            auto* q = static_cast<CCompCell*>(lists[1][0]);
            if (!q->IsShort() || q->draw.orientation != r->draw.orientation) {
                continue;
            }
            // r takes q's far end (its second end when q runs on from r).
            const VPoint far =
                Same(q->draw.points[0], r->draw.points[1]) ? q->draw.points[1] : q->draw.points[0];
            r->draw.points[1] = far;
            // Without a main frame or a current circuit window only the end point changes.
            if (mainFrame) {
                VSize grab{0, 0};
                if (QWidget* window = mainFrame->CurrentCircuitWindow(&grab)) {
                    r->MExSetDrawStruct(window, grab, display.drawingFont, far, CompSetCentre0);
                }
            }
            DeleteFromCircuit(q);
            joined = true;
        }
    }
}

// Deletes a wire that meets nothing but wires at both ends once the wires of a copy have been
// contracted. The copy is made anew for each wire tested, so the contraction does not touch the
// circuit itself.
void CElnNetwork::Pass31() {
    for (int i = 0; i < circuit.GetSize(); ++i) {
        CCompCell* wire = circuit.CellAt(i);
        if (!wire || !wire->IsShort()) {
            continue;
        }
        bool reachesNothing = false;
        {
            AllocationCheck check;
            CElnArray copy;
            circuit.Copy(true, copy);
            copy.ContractShorts(wire, 5);
            CElnArray lists[5];
            if (copy.Neighbours(*wire, lists)) {
                reachesNothing = true;
                for (int end = 0; end < 2; ++end) {
                    for (CObject* object : lists[end]) {
                        if (!static_cast<CCompCell*>(object)->IsShort()) {
                            reachesNothing = false;
                        }
                    }
                }
            }
            // The copied cells are deleted before the allocation check is finished, and the block
            // closes before the circuit itself is changed.
            copy.DeleteAll(0);
            EndCheck(check, "Allocation problems during Pass31");
        }
        if (reachesNothing) {
            DeleteFromCircuit(wire);
            // The loop's increment brings this back to 0. Wires already passed are tested again
            // because the deletion may have cut them off.
            i = -1; // again from the first wire
        }
    }
}

// Finds redundant wires on a copy and carries over only their names. If W1 and W2 in series lie
// parallel to a single wire W3, the copy joins the two, records the composite name, and W1 and W2
// are deleted from the circuit while W3 stays.
void CElnNetwork::Pass33() {
    std::vector<std::string> recorded;
    {
        AllocationCheck check;
        CElnArray copy;
        circuit.Copy(true, copy);
        // The two steps feed each other: a joined pair may turn out parallel to another wire, and
        // a removed parallel wire may leave two others in series. The loop ends after a round in
        // which neither changed anything.
        for (;;) {
            const bool joined = JoinSeriesWires(copy);
            const bool removed = RemoveParallelWires(copy, recorded);
            if (!joined && !removed) {
                break;
            }
        }
        copy.DeleteAll(0);
        EndCheck(check, "Allocation problems during Pass33");
    }
    for (const std::string& name : recorded) {
        for (const std::string& member : MemberNames(name)) {
            // The series joins exist only in the copy, so a recorded name is split into its
            // members to find the circuit's own cells; a member that is not found is skipped.
            if (CCompCell* cell = circuit.GetCell(member)) {
                DeleteFromCircuit(cell);
            }
        }
    }
}

// Contracts the wires of a copy and records each cell left with a point that nothing touches. The
// scan goes on after the first find, so that the report names them all; the result is 0 if there
// was one, else 1.
int CElnNetwork::Pass4(std::vector<std::string>& errorNames, std::vector<int>& errorStrings) {
    int status = 1;
    AllocationCheck check;
    CElnArray copy;
    circuit.Copy(true, copy);
    copy.ContractShorts(nullptr, 5);
    for (int i = 0; i < copy.GetSize(); ++i) {
        CCompCell* cell = copy.CellAt(i);
        if (cell && PointInAir(copy, *cell) == 1) {
            status = 0;
            // After the contraction a source whose terminals were joined by wires has both on one
            // point, which makes it a shorted source rather than an unconnected part.
            Record(errorNames, errorStrings, *cell, UnconnectedString(*cell, cell->IsSelfShorted()));
        }
    }
    copy.DeleteAll(0);
    EndCheck(check, "Allocation problems during Pass4");
    return status;
}
