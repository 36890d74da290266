// Removing installed products: shortcuts, uninstall entry, registry, files.
//
// Only what an installation recorded is deleted: its files (never through a
// link), then the folders they leave empty. Roots, the home folder and its
// parents are refused; files a user added are kept and listed.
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

struct RemovalReport {
    bool ok = true;
    // Files found in an installation folder that no installation recorded.
    std::vector<std::string> keptFiles;
    // Folders or files left alone because removing them would be unsafe.
    std::vector<std::string> refused;
};

RemovalReport RemoveSelected(SetupSession& session, RemoveObserver& observer);

// A folder no removal may empty: the root, the home folder or one of its
// parents, a folder directly below the root.
bool IsProtectedFolder(const std::filesystem::path& folder);

// Adds a folder to the list of folders to delete, keeping the list free of
// nested entries: entries inside it go, and it is not added when an entry
// holds it.
void AddFolderToDelete(std::vector<std::filesystem::path>& folders,
                       const std::filesystem::path& folder);

} // namespace voltaria::setup
