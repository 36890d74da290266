// The state of one run of the setup program, without any window.
#pragma once

#include "voltaria/setup/setupenv.h"
#include "voltaria/setup/setuplog.h"
#include "voltaria/setup/setupoption.h"

#include "voltaria/platform/registry.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voltaria::setup {

enum class SetupMode { Full, Short, UninstallOne, UninstallChoice };

// Registry keys and values (HKEY_LOCAL_MACHINE unless said otherwise).
inline constexpr std::string_view kMakerKey = "SOFTWARE\\Ohmlab";
inline constexpr std::string_view kUninstallKey =
    "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL";
inline constexpr std::string_view kShortcutsKey = "Shortcuts";
// The record of installed files, written before anything is copied.
inline constexpr std::string_view kFilesKey = "Files";
// The folders an installation made (below the Files key's folder).
inline constexpr std::string_view kFoldersKey = "Folders";
// The launcher files a product keeps for the others, and where they lie.
inline constexpr std::string_view kLauncherKey = "Launcher";
inline constexpr std::string_view kUninstallPrefix = "I-"; // string 135
inline constexpr std::string_view kPurgerName = "purger";
inline constexpr std::string_view kLauncherFolder = "UNINST";
inline constexpr std::string_view kSetupProgramName = "vsetup";

struct SetupSession {
    std::filesystem::path setupDir;
    std::filesystem::path setupInf;
    bool debugLog = false;
    std::string argumentKey = "NONE";
    std::filesystem::path defaultTarget;
    std::vector<DiskEntry> disks;
    int currentDisk = 1;
    std::vector<SetupOption> options;
    std::vector<SetupOption> installed;
    SetupMode mode = SetupMode::Short;
    bool installChosen = true;    // flags bit 0x10000
    bool customOrRemoval = false; // flags bit 2
    bool result = false;
    std::string version;
    // The desktop's caches could not be brought up to date (their tools are
    // missing): the lesson type works after the next login.
    bool restartNeeded = false;
    // Where registry, menus and document type go; chosen from the target
    // when not set.
    std::optional<SetupEnv> env;
    SetupLog log;

    SetupEnv Env() const { return env ? *env : SetupEnv::ForTarget(defaultTarget); }
    platform::Registry Registry() const { return platform::Registry(Env().registryRoot); }
    bool IsInstalled(std::string_view key) const;
};

// The product's version, the project's (as the package has it).
inline constexpr std::string_view kProductVersion = VOLTARIA_VERSION;

// Start-up without the windows: the command line (debug, or a product key),
// setupDir, the log, the installed products, the setup INF. False when the
// program has to end (the message has been shown).
struct StartOptions {
    std::filesystem::path program; // the setup program's own path
    std::string argument;          // the first argument, may be empty
    bool removal = false;          // started by the launcher to remove
};
bool StartSession(SetupSession& session, const StartOptions& start);
// [Options menu] of the setup INF, again.
bool ReadSessionOptions(SetupSession& session);
// Installed products into session.installed. A damaged product record is
// left out with a message naming it; the others are read.
void ReadInstalledProducts(SetupSession& session);

// A list kept as a key of its own: "@" the count, <entry>0... the items.
// Reading fails, with the reason, on a count that is no number, too large,
// or larger than the items there are.
bool ReadRecordList(const platform::Registry& reg, const std::string& key, std::string_view entry,
                    std::vector<std::string>& out, std::string& why);
// Replaces the key with the list (no stale tail of a longer one).
bool WriteRecordList(platform::Registry& reg, const std::string& key, std::string_view entry,
                     const std::vector<std::string>& items);

} // namespace voltaria::setup
