// What odctool prints: nothing a lesson holds can act on the terminal, and
// an output that standard output cannot take is a failure, never a
// finished result.
#include "toolrun.h"

#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using odctooltest::Q;
using odctooltest::RunTool;
using odctooltest::ToolResult;

// A series circuit with a table and a graph whose texts hold escape
// sequences, a bell and a byte Windows-1252 leaves undefined (a C1 control).
const char* const kHostile = R"({
  "design": [640, 480],
  "controls": [
    {"kind": "circuit", "name": "Serie", "rect": [10, 10, 400, 300],
     "title": "\u001b]0;pwned\u0007", "components": [
      {"model": "battery", "name": "E", "at": [50, 200], "orientation": 1, "values": {"voltage": "10 V"}},
      {"model": "resistor", "name": "R1", "at": [120, 90], "values": {"resistance": "100 Ohm"}},
      {"model": "resistor", "name": "R2", "at": [200, 90], "values": {"resistance": "400"}}],
     "wires": [["E.2", ["E.2", "R1.1"], "R1.1"], ["R1.2", "R2.1"],
               ["R2.2", [300, "R2.2"], [300, 230], ["E.1", 230], "E.1"]],
     "grounds": ["E.1"]},
    {"kind": "table", "name": "T", "rect": [10, 310, 400, 470], "circuit": "Serie",
     "title": "\u001b[2J\u009d31m", "rows": ["R1", "R2", "E"]},
    {"kind": "text", "name": "Nota", "rect": [410, 210, 630, 300], "text": "a\u001b[5mb"},
    {"kind": "graph", "name": "G", "rect": [410, 10, 630, 200],
     "x": {"circuit": "Serie", "component": "R2", "quantity": "resistance", "from": 100, "to": 400, "step": 100},
     "y": [{"circuit": "Serie", "component": "R1", "quantity": "current"}],
     "plot": {"rect": [0, 0, 300, 100], "x": [100, 400], "y": [0, 12]}}
  ]
})";

// In UTF-8 the C1 controls U+0080 to U+009F are the byte C2 followed by 80 to 9F, so U+009D is C2
// 9D. The second byte alone proves nothing, since ordinary letters hold it too: È is C3 88. Line
// feed is the one control allowed; tab and carriage return count as raw.
bool HasRawControl(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte from 80 up would be negative and pass for a control below
        // 0x20.
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool c1 = byte == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F || c1) {
            return true;
        }
    }
    return false;
}

// Builds the lesson anew for each test. The build itself must succeed, so the control characters
// get into the lesson file and the commands have to deal with them when printing.
class ToolOutput : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path json = dir.Path() / "hostile.json";
        std::ofstream(json) << kHostile;
        // The lesson's own file name holds an escape sequence too.
        lesson = dir.Path() / "lezione\x1b[2J.odc";
        const ToolResult built = RunTool({"build", Q(json), "-o", Q(lesson)});
        ASSERT_EQ(built.exitCode, 0) << built.err;
    }
    testsupport::TempDir dir;
    fs::path lesson;
};

TEST_F(ToolOutput, NothingALessonHoldsReachesTheTerminalRaw) {
    // The last command asks for a table the lesson does not have, with an escape sequence as its
    // name, so error messages that repeat an argument are covered as well.
    const QStringList commands[] = {
        {"run", Q(lesson)},
        {"run", Q(lesson), "--json"},
        {"dump", Q(lesson)},
        {"table", Q(lesson), "T"},
        {"table", Q(lesson), "T", "--csv"},
        {"check", Q(lesson)},
        {"sweep", Q(lesson), "G", "--csv"},
        {"table", Q(lesson), "\x1b[2J"},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        const ToolResult r = RunTool(args);
        // Not every command here can succeed, so any status but -1 will do; what counts is the
        // text on both streams.
        EXPECT_NE(r.exitCode, -1);
        EXPECT_FALSE(HasRawControl(r.out)) << r.out;
        EXPECT_FALSE(HasRawControl(r.err)) << r.err;
    }
    // What the table shows is still there, escaped.
    const ToolResult table = RunTool({"table", Q(lesson), "T"});
    // One escape stands for one character: U+009D shows as \x9D, although it is two bytes in
    // UTF-8.
    EXPECT_NE(table.out.find("\\x1B[2J\\x9D31m"), std::string::npos) << table.out;
    // The JSON form keeps every byte, as escapes that mean the same.
    const ToolResult dump = RunTool({"dump", Q(lesson)});
    EXPECT_NE(dump.out.find("\\u001b[2J\\u009d31m"), std::string::npos) << dump.out;
    // Dump, build and dump again must give the same text, so an escape that lost or changed a
    // character on the way would show. The two lessons have different file names, so the match
    // also requires that the dump does not depend on the name.
    const fs::path again = dir.Path() / "again.json";
    std::ofstream(again) << dump.out;
    const fs::path rebuilt = dir.Path() / "again.odc";
    ASSERT_EQ(RunTool({"build", Q(again), "-o", Q(rebuilt)}).exitCode, 0);
    EXPECT_EQ(RunTool({"dump", Q(rebuilt)}).out, dump.out);
}

// Writes to the Linux device /dev/full fail as if the disk were full. Short outputs such as the
// help may sit in a buffer until the last flush, so a failure at that point has to count too.
TEST_F(ToolOutput, AFullStandardOutputIsAFailure) {
    const QStringList commands[] = {
        {"help"},
        {"models"},
        {"dump", Q(lesson)},
        {"run", Q(lesson)},
        {"run", Q(lesson), "--json"},
        {"table", Q(lesson), "T"},
        {"table", Q(lesson), "T", "--csv"},
        {"sweep", Q(lesson), "G", "--csv"},
        {"check", Q(lesson)},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess process;
        // Must be set before start. Only standard output is redirected; standard error stays
        // readable through the process, which the message check below needs.
        process.setStandardOutputFile("/dev/full");
        process.start(QStringLiteral(ODCTOOL_PATH), args);
        // False after 60 seconds or if the program could not be started, and then there is no exit
        // status to judge.
        ASSERT_TRUE(process.waitForFinished(60000));
        // The exit code means something only after a normal exit, so a crash has to be ruled out
        // as well.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_NE(process.readAllStandardError().toStdString().find(
                      "odctool: cannot write the output: No space left on device"),
                  std::string::npos);
    }
    // The same commands into a file that takes everything end with 0.
    const ToolResult fine = RunTool({"dump", Q(lesson)});
    // Shows that the lesson itself can be dumped, so the failure of dump above comes from the full
    // device.
    EXPECT_EQ(fine.exitCode, 0) << fine.err;
}

} // namespace
