// Removing installed products: shortcuts, uninstall entry, registry, files.
//
// Only what an installation recorded is deleted, by the rule of
// saferemoval.h: its files, then the folders it made when they are empty.
// Whatever breaks the rule is refused and reported, and the rest goes on;
// the registry records go last, and stay for a product whose files could
// not all be deleted. Files a user added are kept and listed.
#pragma once

#include "voltaria/setup/setupsession.h"

#include <filesystem>
#include <string>
#include <vector>

namespace voltaria::setup {

class RemoveObserver {
public:
    virtual ~RemoveObserver();
    virtual void ProductStarted(const SetupOption& product, bool first);
    // Steps 1 to 3 enabled, then shown done.
    virtual void StepEnabled(int step);
    virtual void StepDone(int step);
};

// A recorded path left alone: the record that named it, the path, and why.
struct Refusal {
    std::string record;
    std::string path;
    std::string why;
    std::string Text() const;
};

struct RemovalReport {
    bool ok = true;
    // Files found in an installation folder that no installation recorded.
    std::vector<std::string> keptFiles;
    // Recorded paths left alone because deleting them would break the rule
    // of saferemoval.h.
    std::vector<Refusal> refused;
};

RemovalReport RemoveSelected(SetupSession& session, RemoveObserver& observer);

// The installed products that belong to a selected main product (their PID
// is its key) and are not selected themselves: a main product goes with
// them, the unattended removal selects them, the wizard asks first.
std::vector<SetupOption*> SubProductsLeft(SetupSession& session);

// A folder no removal may empty: the root, the home folder or one of its
// parents, a folder directly below the root.
bool IsProtectedFolder(const std::filesystem::path& folder);

// Adds a folder to the list of folders to delete, keeping the list free of
// nested entries: entries inside it go, and it is not added when an entry
// holds it.
void AddFolderToDelete(std::vector<std::filesystem::path>& folders,
                       const std::filesystem::path& folder);

} // namespace voltaria::setup
