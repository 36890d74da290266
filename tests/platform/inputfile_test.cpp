/*
 * Checks that input is read only within a byte limit and, by path, only from regular files, and
 * that temporary files can exist without a name. Both readers return no bytes on refusal and fill
 * an InputRefusal, where the reason is text for the user and tooLarge sets the size limit apart
 * from other causes.
 */
#include "voltaria/platform/inputfile.h"
#include "voltaria/platform/tempfiles.h"

#include "scopedenv.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
namespace vp = voltaria::platform;

namespace {

TEST(InputFile, OnlyARegularFileWithinTheLimitIsRead) {
    testsupport::TempDir dir;
    const fs::path file = dir.Path() / "script.edit";
    std::ofstream(file) << "place resistor 100 100\n";
    const fs::path fifo = dir.Path() / "fifo";
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here,
    // so a reader that waited would hang the test.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        fs::path path;
        qint64 limit;
        const char* reason; // nullptr: read
        bool tooLarge = false;
    };
    // The script is 23 bytes with its newline, so limits of 23 and 22 test both sides of the
    // boundary.
    const Case cases[] = {
        {file, 1000, nullptr},
        {file, 23, nullptr}, // exactly its size
        {file, 22, "larger than 22 bytes", true},
        {dir.Path(), 1000, "it is a folder, not a file"},
        {fifo, 1000, "not a regular file"}, // refused at once, not waited on
        {"/dev/zero", 1000, "not a regular file"},
        {dir.Path() / "missing", 1000, "No such file"},
    };
    for (const Case& c : cases) {
        // A new refusal for each case keeps tooLarge from carrying over from the 22-byte row.
        vp::InputRefusal refusal;
        const auto bytes = vp::ReadRegularFile(c.path, c.limit, refusal);
        if (!c.reason) {
            ASSERT_TRUE(bytes.has_value()) << c.path << ": " << refusal.reason;
            EXPECT_EQ(bytes->toStdString(), "place resistor 100 100\n");
            continue;
        }
        EXPECT_FALSE(bytes.has_value()) << c.path;
        EXPECT_NE(refusal.reason.find(c.reason), std::string::npos)
            << c.path << ": " << refusal.reason;
        EXPECT_EQ(refusal.tooLarge, c.tooLarge) << c.path;
    }
}

TEST(InputFile, AnEndlessStreamStopsAtTheLimit) {
    const int fd = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    vp::InputRefusal refusal;
    // /dev/zero never reports an end of file, so only the limit of 1048576 bytes can end this
    // read. Unlike the path reader, this one accepts a device.
    EXPECT_FALSE(vp::ReadDescriptor(fd, 1 << 20, refusal).has_value());
    EXPECT_TRUE(refusal.tooLarge);
    ::close(fd);
}

// Unnamed temporary files leave no name in the folder, even while open, so
// a killed process leaves nothing behind; a folder that cannot hold one is
// named in the reason.
TEST(InputFile, UnnamedTemporaryFilesLeaveNothingBehind) {
    testsupport::TempDir dir;
    {
        ScopedEnv tmpdir{"TMPDIR", dir.Path().string()};
        std::string error;
        const auto fd = vp::CreateUnnamedTempFile(&error);
        ASSERT_TRUE(fd.has_value()) << error;
        EXPECT_EQ(::write(*fd, "abc", 3), 3);
        // Checked while the descriptor is still open and already holds data.
        EXPECT_TRUE(fs::is_empty(dir.Path()));
        char back[3] = {};
        // The write left the file position at 3, so a plain read would return nothing; pread takes
        // offset 0 explicitly.
        EXPECT_EQ(::pread(*fd, back, 3, 0), 3);
        EXPECT_EQ(std::string(back, 3), "abc");
        ::close(*fd);
    }
    ScopedEnv missing{"TMPDIR", (dir.Path() / "gone").string()};
    std::string error;
    EXPECT_FALSE(vp::CreateUnnamedTempFile(&error).has_value());
    EXPECT_NE(error.find((dir.Path() / "gone").string()), std::string::npos) << error;
}

} // namespace
