// The list type of the circuit core: an ordered list of object pointers.
//
// It holds cells, branches, nodes, report messages and output controls. The
// list never owns its elements by itself: emptying or destroying it leaves
// them alive; only the operations that say "delete" destroy elements. The
// cell operations skip elements that are not cells.
#pragma once

#include "voltaria/circuit/object.h"
#include "voltmdls/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CCompCell;
class CCircNode;

class CElnArray : public CObject {
    VOLT_DECLARE_DYNCREATE(CElnArray)
public:
    CElnArray() = default;
    // Copies the pointers, never the elements.
    CElnArray(const CElnArray&) = default;
    CElnArray& operator=(const CElnArray&) = default;
    ~CElnArray() override;

    // Plain list handling.
    int GetSize() const { return static_cast<int>(items_.size()); }
    bool IsEmpty() const { return items_.empty(); }
    CObject* GetAt(int index) const { return items_[static_cast<size_t>(index)]; }
    CObject*& operator[](int index) { return items_[static_cast<size_t>(index)]; }
    CObject* operator[](int index) const { return items_[static_cast<size_t>(index)]; }
    void SetAt(int index, CObject* object) { items_[static_cast<size_t>(index)] = object; }
    int Add(CObject* object);
    void InsertAt(int index, CObject* object);
    void RemoveAt(int index, int count = 1);
    void RemoveAll() { items_.clear(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The element as a cell; null when it is something else.
    CCompCell* CellAt(int index) const;

    int IndexOf(const CObject* object) const;
    bool Contains(const CObject* object) const { return IndexOf(object) >= 0; }
    int IndexOfName(std::string_view name) const;
    CCompCell* GetCell(std::string_view name) const;
    // The first cell named so, or whose composite name has it as a member.
    CCompCell* GetCellByMember(std::string_view name) const;
    // Empties `target` and appends every cell whose name contains `text`;
    // returns the last element visited (null for an empty list).
    CObject* CollectByText(std::string_view text, CElnArray& target) const;
    CCompCell* FindById(int32_t cellId) const;
    // The first short with the two ends p and q, in either order.
    CCompCell* FindWire(VPoint p, VPoint q) const;
    // The first short of orientation 0 to 3 that passes through the point
    // strictly between its ends (taken in stored order).
    CCompCell* FindWireAt(VPoint p) const;
    // On a node list: the first node on the point.
    CCircNode* FindNodeAt(int x, int y) const;

    // Appends every element to `target`; with `deep`, a new copy of each cell
    // instead of the cell (other elements are appended as they are).
    CElnArray& Copy(bool deep, CElnArray& target) const;
    // As Copy, for the cells whose model id equals `modelId` (select 1) or
    // differs from it (select 0).
    CElnArray& CopyFiltered(bool deep, CElnArray& target, int select, uint32_t modelId) const;
    // Appends a new copy of the cell and returns it.
    CCompCell* AddCopy(const CCompCell& cell);
    // Removes every element of this list from `other` and empties this list.
    void RemoveList(CElnArray& other);
    // Deletes the cell and removes it from the list; a cell that is not listed
    // is reported ("RemoveCell-Can't find") and nothing changes.
    void RemoveCell(CCompCell* cell);
    // RemoveCell of the cell of each member name (names not found are skipped).
    void RemoveByName(std::string_view name);
    // Stable reordering: the cells of the model first (front 1) or last.
    void MoveToFront(uint32_t modelId, int front);
    // Deletes elements and empties the list. Kinds 0, 1, 2 and 5 delete every
    // element; 3 (a lesson's control profiles) deletes controls of kind 2001 to
    // 2005, 4 (a view's control windows) those of kind 2001 to 2004; any other
    // kind deletes nothing.
    void DeleteAll(int kind);

    // Connectivity (cells only).
    // Empties the five lists and fills list i with the other cells that have a
    // connection point on connection point i of the cell; the cell is looked
    // up here by name. Returns the cell found, or null.
    CCompCell* Neighbours(const CCompCell& cell, CElnArray lists[5]) const;
    // Replaces wires by the identification of their end points: each short
    // (but the excepted one, by name, and only those of the orientation unless
    // the filter is 5) is deleted after the cells on its second end have
    // moved that point to its first end.
    void ContractShorts(const CCompCell* excepted, int orientationFilter);
    // The index of the cell's connection point (0 or 1) that leads to (x, y)
    // along the cells of this list without passing the stop points; INT_MAX
    // when there is no such path.
    int Cell_To_PntInBrnch(int x, int y, const CCompCell& cell, const VPoint* stops,
                           int stopCount) const;

private:
    std::vector<CObject*> items_;
};
