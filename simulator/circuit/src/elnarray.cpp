/*
 * Holds an ordered list of object pointers and answers the circuit's questions about them: which
 * cell has a name, an id or a place, which cells touch, and which terminal leads to a point. Cells
 * count as connected when their connection points have equal coordinates, so the geometry is also
 * the wiring. Several lists may hold the same pointer, and a list frees nothing when it is
 * destroyed. RemoveAt only drops a pointer, while RemoveCell and DeleteAll also delete the object,
 * so the caller must know which list owns it.
 */
#include "voltaria/circuit/elnarray.h"

#include "voltaria/circuit/circnode.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/compositename.h"
#include "voltaria/platform/messages.h"

#include <algorithm>
#include <typeinfo>
#include <unordered_set>
#include <utility>

VOLT_IMPLEMENT_DYNCREATE(CElnArray, CObject)

namespace {

bool Same(const VPoint& a, const VPoint& b) {
    return a.x == b.x && a.y == b.y;
}

} // namespace

CElnArray::~CElnArray() = default;

int CElnArray::Add(CObject* object) {
    items_.push_back(object);
    return GetSize() - 1;
}

void CElnArray::InsertAt(int index, CObject* object) {
    // An index out of range is pulled to the nearer end: -3 inserts at the front, and anything
    // past the size appends.
    index = std::clamp(index, 0, GetSize());
    items_.insert(items_.begin() + index, object);
}

void CElnArray::RemoveAt(int index, int count) {
    if (index < 0 || count <= 0 || index >= GetSize()) {
        return;
    }
    // A count reaching past the end is cut short: with 5 items, index 3 and count 10, items 3 and
    // 4 go.
    const int last = std::min(GetSize(), index + count);
    items_.erase(items_.begin() + index, items_.begin() + last);
}

CCompCell* CElnArray::CellAt(int index) const {
    // Nearly every element asked for is a plain cell: its exact type is
    // checked first, which is far cheaper than a cast across the cell's two
    // bases.
    CObject* object = GetAt(index);
    if (object && typeid(*object) == typeid(CCompCell)) {
        return static_cast<CCompCell*>(object);
    }
    return dynamic_cast<CCompCell*>(object);
}

int CElnArray::IndexOf(const CObject* object) const {
    for (int i = 0; i < GetSize(); ++i) {
        if (items_[static_cast<size_t>(i)] == object) {
            return i;
        }
    }
    return -1;
}

// The first cell of that name wins; a later duplicate cannot be reached by name.
int CElnArray::IndexOfName(std::string_view name) const {
    for (int i = 0; i < GetSize(); ++i) {
        const CCompCell* cell = CellAt(i);
        if (cell && cell->Name() == name) {
            return i;
        }
    }
    return -1;
}

CCompCell* CElnArray::GetCell(std::string_view name) const {
    const int index = IndexOfName(name);
    return index < 0 ? nullptr : CellAt(index);
}

// Finds the cell that stands for a part, whether on its own or merged into a composite. A
// composite is matched through its member names, not by its full name.
CCompCell* CElnArray::GetCellByMember(std::string_view name) const {
    for (int i = 0; i < GetSize(); ++i) {
        CCompCell* cell = CellAt(i);
        if (!cell) {
            continue;
        }
        if (!cell->IsComposite()) {
            if (cell->Name() == name) {
                return cell;
            }
            continue;
        }
        for (const std::string& member : voltaria::circuit::MemberNames(cell->Name())) {
            if (member == name) {
                return cell;
            }
        }
    }
    return nullptr;
}

// The result is the last object of this list, matching or not, and null for an empty list; the
// matches are in target. As target is emptied first, it must be another list.
CObject* CElnArray::CollectByText(std::string_view text, CElnArray& target) const {
    target.RemoveAll();
    CObject* last = nullptr;
    for (CObject* object : items_) {
        last = object;
        const auto* cell = dynamic_cast<const CCompCell*>(object);
        if (cell && cell->Name().find(text) != std::string::npos) {
            target.Add(object);
        }
    }
    return last;
}

CCompCell* CElnArray::FindById(int32_t cellId) const {
    for (int i = 0; i < GetSize(); ++i) {
        CCompCell* cell = CellAt(i);
        if (cell && cell->draw.cellId == cellId) {
            return cell;
        }
    }
    return nullptr;
}

// The ends match in either order, so a wire drawn from q to p is found too.
CCompCell* CElnArray::FindWire(VPoint p, VPoint q) const {
    for (int i = 0; i < GetSize(); ++i) {
        CCompCell* cell = CellAt(i);
        if (!cell || !cell->IsShort()) {
            continue;
        }
        const VPoint& a = cell->draw.points[0];
        const VPoint& b = cell->draw.points[1];
        if ((Same(a, p) && Same(b, q)) || (Same(a, q) && Same(b, p))) {
            return cell;
        }
    }
    return nullptr;
}

// Finds a wire that p lies strictly inside, so the ends do not count: a vertical wire from (10,20)
// to (10,60) is hit at y 40 but not at 20 or 60. The test relies on points[0] being the end with
// the smaller coordinate.
CCompCell* CElnArray::FindWireAt(VPoint p) const {
    for (int i = 0; i < GetSize(); ++i) {
        CCompCell* cell = CellAt(i);
        if (!cell || !cell->IsShort()) {
            continue;
        }
        const VPoint& a = cell->draw.points[0];
        const VPoint& b = cell->draw.points[1];
        switch (cell->draw.orientation) {
        case 1:
        case 3:
            if (p.x == a.x && a.y < p.y && p.y < b.y) {
                return cell;
            }
            break;
        case 0:
        case 2:
            if (p.y == a.y && a.x < p.x && p.x < b.x) {
                return cell;
            }
            break;
        default:
            break;
        }
    }
    return nullptr;
}

CCircNode* CElnArray::FindNodeAt(int x, int y) const {
    for (CObject* object : items_) {
        auto* node = dynamic_cast<CCircNode*>(object);
        if (node && node->x == x && node->y == y) {
            return node;
        }
    }
    return nullptr;
}

CElnArray& CElnArray::Copy(bool deep, CElnArray& target) const {
    for (CObject* object : items_) {
        const auto* cell = dynamic_cast<const CCompCell*>(object);
        // Only cells are duplicated. Other objects are shared with this list even in a deep copy,
        // and target keeps what it already held.
        target.Add(deep && cell ? new CCompCell(*cell) : object);
    }
    return target;
}

CElnArray& CElnArray::CopyFiltered(bool deep, CElnArray& target, int select,
                                   uint32_t modelId) const {
    for (CObject* object : items_) {
        const auto* cell = dynamic_cast<const CCompCell*>(object);
        // With select 1 the cells of modelId pass, with another value the cells of the other
        // models do. Objects that are not cells are left out either way.
        if (!cell || (cell->modelId == modelId) != (select == 1)) {
            continue;
        }
        target.Add(deep ? new CCompCell(*cell) : object);
    }
    return target;
}

CCompCell* CElnArray::AddCopy(const CCompCell& cell) {
    auto* copy = new CCompCell(cell);
    Add(copy);
    return copy;
}

// Takes the objects of this list out of the other one and then empties this list. Nothing is
// deleted, so the objects must still be owned elsewhere.
void CElnArray::RemoveList(CElnArray& other) {
    for (CObject* object : items_) {
        const int index = other.IndexOf(object);
        if (index >= 0) {
            other.RemoveAt(index);
        }
    }
    RemoveAll();
}

// The search is by pointer, so a copy with the same name is not accepted. On success the cell is
// deleted and the caller's pointer must not be used again.
void CElnArray::RemoveCell(CCompCell* cell) {
    const int index = IndexOf(cell);
    if (index < 0) {
        voltaria::platform::ShowMessage("RemoveCell-Can't find");
        return;
    }
    RemoveAt(index);
    delete cell;
}

void CElnArray::RemoveByName(std::string_view name) {
    for (const std::string& member : voltaria::circuit::MemberNames(name)) {
        if (CCompCell* cell = GetCell(member)) {
            RemoveCell(cell);
        }
    }
}

void CElnArray::MoveToFront(uint32_t modelId, int front) {
    // The stable partition keeps the order inside both groups: R1 W1 R2 W2 with the W cells
    // brought to the front becomes W1 W2 R1 R2. A front other than 1 sends them to the back.
    std::stable_partition(items_.begin(), items_.end(), [modelId, front](CObject* object) {
        const auto* cell = dynamic_cast<const CCompCell*>(object);
        const bool ofModel = cell && cell->modelId == modelId;
        return front == 1 ? ofModel : !ofModel;
    });
}

// Kind only decides which objects are deleted: 0, 1, 2 and 5 delete all of them, 3 and 4 go by
// control kind, and 4 spares 2005. The list is emptied in every case, so spared objects need
// another holder.
void CElnArray::DeleteAll(int kind) {
    std::unordered_set<CObject*> deleted;
    for (CObject* object : items_) {
        // An object may be listed twice. The set stops a second delete, and must be asked before
        // ControlKind() is called on memory already freed.
        if (!object || deleted.count(object)) {
            continue;
        }
        bool remove = false;
        switch (kind) {
        case 0:
        case 1:
        case 2:
        case 5:
            remove = true;
            break;
        case 3:
            remove = object->ControlKind() >= 2001 && object->ControlKind() <= 2005;
            break;
        case 4:
            remove = object->ControlKind() >= 2001 && object->ControlKind() <= 2004;
            break;
        default:
            break;
        }
        if (remove) {
            deleted.insert(object);
            delete object;
        }
    }
    items_.clear();
}

// Fills lists[i] with the cells touching connection point i and returns the cell of this list that
// was used, or null if there is none. The lists only borrow their pointers.
CCompCell* CElnArray::Neighbours(const CCompCell& cell, CElnArray lists[5]) const {
    for (int i = 0; i < 5; ++i) {
        lists[i].RemoveAll();
    }
    // A cell of this very list stands for itself, so that two cells that
    // happen to share a name are still told apart.
    CCompCell* self = Contains(&cell) ? const_cast<CCompCell*>(&cell) : GetCell(cell.Name());
    if (!self) {
        return nullptr;
    }
    // Each other cell's points are compared up to its own count of connection
    // points: counting them by the looked-up cell's model would let a ground
    // (one point) see only the first terminals of the parts wired to it.
    const int count = self->ConnectionPointCount();
    for (int i = 0; i < count; ++i) {
        const VPoint& point = self->draw.points[i];
        // kIntMax marks a point that is not set, and the points after it are not looked at.
        if (point.x == kIntMax || point.y == kIntMax) {
            break;
        }
        for (CObject* object : items_) {
            auto* other = dynamic_cast<CCompCell*>(object);
            if (!other || other == self) {
                continue;
            }
            const int otherCount = other->ConnectionPointCount();
            for (int j = 0; j < otherCount; ++j) {
                if (Same(other->draw.points[j], point)) {
                    // A cell with two points on this spot is added twice, which ContractShorts
                    // depends on.
                    lists[i].Add(other);
                }
            }
        }
    }
    return self;
}

// Removes the wires one at a time by pulling whatever touches end 1 over to end 0. With a wire
// from (0,0) to (10,0), a resistor from (10,0) to (50,0) then starts at (0,0). The excepted cell
// is recognised by name, so it may come from another list; a filter of 5 admits all orientations.
void CElnArray::ContractShorts(const CCompCell* excepted, int orientationFilter) {
    const std::string exceptedName = excepted ? excepted->Name() : std::string();
    for (;;) {
        CCompCell* wire = nullptr;
        // The search starts afresh each round because the last removal shifted the indexes. Each
        // round deletes one wire, so the loop ends.
        for (int i = 0; i < GetSize() && !wire; ++i) {
            CCompCell* cell = CellAt(i);
            if (!cell || !cell->IsShort()) {
                continue;
            }
            if (excepted && cell->Name() == exceptedName) {
                continue;
            }
            if (orientationFilter != 5 && cell->draw.orientation != orientationFilter) {
                continue;
            }
            wire = cell;
        }
        if (!wire) {
            return;
        }
        CElnArray lists[5];
        Neighbours(*wire, lists);
        const VPoint from = wire->draw.points[1];
        const VPoint to = wire->draw.points[0];
        for (CObject* object : lists[1]) {
            auto* other = static_cast<CCompCell*>(object);
            const int count = other->ConnectionPointCount();
            for (int j = 0; j < count; ++j) {
                if (Same(other->draw.points[j], from)) {
                    other->draw.points[j] = to;
                    // One point is moved per entry. A cell with both points here has two entries,
                    // and the second one moves its other point.
                    break;
                }
            }
        }
        RemoveAt(IndexOf(wire));
        delete wire;
    }
}

// Returns the index of the cell's terminal from which (x, y) can be reached, or kIntMax if none
// leads there. The terminals themselves are moved along the circuit: with a cell from (0,0) to
// (40,0) and a wire on to (80,0), target (80,0) moves terminal 1 there and the next round returns
// 1. That alters points and deletes cells, hence the deep copy.
int CElnArray::Cell_To_PntInBrnch(int x, int y, const CCompCell& cell, const VPoint* stops,
                                  int stopCount) const {
    const VPoint target{x, y};
    CElnArray copy;
    Copy(true, copy);
    // Declared after the copy, so it runs before the list goes, on every return.
    struct Cleanup {
        CElnArray& list;
        ~Cleanup() { list.DeleteAll(0); }
    } cleanup{copy};

    CCompCell* s = copy.GetCell(cell.Name());
    if (!s) {
        return kIntMax;
    }
    const int count = s->ConnectionPointCount();
    auto isStop = [&](const VPoint& p) {
        for (int k = 0; k < stopCount; ++k) {
            if (Same(stops[k], p)) {
                return true;
            }
        }
        return false;
    };
    std::vector<std::pair<VPoint, int>> backtrack;
    for (;;) {
        for (int i = 0; i < count; ++i) {
            if (Same(s->draw.points[i], target)) {
                return i;
            }
        }
        CElnArray lists[5];
        copy.Neighbours(*s, lists);
        CCompCell* lastPassed = nullptr;
        for (int j = 0; j < count; ++j) {
            const VPoint here = s->draw.points[j];
            if (here.x == kIntMax) {
                break;
            }
            // A terminal on a stop goes no further, though a target lying on a stop is still
            // found, since the target is tested first.
            if (isStop(here)) {
                continue;
            }
            for (CObject* object : lists[j]) {
                auto* next = static_cast<CCompCell*>(object);
                VPoint far{};
                if (Same(next->draw.points[0], here)) {
                    far = next->draw.points[1];
                } else if (Same(next->draw.points[1], here)) {
                    far = next->draw.points[0];
                } else {
                    continue;
                }
                // Where several cells meet, the place is saved so that a dead end can come back
                // and try another.
                if (lists[j].GetSize() > 1) {
                    backtrack.emplace_back(here, j);
                }
                s->draw.points[j] = far;
                lastPassed = next;
                break;
            }
        }
        if (lastPassed) {
            // A passed cell leaves the copy, so the walk cannot return through it and a later try
            // from the same junction takes a different one.
            copy.RemoveAt(copy.IndexOf(lastPassed));
            delete lastPassed;
            continue;
        }
        if (backtrack.empty()) {
            return kIntMax;
        }
        // At a dead end the terminal goes back to the latest saved junction.
        s->draw.points[backtrack.back().second] = backtrack.back().first;
        backtrack.pop_back();
    }
}
