/*
 * Removes the selected products of a setup session: their menu entries, document type, files,
 * folders and registry records. Paths come from the records, so each is checked against the folder
 * it should lie in before anything is deleted, and one that does not fit is reported as a refusal
 * instead. Files go first and folders are queued until the files of all selected products are
 * done; the registry changes follow in one batch. Things that a staying product still needs are
 * left in place and written into that product's record. The caller gets a report with refusals,
 * files left over and an overall result, and the selected products are then dropped from the
 * session.
 */
#include "voltaria/setup/remover.h"

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/mimeapps.h"
#include "voltaria/setup/safepath.h"
#include "voltaria/setup/saferemoval.h"
#include "voltaria/setup/setupinf.h"
#include "voltaria/setup/xdgentries.h"

#include "voltaria/platform/messages.h"

#include <algorithm>
#include <set>
#include <system_error>

#include <unistd.h>

namespace voltaria::setup {
namespace {

namespace fs = std::filesystem;
using platform::RegHive;
using platform::ShowMessage;

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the suffix.
    return text.size() >= suffix.size() &&
           SameText(text.substr(text.size() - suffix.size()), suffix);
}

std::string ProductKey(const SetupOption& p) {
    return std::string(kMakerKey) + "\\" + p.key;
}

std::string SubKey(const SetupOption& p, std::string_view name) {
    return ProductKey(p) + "\\" + std::string(name);
}

// Why path is not an absolute path of the form setup writes lying at or
// below folder (strictly below unless allowSame), compared by components;
// empty when it is.
std::string WhyNotIn(const fs::path& folder, std::string_view path, bool allowSame) {
    std::string why;
    if (!IsRecordedForm(path, &why)) {
        return why;
    }
    if (!PathContains(folder, path) || (!allowSame && SamePath(folder, path))) {
        return "lies outside " + PrintablePath(folder.string());
    }
    return {};
}

bool LiesIn(const fs::path& folder, std::string_view path, bool allowSame) {
    return WhyNotIn(folder, path, allowSame).empty();
}

void ListFiles(const fs::path& folder, std::vector<std::string>& out) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        // A link to a folder is listed as an entry and not followed, so the walk cannot leave the
        // folder or run in circles. A folder that cannot be opened adds nothing.
        if (!entry.is_symlink(ec) && entry.is_directory(ec)) {
            ListFiles(entry.path(), out);
        } else {
            out.push_back(entry.path().string());
        }
    }
}

std::size_t Depth(const std::string& path) {
    // Counts slashes as a sort key: "/opt/v/a" gives 3 and "/opt/v" gives 2, so a folder ranks
    // deeper than the one holding it.
    return static_cast<std::size_t>(std::count(path.begin(), path.end(), '/'));
}

// Carries out one removal. The fields fill up step by step, and later steps depend on earlier
// ones, so Run is meant to be called once per object. It keeps pointers to elements of the
// session's installed vector, which must not grow, shrink or be reordered while the object is in
// use.
class Removal {
public:
    Removal(SetupSession& session, RemoveObserver& observer)
        : s_(session), obs_(observer), reg_(session.Env().registryRoot) {}

    RemovalReport Run();

private:
    // Who takes a folder that stays because a staying product still uses
    // it: the root's folders go with the launcher, menu folders to the
    // staying product whose menu they hold.
    enum class Kind { Product, Root, Menu };
    // A folder to remove once every file is gone, when it is empty.
    struct Folder {
        // The registry key the path came from, used to name the source in a refusal.
        std::string record;
        // The folder that path has to lie in, passed on with it to RemoveRecordedFolder.
        fs::path place;
        std::string path;
        Kind kind;
    };

    SetupEnv EnvFor(const SetupOption& p) const {
        // An environment set on the session holds for all products; otherwise it is worked out
        // from each product's own target folder.
        return s_.env ? *s_.env : SetupEnv::ForTarget(p.targetDir);
    }
    void Refuse(const std::string& record, std::string_view path, const std::string& why);
    // Deletes one recorded file by the rule; false when the system failed.
    bool DeleteFile(const std::string& record, const fs::path& place, std::string_view path);
    void Shortcuts(const SetupOption& p);
    void DocumentType(const SetupOption& p);
    void ProductFiles(const SetupOption& p);
    void LauncherFiles(const SetupOption& p);
    void Folders();
    void HandDown();
    void Keys();
    void KeptFiles();
    bool Staying(const fs::path& path) const;

    SetupSession& s_;
    RemoveObserver& obs_;
    platform::Registry reg_;
    RemovalReport report_;
    // Filled by Shortcuts, ProductFiles and LauncherFiles, then sorted and worked off by Folders.
    std::vector<Folder> folders_;
    // Files recorded by products that stay. ProductFiles does not delete a file found here even if
    // a selected product lists it too.
    std::set<std::string> stayingFiles_;
    // Files left on purpose for a staying product, so that KeptFiles does not report them as the
    // user's.
    std::set<std::string> keep_;
    // Products whose files could not all be deleted: their records stay, so
    // that the removal can be tried again.
    std::set<const SetupOption*> failed_;
    // A staying product that takes the launcher, and what it takes.
    const SetupOption* heir_ = nullptr;
    // Set whenever a launcher file or folder is noted for the heir, since HandDown writes it
    // beside both lists.
    fs::path launcherDir_;
    std::vector<std::string> launcherFiles_;
    std::vector<std::string> launcherFolders_;
    // Menu folders that stay for a staying product, by product.
    std::vector<std::pair<const SetupOption*, std::string>> menuFolders_;
    // Folders of the removed products that passed the place check; KeptFiles looks through them
    // for leftovers.
    std::vector<fs::path> placesLeft_;
};

void Removal::Refuse(const std::string& record, std::string_view path, const std::string& why) {
    report_.refused.push_back(Refusal{record, std::string(path), why});
}

// True means the product's record may go, not that the file was deleted: a file already gone, kept
// or refused counts as settled. A system failure alone gives false, and the callers then put the
// product in failed_.
bool Removal::DeleteFile(const std::string& record, const fs::path& place, std::string_view path) {
    const RemoveResult result = RemoveRecordedFile(place, path);
    switch (result.outcome) {
    case RemoveOutcome::Removed:
    case RemoveOutcome::Gone:
    case RemoveOutcome::Kept:
        return true;
    case RemoveOutcome::Refused:
        Refuse(record, path, result.why);
        return true;
    case RemoveOutcome::Failed:
        break;
    }
    ShowMessage(Format("DeleteFile: %s ,\n%s", result.why.c_str(), PrintablePath(path).c_str()));
    report_.ok = false;
    return false;
}

RemovalReport Removal::Run() {
    // This pass has to finish before the first deletion, because ProductFiles needs the full set
    // of staying files and needs to know whether there is an heir. The first unselected product
    // becomes the heir.
    for (const SetupOption& p : s_.installed) {
        if (!p.selected) {
            heir_ = heir_ ? heir_ : &p;
            stayingFiles_.insert(p.installedFiles.begin(), p.installedFiles.end());
        }
    }
    bool first = true;
    for (const SetupOption& p : s_.installed) {
        if (!p.selected) {
            continue;
        }
        obs_.ProductStarted(p, first);
        first = false;
        obs_.StepEnabled(1);
        obs_.StepDone(1);
        obs_.StepEnabled(2);
        // Deletes the desktop entries now, but just queues the menu folders, which another
        // selected product may still have entries in.
        Shortcuts(p);
        if (p.IsRoot()) {
            DocumentType(p);
        }
        obs_.StepDone(2);
    }
    obs_.StepEnabled(3);
    for (const SetupOption& p : s_.installed) {
        if (p.selected) {
            ProductFiles(p);
            LauncherFiles(p);
        }
    }
    // Folders must run after every file deletion, or folders would still be full. KeptFiles comes
    // after it and sees what is really left, and HandDown needs the launcher and menu folders that
    // Folders found still in use.
    Folders();
    KeptFiles();
    // The records go last, in one write: what could not be deleted stays
    // known.
    reg_.BeginBatch();
    HandDown();
    Keys();
    if (!reg_.CommitBatch()) {
        ShowMessage("Registry: " + reg_.LastError());
        report_.ok = false;
    }
    obs_.StepDone(3);
    obs_.StepDone(1);
    return report_;
}

void Removal::Shortcuts(const SetupOption& p) {
    if (p.shortcuts.empty()) {
        return;
    }
    const std::string record = SubKey(p, kShortcutsKey);
    const fs::path apps = EnvFor(p).dataHome / "applications";
    const std::string root = p.shortcutRoot.string();
    // The menu folder is itself read from a record, so it is checked first. If it is not strictly
    // below the applications folder, no entry can be judged by it and each one is refused.
    if (const std::string why = WhyNotIn(apps, root, false); !why.empty()) {
        for (const std::string& entry : p.shortcuts) {
            Refuse(record, entry,
                   "its menu folder " + PrintablePath(root) + " is not below " + apps.string() +
                       " (it " + why + ")");
        }
        return;
    }
    for (const std::string& entry : p.shortcuts) {
        // The menu folder itself is allowed here, since it can be recorded among the entries.
        if (const std::string why = WhyNotIn(root, entry, true); !why.empty()) {
            // What ends in the desktop suffix is treated as a file and deleted at once; anything
            // else is taken for a folder and waits in folders_.
            Refuse(record, entry, why);
        } else if (EndsWithNoCase(entry, kDesktopSuffix)) {
            if (!DeleteFile(record, apps, entry)) {
                failed_.insert(&p);
            }
        } else {
            folders_.push_back(Folder{record, apps, entry, Kind::Menu});
        }
    }
}

// Undoes the file type registration, which Run asks for on root products alone. Each recorded path
// must equal the one path computed here from the environment, which is stricter than lying in the
// right folder.
void Removal::DocumentType(const SetupOption& p) {
    const std::string doc(kDocumentType);
    const std::string record = "HKEY_CLASSES_ROOT\\" + doc;
    const SetupEnv env = EnvFor(p);
    // One registered file: the registry value holding its path, the folder it must lie in and the
    // exact path expected.
    struct Own {
        const char* value;
        fs::path place;
        fs::path file;
    };
    const fs::path icons = env.dataHome / "icons";
    const Own owns[] = {
        {"MimePackage", env.dataHome / "mime",
         env.dataHome / "mime/packages" / (std::string(kAppId) + ".xml")},
        {"HandlerEntry", env.dataHome / "applications",
         env.dataHome / "applications" / (std::string(kAppId) + std::string(kDesktopSuffix))},
        {"appsIcon", icons, icons / "hicolor/scalable/apps" / (std::string(kIconName) + ".svg")},
        {"mimetypesIcon", icons,
         icons / "hicolor/scalable/mimetypes" / (std::string(kLessonIconName) + ".svg")},
    };
    bool removedAny = false;
    for (const Own& own : owns) {
        const auto file = reg_.Get(RegHive::ClassesRoot, doc, own.value);
        // No value means that this file was not recorded, so there is nothing to delete or refuse.
        if (!file) {
            continue;
        }
        // Only the file this program writes there, under that name.
        if (!IsRecordedForm(*file) || !SamePath(own.file, *file)) {
            Refuse(record + "\\" + own.value, *file, "is not " + own.file.string());
        } else if (!DeleteFile(record + "\\" + own.value, own.place, *file)) {
            failed_.insert(&p);
        } else {
            // Also set when the file was already gone, since DeleteFile returns true for that; the
            // databases may still list it.
            removedAny = true;
        }
    }
    if (const auto list = reg_.Get(RegHive::ClassesRoot, doc, "MimeappsList")) {
        std::string error;
        if (!IsRecordedForm(*list) || !SamePath(env.mimeappsList, *list)) {
            // The list belongs to the user and is edited, not deleted: RemoveDefaultHandler takes
            // out the line naming this program's entry and leaves another program chosen for the
            // type.
            Refuse(record + "\\MimeappsList", *list, "is not " + env.mimeappsList.string());
        } else if (!RemoveDefaultHandler(*list, kLessonMimeType,
                                         std::string(kAppId) + std::string(kDesktopSuffix),
                                         error)) {
            ShowMessage(error);
        }
    }
    // The updaters rebuild their databases from the files on disk, so they must run after the
    // deletions. A program that is not installed is skipped.
    if (env.runUpdaters && removedAny) {
        if (HaveProgram("update-mime-database")) {
            RunProgram({"update-mime-database", (env.dataHome / "mime").string()});
        }
        if (HaveProgram("update-desktop-database")) {
            RunProgram({"update-desktop-database", (env.dataHome / "applications").string()});
        }
    }
    // The simulator's settings go with it.
    std::error_code ec;
    if (!env.simulatorSettings.empty() && !IsLink(env.simulatorSettings)) {
        fs::remove(env.simulatorSettings, ec);
        // Its folders, when nothing else is in them.
        ::rmdir(env.simulatorSettings.parent_path().c_str());
        ::rmdir(env.simulatorSettings.parent_path().parent_path().c_str());
    }
}

void Removal::ProductFiles(const SetupOption& p) {
    const std::string record = SubKey(p, kFilesKey);
    const fs::path& place = p.targetDir;
    // Without an acceptable target folder no recorded path can be checked, so nothing is deleted.
    // A refusal is noted when the product had files or folders recorded.
    if (const std::string why = WhyNotAPlace(place.string()); !why.empty()) {
        if (!p.installedFiles.empty() || !p.folders.empty()) {
            Refuse(ProductKey(p) + "\\FilesPath", place.string(), why);
        }
        return;
    }
    placesLeft_.push_back(place);
    // The launcher (purger and UNINST/) stays for the products that stay.
    const auto isLauncher = [&](const std::string& file) {
        return p.IsRoot() && (SamePath(place / kPurgerName, file) ||
                              LiesIn(place / kLauncherFolder, file, false));
    };
    const Kind kind = p.IsRoot() ? Kind::Root : Kind::Product;
    std::set<std::string> parents;
    for (const std::string& file : p.installedFiles) {
        // The order of the tests matters: a file shared with a staying product is kept before the
        // launcher test, so it is not handed down as well.
        if (stayingFiles_.count(file)) {
            keep_.insert(file);
        } else if (heir_ && isLauncher(file)) {
            // Taken over by the heir instead of deleted. With no heir, launcher files fall through
            // and are deleted like the rest.
            launcherDir_ = place;
            launcherFiles_.push_back(file);
            keep_.insert(file);
        } else if (!DeleteFile(record, place, file)) {
            // The LiesIn test is needed because DeleteFile also returns true for a refused file,
            // whose parent folders must not be queued.
            failed_.insert(&p);
        } else if (!p.foldersRecorded && LiesIn(place, file, false)) {
            // Walks up to and including the product folder: for place "/opt/v" and file
            // "/opt/v/a/b.txt" it adds "/opt/v/a" and "/opt/v", then stops at "/opt". The set
            // keeps a folder shared by many files from being queued twice.
            for (fs::path f = fs::path(file).parent_path(); PathContains(place, f);
                 f = f.parent_path()) {
                parents.insert(f.string());
            }
        }
    }
    if (p.foldersRecorded) {
        for (const std::string& folder : p.folders) {
            // The product folder itself may be recorded, so being equal to place is allowed.
            if (const std::string why = WhyNotIn(place, folder, true); !why.empty()) {
                Refuse(SubKey(p, kFoldersKey), folder, why);
            } else {
                folders_.push_back(Folder{SubKey(p, kFoldersKey), place, folder, kind});
            }
        }
    } else {
        // A record from before folders were recorded: the folders that held
        // its files.
        for (const std::string& folder : parents) {
            folders_.push_back(Folder{record, place, folder, kind});
        }
    }
}

// Handles launcher files that p received in an earlier removal through HandDown. If another
// product still stays, they are passed on again; otherwise they are deleted along with p.
void Removal::LauncherFiles(const SetupOption& p) {
    if (p.launcherFiles.empty() && p.launcherFolders.empty()) {
        return;
    }
    const std::string record = SubKey(p, kLauncherKey);
    const fs::path& place = p.launcherDir;
    // Handed down from the product whose folder holds this one, or this
    // product's own.
    const bool ours = SamePath(place, p.targetDir) || SamePath(place, p.targetDir.parent_path());
    if (const std::string why = WhyNotAPlace(place.string()); !why.empty() || !ours) {
        Refuse(record + "\\Folder", place.string(),
               why.empty() ? "is neither " + p.targetDir.string() + " nor the folder above it"
                           : why);
        return;
    }
    placesLeft_.push_back(place);
    for (const std::string& file : p.launcherFiles) {
        // Accepts the purger and files directly in the launcher folder. A file one level further
        // down lies in that folder too, but fails the parent test and is refused.
        const bool launcher = SamePath(place / kPurgerName, file) ||
                              (LiesIn(place / kLauncherFolder, file, false) &&
                               SamePath(fs::path(file).parent_path(), place / kLauncherFolder));
        if (!launcher) {
            Refuse(record, file,
                   "is neither " + (place / kPurgerName).string() + " nor in " +
                       (place / kLauncherFolder).string());
        } else if (heir_) {
            launcherDir_ = place;
            launcherFiles_.push_back(file);
            keep_.insert(file);
        } else if (!DeleteFile(record, place, file)) {
            failed_.insert(&p);
        }
    }
    for (const std::string& folder : p.launcherFolders) {
        if (const std::string why = WhyNotIn(place, folder, true); !why.empty()) {
            Refuse(record + "\\" + std::string(kFoldersKey), folder, why);
        } else {
            // Marked Root so that Folders hands it to the heir if it has to stay.
            folders_.push_back(
                Folder{record + "\\" + std::string(kFoldersKey), place, folder, Kind::Root});
        }
    }
}

void Removal::Folders() {
    // Deepest first, so that a folder emptied by the one below it goes too.
    std::stable_sort(folders_.begin(), folders_.end(), [](const Folder& a, const Folder& b) {
        // The order spans all products and kinds, so a product's folder inside another product's
        // folder goes first. Equal depths keep the order in which they were queued.
        return Depth(a.path) > Depth(b.path);
    });
    for (const Folder& f : folders_) {
        const RemoveResult result = RemoveRecordedFolder(f.place, f.path);
        switch (result.outcome) {
        case RemoveOutcome::Removed:
        case RemoveOutcome::Gone:
            break;
        case RemoveOutcome::Refused:
            Refuse(f.record, f.path, result.why);
            break;
        case RemoveOutcome::Failed:
            // Unlike a file that cannot be deleted, this is shown but neither changes report_.ok
            // nor holds back the product's records.
            ShowMessage(result.why + ": " + PrintablePath(f.path));
            break;
        case RemoveOutcome::Kept:
            // Still in use by a product that stays: its record takes it.
            if (heir_ && f.kind == Kind::Root) {
                // Launcher files may have set the folder already, and that one wins; this covers
                // the case where only folders stay.
                launcherDir_ = launcherDir_.empty() ? f.place : launcherDir_;
                launcherFolders_.push_back(f.path);
            }
            // The first staying product whose menu folder is f.path or holds it takes the record,
            // and the search stops so that one product alone owns it. Folders of kind Product are
            // handed to no one.
            for (const SetupOption& p : s_.installed) {
                if (f.kind == Kind::Menu && !p.selected && !p.shortcuts.empty() &&
                    LiesIn(p.shortcutRoot, f.path, true)) {
                    menuFolders_.emplace_back(&p, f.path);
                    break;
                }
            }
            break;
        }
    }
}

// Writes what the staying products take over into their records, so that their own later removal
// can clean it up. Needs the lists filled by ProductFiles, LauncherFiles and Folders, and runs
// inside the batch opened by Run.
void Removal::HandDown() {
    if (heir_ && (!launcherFiles_.empty() || !launcherFolders_.empty())) {
        // Added to what the heir may hold already.
        std::vector<std::string> files = heir_->launcherFiles;
        // The new list is built from the heir's earlier one because it may have inherited a
        // launcher before; writing just the new files would lose track of the old.
        files.insert(files.end(), launcherFiles_.begin(), launcherFiles_.end());
        launcherFolders_.insert(launcherFolders_.begin(), heir_->launcherFolders.begin(),
                                heir_->launcherFolders.end());
        const std::string key = SubKey(*heir_, kLauncherKey);
        if (!WriteRecordList(reg_, key, "File", files) ||
            !reg_.Set(RegHive::LocalMachine, key, "Folder", launcherDir_.string()) ||
            !WriteRecordList(reg_, key + "\\" + std::string(kFoldersKey), "Folder",
                             launcherFolders_)) {
            ShowMessage("Registry: " + reg_.LastError());
        }
    }
    for (const SetupOption& p : s_.installed) {
        std::vector<std::string> list = p.shortcuts;
        for (const auto& [owner, folder] : menuFolders_) {
            // Two removed products can queue the same folder, and the owner may list it already;
            // the search keeps it from being entered twice.
            if (owner == &p && std::find(list.begin(), list.end(), folder) == list.end()) {
                // menuFolders_ is deepest first, so inserting at the front turns the order round:
                // "/m/a/b" and then "/m/a" end up as "/m/a", "/m/a/b", followed by the product's
                // earlier entries.
                list.insert(list.begin(), folder);
            }
        }
        // The list can only grow here, so a different size means something was added. Selected
        // products own no menu folders and are not written.
        if (list.size() != p.shortcuts.size() &&
            !WriteRecordList(reg_, SubKey(p, kShortcutsKey), "Shrt", list)) {
            ShowMessage("Registry: " + reg_.LastError());
        }
    }
}

void Removal::Keys() {
    for (const SetupOption& p : s_.installed) {
        // A product with a file that could not be deleted keeps all its keys, so its paths are
        // still known for another try.
        if (!p.selected || failed_.count(&p)) {
            continue;
        }
        reg_.DeleteTree(RegHive::LocalMachine, std::string(kUninstallKey) + "\\" + p.key);
        if (p.IsRoot()) {
            reg_.DeleteTree(RegHive::ClassesRoot, kDocumentType);
            reg_.DeleteTree(RegHive::ClassesRoot, kLessonExtension);
            reg_.DeleteTree(RegHive::ClassesRoot, "Applications\\" + p.parentKey + ".EXE");
            reg_.DeleteTree(RegHive::LocalMachine,
                            "SOFTWARE\\CLASSES\\APPLICATIONS\\" + p.parentKey + ".EXE");
            // The simulator's settings (HKEY_CURRENT_USER\SOFTWARE\Ohmlab\VLS).
            reg_.DeleteTree(RegHive::CurrentUser, std::string(kMakerKey) + "\\VLS");
        }
        // Takes the product's recorded files, folders, shortcuts and launcher with it, as they are
        // stored in subkeys of this one.
        reg_.DeleteTree(RegHive::LocalMachine, ProductKey(p));
    }
    // The maker key is shared by the products, so it stays as long as one of them still has a key
    // below it.
    if (reg_.SubKeys(RegHive::LocalMachine, kMakerKey).empty()) {
        reg_.DeleteTree(RegHive::LocalMachine, kMakerKey);
    }
}

bool Removal::Staying(const fs::path& path) const {
    for (const SetupOption& p : s_.installed) {
        if (!p.selected && !p.targetDir.empty() && PathContains(path, p.targetDir)) {
            return true;
        }
    }
    return false;
}

void Removal::KeptFiles() {
    // What is left in the folders of removed products, and belongs to no
    // installation, is the user's.
    std::vector<fs::path> places;
    for (const fs::path& place : placesLeft_) {
        // Merges nested folders, as a sub-product's folder can lie inside that of its main product
        // and its leftovers would be listed twice.
        AddFolderToDelete(places, place);
    }
    for (const fs::path& place : places) {
        // ListFiles would go through a link given as its starting folder and report files that lie
        // elsewhere.
        if (IsLink(place)) {
            continue;
        }
        std::vector<std::string> left;
        ListFiles(place, left);
        for (const std::string& file : left) {
            if (!keep_.count(file) && !stayingFiles_.count(file) && !Staying(file)) {
                report_.keptFiles.push_back(file);
            }
        }
    }
}

} // namespace

std::string Refusal::Text() const {
    // The reason is placed right after the path, so each one has to read as the rest of a
    // sentence, as in "key: /etc/x: lies outside /opt/v; left alone."
    return record + ": " + PrintablePath(path) + ": " + why + "; left alone.";
}

RemoveObserver::~RemoveObserver() = default;
void RemoveObserver::ProductStarted(const SetupOption&, bool) {}
void RemoveObserver::StepEnabled(int) {}
void RemoveObserver::StepDone(int) {}

// Tells whether a folder is too general to be removed: the top level, or the home folder and
// whatever holds it.
bool IsProtectedFolder(const fs::path& folder) {
    const fs::path f = NormalPath(folder);
    // The root counts as a component: "/opt" has 2 and is protected, "/opt/v" has 3 and goes on to
    // the home test.
    if (std::distance(f.begin(), f.end()) <= 2) {
        return true; // "/" and "/opt"
    }
    return PathContains(f, SetupEnv::HomeFolder());
}

// Keeps the list free of nesting, so that no folder in it lies in another. A folder already
// covered is not added, and one that covers others replaces them: adding "/opt/v" to "/opt/v/a"
// and "/opt/w" leaves "/opt/w" and "/opt/v".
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

// Finds sub-products that are not selected although their main product is, so that the caller can
// deal with them before removal. The pointers lead into session.installed and are void once
// RemoveSelected has erased from it.
std::vector<SetupOption*> SubProductsLeft(SetupSession& session) {
    std::vector<SetupOption*> left;
    for (SetupOption& p : session.installed) {
        if (p.selected || p.IsRoot()) {
            continue;
        }
        for (const SetupOption& main : session.installed) {
            if (main.selected && main.IsRoot() && SameText(main.key, p.parentKey)) {
                left.push_back(&p);
                break;
            }
        }
    }
    return left;
}

RemovalReport RemoveSelected(SetupSession& session, RemoveObserver& observer) {
    // The Removal object is gone at the end of this statement, and its pointers into
    // session.installed with it, so the erase below can move the elements.
    RemovalReport report = Removal(session, observer).Run();
    // What is gone is no longer installed.
    session.installed.erase(std::remove_if(session.installed.begin(), session.installed.end(),
                                           [](const SetupOption& p) { return p.selected; }),
                            session.installed.end());
    // Selected products have left the session even when this is false; those with files that could
    // not be deleted still have their registry records.
    session.result = report.ok;
    return report;
}

} // namespace voltaria::setup
