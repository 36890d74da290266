/*
 * Checks how temporary files are named, created and removed, and which folder they go to. A name
 * is a prefix, at least one hexadecimal digit and ".tmp". Creation produces such names, and
 * removal takes the entries that match, provided they are regular files. The fixture points TMPDIR
 * at its own folder, so both work there.
 */
#include "voltaria/platform/tempfiles.h"

#include "scopedenv.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;
namespace vp = voltaria::platform;

namespace {

// Each test gets a temporary folder of its own, so that removing leftovers
// never touches the files of a test running beside it.
class TempFiles : public ::testing::Test {
protected:
    // Declared before tmpdir, which is initialised from its path. Destruction runs the other way
    // round, so the TMPDIR override ends while the folder object still exists.
    testsupport::TempDir dir;
    ScopedEnv tmpdir{"TMPDIR", dir.Path().string()};

    fs::path Touch(const std::string& name) {
        const fs::path path = dir.Path() / name;
        std::ofstream(path) << "x";
        return path;
    }
};

TEST(TempFileName, MatchesPrefixHexDigitsAndTmp) {
    struct Case {
        const char* name;
        bool matches;
    };
    // Prefix and suffix must match in case, while the digits may be upper or lower case. Nothing
    // may stand before, between or after the parts.
    const Case cases[] = {
        {"vs32A3F.tmp", true}, {"vs320.tmp", true},   {"vs32deadBEEF.tmp", true},
        {"vs32.tmp", false},   {"vs32G1.tmp", false}, {"vs32A-1.tmp", false},
        {"VS32A.tmp", false},  {"vs32A.TMP", false},  {"vs32A.tmp.bak", false},
        {"xvs32A.tmp", false}, {"vs32A.tmpx", false}, {"vs32 A.tmp", false},
        {"vs32A", false},      {"SELNCN.FOT", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vp::IsTempFileName(c.name, "vs32"), c.matches) << c.name;
    }
}

TEST_F(TempFiles, CreatesNewEmptyPrivateFilesWithUniqueNames) {
    std::set<fs::path> seen;
    // The files are left in place, so each new name has to avoid all the earlier ones.
    for (int i = 0; i < 200; ++i) {
        std::string error;
        const auto path = vp::CreateTempFile(vp::kSnapshotPrefix, &error);
        ASSERT_TRUE(path.has_value()) << error;
        EXPECT_EQ(path->parent_path(), dir.Path());
        EXPECT_TRUE(vp::IsTempFileName(path->filename().string(), "vs32")) << *path;
        EXPECT_TRUE(seen.insert(*path).second) << "reused " << *path;
        struct stat info {};
        ASSERT_EQ(::stat(path->c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_size, 0);
        // The mask drops the file type and keeps the permission bits: 0600 lets the owner alone
        // read and write.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // Upper-case digits without leading zeros, as the program has always named them.
    for (const fs::path& p : seen) {
        // Cuts off the four characters of the prefix and the four of ".tmp": vs32A3F.tmp has 11
        // characters, so 11 - 8 = 3 are taken from index 4, giving A3F.
        const std::string number =
            p.filename().string().substr(4, p.filename().string().size() - 8);
        EXPECT_NE(number.front(), '0') << p;
        EXPECT_EQ(number.find_first_of("abcdef"), std::string::npos) << p;
    }
}

TEST_F(TempFiles, ReportsAMissingFolderAndABadPrefix) {
    std::string error;
    {
        // Set in an inner block so that the prefixes below are tried in the fixture's existing
        // folder and fail for their own sake.
        ScopedEnv missing{"TMPDIR", (dir.Path() / "gone").string()};
        EXPECT_FALSE(vp::CreateTempFile("vs32", &error).has_value());
        EXPECT_NE(error.find((dir.Path() / "gone").string()), std::string::npos) << error;
    }
    // A slash in the prefix would put the file into another folder, and an empty prefix would
    // match files of other programs.
    for (const char* prefix : {"", "a/b", "../vs32"}) {
        error.clear();
        EXPECT_FALSE(vp::CreateTempFile(prefix, &error).has_value()) << prefix;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_TRUE(fs::is_empty(dir.Path()));
}

TEST_F(TempFiles, RemovesOnlyMatchingRegularFiles) {
    const auto made1 = vp::CreateTempFile("vs32");
    const auto made2 = vp::CreateTempFile("vs32");
    ASSERT_TRUE(made1 && made2);
    Touch("vs32abc.tmp");
    const fs::path keep[] = {
        Touch("vs32.tmp"),  Touch("vs32XYZ.tmp"), Touch("vs32A.tmp.keep"),
        Touch("VS32A.tmp"), Touch("other12.tmp"), Touch("SELNCN.FOT"),
    };
    // The name matches, but a folder is not a regular file and must stay.
    fs::create_directory(dir.Path() / "vs32F00.tmp");
    // A link with a matching name is not followed: it and its target stay.
    testsupport::TempDir outside;
    const fs::path target = outside.Path() / "vs32BEEF.tmp";
    std::ofstream(target) << "precious";
    fs::create_symlink(target, dir.Path() / "vs32BEEF.tmp");
    fs::create_symlink(dir.Path() / "nowhere", dir.Path() / "vs32DEAD.tmp");

    // The three are the two created files and vs32abc.tmp, whose lower-case digits also match.
    EXPECT_EQ(vp::RemoveTempFiles("vs32"), 3u);

    EXPECT_FALSE(fs::exists(*made1));
    EXPECT_FALSE(fs::exists(*made2));
    EXPECT_FALSE(fs::exists(dir.Path() / "vs32abc.tmp"));
    for (const fs::path& p : keep) {
        EXPECT_TRUE(fs::exists(p)) << p;
    }
    EXPECT_TRUE(fs::is_directory(dir.Path() / "vs32F00.tmp"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "vs32BEEF.tmp"));
    // The target of this link does not exist, so fs::exists, which follows links, would report
    // false even with the link still there.
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "vs32DEAD.tmp"));
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(vp::RemoveTempFiles("vs32"), 0u);
}

TEST(TempFolder, FallsBackToTmp) {
    {
        // An empty variable counts as not set.
        ScopedEnv empty{"TMPDIR", ""};
        EXPECT_EQ(vp::TempFolder(), fs::path("/tmp"));
    }
    ScopedEnv set{"TMPDIR", "/some/where"};
    EXPECT_EQ(vp::TempFolder(), fs::path("/some/where"));
}

} // namespace
