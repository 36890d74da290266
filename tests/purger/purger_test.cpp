// The launcher: the prefix table, the private copy and its clean-up.
#include "purger.h"

#include "voltaria/platform/messages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::purger {
namespace {

namespace fs = std::filesystem;

// Drives RunPurger against a throwaway installation and judges it by its exit code, the messages
// caught in sink_ and what is left on disk. The setup program there is a shell script that records
// its own start in a file under root_, so that file's absence shows that nothing was run. TMPDIR
// points at tmp_ during a test, which makes the private copy visible to the checks and lets an
// empty tmp_ stand for a complete clean-up.
class PurgerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // TMPDIR has to be set before the tests start, since the result of getenv goes straight
        // into a path.
        std::string pattern = (fs::path(std::getenv("TMPDIR")) / "purger-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so root_ can be taken from it only
        // afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        tmp_ = root_ / "tmp";
        fs::create_directories(tmp_);
        setenv("TMPDIR", tmp_.c_str(), 1);
    }
    void TearDown() override {
        // root_ was made directly under the earlier TMPDIR, so its parent is the value to put
        // back; otherwise the next SetUp would look for a folder that is about to be removed.
        setenv("TMPDIR", root_.parent_path().c_str(), 1);
        fs::remove_all(root_);
    }
    // An installation whose UNINST/vsetup is a script that notes how it was
    // started.
    fs::path FakeInstallation() {
        const fs::path dir = root_ / "Voltaria";
        fs::create_directories(dir / "UNINST");
        // A path streams out in double quotes, so a blank in it does not split the redirection.
        // The temporary stream closes at the end of the statement, before the script can be run.
        std::ofstream(dir / "UNINST/vsetup")
            << "#!/bin/sh\n{ echo \"$@\"; pwd; stat -c %a .; ls; } > " << (root_ / "started")
            << "\n";
        std::ofstream(dir / "UNINST/libvoltplatform.so") << "lib";
        fs::permissions(dir / "UNINST/vsetup", fs::perms(0755));
        // No file of this name is made; RunPurger needs the path just to find UNINST beside it.
        return dir / "purger";
    }
    fs::path root_;
    fs::path tmp_;
    platform::RecordingSink sink_;
};

TEST_F(PurgerTest, PrefixTable) {
    EXPECT_EQ(SetupProgramFor('I'), "vsetup");
    EXPECT_EQ(SetupProgramFor('E'), "vinst");
    EXPECT_EQ(SetupProgramFor('H'), "torvel");
    EXPECT_FALSE(SetupProgramFor('X'));
    EXPECT_FALSE(SetupProgramFor('i'));
}

TEST_F(PurgerTest, AnUnknownPrefixOrNoArgumentStartsNothing) {
    platform::ScopedMessageSink scope(sink_);
    const fs::path self = FakeInstallation();
    EXPECT_EQ(RunPurger(self, "X-VOLTSTU"), 1);
    EXPECT_EQ(sink_.Texts(), std::vector<std::string>{"Unknown prefix!"});
    // An empty argument counts as success and adds no message, so the one from the unknown prefix
    // is still the single text.
    EXPECT_EQ(RunPurger(self, ""), 0);
    EXPECT_EQ(sink_.Texts().size(), 1u);
    // Without a product key nothing is removed: never every product.
    for (const char* argument : {"I-", "I", "IVOLTSTU"}) {
        for (const std::vector<std::string>& extra :
             {std::vector<std::string>{}, std::vector<std::string>{"--unattended"}}) {
            SCOPED_TRACE(argument);
            sink_.Clear();
            EXPECT_EQ(RunPurger(self, argument, extra), 1);
            EXPECT_EQ(sink_.Texts(), std::vector<std::string>{
                                         "No product to remove: the argument is I-<product>."});
        }
    }
    EXPECT_FALSE(fs::exists(root_ / "started"));
    EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(PurgerTest, RunsAPrivateCopyForRemovalAndCleansUp) {
    platform::ScopedMessageSink scope(sink_);
    // The working folder belongs to the whole process, so it is put back after the run for the
    // tests that follow.
    const fs::path here = fs::current_path();
    EXPECT_EQ(RunPurger(FakeInstallation(), "I-VOLTSTU"), 0);
    fs::current_path(here);
    EXPECT_TRUE(sink_.Texts().empty());
    std::ifstream in(root_ / "started");
    std::string args, cwd, mode, files;
    std::getline(in, args);
    std::getline(in, cwd);
    std::getline(in, mode);
    std::ostringstream rest;
    // The three getline calls took the arguments, the folder and its mode; what remains is the
    // output of ls, one sorted name a line.
    rest << in.rdbuf();
    EXPECT_EQ(args, "--removal VOLTSTU");
    EXPECT_EQ(fs::path(cwd).parent_path(), tmp_);
    EXPECT_EQ(fs::path(cwd).filename().string().rfind("voltaria-uninst-", 0), 0u);
    EXPECT_EQ(mode, "700");
    EXPECT_EQ(rest.str(), "libvoltplatform.so\nvsetup\n");
    // Nothing left behind.
    EXPECT_TRUE(fs::is_empty(tmp_));
}

TEST_F(PurgerTest, AMissingSetupProgramIsSaid) {
    platform::ScopedMessageSink scope(sink_);
    EXPECT_EQ(RunPurger(root_ / "Nowhere/purger", "I-VOLTSTU"), 1);
    ASSERT_EQ(sink_.Texts().size(), 1u);
    EXPECT_EQ(sink_.Texts()[0], (root_ / "Nowhere/UNINST/vsetup").string() + " - Can't open !");
    EXPECT_TRUE(fs::is_empty(tmp_));
}

} // namespace
} // namespace voltaria::purger
