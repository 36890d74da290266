#include "voltaria/setup/remover.h"

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/safepath.h"
#include "voltaria/setup/setupinf.h"
#include "voltaria/setup/xdgentries.h"

#include "voltaria/platform/messages.h"
#include "voltaria/platform/settings.h"

#include <algorithm>
#include <cerrno>
#include <set>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::setup {
namespace {

namespace fs = std::filesystem;
using platform::RegHive;
using platform::ShowMessage;

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           SameText(text.substr(text.size() - suffix.size()), suffix);
}

// True when some folder between root (excluded) and path (excluded) is a
// link, or path lies outside root: then the path must not be touched.
bool ReachedThroughLink(const fs::path& root, const fs::path& path) {
    if (!PathContains(root, path)) {
        return true;
    }
    const fs::path relative = NormalPath(path).lexically_relative(NormalPath(root));
    fs::path at = NormalPath(root);
    auto it = relative.begin();
    for (std::size_t i = 0, n = std::distance(relative.begin(), relative.end()); i + 1 < n;
         ++i, ++it) {
        at /= *it;
        if (IsLink(at)) {
            return true;
        }
    }
    return false;
}

// True when the folder holds a file (or a link) at any depth; links to
// folders are not entered.
bool HoldsFile(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_symlink(ec) || !entry.is_directory(ec) || HoldsFile(entry.path())) {
            return true;
        }
    }
    return false;
}

// Removes a tree of folders that holds no file.
void RemoveEmptyTree(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_symlink(ec) && entry.is_directory(ec)) {
            RemoveEmptyTree(entry.path());
        }
    }
    ::rmdir(folder.c_str());
}

void ListFiles(const fs::path& folder, std::vector<std::string>& out) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!entry.is_symlink(ec) && entry.is_directory(ec)) {
            ListFiles(entry.path(), out);
        } else {
            out.push_back(entry.path().string());
        }
    }
}

class Removal {
public:
    Removal(SetupSession& session, RemoveObserver& observer)
        : s_(session), obs_(observer), env_(session.Env()), reg_(env_.registryRoot) {}

    RemovalReport Run();

private:
    void Product(const SetupOption& product);
    void Shortcuts(const SetupOption& product);
    void DocumentType();
    void Files();
    bool Staying(const fs::path& path) const;

    SetupSession& s_;
    RemoveObserver& obs_;
    SetupEnv env_;
    platform::Registry reg_;
    RemovalReport report_;
    std::vector<fs::path> directoriesToDelete_;
    fs::path launcherDir_;
};

RemovalReport Removal::Run() {
    bool first = true;
    for (const SetupOption& product : s_.installed) {
        if (product.selected) {
            obs_.ProductStarted(product, first);
            first = false;
            Product(product);
        }
    }
    obs_.StepEnabled(3);
    Files();
    obs_.StepDone(3);
    obs_.StepDone(1);
    return report_;
}

void Removal::Product(const SetupOption& p) {
    obs_.StepEnabled(1);
    obs_.StepDone(1);
    obs_.StepEnabled(2);
    Shortcuts(p);
    reg_.DeleteTree(RegHive::LocalMachine, std::string(kUninstallKey) + "\\" + p.key);

    std::error_code ec;
    // The folder that holds the launcher: the product's own or its parent.
    if (launcherDir_.empty() && !p.targetDir.empty()) {
        if (fs::is_directory(p.targetDir / kLauncherFolder, ec)) {
            launcherDir_ = p.targetDir;
        } else if (fs::is_directory(p.targetDir.parent_path() / kLauncherFolder, ec)) {
            launcherDir_ = p.targetDir.parent_path();
        }
    }
    if (!p.targetDir.empty()) {
        AddFolderToDelete(directoriesToDelete_, p.targetDir);
    }

    if (p.IsRoot()) {
        DocumentType();
        reg_.DeleteTree(RegHive::ClassesRoot, "Applications\\" + p.parentKey + ".EXE");
        reg_.DeleteTree(RegHive::LocalMachine,
                        "SOFTWARE\\CLASSES\\APPLICATIONS\\" + p.parentKey + ".EXE");
        // The simulator's settings (HKEY_CURRENT_USER\SOFTWARE\Ohmlab\VLS).
        reg_.DeleteTree(RegHive::CurrentUser, std::string(kMakerKey) + "\\VLS");
        if (!env_.simulatorSettings.empty() && !IsLink(env_.simulatorSettings)) {
            fs::remove(env_.simulatorSettings, ec);
            // Its folders, when nothing else is in them.
            ::rmdir(env_.simulatorSettings.parent_path().c_str());
            ::rmdir(env_.simulatorSettings.parent_path().parent_path().c_str());
        }
    }
    const std::string key = std::string(kMakerKey) + "\\" + p.key;
    reg_.DeleteTree(RegHive::LocalMachine, key + "\\" + std::string(kShortcutsKey));
    reg_.DeleteTree(RegHive::LocalMachine, key);
    if (reg_.SubKeys(RegHive::LocalMachine, kMakerKey).empty()) {
        reg_.DeleteTree(RegHive::LocalMachine, kMakerKey);
    }
    obs_.StepDone(2);
}

void Removal::Shortcuts(const SetupOption& p) {
    std::error_code ec;
    const fs::path& root = p.shortcutRoot;
    if (root.empty() || IsProtectedFolder(root) || !fs::is_directory(root, ec) || IsLink(root)) {
        return;
    }
    for (const std::string& entry : p.shortcuts) {
        if (!EndsWithNoCase(entry, kDesktopSuffix)) {
            continue; // a folder: it goes with the tree below when empty
        }
        if (ReachedThroughLink(root, entry) || SamePath(root, entry)) {
            report_.refused.push_back(entry);
            continue;
        }
        if (::unlink(entry.c_str()) != 0 && errno != ENOENT) {
            ShowMessage(entry + "- Can't remove!");
        }
    }
    for (const auto& entry : fs::directory_iterator(root, ec)) {
        if (!entry.is_symlink(ec) && entry.is_directory(ec) && !HoldsFile(entry.path())) {
            RemoveEmptyTree(entry.path());
        }
    }
    if (!HoldsFile(root)) {
        RemoveEmptyTree(root);
    }
}

void Removal::DocumentType() {
    const std::string doc(kDocumentType);
    const auto mime = reg_.Get(RegHive::ClassesRoot, doc, "MimePackage");
    const auto handler = reg_.Get(RegHive::ClassesRoot, doc, "HandlerEntry");
    const auto mimeapps = reg_.Get(RegHive::ClassesRoot, doc, "MimeappsList");
    const auto removeOwn = [&](const std::optional<std::string>& file, std::string_view name) {
        // Only a file of the name this program gives it.
        if (file && fs::path(*file).filename() == name && !IsLink(*file)) {
            ::unlink(file->c_str());
        }
    };
    removeOwn(mime, std::string(kAppId) + ".xml");
    removeOwn(reg_.Get(RegHive::ClassesRoot, doc, "appsIcon"), std::string(kIconName) + ".svg");
    removeOwn(reg_.Get(RegHive::ClassesRoot, doc, "mimetypesIcon"),
              std::string(kLessonIconName) + ".svg");
    removeOwn(handler, std::string(kAppId) + std::string(kDesktopSuffix));
    if (mimeapps && fs::path(*mimeapps).filename() == "mimeapps.list") {
        platform::SettingsStore defaults{fs::path(*mimeapps)};
        const std::string ours = std::string(kAppId) + std::string(kDesktopSuffix);
        if (defaults.GetString("Default Applications", kLessonMimeType) == ours) {
            defaults.Remove("Default Applications", kLessonMimeType);
        }
    }
    if (env_.runUpdaters && mime && handler) {
        const fs::path mimeRoot = fs::path(*mime).parent_path().parent_path();
        if (HaveProgram("update-mime-database") && mimeRoot.filename() == "mime") {
            RunProgram({"update-mime-database", mimeRoot.string()});
        }
        if (HaveProgram("update-desktop-database")) {
            RunProgram({"update-desktop-database", fs::path(*handler).parent_path().string()});
        }
    }
    reg_.DeleteTree(RegHive::ClassesRoot, doc);
    reg_.DeleteTree(RegHive::ClassesRoot, kLessonExtension);
}

bool Removal::Staying(const fs::path& path) const {
    for (const SetupOption& p : s_.installed) {
        if (!p.selected && !p.targetDir.empty() && PathContains(path, p.targetDir)) {
            return true;
        }
    }
    return false;
}

void Removal::Files() {
    std::set<std::string> stayingFiles;
    const SetupOption* heir = nullptr; // takes the launcher when products stay
    for (const SetupOption& p : s_.installed) {
        if (!p.selected) {
            heir = heir ? heir : &p;
            stayingFiles.insert(p.installedFiles.begin(), p.installedFiles.end());
        }
    }
    // The launcher files: purger and the UNINST folder beside it, recorded by
    // the product that brought them or handed down by an earlier removal.
    fs::path launcherDir = launcherDir_;
    std::vector<std::string> launcher;
    const auto isLauncher = [&](const fs::path& file) {
        return !launcherDir.empty() && (SamePath(file, launcherDir / kPurgerName) ||
                                        PathContains(launcherDir / kLauncherFolder, file));
    };
    for (const SetupOption& p : s_.installed) {
        if (p.selected && !p.launcherFiles.empty()) {
            launcherDir = p.launcherDir;
            launcher.insert(launcher.end(), p.launcherFiles.begin(), p.launcherFiles.end());
        }
    }
    std::set<std::string> keep;
    const auto removeFile = [&](const fs::path& root, const std::string& file,
                                std::vector<fs::path>& folders) {
        if (ReachedThroughLink(root, file) || SamePath(root, file)) {
            report_.refused.push_back(file);
            return true;
        }
        struct stat info {};
        if (::lstat(file.c_str(), &info) != 0) {
            return true; // already gone
        }
        if (S_ISDIR(info.st_mode)) {
            report_.refused.push_back(file);
            return true;
        }
        if (::unlink(file.c_str()) != 0) {
            ShowMessage(Format("DeleteFile: %d ,\n%s", errno, file.c_str()));
            report_.ok = false;
            return false;
        }
        for (fs::path f = fs::path(file).parent_path(); PathContains(root, f) && !SamePath(root, f);
             f = f.parent_path()) {
            folders.push_back(f);
        }
        return true;
    };
    const auto removeFolders = [](std::vector<fs::path>& folders) {
        // Deepest first; a folder that still holds something stays.
        std::sort(folders.begin(), folders.end(), [](const fs::path& a, const fs::path& b) {
            return std::distance(a.begin(), a.end()) > std::distance(b.begin(), b.end());
        });
        for (const fs::path& f : folders) {
            if (!IsLink(f)) {
                ::rmdir(f.c_str());
            }
        }
    };
    for (const SetupOption& p : s_.installed) {
        if (!p.selected || p.targetDir.empty()) {
            continue;
        }
        if (IsProtectedFolder(p.targetDir)) {
            report_.refused.push_back(p.targetDir.string());
            continue;
        }
        std::vector<fs::path> folders;
        for (const std::string& file : p.installedFiles) {
            if (stayingFiles.count(file)) {
                keep.insert(file);
            } else if (isLauncher(file)) {
                launcher.push_back(file);
            } else if (!removeFile(p.targetDir, file, folders)) {
                break;
            }
        }
        removeFolders(folders);
    }
    if (!launcher.empty()) {
        if (heir) {
            // Handed down: the staying products still need it.
            keep.insert(launcher.begin(), launcher.end());
            const std::string key =
                std::string(kMakerKey) + "\\" + heir->key + "\\" + std::string(kLauncherKey);
            reg_.DeleteTree(RegHive::LocalMachine, key);
            reg_.Set(RegHive::LocalMachine, key, "Folder", launcherDir.string());
            reg_.Set(RegHive::LocalMachine, key, "", std::to_string(launcher.size()));
            for (std::size_t i = 0; i < launcher.size(); ++i) {
                reg_.Set(RegHive::LocalMachine, key, "File" + std::to_string(i), launcher[i]);
            }
        } else if (!IsProtectedFolder(launcherDir)) {
            std::vector<fs::path> folders;
            for (const std::string& file : launcher) {
                if (isLauncher(file) && !removeFile(launcherDir, file, folders)) {
                    break;
                }
            }
            removeFolders(folders);
            AddFolderToDelete(directoriesToDelete_, launcherDir);
        }
    }
    // What is left in the folders of removed products, and belongs to no
    // installation, is the user's.
    for (const fs::path& folder : directoriesToDelete_) {
        if (IsProtectedFolder(folder) || IsLink(folder)) {
            continue;
        }
        std::vector<std::string> left;
        ListFiles(folder, left);
        for (const std::string& file : left) {
            if (!keep.count(file) && !stayingFiles.count(file) && !Staying(file)) {
                report_.keptFiles.push_back(file);
            }
        }
        if (!Staying(folder)) {
            RemoveEmptyTree(folder); // only folders left empty go
        }
    }
}

} // namespace

RemoveObserver::~RemoveObserver() = default;
void RemoveObserver::ProductStarted(const SetupOption&, bool) {}
void RemoveObserver::StepEnabled(int) {}
void RemoveObserver::StepDone(int) {}

bool IsProtectedFolder(const fs::path& folder) {
    const fs::path f = NormalPath(folder);
    if (std::distance(f.begin(), f.end()) <= 2) {
        return true; // "/" and "/opt"
    }
    return PathContains(f, SetupEnv::HomeFolder());
}

void AddFolderToDelete(std::vector<fs::path>& folders, const fs::path& folder) {
    if (std::any_of(folders.begin(), folders.end(),
                    [&](const fs::path& entry) { return PathContains(entry, folder); })) {
        return;
    }
    folders.erase(
        std::remove_if(folders.begin(), folders.end(),
                       [&](const fs::path& entry) { return PathContains(folder, entry); }),
        folders.end());
    folders.push_back(NormalPath(folder));
}

RemovalReport RemoveSelected(SetupSession& session, RemoveObserver& observer) {
    RemovalReport report = Removal(session, observer).Run();
    // What is gone is no longer installed.
    session.installed.erase(std::remove_if(session.installed.begin(), session.installed.end(),
                                           [](const SetupOption& p) { return p.selected; }),
                            session.installed.end());
    session.result = report.ok;
    return report;
}

} // namespace voltaria::setup
