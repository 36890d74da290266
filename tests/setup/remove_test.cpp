// Removing installed products: what goes, what stays, and what is refused.
#include "installedfixture.h"

#include "voltaria/setup/commandline.h"
#include "voltaria/setup/remover.h"
#include "voltaria/setup/safepath.h"

#include "../platform/scopedenv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace voltaria::setup::test {
namespace {

using platform::RegHive;

// googletest makes a new fixture object for each TEST_F, so these tests all start with both
// products freshly installed.
class RemoveTest : public TwoProductsFixture {};

TEST_F(RemoveTest, TheRootGoesTheSubProductAndLauncherStay) {
    const RemovalReport report = Remove({"VOLTSTU"});
    EXPECT_TRUE(report.ok);
    EXPECT_FALSE(fs::exists(target_ / "voltstu"));
    EXPECT_FALSE(fs::exists(target_ / "BIN"));
    // purger and vsetup came with VOLTSTU's cabinet, yet they must outlast it while LEZIONI is
    // still installed.
    EXPECT_TRUE(fs::exists(target_ / "purger"));
    EXPECT_TRUE(fs::exists(target_ / "UNINST/vsetup"));
    EXPECT_TRUE(fs::exists(target_ / "lessons/ohm.odc"));
    // What stays for the other product is not reported as kept.
    EXPECT_TRUE(report.keptFiles.empty()) << ::testing::PrintToString(report.keptFiles);
    const auto reg = Registry();
    EXPECT_FALSE(reg.KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLTSTU"));
    EXPECT_TRUE(reg.KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\LEZIONI"));
    EXPECT_TRUE(reg.KeyExists(RegHive::LocalMachine,
                              "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\LEZIONI"));
    EXPECT_FALSE(reg.KeyExists(RegHive::LocalMachine,
                               "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\VOLTSTU"));
    // The document type goes with the simulator, although lessons of that type are still on disk.
    EXPECT_FALSE(reg.KeyExists(RegHive::ClassesRoot, "VLS.Document"));
    EXPECT_FALSE(fs::exists(Menu() / "Voltaria.desktop"));
    EXPECT_TRUE(fs::exists(Menu() / "Lezioni/Ohm.desktop"));
    EXPECT_FALSE(fs::exists(session_.env->simulatorSettings));
}

TEST_F(RemoveTest, TheLastProductTakesEverythingButTheUsersFiles) {
    WriteAll(target_ / "mia_lezione.odc", "mine");
    WriteAll(target_ / "lessons/appunti.odc", "notes");
    // VOLTSTU goes first, which leaves LEZIONI as the last product. Its removal must then also
    // take purger and UNINST, which the first removal left behind.
    Remove({"VOLTSTU"});
    const RemovalReport report = Remove({"LEZIONI"});
    EXPECT_TRUE(report.ok);
    // The map pairs relative paths with contents, so this checks that the two user files are
    // unchanged and that no other file is left.
    EXPECT_EQ(TreeOf(target_), (std::map<std::string, std::string>{
                                   {"mia_lezione.odc", "mine"}, {"lessons/appunti.odc", "notes"}}));
    auto kept = report.keptFiles;
    // Sorted so that the check does not depend on the order in which removal reports the files.
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{(target_ / "lessons/appunti.odc").string(),
                                              (target_ / "mia_lezione.odc").string()}));
    EXPECT_FALSE(Registry().KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab"));
    EXPECT_FALSE(fs::exists(Menu()));
}

TEST_F(RemoveTest, BothAtOnceLeaveNothing) {
    // The user's own lines of the defaults list stay byte for byte.
    const fs::path list = session_.env->mimeappsList;
    const std::string users = "# mine\n[Default Applications]\ntext/plain=a.desktop\n"
                              "text/plain=b.desktop\n\n[Empty]\n";
    // The same text as users with our line added after b.desktop. It is written after the
    // installation, so removal has to find the line among the user's entries.
    WriteAll(list, "# mine\n[Default Applications]\ntext/plain=a.desktop\n"
                   "text/plain=b.desktop\napplication/x-voltaria-lesson="
                   "org.voltaria.Voltaria.desktop\n\n[Empty]\n");
    const RemovalReport report = Remove({"VOLTSTU", "LEZIONI"});
    EXPECT_EQ(ReadAll(list), users);
    EXPECT_TRUE(report.ok);
    // With no user file inside, the product folder itself goes too, unlike in the test before.
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_TRUE(report.keptFiles.empty());
    EXPECT_FALSE(Registry().KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab"));
    // The UNINSTALL key held entries for these two products alone, so it disappears with them.
    EXPECT_FALSE(Registry().KeyExists(RegHive::LocalMachine,
                                      "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL"));
    EXPECT_FALSE(fs::exists(Menu()));
    EXPECT_FALSE(fs::exists(session_.env->simulatorSettings));
}

// BIN becomes a link to a folder that holds a file with the recorded name. The recorded path
// target_/BIN/X.DLL then leads to outside/X.DLL, which must survive.
TEST_F(RemoveTest, ALinkInTheInstallationIsNotFollowed) {
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    WriteAll(outside / "X.DLL", "not yours");
    // The real folder has to go first, because a link cannot be created under a name that is in
    // use.
    fs::remove_all(target_ / "BIN");
    fs::create_directory_symlink(outside, target_ / "BIN");
    const RemovalReport report = Remove({"VOLTSTU", "LEZIONI"});
    EXPECT_EQ(ReadAll(outside / "X.DLL"), "not yours");
    // The refusal carries the path as it was recorded, not the place the link leads to, and the
    // registry key that held it.
    EXPECT_TRUE(std::any_of(report.refused.begin(), report.refused.end(), [&](const Refusal& r) {
        return r.path == (target_ / "BIN/X.DLL").string() &&
               r.record == "SOFTWARE\\Ohmlab\\VOLTSTU\\Files";
    })) << ::testing::PrintToString(report.refused.size());
}

// LEZIONI's FilesPath is pointed in turn at three folders that no product owns. Removal must then
// leave even the lesson file in its proper place, and the other product as well.
TEST_F(RemoveTest, DamagedEntriesNamingRootsAreRefused) {
    const std::string home = SetupEnv::HomeFolder().string();
    for (const std::string& bad : {std::string("/"), home, std::string("/opt")}) {
        SCOPED_TRACE(bad);
        ASSERT_TRUE(
            Registry().Set(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\LEZIONI", "FilesPath", bad));
        Remove({"LEZIONI"});
        EXPECT_TRUE(fs::exists(target_ / "lessons/ohm.odc"));
        EXPECT_TRUE(fs::exists(target_ / "voltstu"));
        // Set up the same entry again for the next case.
        session_.options.clear();
        ReadSessionOptions(session_);
        RecordingObserver observer;
        // The flags are set by hand so that LEZIONI is chosen and VOLTSTU is not. InstallOption
        // then gets the lessons alone, and the next round damages a fresh entry.
        SetupOption& lessons = Option("LEZIONI");
        lessons.installable = true;
        lessons.selected = true;
        Option("VOLTSTU").selected = false;
        ASSERT_TRUE(InstallOption(session_, lessons, observer));
    }
}

TEST_F(RemoveTest, RemovingTwiceSaysItIsNotInstalled) {
    // RunUnattended gets a program path and a command line but not session_, so this variable
    // leads it to the test's hives. The object needs a name: a temporary would restore the
    // variable at the end of the statement.
    ScopedEnv registry("VOLTARIA_REGISTRY_ROOT", session_.env->registryRoot.string());
    CommandLine line;
    line.unattended = true;
    line.remove = "LEZIONI";
    const fs::path program = media_ / "vsetup";
    // The current folder belongs to the whole process, so it is noted here and put back after the
    // runs for the sake of later tests.
    const fs::path here = fs::current_path();
    // The first run removes the product and returns 0. The second finds nothing to remove and
    // returns 1.
    EXPECT_EQ(RunUnattended(program, line), 0);
    EXPECT_EQ(RunUnattended(program, line), 1);
    fs::current_path(here);
    EXPECT_EQ(Messages().back(), "LEZIONI is not installed.");
    EXPECT_FALSE(fs::exists(target_ / "lessons"));
    EXPECT_TRUE(fs::exists(target_ / "voltstu"));
}

// Naming VOLTSTU on the command line removes LEZIONI too. The fixture's Remove({"VOLTSTU"}) leaves
// LEZIONI installed, so the wider choice is made on the unattended route and not in
// RemoveSelected.
TEST_F(RemoveTest, TheMainProductTakesItsSubProductsAlong) {
    ScopedEnv registry("VOLTARIA_REGISTRY_ROOT", session_.env->registryRoot.string());
    WriteAll(target_ / "lessons/mia.odc", "mine");
    CommandLine line;
    line.unattended = true;
    line.remove = "VOLTSTU";
    const fs::path here = fs::current_path();
    EXPECT_EQ(RunUnattended(media_ / "vsetup", line), 0);
    fs::current_path(here);
    // The user's lesson, and with it the lessons folder, is what remains of the product folder.
    EXPECT_EQ(TreeOf(target_), (std::map<std::string, std::string>{{"lessons/mia.odc", "mine"}}));
    EXPECT_FALSE(Registry().KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab"));
}

// Works on paths alone, so it needs no installation. VOLTARIA replaces its own subfolder lessons,
// extra/ is already covered by VOLTARIA, and the second VOLT is a duplicate, so five calls leave
// two folders.
TEST(FoldersToDelete, NestedOnceAndPrefixesNotConfused) {
    std::vector<fs::path> folders;
    AddFolderToDelete(folders, "/opt/VOLTARIA/lessons");
    AddFolderToDelete(folders, "/opt/VOLT");
    AddFolderToDelete(folders, "/opt/VOLTARIA");
    AddFolderToDelete(folders, "/opt/VOLTARIA/extra/");
    AddFolderToDelete(folders, "/opt/VOLT");
    EXPECT_EQ(folders, (std::vector<fs::path>{"/opt/VOLT", "/opt/VOLTARIA"}));
    // Paths are compared by whole components: VOLT is a prefix of the text VOLTARIA but not its
    // parent folder.
    EXPECT_FALSE(PathContains("/opt/VOLT", "/opt/VOLTARIA"));
    // The path is tidied before comparing: ./x/../lessons comes down to lessons, which lies
    // inside.
    EXPECT_TRUE(PathContains("/opt/VOLTARIA", "/opt/VOLTARIA/./x/../lessons"));
    EXPECT_TRUE(IsProtectedFolder("/"));
    EXPECT_TRUE(IsProtectedFolder("/usr"));
    EXPECT_TRUE(IsProtectedFolder(SetupEnv::HomeFolder()));
    EXPECT_FALSE(IsProtectedFolder("/opt/VOLTARIA"));
}

} // namespace
} // namespace voltaria::setup::test
