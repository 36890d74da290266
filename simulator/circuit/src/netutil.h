// Small helpers shared by the network's passes.
#pragma once

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnarray.h"
#include "voltmdls/records.h"

#include <string>
#include <string_view>
#include <vector>

namespace voltaria::circuit::detail {

inline bool Same(const VPoint& a, const VPoint& b) {
    return a.x == b.x && a.y == b.y;
}

// The connection description the model library reads, made from five
// neighbour lists; it points into this object, which must outlive its use.
class ConDescript {
public:
    explicit ConDescript(const CElnArray lists[5]);
    const _strCONDESCRIPT* Get() const { return &descript_; }

private:
    std::vector<void*> items_[5];
    _strCONDESCRIPT descript_{};
};

// The same given by counts alone: how many other cells each connection
// point reaches. The connection check reads no more than that, so the
// checks that ask it of every cell of a circuit need not list the
// neighbours (thousands on the points of a wide parallel group).
class ConnectionCounts {
public:
    void Set(int i, int count) { descript_.lists[i].count = count; }
    const _strCONDESCRIPT* Get() const { return &descript_; }

private:
    _strCONDESCRIPT descript_{};
};

// 1 when the cell has a connection point that nothing in the list touches.
int PointInAir(const CElnArray& list, const CCompCell& cell);

// The report text of a cell that meets no other cell once the wires are
// contracted: a source whose two terminals meet only each other (`endsJoined`)
// is shorted by a wire; anything else is not connected.
int UnconnectedString(CCompCell& cell, bool endsJoined);

// Moves the connection point of `cell` that lies on `from` (the first such,
// among the cell's own connection points) to `to`.
void MovePoint(CCompCell& cell, const VPoint& from, const VPoint& to);

// r absorbs its series neighbour p at r's end j, as the series merges do:
// r's end j moves to p's far end and r takes the series name of the two.
// False (and nothing changed) when p does not sit on r's end j.
bool AbsorbInSeries(CCompCell& r, int j, const CCompCell& p);

// A condition of the circuit that an analysis attempt cannot handle (a name
// the composite names cannot hold, a cell no walk reaches). Inside an
// attempt it ends the attempt with a report line (the attempt catches
// AnalysisFault); anywhere else it is the internal error it always was.
struct AnalysisFault {
    std::string text;
};
[[noreturn]] void FailAttempt(std::string_view text);

// Marks the span of an attempt in which FailAttempt throws.
class AttemptScope {
public:
    AttemptScope();
    ~AttemptScope();
    AttemptScope(const AttemptScope&) = delete;
    AttemptScope& operator=(const AttemptScope&) = delete;
};

} // namespace voltaria::circuit::detail
