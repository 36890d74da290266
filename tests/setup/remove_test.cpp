// Removing installed products: what goes, what stays, and what is refused.
#include "setupfixture.h"

#include "voltaria/setup/commandline.h"
#include "voltaria/setup/remover.h"
#include "voltaria/setup/safepath.h"

#include "../platform/scopedenv.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace voltaria::setup::test {
namespace {

using platform::RegHive;

const char* const kTwoProducts = "[Product Defaults]\n"
                                 "PROD_TARGET=opt/Voltaria\n"
                                 "AMODE=TRUE\n"
                                 "[SourceDisksNames]\n"
                                 "Disco,DISK1,1\n"
                                 "[Options menu]\n"
                                 "Simulatore,Main,main.inf,VOLTSTU,VOLTSTU,%ROOT%,1,1,1\n"
                                 "Lezioni,Main,lez.inf,LEZIONI,VOLTSTU,lessons,1,1,1\n";

class RemoveTest : public SetupFixture {
protected:
    void SetUp() override {
        SetupFixture::SetUp();
        const fs::path root = staged_ / "root";
        const fs::path lessons = staged_ / "lessons";
        WriteAll(root / "voltstu", "#!/bin/sh\n");
        WriteAll(root / "purger", "#!/bin/sh\n");
        WriteAll(root / "UNINST/vsetup", "#!/bin/sh\n");
        WriteAll(root / "BIN/X.DLL", "dll");
        WriteAll(lessons / "ohm.odc", "ohm");
        Gcab(media_ / "MAIN.CAB", root, {"voltstu", "purger", "UNINST/vsetup", "BIN/X.DLL"});
        Gcab(media_ / "LEZ.CAB", lessons, {"ohm.odc"});
        WriteAll(media_ / "main.inf", "[Product Defaults]\nPRODCAB=MAIN.CAB%1\nICONROOT=Voltaria\n"
                                      "[Main]\nCopyFiles=F\n[F]\nvoltstu,10\npurger,10\n"
                                      "UNINST\\vsetup,10\nBIN\\X.DLL,3\n"
                                      "[Product members]\nvoltstu\n"
                                      "[Voltaria]\n%voltstu,~,Voltaria,\n");
        WriteAll(media_ / "lez.inf", "[Product Defaults]\nPRODCAB=LEZ.CAB%1\nICONROOT=Voltaria\n"
                                     "[Main]\nCopyFiles=F\n[F]\nohm.odc,3\n"
                                     "[Voltaria]\n$Lezioni\n[Lezioni]\n%ohm.odc,~,Ohm,\n");
        StartSession(kTwoProducts);
        RecordingObserver observer;
        ASSERT_TRUE(Install(observer)) << ::testing::PrintToString(Messages());
        WriteAll(session_.env->simulatorSettings, "[Settings]\nlastXres=800\n");
    }

    RemovalReport Remove(const std::vector<std::string>& keys) {
        EXPECT_TRUE(ReadInstalledProducts(session_));
        for (SetupOption& p : session_.installed) {
            p.selected = std::find(keys.begin(), keys.end(), p.key) != keys.end();
        }
        RemoveObserver observer;
        return RemoveSelected(session_, observer);
    }
    fs::path Menu() const { return root_ / "home/.local/share/applications/Voltaria"; }
};

TEST_F(RemoveTest, TheRootGoesTheSubProductAndLauncherStay) {
    const RemovalReport report = Remove({"VOLTSTU"});
    EXPECT_TRUE(report.ok);
    EXPECT_FALSE(fs::exists(target_ / "voltstu"));
    EXPECT_FALSE(fs::exists(target_ / "BIN"));
    EXPECT_TRUE(fs::exists(target_ / "purger"));
    EXPECT_TRUE(fs::exists(target_ / "UNINST/vsetup"));
    EXPECT_TRUE(fs::exists(target_ / "lessons/ohm.odc"));
    EXPECT_TRUE(report.keptFiles.empty()) << ::testing::PrintToString(report.keptFiles);
    const auto reg = Registry();
    EXPECT_FALSE(reg.KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\VOLTSTU"));
    EXPECT_TRUE(reg.KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab\\LEZIONI"));
    EXPECT_TRUE(reg.KeyExists(RegHive::LocalMachine,
                              "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\LEZIONI"));
    EXPECT_FALSE(reg.KeyExists(RegHive::LocalMachine,
                               "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\VOLTSTU"));
    EXPECT_FALSE(reg.KeyExists(RegHive::ClassesRoot, "VLS.Document"));
    EXPECT_FALSE(fs::exists(Menu() / "Voltaria.desktop"));
    EXPECT_TRUE(fs::exists(Menu() / "Lezioni/Ohm.desktop"));
    EXPECT_FALSE(fs::exists(session_.env->simulatorSettings));
}

TEST_F(RemoveTest, TheLastProductTakesEverythingButTheUsersFiles) {
    WriteAll(target_ / "mia_lezione.odc", "mine");
    WriteAll(target_ / "lessons/appunti.odc", "notes");
    Remove({"VOLTSTU"});
    const RemovalReport report = Remove({"LEZIONI"});
    EXPECT_TRUE(report.ok);
    EXPECT_EQ(TreeOf(target_), (std::map<std::string, std::string>{
                                   {"mia_lezione.odc", "mine"}, {"lessons/appunti.odc", "notes"}}));
    auto kept = report.keptFiles;
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{(target_ / "lessons/appunti.odc").string(),
                                              (target_ / "mia_lezione.odc").string()}));
    EXPECT_FALSE(Registry().KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab"));
    EXPECT_FALSE(fs::exists(Menu()));
}

TEST_F(RemoveTest, BothAtOnceLeaveNothing) {
    const RemovalReport report = Remove({"VOLTSTU", "LEZIONI"});
    EXPECT_TRUE(report.ok);
    EXPECT_FALSE(fs::exists(target_));
    EXPECT_TRUE(report.keptFiles.empty());
    EXPECT_FALSE(Registry().KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab"));
    EXPECT_FALSE(Registry().KeyExists(RegHive::LocalMachine,
                                      "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL"));
    EXPECT_FALSE(fs::exists(Menu()));
    EXPECT_FALSE(fs::exists(session_.env->simulatorSettings));
}

TEST_F(RemoveTest, ALinkInTheInstallationIsNotFollowed) {
    const fs::path outside = root_ / "outside";
    fs::create_directories(outside);
    WriteAll(outside / "X.DLL", "not yours");
    fs::remove_all(target_ / "BIN");
    fs::create_directory_symlink(outside, target_ / "BIN");
    const RemovalReport report = Remove({"VOLTSTU", "LEZIONI"});
    EXPECT_EQ(ReadAll(outside / "X.DLL"), "not yours");
    EXPECT_NE(
        std::find(report.refused.begin(), report.refused.end(), (target_ / "BIN/X.DLL").string()),
        report.refused.end());
}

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
        SetupOption& lessons = Option("LEZIONI");
        lessons.installable = true;
        lessons.selected = true;
        Option("VOLTSTU").selected = false;
        ASSERT_TRUE(InstallOption(session_, lessons, observer));
    }
}

TEST_F(RemoveTest, RemovingTwiceSaysItIsNotInstalled) {
    ScopedEnv registry("VOLTARIA_REGISTRY_ROOT", session_.env->registryRoot.string());
    CommandLine line;
    line.unattended = true;
    line.remove = "LEZIONI";
    const fs::path program = media_ / "vsetup";
    const fs::path here = fs::current_path();
    EXPECT_EQ(RunUnattended(program, line), 0);
    EXPECT_EQ(RunUnattended(program, line), 1);
    fs::current_path(here);
    EXPECT_EQ(Messages().back(), "LEZIONI is not installed.");
    EXPECT_FALSE(fs::exists(target_ / "lessons"));
    EXPECT_TRUE(fs::exists(target_ / "voltstu"));
}

TEST(FoldersToDelete, NestedOnceAndPrefixesNotConfused) {
    std::vector<fs::path> folders;
    AddFolderToDelete(folders, "/opt/VOLTARIA/lessons");
    AddFolderToDelete(folders, "/opt/VOLT");
    AddFolderToDelete(folders, "/opt/VOLTARIA");
    AddFolderToDelete(folders, "/opt/VOLTARIA/extra/");
    AddFolderToDelete(folders, "/opt/VOLT");
    EXPECT_EQ(folders, (std::vector<fs::path>{"/opt/VOLT", "/opt/VOLTARIA"}));
    EXPECT_FALSE(PathContains("/opt/VOLT", "/opt/VOLTARIA"));
    EXPECT_TRUE(PathContains("/opt/VOLTARIA", "/opt/VOLTARIA/./x/../lessons"));
    EXPECT_TRUE(IsProtectedFolder("/"));
    EXPECT_TRUE(IsProtectedFolder("/usr"));
    EXPECT_TRUE(IsProtectedFolder(SetupEnv::HomeFolder()));
    EXPECT_FALSE(IsProtectedFolder("/opt/VOLTARIA"));
}

} // namespace
} // namespace voltaria::setup::test
