/*
 * Installs the selected options of a session one after another. For each, an Install object loads
 * the option's INF, copies its files out of the cabinets, finds the main program among them,
 * writes the menu entries and records it all in the registry. The steps pass their results on
 * through the option itself: Copy fills the file and folder lists, SearchForEngines the main
 * program, DoShortcuts the menu entries, and WriteProductKey writes whatever is there by then. The
 * record goes out before the first file is extracted, so an installation that breaks off is still
 * known.
 */
#include "voltaria/setup/installer.h"

#include "voltaria/setup/cabinet.h"
#include "voltaria/setup/filewrite.h"
#include "voltaria/setup/freespace.h"
#include "voltaria/setup/inffile.h"
#include "voltaria/setup/mimeapps.h"
#include "voltaria/setup/safepath.h"
#include "voltaria/setup/saferemoval.h"
#include "voltaria/setup/setupinf.h"
#include "voltaria/setup/xdgentries.h"

#include "voltaria/platform/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <numeric>
#include <set>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::setup {
namespace {

namespace fs = std::filesystem;
using platform::RegHive;
using platform::ShowMessage;

// Limits the nesting of menu folders: a section deeper than this gets its folder but none of its
// entries.
constexpr int kMaxShortcutDepth = 16;

std::string ProductKey(const SetupOption& option) {
    return std::string(kMakerKey) + "\\" + option.key;
}

// Compares a name of the copy list with one from a cabinet or the product members, ignoring ASCII
// case and the kind of separator: BIN\A.DAT equals bin/a.dat, while a separator never matches
// another character.
bool SameMember(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const bool sepA = a[i] == '\\' || a[i] == '/';
        const bool sepB = b[i] == '\\' || b[i] == '/';
        if (sepA != sepB || (!sepA && !SameText(a.substr(i, 1), b.substr(i, 1)))) {
            return false;
        }
    }
    return true;
}

// The folders an installation of these files into target makes: the target
// and every folder below it on the way to a file that is not there yet.
std::vector<std::string> FoldersToMake(const fs::path& target,
                                       const std::vector<std::string>& files) {
    std::vector<std::string> folders;
    std::set<std::string> seen;
    // lstat does not follow links, so a dangling link counts as present. The set keeps a folder
    // shared by several files from being listed twice.
    const auto add = [&](const fs::path& folder) {
        struct stat info {};
        if (::lstat(folder.c_str(), &info) != 0 && seen.insert(folder.string()).second) {
            folders.push_back(folder.string());
        }
    };
    add(target);
    for (const std::string& file : files) {
        // Climbs from the file's folder up to the target, which was added above: with target
        // /opt/v and file /opt/v/a/b/c, none of them there, the list is /opt/v, /opt/v/a/b,
        // /opt/v/a. Folders above the target are not listed.
        for (fs::path f = fs::path(file).parent_path(); PathContains(target, f) && f != target;
             f = f.parent_path()) {
            add(f);
        }
    }
    return folders;
}

// Carries one option through its installation. Whatever is to outlast the object goes into the
// option or the session, which it holds by reference; its other members serve that one run.
class Install {
public:
    Install(SetupSession& session, SetupOption& option, InstallObserver& observer)
        : s_(session), o_(option), obs_(observer), env_(session.Env()), reg_(env_.registryRoot) {}

    bool Run();

private:
    bool Fail(const std::string& text) {
        ShowMessage(text);
        return false;
    }
    bool PromptForDisk(int number, const std::string& fileSought);
    bool Copy(const InfFile& inf);
    bool ExtractCabinet(std::uint64_t& done);
    bool ExtractMember(CabinetSet& set, std::size_t index, const CabMember& member,
                       std::uint64_t& done);
    void SearchForEngines(const InfFile& inf);
    bool DoShortcuts(const InfFile& inf);
    std::optional<fs::path> LinkInTarget() const;
    bool ShortcutSection(const InfFile& inf, const std::string& section, const fs::path& folder,
                         int depth);
    bool WriteProductKey();
    bool RegisterDocumentType();
    bool DoUninsApplet();
    bool Set(RegHive hive, const std::string& key, std::string_view name, std::string_view value) {
        if (reg_.Set(hive, key, name, value)) {
            return true;
        }
        return Fail("Registry: " + reg_.LastError());
    }

    SetupSession& s_;
    SetupOption& o_;
    InstallObserver& obs_;
    // Must be declared before reg_, which is built from its registryRoot: members are initialised
    // in the order of their declaration.
    SetupEnv env_;
    platform::Registry reg_;
    // Runs parallel to copyFiles: true once the file of that index is in place.
    std::vector<bool> extracted_;
    // Menu sections already made: a section that includes itself, or one
    // named twice, is made once.
    std::set<std::string> sectionsMade_;
};

// Makes setupDir the folder that holds fileSought and currentDisk the disk asked for. The observer
// is asked until the file is there or it gives no answer; when the present folder already holds
// the file, it is not asked at all. The session changes only on success, so a refusal leaves the
// old folder in use.
bool Install::PromptForDisk(int number, const std::string& fileSought) {
    const DiskEntry* disk = FindDisk(s_.disks, number);
    if (!disk) {
        return Fail("Invalid call to GetDskItm(-1,NULL)");
    }
    std::error_code ec;
    fs::path dir = s_.setupDir;
    while (!fs::is_regular_file(dir / fileSought, ec)) {
        const auto answer = obs_.PromptForDisk(*disk, fileSought, dir);
        if (!answer) {
            return false;
        }
        dir = *answer;
    }
    s_.setupDir = dir;
    s_.currentDisk = disk->number;
    return true;
}

bool Install::Run() {
    const std::string& name = o_.displayName;
    s_.log.Option(name, "start installation");
    obs_.OptionStarted(o_);
    if (o_.targetDir.empty() || !o_.targetDir.is_absolute()) {
        return Fail(Format("%s: no installation folder.", name.c_str()));
    }
    // The option's INF is a file of the media, named relative to it.
    if (!SafeRelativePath(o_.infName)) {
        return Fail(Format("%s: the INF name \"%s\" is not a file of the setup media.",
                           name.c_str(), PrintablePath(o_.infName).c_str()));
    }
    if (o_.diskNumber != s_.currentDisk && !PromptForDisk(o_.diskNumber, o_.infName)) {
        return false;
    }
    obs_.StepEnabled(1);
    InfFile inf;
    if (!inf.Load(s_.setupDir / o_.infName)) {
        ShowMessage(inf.LastError());
        return Fail(Format("SetupOpenInfFile: Error:#%u ", unsigned(ENOENT)));
    }
    s_.log.Option(name, "start copy");
    if (!Copy(inf)) {
        return false;
    }
    s_.log.Option(name, "end copy");
    obs_.StepDone(1);
    obs_.StepEnabled(2);

    s_.log.Option(name, "start SearchForEngines");
    // Must precede DoShortcuts and RegisterDocumentType, which both use the main program it finds.
    SearchForEngines(inf);
    s_.log.Option(name, "end SearchForEngines");
    obs_.StepDone(2);
    obs_.StepEnabled(3);

    s_.log.Option(name, "start DoShortcuts");
    if (!DoShortcuts(inf)) {
        WriteProductKey(); // the folders made so far stay known
        return false;
    }
    s_.log.Option(name, "end DoShortcuts");

    s_.log.Option(name, "start RegProducts");
    if (!WriteProductKey() || (!o_.mainProgram.empty() && !RegisterDocumentType())) {
        return false;
    }
    s_.log.Option(name, "end RegProducts");

    s_.log.Option(name, "start DoUninsApplet");
    if (!DoUninsApplet()) {
        return false;
    }
    s_.log.Option(name, "end DoUninsApplet");
    obs_.StepDone(3);
    return true;
}

bool Install::Copy(const InfFile& inf) {
    // Fills copyFiles and copySizes, which run in step: one index means the same file in both, and
    // in installedFiles and extracted_ below.
    if (!ReadCopyFiles(inf, o_)) {
        return false;
    }
    const std::uint64_t total =
        std::accumulate(o_.copySizes.begin(), o_.copySizes.end(), std::uint64_t(0));
    obs_.ProgressRange(total);
    obs_.Progress(0);
    const auto cabinets = ReadProdCab(inf);
    if (!cabinets) {
        return false;
    }
    o_.cabinets = *cabinets;
    for (const CabinetRef& cab : o_.cabinets) {
        if (!SafeRelativePath(cab.file)) {
            return Fail(Format("%s: the cabinet name \"%s\" is not a file of the setup media.",
                               o_.displayName.c_str(), PrintablePath(cab.file).c_str()));
        }
    }

    // Every name is checked, and the whole list recorded, before the first
    // byte is written: a failure half way leaves nothing unknown behind.
    o_.installedFiles.clear();
    for (const std::string& file : o_.copyFiles) {
        const auto relative = SafeRelativePath(file);
        if (!relative) {
            return Fail(Format("%s: the file name \"%s\" would be written outside the "
                               "installation; refused.",
                               o_.displayName.c_str(), PrintablePath(file).c_str()));
        }
        o_.installedFiles.push_back((o_.targetDir / *relative).string());
    }
    // The folders it makes are recorded before they are made, with those an
    // earlier installation of the option made, so that removal takes them
    // and never a folder of the user's.
    std::vector<std::string> earlier;
    std::string why;
    const std::string foldersKey = ProductKey(o_) + "\\" + std::string(kFoldersKey);
    if (reg_.KeyExists(RegHive::LocalMachine, foldersKey)) {
        ReadRecordList(reg_, foldersKey, "Folder", earlier, why);
    }
    o_.folders = FoldersToMake(o_.targetDir, o_.installedFiles);
    // On a repeated installation the folders are there already and FoldersToMake leaves them out;
    // without this merge the new record would lose them. Entries outside the present target, or
    // not in recorded form, are dropped, and so are duplicates.
    for (const std::string& folder : earlier) {
        if (IsRecordedForm(folder) && PathContains(o_.targetDir, folder) &&
            std::find(o_.folders.begin(), o_.folders.end(), folder) == o_.folders.end()) {
            o_.folders.push_back(folder);
        }
    }
    o_.foldersRecorded = true;
    std::error_code ec;
    fs::create_directories(o_.targetDir, ec);
    if (ec || !fs::is_directory(o_.targetDir, ec)) {
        return Fail(Format("%s: cannot create the folder %s.", o_.displayName.c_str(),
                           o_.targetDir.string().c_str()));
    }
    // Nothing is written through a link inside the installation: not the
    // option's folder itself, nor a folder between the installation root
    // and it (a "lessons" link to elsewhere).
    if (const auto link = LinkInTarget()) {
        return Fail(Format("%s: %s is a link; not followed.", o_.displayName.c_str(),
                           link->string().c_str()));
    }
    // Set already here so that the record written next names the menu folder. An invalid ICONROOT
    // passes in silence; DoShortcuts reports it.
    if (const auto root = inf.Value(kProductDefaults, "ICONROOT")) {
        if (const auto relative = SafeRelativePath(*root)) {
            o_.shortcutRoot = env_.dataHome / "applications" / *relative;
        }
    }
    if (!WriteProductKey() || !DoUninsApplet()) {
        return false;
    }

    std::uint64_t done = 0;
    extracted_.assign(o_.copyFiles.size(), false);
    // currentCabinet is shared with ExtractCabinet, which moves it on for each continuation it
    // asks for. When the first of three cabinets continues in the second, the index comes back as
    // 1 and the loop goes on with the third, so the second is not unpacked again.
    for (o_.currentCabinet = 0; o_.currentCabinet < o_.cabinets.size(); ++o_.currentCabinet) {
        const CabinetRef& cab = o_.cabinets[o_.currentCabinet];
        if (cab.disk != s_.currentDisk && !PromptForDisk(cab.disk, cab.file)) {
            return false;
        }
        s_.log.Option(o_.displayName, "Cab File " + (s_.setupDir / cab.file).string());
        if (!ExtractCabinet(done)) {
            return Fail(Format("Copy failure on %s", o_.displayName.c_str()));
        }
    }
    // A listed file that no cabinet held is a failure, not a success.
    for (std::size_t i = 0; i < extracted_.size(); ++i) {
        if (!extracted_[i]) {
            ShowMessage(Format("%s: %s is in none of the cabinets.", o_.displayName.c_str(),
                               o_.copyFiles[i].c_str()));
            return Fail(Format("Copy failure on %s", o_.displayName.c_str()));
        }
    }
    return true;
}

bool Install::ExtractCabinet(std::uint64_t& done) {
    CabinetSet set;
    // Called by CabinetSet::Open when a cabinet names a successor. The disk must be known by name
    // and the INF must list a further cabinet, whose disk number is the one prompted for;
    // otherwise there is no answer and Open fails.
    const auto next = [&](const std::string& file,
                          const std::string& diskName) -> std::optional<fs::path> {
        const DiskEntry* asked = FindDiskByName(s_.disks, diskName);
        if (!asked) {
            return std::nullopt;
        }
        s_.currentDisk = asked->number;
        if (o_.currentCabinet + 1 >= o_.cabinets.size()) {
            return std::nullopt;
        }
        ++o_.currentCabinet;
        if (!PromptForDisk(o_.cabinets[o_.currentCabinet].disk, file)) {
            return std::nullopt;
        }
        std::error_code ec;
        if (!fs::is_regular_file(s_.setupDir / file, ec)) {
            return std::nullopt;
        }
        return s_.setupDir / file;
    };
    if (!set.Open(s_.setupDir / o_.cabinets[o_.currentCabinet].file, next)) {
        ShowMessage(set.LastError());
        return false;
    }
    const auto members = set.Members();
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (!ExtractMember(set, i, members[i], done)) {
            return false;
        }
    }
    return true;
}

bool Install::ExtractMember(CabinetSet& set, std::size_t index, const CabMember& member,
                            std::uint64_t& done) {
    std::size_t listed = 0;
    while (listed < o_.copyFiles.size() && !SameMember(o_.copyFiles[listed], member.name)) {
        ++listed;
    }
    if (listed == o_.copyFiles.size()) {
        return true; // not ours to install
    }
    // Compared before anything is written, so that a cabinet that does not match its INF leaves an
    // older file of that name untouched.
    if (member.size != o_.copySizes[listed]) {
        return Fail(Format("%s: %s holds %llu bytes, the INF says %llu.", o_.displayName.c_str(),
                           member.name.c_str(), static_cast<unsigned long long>(member.size),
                           static_cast<unsigned long long>(o_.copySizes[listed])));
    }
    // The INF's spelling, which is what was recorded.
    const fs::path relative = *SafeRelativePath(o_.copyFiles[listed]);
    std::string error;
    // The folder must exist before Begin, which creates its temporary file in it. The relative
    // name above has a value, because Copy refuses the list otherwise.
    if (!MakeFoldersBelow(o_.targetDir, relative.parent_path(), error)) {
        return Fail(o_.displayName + ": " + error);
    }
    const fs::path target = o_.targetDir / relative;
    // On a return before Commit succeeds, its destructor deletes the temporary file, and an
    // existing target keeps its content.
    FileReplacer file(target);
    if (!file.Begin(error) || !set.Extract(index, file.TempPath())) {
        // Begin writes its reason into error, while Extract keeps it in the set; an empty error
        // therefore means that Extract failed.
        if (error.empty()) {
            error = set.LastError();
        }
        return Fail(o_.displayName + ": " + error);
    }
    if (!file.Commit(error)) {
        return Fail(o_.displayName + ": " + error);
    }
    extracted_[listed] = true;
    done += o_.copySizes[listed];
    obs_.Progress(done);
    return true;
}

// The first file of the copy list that is also a product member becomes the main program: the
// order of the copied files decides, not that of the members. With no match mainProgram is left as
// it was. installedFiles has the same indexes as copyFiles, so the full path is taken from there.
void Install::SearchForEngines(const InfFile& inf) {
    const auto members = ReadProductMembers(inf);
    for (std::size_t i = 0; i < o_.copyFiles.size(); ++i) {
        for (const std::string& member : members) {
            if (SameMember(o_.copyFiles[i], member)) {
                o_.mainProgram = o_.installedFiles[i];
                return;
            }
        }
    }
}

// Returns the first link on the way from the installation root down to the option's folder. With
// the root /opt/v and the folder /opt/v/lessons/a it looks at /opt/v, /opt/v/lessons and
// /opt/v/lessons/a. A folder outside the default target is its own root, and only it is looked at.
std::optional<fs::path> Install::LinkInTarget() const {
    const fs::path root = PathContains(s_.defaultTarget, o_.targetDir)
                              ? NormalPath(s_.defaultTarget)
                              : NormalPath(o_.targetDir);
    fs::path at = root;
    if (IsLink(at)) {
        return at;
    }
    for (const fs::path& part : NormalPath(o_.targetDir).lexically_relative(root)) {
        if (part == ".") {
            continue;
        }
        at /= part;
        if (IsLink(at)) {
            return at;
        }
    }
    return std::nullopt;
}

bool Install::DoShortcuts(const InfFile& inf) {
    const auto root = inf.Value(kProductDefaults, "ICONROOT");
    const auto relative = root ? SafeRelativePath(*root) : std::nullopt;
    if (!relative) {
        return Fail("Invalid [Product Defaults],ICONROOT key.");
    }
    o_.shortcutRoot = env_.dataHome / "applications" / *relative;
    o_.shortcuts.clear();
    sectionsMade_ = {ToUpper(*root)};
    return ShortcutSection(inf, *root, o_.shortcutRoot, 0);
}

// Makes one menu folder and works through its section, calling itself for each subfolder. A bad
// line is reported and skipped; false comes back only when a folder cannot be made, here or
// deeper.
bool Install::ShortcutSection(const InfFile& inf, const std::string& section,
                              const fs::path& folder, int depth) {
    std::error_code ec;
    // Only a folder made here is recorded, so one that was there before is not claimed as the
    // option's. It goes into the list ahead of its contents, which puts parents before children.
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec || IsLink(folder)) {
            return Fail(Format("Cannot create the folder %s.", folder.string().c_str()));
        }
        o_.shortcuts.push_back(folder.string());
    }
    const InfSection* lines = inf.Section(section);
    if (!lines || depth > kMaxShortcutDepth) {
        return true;
    }
    for (const InfLine& line : lines->lines) {
        // Parse drops blank lines, so the text has a first character to look at.
        const std::string_view text = line.text;
        // A $ line opens a subfolder, and its first field is both the folder's and the section's
        // name. Lines that start with neither $ nor % are ignored.
        if (text.front() == '$') {
            const std::string name = FieldOr(SplitFields(text.substr(1), ","), 0);
            const auto sub = SafeRelativePath(name);
            // One component only: Tools passes, while a/b has two and is refused, so each level of
            // folders has its own section.
            if (!sub || std::distance(sub->begin(), sub->end()) != 1) {
                ShowMessage(Format("Invalid shortcut folder %s.", PrintablePath(name).c_str()));
                continue;
            }
            if (!sectionsMade_.insert(ToUpper(name)).second) {
                ShowMessage(Format("The menu section %s is used more than once; its folder is "
                                   "made once.",
                                   PrintablePath(name).c_str()));
                continue;
            }
            if (!ShortcutSection(inf, name, folder / *sub, depth + 1)) {
                return false;
            }
        } else if (text.front() == '%') {
            // The fields are target, arguments, link name and comment. From %prog,~,Lessons,Start
            // here comes an entry Lessons for prog in the target folder, with the comment Start
            // here and, as ~ means none, an empty argument text.
            const auto fields = SplitFields(text.substr(1), ",");
            const auto target = SafeRelativePath(FieldOr(fields, 0));
            if (!target) {
                ShowMessage("SetPath failed!");
                continue;
            }
            const std::string linkName = FieldOr(fields, 2);
            const auto link = SafeRelativePath(linkName);
            if (!link || std::distance(link->begin(), link->end()) != 1) {
                ShowMessage("Save failed!");
                continue;
            }
            ShortcutEntry entry;
            entry.name = linkName;
            entry.comment = FieldOr(fields, 3);
            entry.target = o_.targetDir / *target;
            entry.arguments = SplitArguments(FieldOr(fields, 1));
            entry.workingDir = o_.targetDir;
            // Holds for a copied file that FileReplacer::Commit gave mode 0755, an ELF binary or a
            // #! script; a data file written with 0644 gives false.
            entry.application =
                fs::is_regular_file(entry.target, ec) && ::access(entry.target.c_str(), X_OK) == 0;
            entry.opener = o_.mainProgram;
            const fs::path file = folder / (linkName + std::string(kDesktopSuffix));
            std::string error;
            if (!WriteTextFile(file, DesktopEntryText(entry), error)) {
                ShowMessage("Save failed!");
                continue;
            }
            o_.shortcuts.push_back(file.string());
        }
    }
    return true;
}

// Writes the option's record as it stands at the time, so it can be called again as the lists
// grow: before copying, after the menu is made, and when making the menu fails.
bool Install::WriteProductKey() {
    const std::string key = ProductKey(o_);
    const auto list = [&](std::string_view name, std::string_view entry,
                          const std::vector<std::string>& items) {
        // The whole list is rewritten, so that a shorter one leaves no stale
        // tail.
        return WriteRecordList(reg_, key + "\\" + std::string(name), entry, items) ||
               Fail("Registry: " + reg_.LastError());
    };
    // One write of the hive for the whole record, whatever its length.
    reg_.BeginBatch();
    // The chain stops at the first failure, which has then been reported. CommitBatch is called
    // below in either case, and the test on written keeps a failed commit from showing a second
    // message.
    const bool written = Set(RegHive::LocalMachine, key, "Version", s_.version) &&
                         Set(RegHive::LocalMachine, key, "PID", o_.parentKey) &&
                         Set(RegHive::LocalMachine, key, "ShrtcutRoot", o_.shortcutRoot.string()) &&
                         Set(RegHive::LocalMachine, key, "FilesPath", o_.targetDir.string()) &&
                         Set(RegHive::LocalMachine, key, "DisplayName", o_.displayName) &&
                         list(kShortcutsKey, "Shrt", o_.shortcuts) &&
                         list(kFilesKey, "File", o_.installedFiles) &&
                         (!o_.foldersRecorded || list(kFoldersKey, "Folder", o_.folders));
    if (!reg_.CommitBatch()) {
        return written && Fail("Registry: " + reg_.LastError());
    }
    return written;
}

// Ties the document type to the main program, first in the registry and then on the desktop's
// side: icons, MIME package, handler entry and default handler. The registry gets the paths of the
// MIME package and the handler entry before those files are written, so a failure in between
// leaves them on record.
bool Install::RegisterDocumentType() {
    const std::string doc(kDocumentType);
    const std::string program = o_.mainProgram.string();
    const fs::path mimeFile = env_.dataHome / "mime/packages" / (std::string(kAppId) + ".xml");
    const fs::path handler =
        env_.dataHome / "applications" / (std::string(kAppId) + std::string(kDesktopSuffix));
    if (!Set(RegHive::ClassesRoot, doc, "", kDocumentTypeName) ||
        !Set(RegHive::ClassesRoot, doc + "\\DefaultIcon", "", program + ",1") ||
        !Set(RegHive::ClassesRoot, doc + "\\shell\\open\\command", "",
             ExecLine({program}) + " \"%1\"") ||
        !Set(RegHive::ClassesRoot, std::string(kLessonExtension), "", doc) ||
        !Set(RegHive::ClassesRoot, std::string(kLessonExtension) + "\\ShellNew", "NullFile", "") ||
        // Where the desktop's side went, so that removal finds it.
        !Set(RegHive::ClassesRoot, doc, "MimePackage", mimeFile.string()) ||
        !Set(RegHive::ClassesRoot, doc, "HandlerEntry", handler.string()) ||
        !Set(RegHive::ClassesRoot, doc, "MimeappsList", env_.mimeappsList.string())) {
        return false;
    }
    // The product's own description of the type and its icons, when it
    // ships them (share/ beside the program); a plain one otherwise.
    const fs::path shipped = o_.mainProgram.parent_path() / "share";
    const auto ownFile = [&](const fs::path& file) {
        std::error_code ec;
        return !IsLink(file) && fs::is_regular_file(file, ec);
    };
    std::string mimeText = MimePackageText();
    if (const fs::path own = shipped / (std::string(kAppId) + ".xml"); ownFile(own)) {
        std::ifstream in(own, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        mimeText = text.str();
    }
    std::string error;
    const fs::path iconRoot = env_.dataHome / "icons/hicolor/scalable";
    const std::pair<fs::path, fs::path> icons[] = {
        {shipped / "icons" / (std::string(kIconName) + ".svg"),
         iconRoot / "apps" / (std::string(kIconName) + ".svg")},
        {shipped / "icons" / (std::string(kLessonIconName) + ".svg"),
         iconRoot / "mimetypes" / (std::string(kLessonIconName) + ".svg")},
    };
    // Each icon is optional. Its path is recorded under the name of the folder it goes to, as
    // appsIcon for the first and mimetypesIcon for the second.
    for (const auto& [from, to] : icons) {
        if (!ownFile(from)) {
            continue;
        }
        std::ifstream in(from, std::ios::binary);
        std::ostringstream svg;
        svg << in.rdbuf();
        if (!WriteTextFile(to, svg.str(), error) ||
            !Set(RegHive::ClassesRoot, doc, to.parent_path().filename().string() + "Icon",
                 to.string())) {
            // WriteTextFile puts its reason into error and Set does not, so an empty error points
            // to the registry.
            return Fail(error.empty() ? reg_.LastError() : error);
        }
    }
    if (!WriteTextFile(mimeFile, mimeText, error) ||
        !WriteTextFile(handler, HandlerEntryText(o_.mainProgram, o_.targetDir), error)) {
        return Fail(error);
    }
    // Comes after the handler entry is written, since it refers to that file by name.
    if (!SetDefaultHandler(env_.mimeappsList, kLessonMimeType,
                           std::string(kAppId) + std::string(kDesktopSuffix), error)) {
        return Fail(error);
    }
    // In here restartNeeded is only ever turned on, so the need of one option is not undone by the
    // next.
    if (env_.runUpdaters) {
        const bool mime = HaveProgram("update-mime-database");
        const bool desktop = HaveProgram("update-desktop-database");
        if (mime) {
            RunProgram({"update-mime-database", (env_.dataHome / "mime").string()});
        }
        if (desktop) {
            RunProgram({"update-desktop-database", (env_.dataHome / "applications").string()});
        }
        // Without them the desktop learns of the type at the next login.
        s_.restartNeeded = s_.restartNeeded || !mime || !desktop;
    }
    return true;
}

// Registers the command that removes the option. It runs kPurgerName from the root product's
// folder, so a sub-product needs the folder of its parent: an installed parent is preferred, then
// one selected in this same run. When neither is found, nothing is written and the step still
// counts as done.
bool Install::DoUninsApplet() {
    fs::path master;
    if (o_.IsRoot()) {
        master = o_.targetDir;
    } else {
        for (const SetupOption& p : s_.installed) {
            if (p.key == o_.parentKey && p.IsRoot()) {
                master = p.targetDir;
            }
        }
        for (const SetupOption& p : s_.options) {
            if (master.empty() && p.key == o_.parentKey && p.IsRoot() && p.selected &&
                p.installable) {
                master = p.targetDir;
            }
        }
    }
    if (master.empty()) {
        return true;
    }
    const std::string key = std::string(kUninstallKey) + "\\" + o_.key;
    return Set(RegHive::LocalMachine, key, "DisplayName", o_.displayName) &&
           Set(RegHive::LocalMachine, key, "UninstallString",
               ExecLine({(master / kPurgerName).string(), std::string(kUninstallPrefix) + o_.key}));
}

} // namespace

InstallObserver::~InstallObserver() = default;
void InstallObserver::OptionStarted(const SetupOption&) {}
void InstallObserver::StepEnabled(int) {}
void InstallObserver::StepDone(int) {}
void InstallObserver::ProgressRange(std::uint64_t) {}
void InstallObserver::Progress(std::uint64_t) {}
// Gives no answer by default: with an observer that does not override this, the installation ends
// as soon as a file sought on another disk is not in the present media folder.
std::optional<fs::path> InstallObserver::PromptForDisk(const DiskEntry&, const std::string&,
                                                       const fs::path&) {
    return std::nullopt;
}

bool InstallOption(SetupSession& session, SetupOption& option, InstallObserver& observer) {
    return Install(session, option, observer).Run();
}

// Stops at the first option that fails; those installed before it stay installed, and later ones
// are not tried.
bool InstallSelected(SetupSession& session, InstallObserver& observer) {
    // Nothing is copied that would not fit.
    if (const std::string why = WhyNoRoom(session); !why.empty()) {
        ShowMessage(why);
        return false;
    }
    for (SetupOption& option : session.options) {
        if (option.selected && option.installable && !InstallOption(session, option, observer)) {
            return false;
        }
    }
    return true;
}

} // namespace voltaria::setup
