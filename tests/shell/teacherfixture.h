// The teacher's side in the tests: teacherpeer run as a separate process
// while the program in this process goes on handling its messages, and the
// shared block as the teacher sees it.
#pragma once

#include "shellfixture.h"

#include "voltaria/shell/mapfileclient.h"
#include "voltaria/shell/teacherhost.h"
#include "voltaria/shell/teacherproto.h"

#include <QProcess>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace shelltest {

namespace t = voltaria::shell::teacher;
using voltaria::shell::CTeacherBlock;

struct PeerRun {
    int status = -1;
    std::string out;
    std::string err;
};

class TeacherTest : public ShellTest {
protected:
    ~TeacherTest() override {
        // The resident teacher ends with the test.
        Peer({"exit", "--timeout", "5"});
    }

    // Runs teacherpeer while this program goes on handling its messages.
    static PeerRun Peer(const QStringList& arguments, int waitMs = 30000) {
        QProcess peer;
        peer.start(QStringLiteral(TEACHERPEER_PROGRAM), arguments);
        PeerRun run;
        if (!peer.waitForStarted(5000)) {
            return run;
        }
        if (!QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, waitMs)) {
            peer.kill();
            peer.waitForFinished(2000);
        }
        run.status = peer.exitStatus() == QProcess::NormalExit ? peer.exitCode() : -1;
        run.out = peer.readAllStandardOutput().toStdString();
        run.err = peer.readAllStandardError().toStdString();
        return run;
    }
    static QStringList Args(std::initializer_list<std::string> words) {
        QStringList list;
        for (const std::string& word : words) {
            list << QString::fromStdString(word);
        }
        return list;
    }
    static PeerRun Peer(std::initializer_list<std::string> words) { return Peer(Args(words)); }

    // The copy that "teacherpeer test" handed over, from its answer
    // "WANTSTUDENTTESTOK <copy>"; empty when it did not.
    static std::filesystem::path HandedCopy(const PeerRun& run) {
        const std::string ok = std::string(t::kWantStudentTestOk) + " ";
        if (run.status != 0 || run.out.rfind(ok, 0) != 0 || run.out.back() != '\n') {
            return {};
        }
        return run.out.substr(ok.size(), run.out.size() - ok.size() - 1);
    }

    static std::string Bytes(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    voltaria::shell::CTeacherLink& Link() { return app->Teacher()->Link(); }

    // The program runs a lesson that the teacher hands over as a test: the
    // copy it was given, whose path is returned. The teacher's own file is
    // `original` when asked for.
    std::filesystem::path StartTest(const LessonPlan& plan = {.circuits = {"C1"}, .writable = true},
                                    std::filesystem::path* original = nullptr) {
        const std::filesystem::path lesson = Lesson("prova.odc", plan);
        if (original) {
            *original = lesson;
        }
        EXPECT_TRUE(Start(Options()));
        sink.Clear();
        const PeerRun run = Peer({"test", lesson.string(), "--timeout", "10"});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::filesystem::path copy = HandedCopy(run);
        EXPECT_FALSE(copy.empty()) << run.out;
        return copy;
    }

    // The block as the teacher sees it.
    static std::string Field(std::size_t offset) {
        CTeacherBlock block;
        EXPECT_TRUE(block.Attach()) << block.Error();
        return block.PathField(offset).value_or("");
    }
    static uint32_t Number(std::size_t offset) {
        CTeacherBlock block;
        EXPECT_TRUE(block.Attach()) << block.Error();
        return block.U32(offset);
    }
};

} // namespace shelltest
