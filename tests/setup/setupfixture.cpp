/*
 * Gives each setup test a throwaway directory tree and a session whose paths lie inside it, with
 * helpers that run programs and read or write whole files. SetUp lays out the tree and the
 * session's environment; the test then fills the media folder. StartSession writes the inf there
 * and loads disks, installed products and options into session_, so it has to run before Option
 * can find anything.
 */
#include "setupfixture.h"

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/setupinf.h"

#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace voltaria::setup::test {

// A file that can't be opened gives an empty string, just as an empty file does.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteAll(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << text;
}

// Answers -1 both when the program can't be started and when a signal ends it.
int RunWith(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
            std::string* output) {
    // Keyed by name so that a variable in env replaces the inherited one instead of appearing
    // twice.
    std::map<std::string, std::string> all;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        // Splits at the first '=' only: "A=b=c" gives A with the value "b=c".
        all[entry.substr(0, eq)] = eq == std::string::npos ? "" : entry.substr(eq + 1);
    }
    for (const auto& [name, value] : env) {
        all[name] = value;
    }
    std::vector<std::string> envText;
    for (const auto& [name, value] : all) {
        envText.push_back(name + "=" + value);
    }
    // Pointers are taken only once envText is complete, because a growing vector would move its
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (std::string& e : envText) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> argsCopy = args;
    std::vector<char*> argv;
    for (std::string& a : argsCopy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    // A file, unlike a pipe, can't fill up and block the child while waitpid waits. mkstemp
    // replaces the X's in place.
    char outName[] = "/tmp/setup-test-out-XXXXXX";
    const int outFd = ::mkstemp(outName);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Only standard output is captured; standard error still goes to the test's own.
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(outFd);
    int status = 0;
    if (started == 0) {
        ::waitpid(pid, &status, 0);
    }
    if (output) {
        *output = ReadAll(outName);
    }
    ::unlink(outName);
    return started != 0 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Gcab(const fs::path& cab, const fs::path& folder, const std::vector<std::string>& names) {
    // gcab stores the names as given, so it runs inside the folder.
    const fs::path before = fs::current_path();
    fs::current_path(folder);
    std::vector<std::string> args{"gcab", "-c", "-z", cab.string()};
    args.insert(args.end(), names.begin(), names.end());
    const int code = RunWith(args, {});
    // Restored before the ASSERT, which returns on failure and would leave the whole process in
    // the wrong folder.
    fs::current_path(before);
    ASSERT_EQ(code, 0) << "gcab failed for " << cab;
}

// Empty folders leave no entry.
std::map<std::string, std::string> TreeOf(const fs::path& root) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            tree[entry.path().lexically_relative(root).string()] = ReadAll(entry.path());
        }
    }
    return tree;
}

void SetupFixture::SetUp() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (fs::path(tmp ? tmp : "/tmp") / "setup-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    media_ = root_ / "media";
    target_ = root_ / "home/Programmi di scuola/Voltaria";
    staged_ = root_ / "staged";
    fs::create_directories(media_);
    fs::create_directories(staged_);
    scope_ = std::make_unique<platform::ScopedMessageSink>(sink_);
    SetupEnv env;
    env.registryRoot = root_ / "registry";
    env.dataHome = root_ / "home/.local/share";
    env.mimeappsList = root_ / "home/.config/mimeapps.list";
    env.simulatorSettings = root_ / "home/.config/Ohmlab/VLS/VOLTSTU.ini";
    env.runUpdaters = false;
    session_.env = env;
}

void SetupFixture::TearDown() {
    scope_.reset();
    std::error_code ec;
    // With an error code, a failed removal doesn't throw out of TearDown.
    fs::remove_all(root_, ec);
}

void SetupFixture::StartSession(const std::string& setupInf) {
    WriteAll(media_ / "vsetup.inf", setupInf);
    session_.setupDir = media_;
    session_.setupInf = media_ / "vsetup.inf";
    session_.version = "1.02.c";
    InfFile inf;
    ASSERT_TRUE(inf.Load(session_.setupInf));
    const auto info = ReadSetupInf(inf);
    ASSERT_TRUE(info);
    session_.disks = info->disks;
    session_.defaultTarget = target_;
    ReadInstalledProducts(session_);
    ASSERT_TRUE(ReadSessionOptions(session_));
}

// The reference points into session_.options, so changes made through it reach Install; reloading
// the options may invalidate it.
SetupOption& SetupFixture::Option(const std::string& key) {
    for (SetupOption& o : session_.options) {
        if (o.key == key) {
            return o;
        }
    }
    throw std::runtime_error("no option " + key);
}

} // namespace voltaria::setup::test
