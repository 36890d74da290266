// The records the setup program works with: disks, options and what an
// option installs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace voltaria::setup {

struct DiskEntry {
    std::string description; // shown in the disk prompt
    std::string name;        // matched against the disk a cabinet asks for
    int number = -1;
};

struct CabinetRef {
    std::string file;
    int disk = -1;
};

// One installable option, or one installed product read back from the
// registry.
struct SetupOption {
    std::string displayName;
    std::string sectionName;
    std::string infName;
    std::string key;
    std::string parentKey;
    std::string targetField; // the option line's target, kept to recompute targetDir
    std::filesystem::path targetDir;
    int diskNumber = -1;
    bool selected = false;
    bool installable = false;

    std::vector<CabinetRef> cabinets;
    std::size_t currentCabinet = 0;
    std::filesystem::path shortcutRoot;
    std::vector<std::string> shortcuts; // folders and entries, in creation order
    std::vector<std::string> copyFiles;
    std::vector<std::uint64_t> copySizes;
    std::vector<std::string> installedFiles; // full paths
    // The folders the installation made at or below targetDir, so that
    // removal takes those and no folder of the user's.
    std::vector<std::string> folders;
    // False for a record written before folders were recorded: its removal
    // takes the folders that held recorded files.
    bool foldersRecorded = false;
    // The launcher (purger and the setup program in UNINST) that a removed
    // product left to this one, so that the last removal takes it along.
    std::vector<std::string> launcherFiles;
    std::vector<std::string> launcherFolders;
    std::filesystem::path launcherDir;
    std::filesystem::path mainProgram;
    std::string version; // installed products only

    bool IsRoot() const { return key == parentKey; }
};

} // namespace voltaria::setup
