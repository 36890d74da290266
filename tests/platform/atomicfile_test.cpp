/*
 * Drives the atomic file writer against real files in a temporary folder: new and replaced files,
 * refused targets, symbolic links, leftovers of earlier writes and a full disk. The tests lay
 * files out, call the writer, then compare both the contents and the sorted list of names in the
 * folder, so a temporary file left behind shows up as an extra name. The full-disk case needs a
 * disk of its own, so it runs in a forked child whose findings come back only as an exit status.
 */
#include "voltaria/platform/atomicfile.h"

#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace vp = voltaria::platform;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void Put(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Names starting with a dot are listed too, which is how stray temporary files are caught. Sorting
// is needed because directory_iterator promises no order.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class AtomicFile : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    fs::path At(const std::string& name) const { return dir.Path() / name; }
};

TEST(AtomicTempName, OnlyTheExactPatternOfThatTarget) {
    struct Case {
        const char* name;
        bool matches;
    };
    // The pattern is a dot, the target's name, a dot, six letters or digits and ".tmp". The false
    // rows break it one way at a time: five characters, seven characters, a '-' among the six, no
    // leading dot, an upper-case suffix, and so on.
    const Case cases[] = {
        {".ohm.odc.a1B2c3.tmp", true},      {".ohm.odc.a1B2c.tmp", false},
        {".ohm.odc.a1B2c34.tmp", false},    {".ohm.odc.a1B-c3.tmp", false},
        {"ohm.odc.a1B2c3.tmp", false},      {".ohm.odc.a1B2c3.TMP", false},
        {".ohm.odcXa1B2c3.tmp", false},     {".other.odc.a1B2c3.tmp", false},
        {".ohm.odc.a1B2c3.tmp.bak", false}, {".ohm.odc", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vp::IsAtomicTempName(c.name, "ohm.odc"), c.matches) << c.name;
    }
}

TEST_F(AtomicFile, WritesNewAndReplacesOldKeepingPermissions) {
    const fs::path file = At("page.json");
    std::string error;
    ASSERT_TRUE(vp::WriteFileAtomically(file, "first", &error)) << error;
    EXPECT_EQ(Slurp(file), "first");
    ::chmod(file.c_str(), 0640);
    ASSERT_TRUE(vp::WriteFileAtomically(file, "second, longer", &error)) << error;
    EXPECT_EQ(Slurp(file), "second, longer");
    struct stat info {};
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The mask 07777 takes in the set-id and sticky bits as well as the permissions. 0640 differs
    // from the usual 0644 of a new file, so it shows the mode was carried over from the old one.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"page.json"});
}

TEST_F(AtomicFile, RefusesWhatSaveRefusesAndKeepsIt) {
    const fs::path readOnly = At("teacher.odc");
    Put(readOnly, "old lesson");
    ::chmod(readOnly.c_str(), 0444);
    const fs::path folder = At("folder.png");
    fs::create_directory(folder);
    struct Case {
        fs::path target;
        const char* reason;
    };
    // Replacing a file by renaming needs write permission on the folder only, so the system would
    // not stop a read-only file from being replaced; the writer has to refuse it itself.
    const Case cases[] = {
        {readOnly, "read-only"},
        {folder, "folder"},
        {"/dev/null", "not a regular file"},
        {At("missing") / "x.png", "cannot create"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(vp::WriteFileAtomically(c.target, "new", &error)) << c.target;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.target << ": " << error;
    }
    EXPECT_EQ(Slurp(readOnly), "old lesson");
    EXPECT_TRUE(fs::is_directory(folder));
    // The exact list also proves that the "missing" folder was not created on the way and that no
    // refusal left a temporary file.
    EXPECT_EQ(Names(dir.Path()), (std::vector<std::string>{"folder.png", "teacher.odc"}));
}

TEST_F(AtomicFile, SymbolicLinkStaysALinkToTheNewContent) {
    fs::create_directory(At("real"));
    const fs::path real = At("real") / "lesson.odc";
    Put(real, "old");
    // A relative link is resolved from the folder it lies in, so chain.odc leads to link.odc and
    // on to real/lesson.odc. Renaming over the name as given would turn chain.odc into a plain
    // file and leave the lesson old.
    fs::create_symlink("real/lesson.odc", At("link.odc"));
    fs::create_symlink("link.odc", At("chain.odc"));
    std::string error;
    ASSERT_TRUE(vp::WriteFileAtomically(At("chain.odc"), "new", &error)) << error;
    EXPECT_TRUE(fs::is_symlink(At("chain.odc")));
    EXPECT_TRUE(fs::is_symlink(At("link.odc")));
    EXPECT_EQ(Slurp(real), "new");
    EXPECT_EQ(Names(At("real")), std::vector<std::string>{"lesson.odc"});
}

TEST_F(AtomicFile, LeftoversOfThatTargetAreRemovedOnTheNextWrite) {
    Put(At(".ohm.odc.Ab12Cd.tmp"), "half a lesson");
    Put(At(".ohm.odc.zz99ZZ.tmp"), "another half");
    Put(At(".ohm.odc.notmine"), "keep");             // another pattern
    Put(At(".other.odc.Ab12Cd.tmp"), "keep");        // another target
    fs::create_directory(At(".ohm.odc.Fold3r.tmp")); // not a file
    Put(At("elsewhere"), "keep");
    fs::create_symlink("elsewhere", At(".ohm.odc.L1nk00.tmp")); // a link: its target stays
    std::string error;
    ASSERT_TRUE(vp::WriteFileAtomically(At("ohm.odc"), "lesson", &error)) << error;
    // The names are in byte order: '.' comes before letters, and upper case before lower case.
    EXPECT_EQ(
        Names(dir.Path()),
        (std::vector<std::string>{".ohm.odc.Fold3r.tmp", ".ohm.odc.L1nk00.tmp", ".ohm.odc.notmine",
                                  ".other.odc.Ab12Cd.tmp", "elsewhere", "ohm.odc"}));
    EXPECT_EQ(Slurp(At("elsewhere")), "keep");
}

// Runs `work` in a child process with a tiny tmpfs of its own mounted on
// `folder`; the child's exit status is the result (77: no tmpfs here).
int InTinyTmpfs(const fs::path& folder, int (*work)(const fs::path&)) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The child gets its own mount namespace, and its mounts are made private before the tmpfs
        // is added, so that the mount does not spread to the parent's namespace. It goes away with
        // the child.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") != 0) {
            ::_exit(77);
        }
        ::_exit(work(folder));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // 100 stands for a child ended by a signal, apart from 77 and the codes work returns.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

// Runs in the child, where a failed gtest expectation would be lost to the parent, so each broken
// rule has its own exit code from 1 to 5.
int FullDiskKeepsTheOldFile(const fs::path& folder) {
    const fs::path file = folder / "page.png";
    const std::string old(8000, 'o');
    Put(file, old);
    {
        // Fill the disk.
        std::ofstream filler(folder / "filler", std::ios::binary);
        const std::string block(4096, 'f');
        // Writes until the stream fails, which happens once the tmpfs has no room left.
        while (filler.write(block.data(), block.size())) {
        }
    }
    std::string error;
    if (vp::WriteFileAtomically(file, std::string(32000, 'n'), &error)) {
        return 1;
    }
    if (error.find("No space left") == std::string::npos) {
        std::fprintf(stderr, "reason: %s\n", error.c_str());
        return 2;
    }
    if (Slurp(file) != old) {
        return 3;
    }
    if (Names(folder) != std::vector<std::string>{"filler", "page.png"}) {
        return 4;
    }
    // Old and new content must fit side by side until the replacement: 8000 + 32000 = 40000 bytes
    // of the 65536, which is possible once the filler is gone.
    fs::remove(folder / "filler");
    if (!vp::WriteFileAtomically(file, std::string(32000, 'n'), &error) ||
        Slurp(file) != std::string(32000, 'n')) {
        return 5;
    }
    return 0;
}

TEST_F(AtomicFile, FullDiskLeavesTheOldFileAndNoTemporaryFile) {
    const int result = InTinyTmpfs(dir.Path(), FullDiskKeepsTheOldFile);
    if (result == 77) {
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs a mount namespace)";
    }
    EXPECT_EQ(result, 0) << "1 written, 2 wrong reason, 3 old file changed, 4 leftovers, "
                            "5 no write after freeing space";
}

} // namespace
