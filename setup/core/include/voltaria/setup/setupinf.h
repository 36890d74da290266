// Reading the setup INF and the option INFs.
//
// Every failure is shown through the message sink with the program's own
// text and reported as false or an empty result.
#pragma once

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/setupoption.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace voltaria::setup {

inline constexpr std::string_view kProductDefaults = "Product Defaults";
inline constexpr std::string_view kSourceDisksNames = "SourceDisksNames";
inline constexpr std::string_view kOptionsMenu = "Options menu";
inline constexpr std::string_view kProductMembers = "Product members";
inline constexpr std::string_view kRootMark = "%ROOT%";

struct SetupInfo {
    std::string prodTarget;
    bool fullMode = false; // AMODE TRUE
    std::vector<DiskEntry> disks;
};

// [Product Defaults] PROD_TARGET and AMODE, [SourceDisksNames].
std::optional<SetupInfo> ReadSetupInf(const InfFile& inf);
std::vector<DiskEntry> ReadDisks(const InfFile& inf);

// The installation root an option's target field gives.
std::filesystem::path TargetFor(const std::filesystem::path& defaultTarget,
                                std::string_view targetField);

// [Options menu]; an option whose key is in installedKeys is never
// installable. A bad line is reported and the rest of the section ignored.
std::vector<SetupOption> ReadOptions(const InfFile& inf, const std::filesystem::path& defaultTarget,
                                     const std::set<std::string>& installedKeys);

// A new installation root: root products take it, the others keep the last
// component of their folder under it.
void Retarget(std::vector<SetupOption>& options, const std::filesystem::path& defaultTarget);

// The option INF.
bool ReadCopyFiles(const InfFile& inf, SetupOption& option);
std::optional<std::vector<CabinetRef>> ReadProdCab(const InfFile& inf);
std::vector<std::string> ReadProductMembers(const InfFile& inf);

const DiskEntry* FindDisk(const std::vector<DiskEntry>& disks, int number);
const DiskEntry* FindDiskByName(const std::vector<DiskEntry>& disks, std::string_view name);

// printf into a string, for the program's message texts.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace voltaria::setup
