/*
 * Prepares a setup run: it interprets the command argument, opens the log if asked to, loads the
 * records of installed products from the registry and, for an installation, reads the INF beside
 * the program. The session object carries the results from one call to the next. StartSession has
 * to come first, because it sets the argument key that ReadInstalledProducts compares and the INF
 * path and default target that ReadSessionOptions needs. A removal returns before the INF is
 * looked for, so it does not set those two.
 */
#include "voltaria/setup/setupsession.h"

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/safepath.h"
#include "voltaria/setup/saferemoval.h"
#include "voltaria/setup/setupinf.h"

#include "voltaria/platform/messages.h"

#include <set>
#include <system_error>

#include <unistd.h>

namespace voltaria::setup {
namespace {

namespace fs = std::filesystem;
using platform::RegHive;
using platform::ShowMessage;

// More entries than this in one list is a damaged record.
constexpr unsigned long long kMaxListEntries = 100000;

// The INF beside the program, named like it, found without regard to case
// (media written elsewhere may spell it VSETUP.INF).
fs::path FindSetupInf(const fs::path& dir, const std::string& stem) {
    const std::string wanted = stem + ".inf";
    std::error_code ec;
    // The exact spelling is tried first, which spares the scan of the folder in the usual case.
    if (fs::exists(dir / wanted, ec)) {
        return dir / wanted;
    }
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (SameText(entry.path().filename().string(), wanted)) {
            return entry.path();
        }
    }
    // With no match the expected path is returned all the same, and the failure shows when
    // StartSession tries to load it.
    return dir / wanted;
}

} // namespace

bool SetupSession::IsInstalled(std::string_view key) const {
    // ReadInstalledProducts leaves damaged records out of this list, so a product with such a
    // record counts as not installed here.
    for (const SetupOption& p : installed) {
        if (SameText(p.key, key)) {
            return true;
        }
    }
    return false;
}

bool ReadRecordList(const platform::Registry& reg, const std::string& key, std::string_view entry,
                    std::vector<std::string>& out, std::string& why) {
    // The count is the value with the empty name, and the entries are numbered from 0: with a
    // count of 2 and the entry name "Shrt", both Shrt0 and Shrt1 must exist.
    const auto count = reg.Get(RegHive::LocalMachine, key, "");
    const auto n = count ? ParseCount(*count) : std::nullopt;
    if (!n || *n > kMaxListEntries) {
        why = key + ": the count \"" + PrintablePath(count.value_or("")) + "\" is not valid";
        return false;
    }
    // A rejected count leaves the caller's list untouched, but a missing entry further down leaves
    // it partly filled, so it must not be used after false.
    out.clear();
    for (unsigned long long i = 0; i < *n; ++i) {
        const std::string name = std::string(entry) + std::to_string(i);
        auto value = reg.Get(RegHive::LocalMachine, key, name);
        if (!value) {
            why = key + ": " + name + " is missing (the count says " + *count + ")";
            return false;
        }
        out.push_back(std::move(*value));
    }
    return true;
}

bool WriteRecordList(platform::Registry& reg, const std::string& key, std::string_view entry,
                     const std::vector<std::string>& items) {
    // The old key goes first, or two items written over five would leave entries 2 to 4 behind.
    // The count is set before the items, so a write that stops halfway leaves a list that
    // ReadRecordList rejects, not a short one that looks whole. Other values kept under the same
    // key have to be written after this call.
    if (!reg.DeleteTree(RegHive::LocalMachine, key) ||
        !reg.Set(RegHive::LocalMachine, key, "", std::to_string(items.size()))) {
        return false;
    }
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!reg.Set(RegHive::LocalMachine, key, std::string(entry) + std::to_string(i),
                     items[i])) {
            return false;
        }
    }
    return true;
}

namespace {

// One product's record; false, with the reason, when it is damaged.
bool ReadProduct(const platform::Registry& reg, const std::string& name, SetupOption& product,
                 std::string& why) {
    const std::string key = std::string(kMakerKey) + "\\" + name;
    // The product is filled in step by step, so after false it may be half read and has to be
    // dropped, as ReadInstalledProducts does.
    product.key = name;
    const auto get = [&](std::string_view value) {
        return reg.Get(RegHive::LocalMachine, key, value);
    };
    const auto displayName = get("DisplayName");
    const auto parent = get("PID");
    const auto files = get("FilesPath");
    const auto shortcutRoot = get("ShrtcutRoot");
    if (!displayName || !parent || !files || !shortcutRoot) {
        why = key + ": DisplayName, PID, FilesPath or ShrtcutRoot is missing";
        return false;
    }
    // Unlike the lists further down, this one is required: a product without shortcuts still needs
    // its record, with a count of 0.
    if (!ReadRecordList(reg, key + "\\" + std::string(kShortcutsKey), "Shrt", product.shortcuts,
                        why)) {
        return false;
    }
    product.displayName = *displayName;
    product.parentKey = *parent;
    product.targetDir = *files;
    product.shortcutRoot = *shortcutRoot;
    product.version = get("Version").value_or("");
    // Installations made before a record existed have none.
    const auto optionalList = [&](const std::string& listKey, std::string_view entry,
                                  std::vector<std::string>& out, bool* found) {
        const bool exists = reg.KeyExists(RegHive::LocalMachine, listKey);
        if (found) {
            *found = exists;
        }
        // An absent key counts as success and leaves the list as it was. A key that exists must
        // hold a complete list, otherwise the whole product is damaged.
        return !exists || ReadRecordList(reg, listKey, entry, out, why);
    };
    // foldersRecorded keeps apart two cases that both give an empty folder list: no record at all,
    // and a record with no folders in it.
    if (!optionalList(key + "\\" + std::string(kFilesKey), "File", product.installedFiles,
                      nullptr) ||
        !optionalList(key + "\\" + std::string(kFoldersKey), "Folder", product.folders,
                      &product.foldersRecorded)) {
        return false;
    }
    const std::string launcherKey = key + "\\" + std::string(kLauncherKey);
    if (reg.KeyExists(RegHive::LocalMachine, launcherKey)) {
        const auto dir = reg.Get(RegHive::LocalMachine, launcherKey, "Folder");
        if (!dir) {
            why = launcherKey + ": Folder is missing";
            return false;
        }
        // The launcher key holds the count and the File entries next to its single Folder value.
        // The numbered folder entries lie in a subkey of their own.
        if (!ReadRecordList(reg, launcherKey, "File", product.launcherFiles, why) ||
            !optionalList(launcherKey + "\\" + std::string(kFoldersKey), "Folder",
                          product.launcherFolders, nullptr)) {
            return false;
        }
        product.launcherDir = *dir;
    }
    return true;
}

} // namespace

void ReadInstalledProducts(SetupSession& session) {
    session.installed.clear();
    const platform::Registry reg = session.Registry();
    for (const std::string& name : reg.SubKeys(RegHive::LocalMachine, kMakerKey)) {
        SetupOption product;
        std::string why;
        if (!ReadProduct(reg, name, product, why)) {
            // One damaged record must not stop the others from installing
            // and removing; it stays as it is, for a look by hand.
            ShowMessage("The record of " + PrintablePath(name) + " is damaged and is left alone (" +
                        why + ").");
            continue;
        }
        // Relies on argumentKey being set already, which is why StartSession settles the argument
        // before it calls this function.
        product.selected = SameText(name, session.argumentKey);
        session.installed.push_back(std::move(product));
    }
}

bool StartSession(SetupSession& session, const StartOptions& start) {
    if (SameText(start.argument, "debug")) {
        session.debugLog = true;
        session.argumentKey = "NONE";
    } else {
        session.argumentKey = start.argument.empty() ? "NONE" : start.argument;
    }
    session.setupDir = NormalPath(start.program).parent_path();
    std::error_code ec;
    // The error code keeps a failure from throwing; it is not looked at, and the session goes on.
    fs::current_path(session.setupDir, ec);
    if (session.debugLog) {
        const fs::path file = session.setupDir / kLogFileName;
        if (!session.log.Open(file)) {
            // A log that cannot be opened ends the run, but only when one was asked for.
            ShowMessage(Format("%s - Can't open debug log file!", file.string().c_str()));
            return false;
        }
        session.log.Line("Vinst start.\n");
    }
    ReadInstalledProducts(session);
    const bool found = session.IsInstalled(session.argumentKey);
    if (found) {
        session.mode = SetupMode::UninstallOne;
    }
    if (start.removal) {
        // A product named that is not installed is refused, never taken for
        // "choose" or "all"; with no name the wizard offers the choice.
        if (!start.argument.empty() && !found) {
            ShowMessage(PrintablePath(start.argument) + " is not installed.");
            return false;
        }
        session.mode = found ? SetupMode::UninstallOne : SetupMode::UninstallChoice;
        session.installChosen = false;
        session.customOrRemoval = true;
        return true;
    }
    session.setupInf = FindSetupInf(session.setupDir, NormalPath(start.program).stem().string());
    InfFile inf;
    if (!inf.Load(session.setupInf)) {
        ShowMessage(Format("InitInfoPath:SetupOpenInfFile - Error:#%u ", 2u));
        return false;
    }
    const auto info = ReadSetupInf(inf);
    if (!info) {
        return false;
    }
    // Leading separators are cut off so that the target stays relative: \Apps\Demo becomes
    // Apps\Demo. If the text has nothing but separators, find_first_not_of gives npos, and
    // substr(npos) would throw; starting at size() gives an empty string instead.
    const auto target = SafeRelativePath(
        info->prodTarget.substr(info->prodTarget.find_first_not_of("\\/") == std::string::npos
                                    ? info->prodTarget.size()
                                    : info->prodTarget.find_first_not_of("\\/")));
    if (!target) {
        ShowMessage("Invalid [Product Defaults] section.");
        return false;
    }
    // The right side has to be relative here, because the path operator / drops its left side when
    // the right one is absolute.
    session.defaultTarget = InstallBase() / *target;
    session.disks = info->disks;
    session.mode = info->fullMode ? SetupMode::Full : SetupMode::Short;
    session.installChosen = true;
    session.customOrRemoval = false;
    return true;
}

bool ReadSessionOptions(SetupSession& session) {
    InfFile inf;
    // The INF is loaded afresh, since the one StartSession read was local to that function.
    if (!inf.Load(session.setupInf)) {
        ShowMessage(Format("ReadProdDefaults:SetupOpenInfFile: Error:#%u ", 2u));
        return false;
    }
    std::set<std::string> installedKeys;
    for (const SetupOption& p : session.installed) {
        // The set compares byte for byte, so the keys are brought to upper case: Demo and DEMO
        // become one entry.
        installedKeys.insert(ToUpper(p.key));
    }
    session.options = ReadOptions(inf, session.defaultTarget, installedKeys);
    return true;
}

} // namespace voltaria::setup
