// Removal deletes only what setup made, whatever its records say: records
// damaged, edited or planted by hand against a canary folder of the user's.
#include "installedfixture.h"

#include "voltaria/setup/commandline.h"
#include "voltaria/setup/mimeapps.h"
#include "voltaria/setup/saferemoval.h"

#include "voltaria/platform/registry.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace voltaria::setup::test {
namespace {

using platform::RegHive;

// The registry keys of the two product records. They are strings so that cases can append subkeys
// such as \Files.
const std::string kVoltstu = "SOFTWARE\\Ohmlab\\VOLTSTU";
const std::string kLezioni = "SOFTWARE\\Ohmlab\\LEZIONI";

// Every entry below a folder, links not followed: type, size, time and, for
// files, the bytes. Equal listings before and after mean nothing changed.
std::map<std::string, std::string> Listing(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        // lstat describes a link itself, so a link that is replaced or retargeted shows up rather
        // than the file behind it. The check is an EXPECT because a fatal assertion cannot be used
        // in a function that returns a value.
        struct stat info {};
        EXPECT_EQ(::lstat(it->path().c_str(), &info), 0);
        // The time is kept to the nanosecond, so a file rewritten with the same bytes still
        // differs. So does a folder in which an entry was made and deleted again.
        std::string line = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                           std::to_string(info.st_mtim.tv_sec) + "." +
                           std::to_string(info.st_mtim.tv_nsec);
        // The bytes are read for regular files alone, since opening a link would read its target.
        if (S_ISREG(info.st_mode)) {
            line += " " + ReadAll(it->path());
        }
        out[it->path().lexically_relative(root).string()] = line;
    }
    return out;
}

// Adds a canary folder beside the installation and gives the cases their tools. The helpers are
// public because the lambdas reach the fixture through a SafeRemoval&, and the test class derived
// from it may not use protected members that way.
class SafeRemoval : public TwoProductsFixture {
public:
    // The cases below damage the records through these.
    void Set(const std::string& key, const std::string& name, const std::string& value) {
        platform::Registry reg = Registry();
        ASSERT_TRUE(reg.Set(RegHive::LocalMachine, key, name, value));
    }
    // Writes below VLS.Document, the document type's key, which belongs to neither product's own
    // record.
    void SetClass(const std::string& name, const std::string& value) {
        platform::Registry reg = Registry();
        ASSERT_TRUE(reg.Set(RegHive::ClassesRoot, "VLS.Document", name, value));
    }
    // WriteRecordList makes a well-formed list, so here the paths are what is wrong. The cases
    // with a bad count use Set on the "@" value instead.
    void SetList(const std::string& key, const std::string& entry,
                 const std::vector<std::string>& items) {
        platform::Registry reg = Registry();
        ASSERT_TRUE(WriteRecordList(reg, key, entry, items));
    }
    // Without a name this gives the canary folder itself, otherwise a path inside it.
    std::string Canary(const std::string& name = "") const {
        return name.empty() ? canary_.string() : (canary_ / name).string();
    }
    fs::path Target() const { return target_; }
    fs::path Root() const { return root_; }
    fs::path MenuFolder() const { return Menu(); }
    SetupSession& Session() { return session_; }

protected:
    // The canary is made after the installation and outside target_, so nothing in it can be
    // setup's own work.
    void SetUp() override {
        TwoProductsFixture::SetUp();
        canary_ = root_ / "canary";
        // The user's own files, some with the names setup uses.
        WriteAll(canary_ / "keep.txt", "mine");
        // This and the files below carry names from the real installation, so removal cannot tell
        // them apart by name.
        WriteAll(canary_ / "ohm.odc", "my lesson");
        WriteAll(canary_ / "purger", "my script");
        WriteAll(canary_ / "UNINST/vsetup", "my copy");
        WriteAll(canary_ / "menu/Voltaria.desktop", "[Desktop Entry]\n");
        WriteAll(canary_ / "org.voltaria.Voltaria.xml", "<mime-info/>");
        // Holds exactly the line removal looks for, so following a record to this file would
        // change it.
        WriteAll(canary_ / "mimeapps.list", "# my defaults\n[Default Applications]\n"
                                            "application/x-voltaria-lesson=org.voltaria."
                                            "Voltaria.desktop\n\n[Added Associations]\n");
        // Empty folders are the easiest loss to overlook, since deleting them raises no error.
        // Listing records them too.
        fs::create_directories(canary_ / "empty/inner");
        fs::create_directories(canary_ / "menu/Lezioni");
    }

    fs::path canary_;
};

// One way of damaging the records, with the outcome expected after both products are removed. A
// case without an after step gets one that does nothing.
struct Case {
    const char* name;
    // Damages the records (and may set the scene).
    std::function<void(SafeRemoval&)> damage;
    // What a refusal or message says.
    std::string says;
    // Whether the lessons' own files and record went (a record pointed
    // elsewhere leaves the real files unknown; a damaged one is left alone).
    bool lessonFilesGone;
    // Differs from lessonFilesGone where the record points elsewhere: in case 1 the record goes
    // but the real ohm.odc stays. In case 6a both stay.
    bool lessonRecordGone;
    // Further checks after the removal.
    std::function<void(SafeRemoval&)> after = [](SafeRemoval&) {};
};

TEST_F(SafeRemoval, DamagedRecordsDeleteNothingOutsideAndTheRestGoes) {
    // The length is given because a string built from "\0" alone would end at the NUL and be
    // empty.
    const std::string nul("\0", 1);
    const std::vector<Case> cases = {
        {"1: the product folder is a link to elsewhere",
         [](SafeRemoval& t) {
             // The link leads to the canary, so link/keep.txt is the user's keep.txt. The last
             // word of the expected text is the link's own name.
             fs::create_directory_symlink(t.Canary(), t.Root() / "home/link");
             const std::string link = (t.Root() / "home/link").string();
             t.Set(kLezioni, "FilesPath", link);
             t.SetList(kLezioni + "\\Files", "File", {link + "/ohm.odc", link + "/keep.txt"});
             t.SetList(kLezioni + "\\Folders", "Folder", {link, link + "/empty/inner"});
         },
         "is reached through the link link", false, true},
        {"2: empty folders of the user's in the product folder",
         [](SafeRemoval& t) {
             // Setup did not make these folders, so they must stay although they are empty, while
             // setup's UNINST goes.
             fs::create_directories(t.Target() / "lessons/mie/vuota");
             fs::create_directories(t.Target() / "vuota");
         },
         "", true, true,
         [](SafeRemoval& t) {
             EXPECT_TRUE(fs::is_directory(t.Target() / "lessons/mie/vuota"));
             EXPECT_TRUE(fs::is_directory(t.Target() / "vuota"));
             EXPECT_FALSE(fs::exists(t.Target() / "UNINST"));
         }},
        {"3: relative paths, resolved against the current folder",
         [](SafeRemoval& t) {
             // From media/a/b three steps up lead to root_, so the recorded paths really reach the
             // canary if they are resolved against the current folder.
             fs::create_directories(t.Root() / "media/a/b");
             fs::current_path(t.Root() / "media/a/b");
             t.SetList(kLezioni + "\\Files", "File",
                       {"../../../canary/keep.txt", "../../../canary/ohm.odc"});
             t.SetList(kLezioni + "\\Folders", "Folder", {"../../../canary/empty/inner"});
         },
         "is not an absolute path", false, true},
        {"4: a menu folder recorded outside the applications folder",
         [](SafeRemoval& t) {
             // Both the menu root and the shortcut list point into the canary. The damage is in
             // VOLTSTU's record, so the lessons are expected to go completely.
             t.Set(kVoltstu, "ShrtcutRoot", t.Canary("menu"));
             t.SetList(
                 kVoltstu + "\\Shortcuts", "Shrt",
                 {t.Canary("menu"), t.Canary("menu/Voltaria.desktop"), t.Canary("menu/Lezioni")});
         },
         "is not below", true, true},
        {"5: a launcher folder and document type records pointing elsewhere",
         [](SafeRemoval& t) {
             // The launcher record names the canary's purger and vsetup, yet the real product
             // folder must still vanish completely.
             const std::string key = kLezioni + "\\Launcher";
             t.SetList(key, "File", {t.Canary("purger"), t.Canary("UNINST/vsetup")});
             t.Set(key, "Folder", t.Canary());
             t.SetList(key + "\\Folders", "Folder", {t.Canary("UNINST"), t.Canary()});
             t.SetClass("MimePackage", t.Canary("org.voltaria.Voltaria.xml"));
             t.SetClass("MimeappsList", t.Canary("mimeapps.list"));
         },
         "is neither", true, true, [](SafeRemoval& t) { EXPECT_FALSE(fs::exists(t.Target())); }},
        {"6a: a count larger than the entries",
         [](SafeRemoval& t) { t.Set(kLezioni + "\\Files", "@", "100000"); },
         "The record of LEZIONI is damaged", false, false},
        {"6b: a negative count", [](SafeRemoval& t) { t.Set(kLezioni + "\\Shortcuts", "@", "-1"); },
         "The record of LEZIONI is damaged", false, false,
         [](SafeRemoval& t) {
             // The damaged record does not stop an installation either.
             ReadInstalledProducts(t.Session());
             // The key is still in the registry, but a product whose record cannot be read does
             // not count as installed.
             EXPECT_FALSE(t.Session().IsInstalled("LEZIONI"));
             ASSERT_TRUE(ReadSessionOptions(t.Session()));
         }},
        {"7: a NUL in recorded paths",
         [nul](SafeRemoval& t) {
             // Passed to a system call, these paths would end at the NUL, so canary plus NUL and
             // /x would mean the canary itself. The good entry for ohm.odc in the same list must
             // still be carried out: one bad path does not void the list.
             const std::string lessons = (t.Target() / "lessons").string();
             t.SetList(kLezioni + "\\Files", "File",
                       {lessons + nul + "/x", lessons + "/ohm.odc", t.Canary() + nul});
             t.SetList(kLezioni + "\\Folders", "Folder", {lessons + nul + "/..", lessons});
             t.Set(kVoltstu + "\\Shortcuts", "Shrt1", t.MenuFolder().string() + nul + "/x.desktop");
         },
         "holds a NUL character", true, true},
        {"8: no product key",
         [](SafeRemoval&) {
             // An empty key is an error of the command line, and the run returns 2. The records
             // stay whole, so the removal below then takes everything as usual.
             const CommandLine line = ParseCommandLine({"--unattended", "--remove", ""});
             EXPECT_EQ(line.error, "--remove needs a product key or all");
             EXPECT_EQ(RunUnattended("/nowhere/vsetup", line), 2);
         },
         "", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh installation for each case.
        TearDown();
        // googletest has already called SetUp once, so the first round replaces an unused
        // installation. A fatal assertion inside this call leaves SetUp alone and does not end the
        // loop.
        SetUp();
        // Noted before the damage, because case 3 changes the current folder and removal must run
        // from there.
        const fs::path here = fs::current_path();
        c.damage(*this);
        // Taken after the damage, so that a difference can come from the removal alone.
        const auto before = Listing(canary_);
        // Drops the messages of the installation, which could otherwise supply the expected text.
        sink_.Clear();
        const RemovalReport report = Remove({"VOLTSTU", "LEZIONI"});
        fs::current_path(here);

        EXPECT_EQ(Listing(canary_), before);
        // Some complaints arrive as refusals and others as messages, so both are gathered and
        // either may hold the expected words.
        std::string said;
        for (const Refusal& r : report.refused) {
            said += r.Text() + "\n";
        }
        for (const std::string& m : Messages()) {
            said += m + "\n";
        }
        // An empty says is found at position 0, so cases 2 and 8 pass here whatever was reported.
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        // The rest went: the simulator's files and record, the lessons'
        // as far as their record knew them.
        EXPECT_FALSE(fs::exists(target_ / "voltstu"));
        EXPECT_FALSE(fs::exists(target_ / "BIN"));
        EXPECT_FALSE(Registry().KeyExists(RegHive::LocalMachine, kVoltstu));
        // The flags say what went and the calls tell what exists, hence the negation here and in
        // the next check.
        EXPECT_EQ(Registry().KeyExists(RegHive::LocalMachine, kLezioni), !c.lessonRecordGone);
        EXPECT_EQ(fs::exists(target_ / "lessons/ohm.odc"), !c.lessonFilesGone);
        c.after(*this);
    }
}

} // namespace
} // namespace voltaria::setup::test
