// Process-wide ids of cells, profiles, undo entries and button children.
//
// The counters belong to the application object; until it installs its own
// (SetGlobalIds), a counter set of this library serves. The network's
// allocation checks restart the counter at 0 for the copies one operation
// makes and compare how many ids were handed out with how many cells died.
#pragma once

#include <cstdint>
#include <stdexcept>

namespace voltaria::circuit {

// The calling operation fails with this when the ids are used up.
class OutOfResources : public std::runtime_error {
public:
    OutOfResources() : std::runtime_error("out of system resources") {}
};

class GlobalIds {
public:
    uint32_t nextGlobalId = 0;
    // Holds nextGlobalId while an allocation check counts its own copies from 0.
    uint32_t savedGlobalId = 0;
    // Raised by one whenever a cell, a control profile or a button's push
    // button is destroyed.
    uint32_t destroyedCount = 0;

    // Returns nextGlobalId and increments it. The last id (0xFFFFFFFE, whose
    // successor would be all ones) is never handed out: the message
    // "CVL32EApp::GetGlobalID - Out of system resources !" is shown and
    // OutOfResources thrown instead.
    uint32_t GetGlobalID();
};

// The counters in force.
GlobalIds& AppGlobalIds();
// Installs the application's counters (not owned); null goes back to the
// library's own.
void SetGlobalIds(GlobalIds* ids);

// One allocation check: while it lives, new ids count from 0 and the
// destruction count from 0; Finish compares them and restores the counter.
class AllocationCheck {
public:
    AllocationCheck();
    ~AllocationCheck();
    AllocationCheck(const AllocationCheck&) = delete;
    AllocationCheck& operator=(const AllocationCheck&) = delete;

    // True when every id handed out since the start belongs to an object that
    // has been destroyed again. Restores the parked counter; later calls
    // answer true and change nothing.
    bool Finish();

private:
    bool finished_ = false;
};

} // namespace voltaria::circuit
