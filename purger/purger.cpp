/*
 * Turns the uninstall argument into a run of the setup program from a temporary copy. RunPurger
 * checks the argument and the source first, so that a bad one creates nothing, then fills a
 * PrivateFolder, changes into it, starts the copy and waits. The folder object lives until
 * RunPurger returns, and its destructor clears the copies away on the early returns too. The exit
 * code of the copy is handed on.
 */
#include "purger.h"

#include "voltaria/platform/messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace voltaria::purger {
namespace {

namespace fs = std::filesystem;
using platform::ShowMessage;

constexpr std::string_view kLauncherFolder = "UNINST";

std::string CantOpen(const fs::path& path) {
    return path.string() + " - Can't open !";
}

// A relative TMPDIR is ignored: RunPurger changes the working directory before it starts the copy,
// and a relative path would then lead elsewhere.
fs::path TempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp && fs::path(tmp).is_absolute() ? fs::path(tmp) : fs::path("/tmp");
}

// Copies one file into the private folder without following links at
// either end.
bool CopyFile(const fs::path& from, const fs::path& to, mode_t mode) {
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) {
        return false;
    }
    // O_EXCL demands a new file, so nothing that already has the name is overwritten.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (out < 0) {
        ::close(in);
        return false;
    }
    char buffer[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
            break;
        }
        // write may take less than it was given: after 4096 of 65536 bytes the loop goes on from
        // offset 4096.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, std::size_t(n - done));
            if (w < 0 && errno == EINTR) {
                continue;
            }
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok) {
            break;
        }
    }
    ::close(in);
    // close comes first in the condition so that it runs even after a failure; its own result
    // counts because a delayed write error can show up there.
    return ::close(out) == 0 && ok;
}

class PrivateFolder {
public:
    bool Create() {
        // mkdtemp replaces the six X in place and makes the folder accessible to this user only.
        // path_ is set on success alone, and an empty path_ tells the destructor that there is
        // nothing to remove.
        std::string pattern = (TempFolder() / "voltaria-uninst-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            return false;
        }
        path_ = pattern;
        return true;
    }
    void Add(const std::string& name) { files_.push_back(name); }
    // Only what was put there, then the folder.
    ~PrivateFolder() {
        if (path_.empty()) {
            return;
        }
        for (const std::string& name : files_) {
            ::unlink((path_ / name).c_str());
        }
        ::rmdir(path_.c_str());
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    std::vector<std::string> files_;
};

} // namespace

std::optional<std::string> SetupProgramFor(char prefix) {
    switch (prefix) {
    case 'E':
        return "vinst";
    case 'I':
        return "vsetup";
    case 'H':
        return "torvel";
    default:
        return std::nullopt;
    }
}

int RunPurger(const fs::path& self, std::string_view argument,
              const std::vector<std::string>& extra) {
    if (argument.empty()) {
        return 0;
    }
    // Letters are matched exactly, so a lower-case "i" is unknown.
    const auto base = SetupProgramFor(argument.front());
    if (!base) {
        ShowMessage("Unknown prefix!");
        return 1;
    }
    // "<prefix>-<key>": without a key nothing is removed (never "all").
    const std::string key(argument.size() > 2 && argument[1] == '-' ? argument.substr(2)
                                                                    : std::string_view());
    // "I-abc" gives the key "abc"; "I", "I-" and "Iabc" all give an empty one and end here.
    if (key.empty()) {
        ShowMessage("No product to remove: the argument is " + std::string(1, argument.front()) +
                    "-<product>.");
        return 1;
    }
    // Made absolute before the working directory changes; "/opt/v/./purger" gives "/opt/v".
    const fs::path launcherDir = fs::absolute(self).lexically_normal().parent_path();
    const fs::path source = launcherDir / kLauncherFolder;
    std::error_code ec;
    if (!fs::is_regular_file(source / *base, ec)) {
        ShowMessage(CantOpen(source / *base));
        return 1;
    }
    PrivateFolder folder;
    if (!folder.Create()) {
        ShowMessage(CantOpen(TempFolder()));
        return 1;
    }
    // The program and the libraries it was delivered with.
    for (const auto& entry : fs::directory_iterator(source, ec)) {
        // Links and subfolders are left out, so the copy is flat and PrivateFolder can empty it
        // name by name.
        if (entry.is_symlink(ec) || !entry.is_regular_file(ec)) {
            continue;
        }
        const std::string name = entry.path().filename().string();
        if (!CopyFile(entry.path(), folder.Path() / name, 0700)) {
            ShowMessage(CantOpen(folder.Path() / name));
            return 1;
        }
        folder.Add(name);
    }
    if (::chdir(folder.Path().c_str()) != 0) {
        ShowMessage(CantOpen(folder.Path()));
        return 1;
    }
    const std::string program = (folder.Path() / *base).string();
    std::vector<std::string> args{program};
    args.insert(args.end(), extra.begin(), extra.end());
    // The extra arguments, "--unattended" included, are already in the list; this only picks the
    // form of the removal option that goes last.
    if (std::find(extra.begin(), extra.end(), "--unattended") != extra.end()) {
        args.insert(args.end(), {"--remove", key});
    } else {
        args.insert(args.end(), {"--removal", key});
    }
    // Points into the strings of args, which must not change or move until the program has been
    // started.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Takes a full path and does no PATH search; failure is told by the returned value, not by
    // errno.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        ShowMessage(CantOpen(program));
        return 1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Out of the folder before it goes.
    if (::chdir("/") != 0) {
        return 1;
    }
    // An exit code of 3 is answered as 3; an end by a signal has no exit code and becomes 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace voltaria::purger
