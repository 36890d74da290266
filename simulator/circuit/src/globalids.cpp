/*
 * Hands out ids from one current counter object, which a caller may replace with its own, and lets
 * an AllocationCheck restart that counter for a while to compare ids handed out with
 * destroyedCount.
 */
#include "voltaria/circuit/globalids.h"

#include "voltaria/platform/messages.h"

namespace voltaria::circuit {
namespace {

GlobalIds g_libraryIds;
GlobalIds* g_ids = &g_libraryIds;

} // namespace

uint32_t GlobalIds::GetGlobalID() {
    if (nextGlobalId >= 0xFFFFFFFEu) {
        platform::ShowMessage("CVL32EApp::GetGlobalID - Out of system resources !");
        throw OutOfResources();
    }
    return nextGlobalId++;
}

GlobalIds& AppGlobalIds() {
    return *g_ids;
}

void SetGlobalIds(GlobalIds* ids) {
    g_ids = ids ? ids : &g_libraryIds;
}

AllocationCheck::AllocationCheck() {
    GlobalIds& ids = AppGlobalIds();
    ids.savedGlobalId = ids.nextGlobalId;
    ids.nextGlobalId = 0;
    ids.destroyedCount = 0;
}

AllocationCheck::~AllocationCheck() {
    Finish();
}

bool AllocationCheck::Finish() {
    // The destructor calls this again after an explicit Finish; a second restore would set the
    // counter to 0.
    if (finished_) {
        return true;
    }
    finished_ = true;
    GlobalIds& ids = AppGlobalIds();
    const bool balanced = ids.nextGlobalId == ids.destroyedCount;
    ids.nextGlobalId = ids.savedGlobalId;
    ids.savedGlobalId = 0;
    ids.destroyedCount = 0;
    return balanced;
}

} // namespace voltaria::circuit
