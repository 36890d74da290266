// odctool used wrongly: every misuse ends with the documented exit status
// and says why, and no input file is ever changed by it.
#include "toolrun.h"

#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using odctooltest::Q;
using odctooltest::RunTool;
using odctooltest::ToolResult;

// A file that cannot be opened yields an empty array, the same as an empty file. The comparisons
// below still notice a deleted input, because the contents they start from are not empty.
QByteArray Bytes(const fs::path& p) {
    QFile file(Q(p));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Battery and resistor form one loop, so the current is 4.5 V / 100 Ohm = 0.045 A, the 45 mA the
// last test looks for. Changing either value here means changing that text too.
const char* const kLesson = R"({
  "controls": [
    {"kind": "text", "name": "Title", "rect": [10, 10, 300, 40], "text": "Legge di Ohm"},
    {"kind": "circuit", "name": "C", "rect": [10, 50, 400, 300], "components": [
      {"model": "battery", "name": "E", "at": [50, 200], "orientation": 1,
       "values": {"voltage": "4.5 V"}},
      {"model": "resistor", "name": "R", "at": [120, 90], "values": {"resistance": "100 Ohm"}}],
     "wires": [["E.2", ["E.2", "R.1"], "R.1"], ["R.2", [300, "R.2"], [300, 230], ["E.1", 230], "E.1"]],
     "grounds": ["E.1"]}
  ]
})";

// GoogleTest makes a new fixture object for each test, so each starts from its own folder and
// freshly built files.
class Misuse : public ::testing::Test {
protected:
    void SetUp() override {
        json = dir.Path() / "ohm.json";
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // on disk before odctool reads it.
        std::ofstream(json, std::ios::binary) << kLesson;
        odc = dir.Path() / "ohm.odc";
        const ToolResult built = RunTool({"build", Q(json), "-o", Q(odc)});
        ASSERT_EQ(built.exitCode, 0) << built.err;
        // The relative target is resolved from the link's own folder, so the link leads to the
        // JSON lesson under a second name. Comparing path texts alone would not show that the two
        // are one file.
        fs::create_symlink("ohm.json", dir.Path() / "link.json");
        readOnly = dir.Path() / "teacher.odc";
        // The copy has to come before the chmod. Its content is a good lesson, so only the mode
        // sets it apart from the other one.
        fs::copy_file(odc, readOnly);
        ::chmod(readOnly.c_str(), 0444);
        // The name ends like a lesson's, so only the kind of the entry can give it away.
        fs::create_directory(dir.Path() / "folder.odc");
    }

    testsupport::TempDir dir;
    fs::path json;
    fs::path odc;
    fs::path readOnly;
};

// In the table below, status 2 goes with arguments or inputs that are refused and status 1 with an
// output that cannot be written. The message is a part of the error text, not the whole.
struct Case {
    const char* name;
    QStringList args; // %J the JSON lesson, %O the lesson file, %D the folder
    int status;
    const char* message;
};

TEST_F(Misuse, EachMisuseHasItsStatusAndReasonAndLeavesTheInputsAlone) {
    const std::vector<Case> cases = {
        {"build over its input", {"build", "%J", "-o", "%J"}, 2, "is the input file"},
        {"build over its input by a link",
         {"build", "%J", "-o", "%D/link.json"},
         2,
         "is the input file"},
        {"dump over its input", {"dump", "%O", "-o", "%O"}, 2, "is the input file"},
        {"render over its input", {"render", "%O", "-o", "%D/ohm.odc"}, 2, "format"},
        {"render to an unknown format",
         {"render", "%O", "-o", "%D/page.xyz"},
         2,
         "the picture format of"},
        {"render without extension", {"render", "%O", "-o", "%D/page"}, 2, "unknown"},
        {"art-sheet to an unknown format",
         {"art-sheet", "--band", "46", "-o", "%D/s.doc"},
         2,
         "unknown"},
        {"a folder as lesson", {"dump", "%D/folder.odc"}, 2, "it is a folder"},
        {"a folder to run", {"run", "%D/folder.odc"}, 2, "it is a folder"},
        {"a folder as JSON", {"build", "%D", "-o", "%D/x.odc"}, 2, "build reads a JSON lesson"},
        {"a device as lesson", {"table", "/dev/zero", "T"}, 2, "not a regular file"},
        {"a missing lesson", {"render", "%D/none.odc", "-o", "%D/p.png"}, 2, "no such file"},
        {"dump into a missing folder", {"dump", "%O", "-o", "%D/no/x.json"}, 1, "cannot write"},
        {"build into a missing folder", {"build", "%J", "-o", "%D/no/x.odc"}, 1, "cannot write"},
        {"render into a missing folder", {"render", "%O", "-o", "%D/no/p.png"}, 1, "cannot write"},
        {"build over a read-only lesson", {"build", "%J", "-o", "%D/teacher.odc"}, 1, "read-only"},
        {"dump over a folder", {"dump", "%O", "-o", "%D/folder.odc"}, 1, "folder"},
        {"unknown option", {"dump", "%O", "--fast"}, 2, "unknown option"},
        {"unknown command", {"explode", "%O"}, 2, "unknown command"},
    };
    // Taken once, before the first case: all cases share one folder, so damage done by one also
    // shows in those after it.
    const QByteArray jsonBefore = Bytes(json);
    const QByteArray odcBefore = Bytes(odc);
    const QByteArray readOnlyBefore = Bytes(readOnly);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList args;
        for (QString a : c.args) {
            // Each replace also scans what the earlier ones put in, so the folder's path must not
            // itself hold %O or %D.
            a.replace("%J", Q(json)).replace("%O", Q(odc)).replace("%D", Q(dir.Path()));
            args << a;
        }
        const ToolResult r = RunTool(args);
        EXPECT_EQ(r.exitCode, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // prefix.
        EXPECT_EQ(r.err.rfind("odctool: ", 0), 0u) << r.err;
        EXPECT_TRUE(Bytes(json) == jsonBefore);
        EXPECT_TRUE(Bytes(odc) == odcBefore);
        EXPECT_TRUE(Bytes(readOnly) == readOnlyBefore);
        // is_symlink does not follow the link. An output renamed over it would leave the JSON
        // bytes untouched and be noticed only here.
        EXPECT_TRUE(fs::is_symlink(dir.Path() / "link.json"));
        EXPECT_TRUE(fs::is_directory(dir.Path() / "folder.odc"));
    }
    // Nothing half-written is left behind.
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        // The fixture makes no name that starts with a dot, so such an entry can only come from a
        // command.
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
    }
}

TEST_F(Misuse, ThePictureFormatFollowsTheExtension) {
    struct Picture {
        const char* file;
        // The first bytes of the format. The picture is judged by its content, and the upper-case
        // JPG shows that the extension's case does not matter.
        QByteArray magic;
    };
    for (const Picture& p : {Picture{"page.png", "\x89PNG"}, Picture{"page.JPG", "\xFF\xD8\xFF"},
                             Picture{"page.jpeg", "\xFF\xD8\xFF"}, Picture{"page.bmp", "BM"}}) {
        SCOPED_TRACE(p.file);
        const fs::path out = dir.Path() / p.file;
        const ToolResult r = RunTool({"render", Q(odc), "-o", Q(out)});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(Bytes(out).startsWith(p.magic));
    }
}

TEST_F(Misuse, ReadingsAreWhatATeacherReads) {
    const ToolResult r = RunTool({"run", Q(odc)});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A battery of 4.5 V across 100 ohm: a value and its unit, with four
    // digits at most; no imaginary parts, no empty report.
    EXPECT_NE(r.out.find(" R V=4.5 V I=45 mA"), std::string::npos) << r.out;
    // An imaginary part would end its line in "i", and a small number in exponent form, such as
    // 4.5e-02, would hold "e-".
    EXPECT_EQ(r.out.find("i\n"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("e-"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("report:\ncomponents:"), std::string::npos) << r.out;
}

} // namespace
