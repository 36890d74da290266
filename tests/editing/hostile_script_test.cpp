// odctool edit against scripts written to hurt: names with control bytes or
// bytes that are not UTF-8, scripts that are not files, a temporary folder
// that cannot take the undo snapshots, and a tool killed half-way.
#include "testsupport/testenv.h"
#include "toolrun.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using odctooltest::Q;
using odctooltest::RunTool;
using odctooltest::ToolResult;

// Runs the odctool program as a separate process on awkward scripts and checks its exit code, its
// error text and the lesson it writes. Script puts the bytes into a temporary folder, EditWith
// runs the edit command on them, and the dump command shows the resulting lesson for comparison.
// The tests expect 2 for a refused script, 1 for an undo point that cannot be kept and 0 for
// success. Two tests start QProcess themselves, because they need endless standard input or have
// to kill the tool.
const fs::path kTemplate = TEMPLATE_LESSON;

// Runs odctool edit on the template with `script` (the bytes as given) and,
// when `tmp` is given, that temporary folder.
ToolResult EditWith(const fs::path& script, const fs::path& out, const fs::path& tmp = {},
                    const QString& scriptArg = {}) {
    // A non-empty scriptArg replaces the script path, which lets a test name a device or a folder.
    const QStringList args = {"edit", Q(kTemplate), "-o", Q(out), "--script",
                              scriptArg.isEmpty() ? Q(script) : scriptArg};
    if (tmp.empty()) {
        return RunTool(args);
    }
    // Starts from the full system environment, so that TMPDIR is the only variable that differs
    // from a normal run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", Q(tmp));
    return RunTool(args, &env);
}

bool HasRawControl(const std::string& text) {
    for (const char c : text) {
        // Plain char may be signed: 0xE9 would then be -23 and count as below 0x20. Newlines are
        // allowed because messages end with one; bytes from 0x80 up are not reported.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\n') || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

class HostileScript : public ::testing::Test {
protected:
    fs::path Script(const std::string& bytes) {
        const fs::path path = dir.Path() / "s.edit";
        // Binary mode keeps the bytes as given. The unnamed stream closes at the end of the
        // statement, so the file is complete before the tool starts. A second call overwrites the
        // first script.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Only a path: nothing creates the file beforehand, so if it exists, the tool wrote it.
    fs::path Out() const { return dir.Path() / "out.odc"; }
    testsupport::TempDir dir;
};

TEST_F(HostileScript, NamesWithControlOrForeignBytesAreRefusedByName) {
    struct Case {
        const char* label;
        std::string script;
        const char* message;
    };
    // Columns count from 1: "place resistor 100 100 as " has 26 characters, so the A stands at 27
    // and the NUL at 28. That script needs its length, 30, because a plain literal would end at
    // the NUL. The "1" after \x9B is a separate literal, since a hex escape would take it as
    // another digit. The bytes CE A9 are valid UTF-8, but their character has no place in
    // Windows-1252.
    const Case cases[] = {
        {"NUL in a name", std::string("place resistor 100 100 as A\0x\n", 30),
         "s.edit:1: the control byte 0x00 at column 28"},
        {"escape sequence", "place resistor 100 100 as \x1b[2J\n",
         "s.edit:1: the control byte 0x1B at column 27"},
        {"escape in a rename", "place resistor 100 100 as R9\nrename R9 \x1b]0;x\x07\n",
         "s.edit:2: the control byte 0x1B at column 11"},
        {"C1 control in UTF-8",
         "place resistor 100 100 as R\xC2\x9B"
         "1\n",
         "s.edit:1: a name may not hold the control character U+009B"},
        {"Latin-1 byte", "place resistor 100 100 as R\xE9\n",
         "s.edit:1: the byte 0xE9 at column 28 is not UTF-8 (scripts are UTF-8 text)"},
        {"second Latin-1 name clashing no more",
         "place resistor 100 100 as R\xE8\nplace resistor 200 100 as R\xE9\n",
         "s.edit:1: the byte 0xE8 at column 28 is not UTF-8"},
        {"beyond Windows-1252", "place resistor 100 100 as R\xCE\xA9\n", "Windows-1252"},
        {"byte-order mark past the start", "place resistor 100 100\n\xEF\xBB\xBFundo\n",
         "s.edit:2: unknown command"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolResult r = EditWith(Script(c.script), Out());
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The message has to spell a control byte as text, such as 0x1B. Echoed raw, it would act
        // on the terminal that shows it.
        EXPECT_FALSE(HasRawControl(r.err)) << r.err;
        EXPECT_FALSE(fs::exists(Out()));
    }
}

TEST_F(HostileScript, AByteOrderMarkAtTheStartIsSkipped) {
    const ToolResult r =
        EditWith(Script("\xEF\xBB\xBFplace resistor 100 100 as R\xC3\xA8\n"), Out());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The bytes C3 A8 must come back as the same UTF-8 name, so the conversion is checked both
    // ways.
    const ToolResult dump = RunTool({"dump", Q(Out())});
    EXPECT_NE(dump.out.find("\"name\": \"R\xC3\xA8\""), std::string::npos);
}

TEST_F(HostileScript, OnlyARegularFileOrStandardInputIsAScript) {
    const fs::path fifo = dir.Path() / "fifo";
    // Nobody ever writes to this FIFO, so a tool that simply opened it for reading would hang
    // instead of refusing it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* label;
        QString script;
        const char* reason;
    };
    const Case cases[] = {
        {"a folder", Q(dir.Path()), "it is a folder, not a file"},
        {"a FIFO", Q(fifo), "not a regular file"},
        {"a device", "/dev/zero", "not a regular file"},
        {"missing", Q(dir.Path() / "none.edit"), "No such file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolResult r = EditWith({}, Out(), {}, c.script);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find("cannot read the script"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(Out()));
    }
    // Standard input without end stops at the size limit.
    QProcess process;
    // /dev/zero never reports an end of file, so only the tool's own size limit can stop the
    // reading. The wait below is bounded, so a tool without a limit fails the test.
    process.setStandardInputFile("/dev/zero");
    process.start(QStringLiteral(ODCTOOL_PATH),
                  {"edit", Q(kTemplate), "-o", Q(Out()), "--script", "-"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_NE(process.readAllStandardError().toStdString().find("larger than"), std::string::npos);
    EXPECT_FALSE(fs::exists(Out()));
}

// An undo needs its snapshot: a temporary folder that cannot take one is
// one sentence naming the folder and the reason, and nothing is written. A
// script that never undoes needs no temporary folder at all.
TEST_F(HostileScript, AnUnusableTemporaryFolderIsOneClearSentence) {
    // Never created, so no temporary file can be made in it.
    const fs::path missing = dir.Path() / "no-such-folder";
    const fs::path script = Script("place resistor 100 100 as R9\nundo\n");
    const ToolResult r = EditWith(script, Out(), missing);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(r.err, script.string() +
                         ":1: cannot keep the undo point: cannot create a temporary file in " +
                         missing.string() + ": No such file or directory\n");
    EXPECT_FALSE(fs::exists(Out()));

    const ToolResult noUndo = EditWith(Script("place resistor 100 100 as R9\n"), Out(), missing);
    EXPECT_EQ(noUndo.exitCode, 0) << noUndo.err;
}

// Undos reach exactly the points they reached before snapshots were
// written only where an undo can reach them.
TEST_F(HostileScript, UndosFarBackReachTheirPoints) {
    // The first two undos take back the rename and the move; select and copy leave no undo points.
    // After the lamp is placed, the next undo removes it and the last one removes B, which leaves
    // A alone.
    const std::string steps = "place resistor 100 100 as A\n"
                              "place resistor 200 100 as B\n"
                              "select all\n"
                              "copy\n"
                              "move A 0 40\n"
                              "rename B C\n"
                              "undo\n"
                              "undo\n"
                              "place lamp 300 100 as L\n"
                              "undo\n"
                              "undo\n";
    ASSERT_EQ(EditWith(Script(steps), Out()).exitCode, 0);
    // The dump has to be taken now, since the next edit writes to the same output path.
    const ToolResult withUndos = RunTool({"dump", Q(Out())});
    ASSERT_EQ(EditWith(Script("place resistor 100 100 as A\n"), Out()).exitCode, 0);
    const ToolResult direct = RunTool({"dump", Q(Out())});
    EXPECT_EQ(withUndos.out, direct.out);
    // Of the two extra undos the first removes A and the second finds no point left, so the script
    // is refused.
    ASSERT_EQ(EditWith(Script(steps + "undo\nundo\n"), Out()).exitCode, 2)
        << "more undos than points";
}

// A tool killed in the middle of a long script leaves no snapshot behind.
TEST_F(HostileScript, AKilledEditLeavesNoSnapshots) {
    std::string steps = "place resistor 100 100 as A\n";
    // Adds 60000 commands, with an undo in each round so that snapshots are needed all along.
    for (int i = 0; i < 20000; ++i) {
        steps += "move A 10 0\nmove A -10 0\nundo\n";
    }
    // A folder of its own, empty at the start: whatever is found in it afterwards came from the
    // tool.
    const fs::path tmp = dir.Path() / "tmp";
    fs::create_directory(tmp);
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TMPDIR", Q(tmp));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(ODCTOOL_PATH),
                  {"edit", Q(kTemplate), "-o", Q(Out()), "--script", Q(Script(steps))});
    ASSERT_TRUE(process.waitForStarted());
    // If the tool ends by itself within 1.5 seconds, only the folder is checked.
    if (!process.waitForFinished(1500)) {
        // On Unix this is SIGKILL, which gives the tool no chance to clean up. The folder can be
        // empty only if no snapshot had a name in it at that moment.
        process.kill();
        process.waitForFinished();
        EXPECT_FALSE(fs::exists(Out()));
    }
    EXPECT_TRUE(fs::is_empty(tmp));
}

} // namespace
