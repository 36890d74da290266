// The runtime folder where the single-instance lock and the endpoints live:
// only a folder of the user's own, never through a link, and a lock that
// cannot be taken is said, never a silent end.
#include "shellfixture.h"

#include "voltaria/shell/localmsg.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace shelltest;
namespace fs = std::filesystem;

// Checks which folder is accepted for the lock, which are refused, and how the application ends
// when none can be used. The fixture takes the session's folder out of the environment, so the
// lookup falls to a path under the home folder that the constructor works out for itself. Tests
// then compare the result with that path, or first put something unsuitable there. ShellTest has
// already pointed the home and temporary folders at the test's own, so the preparations stay
// inside them.
class RuntimeFolder : public ShellTest {
protected:
    RuntimeFolder() {
        // No runtime folder from the session: the fallback in the home's
        // cache folder, one per machine.
        savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        tmp_ = fs::path(qgetenv("TMPDIR").toStdString());
        // The zeroed buffer and the length one short of its size keep a terminator even when the
        // host name is cut.
        char host[256] = {};
        ::gethostname(host, sizeof host - 1);
        fallback_ = fs::path(qgetenv("HOME").toStdString()) / ".cache" / "voltaria" /
                    ("runtime-" + std::string(host));
    }
    // Puts back the value ShellTest had set; the base destructor, which runs next, restores the
    // one from before the test.
    ~RuntimeFolder() override { qputenv("XDG_RUNTIME_DIR", savedRuntime_); }

    QByteArray savedRuntime_;
    fs::path tmp_;
    fs::path fallback_;
};

TEST_F(RuntimeFolder, TheFallbackIsMadePrivateAndUsed) {
    std::string error;
    const auto folder = voltaria::shell::RuntimeFolder(&error);
    ASSERT_TRUE(folder) << error;
    EXPECT_EQ(*folder, fallback_);
    // `lstat` describes a link itself, so a link to a private folder would not pass the check.
    struct stat st {};
    ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::lstat(folder->parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(Start(Options()));
    EXPECT_TRUE(fs::exists(fallback_ / "VLS_Mutex.lock"));
}

TEST_F(RuntimeFolder, AFolderThatIsNotPrivateIsRefusedWithAMessage) {
    // Private in its own right, so the link cases can fail only because of the link.
    const fs::path elsewhere = tmp_ / "altrove";
    fs::create_directories(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string reason;
    };
    const Case cases[] = {
        {"a link", [&] { fs::create_directory_symlink(elsewhere, fallback_); },
         "collegamento simbolico"},
        {"open to others",
         [&] {
             fs::create_directory(fallback_);
             ::chmod(fallback_.c_str(), 0777);
         },
         "permessi"},
        {"a plain file", [&] { std::ofstream(fallback_) << "x"; }, "non è una cartella"},
        {"a link above it",
         [&] {
             // The real folder has to go first, since a link cannot be created under a name in
             // use.
             fs::remove_all(fallback_.parent_path());
             fs::create_directory_symlink(elsewhere, fallback_.parent_path());
         },
         "collegamento simbolico"},
        {"another user's",
         [&] {
             fs::create_directory(fallback_);
             ::chmod(fallback_.c_str(), 0700);
             if (::geteuid() == 0) {
                 EXPECT_EQ(::chown(fallback_.c_str(), 4242, 4242), 0);
             }
         },
         "un altro utente"},
    };
    for (const Case& c : cases) {
        if (std::string(c.what) == "another user's" && ::geteuid() != 0) {
            continue; // only the superuser can give a folder away
        }
        // This must come before the folders are made again: through a link left in place, the
        // steps below would work inside `altrove`.
        if (fs::is_symlink(fallback_.parent_path())) {
            fs::remove(fallback_.parent_path()); // the link of the case before
        }
        fs::create_directories(fallback_.parent_path());
        ::chmod(fallback_.parent_path().c_str(), 0700);
        // For a link this removes the link and not its target, which a later case needs again.
        fs::remove_all(fallback_);
        sink.Clear();
        c.prepare();
        std::string error;
        EXPECT_FALSE(voltaria::shell::RuntimeFolder(&error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;

        // The program says so and ends; it is no second instance.
        TestShellApp program(Options());
        program.SetProgramDir(dir.Path());
        EXPECT_FALSE(program.InitInstance()) << c.what;
        EXPECT_FALSE(program.SecondInstance());
        EXPECT_EQ(program.MainFrame(), nullptr);
        ASSERT_EQ(sink.Messages().size(), 1u) << c.what;
        // The parent's path is searched for because it is part of the message whether the fault is
        // in the folder or in the one above it.
        EXPECT_NE(sink.Messages()[0].text.find(fallback_.parent_path().string()),
                  std::string::npos);
        program.ExitInstance();
    }
    fs::remove_all(fallback_);
}

TEST_F(RuntimeFolder, ALockThatIsALinkIsNeverFollowed) {
    std::string error;
    // Makes the folder, so that the link can be planted where the lock file would go.
    ASSERT_TRUE(voltaria::shell::RuntimeFolder(&error)) << error;
    const fs::path target = tmp_ / "bersaglio";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, fallback_ / "VLS_Mutex.lock");
    voltaria::shell::CNamedMutex mutex;
    EXPECT_FALSE(mutex.Create("VLS_Mutex"));
    // A failure must not look like a running instance, or the program would end without saying
    // why.
    EXPECT_FALSE(mutex.AlreadyExists());
    EXPECT_NE(mutex.Error().find("VLS_Mutex.lock"), std::string::npos) << mutex.Error();
    // Unchanged content shows that the lock was neither truncated nor written through the link.
    std::ifstream in(target);
    std::string kept;
    in >> kept;
    EXPECT_EQ(kept, "keep");
}

TEST_F(RuntimeFolder, TheSessionsRuntimeFolderIsUsedOnlyWhenItIsPrivate) {
    const fs::path session = tmp_ / "sessione";
    fs::create_directories(session);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(session.string()));
    ::chmod(session.c_str(), 0700);
    EXPECT_EQ(voltaria::shell::RuntimeFolder(), session);
    ::chmod(session.c_str(), 0755);
    // Mode 0755 lets others read the folder, so it is passed over for the fallback; an unsuitable
    // fallback, by contrast, is an error.
    EXPECT_EQ(voltaria::shell::RuntimeFolder(), fallback_);
}

} // namespace
