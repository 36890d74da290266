// What a lesson withholds: commands, components, saving under its own name.
#pragma once

#include "voltaria/circuit/object.h"
#include "voltaria/platform/screen.h"
#include "voltmdls/records.h"

#include <cstdint>
#include <vector>

// "Back to the teacher": restricted whenever no student test runs, and never
// stored in a lesson.
inline constexpr uint32_t kCmdBackToTeacher = 32788;

class CRstrBlock : public CObject {
    VOLT_DECLARE_DYNAMIC(CRstrBlock)
public:
    // Cleared for a screen of that size and a model table of that length.
    CRstrBlock(voltaria::platform::ScreenSize screen, int modelCount);

    // headerValue 0, read-only, nothing restricted, every model allowed,
    // storedPosition (screen width - 100, screen height / 3).
    void Clear(voltaria::platform::ScreenSize screen, int modelCount);

    // Linear search; -1 when absent.
    static int IndexOfCommand(uint32_t id, const std::vector<uint32_t>& list);
    bool IsRestricted(uint32_t id) const { return IndexOfCommand(id, restrictedCommands) >= 0; }

    int32_t headerValue = 0;
    std::vector<uint32_t> restrictedCommands;
    uint8_t readOnlyMark = 1;
    // Indices into the application's model id table, in bar order.
    std::vector<uint32_t> allowedModels;
    VPoint storedPosition{};
};
