// Wires that follow the parts a student moves or turns: the wires with an
// end on a connection point of the moving cells are taken out of the
// circuit when the move begins, shown from their fixed end to where the
// terminal is now, and laid again as straight or L routes when the parts
// are dropped, joined by the usual rules. A move that is given up puts them
// back as they were.
#pragma once

#include "voltaria/circuit/editstate.h"

#include <memory>
#include <vector>

class CCompCell;
class CElnNetwork;

namespace voltaria::circuit {

class CFollowingWires {
public:
    CFollowingWires();
    ~CFollowingWires();
    CFollowingWires(const CFollowingWires&) = delete;
    CFollowingWires& operator=(const CFollowingWires&) = delete;

    // Takes out of the circuit every wire that is not itself moving and has
    // an end on a connection point of a moving cell. Answers how many.
    int Detach(CElnNetwork& net, const std::vector<CCompCell*>& moving);
    bool Empty() const { return wires_.empty(); }
    // The ids of the wires taken out (the window leaves them out of its
    // saved background).
    std::vector<int32_t> Ids() const;

    // Each wire's route from its fixed end to where its terminal lies now,
    // moved by `shift` (a group whose cells have not moved yet).
    std::vector<std::vector<VPoint>> Routes(VPoint shift = VPoint{0, 0}) const;

    // Lays every wire again along its route, joined and wired as a drawn
    // wire is. False when a route cannot be laid (the caller takes the
    // whole move back). The wires taken out are deleted either way.
    bool Reattach(CElnNetwork& net, const CEditState& edit, const EditView& view);

    // Puts the wires back into the circuit as they were, each at its place
    // in the list.
    void Restore(CElnNetwork& net);

private:
    struct End {
        VPoint fixed{};                  // where a fixed end lies
        const CCompCell* cell = nullptr; // the moving cell the end sits on
        int point = 0;                   // and which of its connection points
    };
    struct Wire {
        std::unique_ptr<CCompCell> cell;
        int index = 0; // its place in the circuit's list
        End ends[2];
    };
    static VPoint Where(const End& end);

    std::vector<Wire> wires_;
};

// The route of a wire from one point to another: straight when they share
// a line, else the L through (to.x, from.y), as a drawn wire first tries it.
std::vector<VPoint> WireRoute(VPoint from, VPoint to);

} // namespace voltaria::circuit
