#include "voltaria/setup/setupsession.h"

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/safepath.h"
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
    if (fs::exists(dir / wanted, ec)) {
        return dir / wanted;
    }
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        if (SameText(entry.path().filename().string(), wanted)) {
            return entry.path();
        }
    }
    return dir / wanted;
}

bool ReadList(const platform::Registry& reg, const std::string& key, const std::string& entry,
              std::vector<std::string>& out) {
    const auto count = reg.Get(RegHive::LocalMachine, key, "");
    const auto n = count ? ParseCount(*count) : std::nullopt;
    if (!n || *n > kMaxListEntries) {
        return false;
    }
    out.clear();
    for (unsigned long long i = 0; i < *n; ++i) {
        const auto value = reg.Get(RegHive::LocalMachine, key, entry + std::to_string(i));
        if (!value) {
            return false;
        }
        out.push_back(*value);
    }
    return true;
}

} // namespace

bool SetupSession::IsInstalled(std::string_view key) const {
    for (const SetupOption& p : installed) {
        if (SameText(p.key, key)) {
            return true;
        }
    }
    return false;
}

std::string VersionText(int major, int minor, int build) {
    return Format("%d.%-2.2d.%c", major, minor, char('a' + (build % 26)));
}

bool ReadInstalledProducts(SetupSession& session) {
    session.installed.clear();
    const platform::Registry reg = session.Registry();
    for (const std::string& name : reg.SubKeys(RegHive::LocalMachine, kMakerKey)) {
        const std::string key = std::string(kMakerKey) + "\\" + name;
        SetupOption product;
        product.key = name;
        const auto get = [&](std::string_view value) {
            return reg.Get(RegHive::LocalMachine, key, value);
        };
        const auto displayName = get("DisplayName");
        const auto parent = get("PID");
        const auto files = get("FilesPath");
        const auto shortcutRoot = get("ShrtcutRoot");
        if (!displayName || !parent || !files || !shortcutRoot ||
            !ReadList(reg, key + "\\" + std::string(kShortcutsKey), "Shrt", product.shortcuts)) {
            session.installed.clear();
            return false;
        }
        product.displayName = *displayName;
        product.parentKey = *parent;
        product.targetDir = *files;
        product.shortcutRoot = *shortcutRoot;
        product.version = get("Version").value_or("");
        // Installations made before the record existed have none.
        const std::string filesKey = key + "\\" + std::string(kFilesKey);
        if (reg.KeyExists(RegHive::LocalMachine, filesKey) &&
            !ReadList(reg, filesKey, "File", product.installedFiles)) {
            session.installed.clear();
            return false;
        }
        const std::string launcherKey = key + "\\" + std::string(kLauncherKey);
        if (reg.KeyExists(RegHive::LocalMachine, launcherKey)) {
            const auto dir = reg.Get(RegHive::LocalMachine, launcherKey, "Folder");
            if (!dir || !ReadList(reg, launcherKey, "File", product.launcherFiles)) {
                session.installed.clear();
                return false;
            }
            product.launcherDir = *dir;
        }
        product.selected = SameText(name, session.argumentKey);
        session.installed.push_back(std::move(product));
    }
    return true;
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
    fs::current_path(session.setupDir, ec);
    if (session.debugLog) {
        const fs::path file = session.setupDir / kLogFileName;
        if (!session.log.Open(file)) {
            ShowMessage(Format("%s - Can't open debug log file!", file.string().c_str()));
            return false;
        }
        session.log.Line("Vinst start.\n");
    }
    if (!ReadInstalledProducts(session)) {
        ShowMessage("ReadInstalledProducts error.");
        return false;
    }
    const bool found = session.IsInstalled(session.argumentKey);
    if (found) {
        session.mode = SetupMode::UninstallOne;
    }
    if (start.removal) {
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
    const auto target = SafeRelativePath(
        info->prodTarget.substr(info->prodTarget.find_first_not_of("\\/") == std::string::npos
                                    ? info->prodTarget.size()
                                    : info->prodTarget.find_first_not_of("\\/")));
    if (!target) {
        ShowMessage("Invalid [Product Defaults] section.");
        return false;
    }
    session.defaultTarget = InstallBase() / *target;
    session.disks = info->disks;
    session.mode = info->fullMode ? SetupMode::Full : SetupMode::Short;
    session.installChosen = true;
    session.customOrRemoval = false;
    return true;
}

bool ReadSessionOptions(SetupSession& session) {
    InfFile inf;
    if (!inf.Load(session.setupInf)) {
        ShowMessage(Format("ReadProdDefaults:SetupOpenInfFile: Error:#%u ", 2u));
        return false;
    }
    std::set<std::string> installedKeys;
    for (const SetupOption& p : session.installed) {
        installedKeys.insert(ToUpper(p.key));
    }
    session.options = ReadOptions(inf, session.defaultTarget, installedKeys);
    return true;
}

} // namespace voltaria::setup
