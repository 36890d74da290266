// The programs themselves: an unattended installation from media made here
// into a temporary root, then the removal through the uninstall entry.
#include "setupfixture.h"

#include "voltaria/setup/xdgentries.h"

#include "voltaria/platform/registry.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace voltaria::setup::test {
namespace {

using platform::RegHive;

// Runs the built programs as child processes and checks them from outside, through files,
// registry, log, output and exit codes. The first test stages a product, packs it into a cabinet
// with matching INF files, installs it, and then starts the removal with the command the
// installation itself registered. Both halves share one environment map, so the removal sees the
// registry and home folder the installation wrote. The second test calls the launcher with
// arguments it has to refuse.
class EndToEnd : public SetupFixture {};

TEST_F(EndToEnd, InstallThenRemoveThroughTheUninstallEntry) {
    const fs::path bin = VOLTARIA_BIN_DIR;
    const std::vector<std::string> libs{"libvoltplatform.so", "libvoltplatform_qt.so",
                                        "libvoltcommon.so"};
    // The product: a stand-in program, a lesson, the launcher and the setup
    // program in UNINST, as the dist target stages them.
    WriteAll(staged_ / "voltstu", "#!/bin/sh\nexit 0\n");
    WriteAll(staged_ / "NEW_CIRC.ODC", "lesson");
    WriteAll(staged_ / "lessons/indice.odc", "index");
    fs::copy_file(bin / "purger", staged_ / "purger");
    fs::create_directories(staged_ / "UNINST");
    // The setup program and its libraries go to two places: the media, from where the installation
    // is run, and the staged UNINST folder, which is installed so that the launcher finds them at
    // removal.
    for (const std::string& f : std::vector<std::string>{"vsetup", libs[0], libs[1], libs[2]}) {
        fs::copy_file(bin / f, staged_ / "UNINST" / f);
        fs::copy_file(bin / f, media_ / f);
    }
    std::vector<std::string> names;
    std::string lines;
    // Names keep their slashes for gcab but take backslashes in the INF: the five bytes of
    // lessons/indice.odc become the line "lessons\indice.odc,5". Taking the size from the data
    // keeps the INF in step with the cabinet.
    for (const auto& [name, data] : TreeOf(staged_)) {
        names.push_back(name);
        std::string stored = name;
        std::replace(stored.begin(), stored.end(), '/', '\\');
        lines += stored + "," + std::to_string(data.size()) + "\n";
    }
    Gcab(media_ / "VOLTSTU.CAB", staged_, names);
    WriteAll(media_ / "vsetup.inf", "[Product Defaults]\nPROD_TARGET=opt/Voltaria\nAMODE=yes\n"
                                    "[SourceDisksNames]\n\"Disco\",D1,1\n[Options menu]\n"
                                    "Voltaria,Main,voltstu.inf,VOLTSTU,VOLTSTU,%ROOT%,1,1,1\n");
    WriteAll(media_ / "voltstu.inf",
             "[Product Defaults]\nPRODCAB=VOLTSTU.CAB%1\nICONROOT=Voltaria\n"
             "[Main]\nCopyFiles=Files\n[Files]\n" +
                 lines +
                 "[Product members]\nvoltstu\n"
                 "[Voltaria]\n%voltstu,~,Voltaria,Simulatore\n$Lezioni\n"
                 "[Lezioni]\n%lessons\\indice.odc,~,Indice,Le lezioni\n");

    const fs::path home = root_ / "home";
    // Home, configuration, data, registry and temporary files are all led below root_, so the run
    // does not depend on the user's own, and the offscreen platform lets Qt start without a
    // display.
    const std::map<std::string, std::string> env{
        {"HOME", home.string()},
        {"XDG_CONFIG_HOME", (home / ".config").string()},
        {"XDG_DATA_HOME", (home / ".local/share").string()},
        {"VOLTARIA_REGISTRY_ROOT", (root_ / "registry").string()},
        {"TMPDIR", (root_ / "tmp").string()},
        {"QT_QPA_PLATFORM", "offscreen"}};
    // TMPDIR has to name a folder that exists; it starts empty, which the last check of this test
    // relies on.
    fs::create_directories(root_ / "tmp");
    const fs::path target = home / "Programmi/Voltaria";
    // The --target folder takes the place of PROD_TARGET from the INF: the files go to
    // Programmi/Voltaria, not to opt/Voltaria.
    ASSERT_EQ(RunWith({(media_ / "vsetup").string(), "--unattended", "debug", "--target",
                       target.string()},
                      env),
              0);
    // The trees are compared by name and content in both directions, so an extra file fails as
    // surely as a lost one.
    EXPECT_EQ(TreeOf(target), TreeOf(staged_));

    const std::string log = ReadAll(media_ / "vinst.log");
    // rfind with position 0 matches at the very start or not at all, which makes this a test of
    // the log's first two lines.
    EXPECT_EQ(log.rfind("Vinst start.\n###Voltaria start installation.\n", 0), 0u) << log;
    EXPECT_NE(log.find("###Voltaria Cab File " + (media_ / "VOLTSTU.CAB").string() + ".\n"),
              std::string::npos);
    EXPECT_NE(log.find("###Voltaria end DoUninsApplet.\nVinst exit.\n"), std::string::npos);

    // Valid desktop entries, and the lesson type with its handler.
    const fs::path apps = home / ".local/share/applications";
    std::vector<fs::path> entries;
    for (const auto& e : fs::recursive_directory_iterator(apps)) {
        if (e.path().extension() == ".desktop") {
            entries.push_back(e.path());
        }
    }
    // Two come from the menu sections, Voltaria and Indice, and the third is the handler of the
    // lesson type.
    EXPECT_EQ(entries.size(), 3u);
    if (HaveProgram("desktop-file-validate")) {
        for (const fs::path& e : entries) {
            std::string out;
            EXPECT_EQ(RunWith({"desktop-file-validate", e.string()}, env, &out), 0) << e << out;
            EXPECT_EQ(out.find("error"), std::string::npos) << out;
        }
    }
    const fs::path mime = home / ".local/share/mime";
    EXPECT_TRUE(fs::exists(mime / "packages/org.voltaria.Voltaria.xml"));
    // globs2 is written by update-mime-database, so it can be expected only where that program is
    // present.
    if (HaveProgram("update-mime-database")) {
        EXPECT_NE(ReadAll(mime / "globs2").find("application/x-voltaria-lesson:*.odc"),
                  std::string::npos);
    }

    // A lesson of the user's inside the installation, then the removal
    // through the command of the uninstall entry.
    WriteAll(target / "lessons/mia.odc", "mine");
    // This is the folder the child programs were given in VOLTARIA_REGISTRY_ROOT, so their entries
    // are read here directly.
    const platform::Registry reg(root_ / "registry");
    const auto command = reg.Get(RegHive::LocalMachine,
                                 "SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION\\UNINSTALL\\VOLTSTU",
                                 "UninstallString");
    ASSERT_TRUE(command);
    // The command has to split into the launcher's path and I-VOLTSTU; the test then runs exactly
    // these, not a command line of its own.
    std::vector<std::string> args = SplitArguments(*command);
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], (target / "purger").string());
    args.push_back("--unattended");
    std::string out;
    EXPECT_EQ(RunWith(args, env, &out), 0);
    EXPECT_NE(out.find("kept: " + (target / "lessons/mia.odc").string()), std::string::npos) << out;
    // The user's lesson holds its two folders in place while the installed files around it go.
    // Keys are relative to Programmi, hence the leading Voltaria.
    EXPECT_EQ(TreeOf(home / "Programmi"),
              (std::map<std::string, std::string>{{"Voltaria/lessons/mia.odc", "mine"}}));
    // The parent key of the product has to go as well, not just the product's own key below it.
    EXPECT_FALSE(reg.KeyExists(RegHive::LocalMachine, "SOFTWARE\\Ohmlab"));
    EXPECT_FALSE(reg.KeyExists(RegHive::ClassesRoot, ".odc"));
    EXPECT_FALSE(fs::exists(mime / "packages/org.voltaria.Voltaria.xml"));
    EXPECT_FALSE(fs::exists(apps / "Voltaria"));
    EXPECT_FALSE(fs::exists(apps / "org.voltaria.Voltaria.desktop"));
    // The private copy of the setup program is gone too.
    EXPECT_TRUE(fs::is_empty(root_ / "tmp"));
}

// Off screen purger says why it does nothing on standard error and fails,
// instead of opening a message box nobody can close.
TEST_F(EndToEnd, PurgerOffScreenRefusesOnStandardError) {
    const fs::path purger = fs::path(VOLTARIA_BIN_DIR) / "purger";
    const std::pair<const char*, const char*> cases[] = {
        {"X-VOLTSTU", "Unknown prefix!"},
        {"I-", "No product to remove: the argument is I-<product>."},
        {"I", "No product to remove: the argument is I-<product>."},
    };
    for (const auto& [argument, says] : cases) {
        SCOPED_TRACE(argument);
        std::string out;
        // The shell is there for 2>&1, which brings standard error into the collected text. Its
        // exit status is that of the launcher, the last command it ran, so the check for 1 still
        // holds.
        const std::string command = "\"" + purger.string() + "\" " + argument + " 2>&1";
        EXPECT_EQ(RunWith({"sh", "-c", command}, {{"QT_QPA_PLATFORM", "offscreen"}}, &out), 1);
        EXPECT_NE(out.find(says), std::string::npos) << out;
    }
}

} // namespace
} // namespace voltaria::setup::test
