// Installing the selected options: copy from the cabinets, search the main
// program, shortcuts, registry, uninstall entry.
#pragma once

#include "voltaria/setup/setupsession.h"

#include <cstdint>
#include <optional>

namespace voltaria::setup {

// What the installing page shows; the unattended mode ignores most of it.
class InstallObserver {
public:
    virtual ~InstallObserver();
    virtual void OptionStarted(const SetupOption& option);
    // Steps 1 to 3: enabled (text no longer grey), then done (check icon).
    virtual void StepEnabled(int step);
    virtual void StepDone(int step);
    virtual void ProgressRange(std::uint64_t total);
    virtual void Progress(std::uint64_t done);
    // The disk prompt, shown only when fileSought is not in proposed: the
    // folder the user confirms, or nothing when cancelled.
    virtual std::optional<std::filesystem::path>
    PromptForDisk(const DiskEntry& disk, const std::string& fileSought,
                  const std::filesystem::path& proposed);
};

// Every selected, installable option in order; stops at the first failure.
bool InstallSelected(SetupSession& session, InstallObserver& observer);
bool InstallOption(SetupSession& session, SetupOption& option, InstallObserver& observer);

} // namespace voltaria::setup
