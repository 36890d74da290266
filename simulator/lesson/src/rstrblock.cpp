/*
 * Resets a restriction block to its starting state and finds command ids in a list.
 */
#include "voltaria/lesson/rstrblock.h"

VOLT_IMPLEMENT_DYNAMIC(CRstrBlock, CObject)

CRstrBlock::CRstrBlock(voltaria::platform::ScreenSize screen, int modelCount) {
    Clear(screen, modelCount);
}

void CRstrBlock::Clear(voltaria::platform::ScreenSize screen, int modelCount) {
    headerValue = 0;
    readOnlyMark = 1;
    restrictedCommands.clear();
    allowedModels.clear();
    // Fills in positions, not model ids: a count of 3 gives 0, 1, 2, and a count of 0 gives an
    // empty list.
    for (int i = 0; i < modelCount; ++i) {
        allowedModels.push_back(static_cast<uint32_t>(i));
    }
    storedPosition = VPoint{screen.width - 100, screen.height / 3};
}

int CRstrBlock::IndexOfCommand(uint32_t id, const std::vector<uint32_t>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i] == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
