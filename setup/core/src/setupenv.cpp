/*
 * Works out which folders an install uses on this system and runs helper programs. ForTarget picks
 * per-user or system-wide folders by whether the target lies in the home folder, while InstallBase
 * decides by the effective user. HaveProgram looks for a program on PATH, and RunProgram starts
 * one, waits for it and returns its exit status.
 */
#include "voltaria/setup/setupenv.h"

#include "voltaria/setup/safepath.h"

#include "voltaria/platform/registry.h"
#include "voltaria/platform/settings.h"

#include <cstdlib>

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace voltaria::setup {

namespace fs = std::filesystem;

// Tries HOME, where an empty value counts as unset, then the user database, and ends at "/".
fs::path SetupEnv::HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        return pw->pw_dir;
    }
    return "/";
}

SetupEnv SetupEnv::ForTarget(const fs::path& target) {
    SetupEnv env;
    env.registryRoot = platform::Registry::DefaultRoot();
    env.simulatorSettings = platform::SettingsStore::PathFor(
        platform::kSettingsMaker, platform::kSettingsProduct, platform::kSettingsProgram);
    const fs::path home = HomeFolder();
    // A home of "/" would contain every target, so it counts as no home and the system-wide
    // folders are used.
    if (home != "/" && PathContains(home, target)) {
        const char* data = std::getenv("XDG_DATA_HOME");
        // A relative XDG_DATA_HOME is ignored in favour of the default below the home folder.
        env.dataHome =
            data && *data && fs::path(data).is_absolute() ? fs::path(data) : home / ".local/share";
        env.mimeappsList = platform::SettingsStore::ConfigFolder() / "mimeapps.list";
    } else {
        env.dataHome = "/usr/local/share";
        env.mimeappsList = env.dataHome / "applications/mimeapps.list";
    }
    return env;
}

fs::path InstallBase() {
    return ::geteuid() == 0 ? fs::path("/") : SetupEnv::HomeFolder() / ".local";
}

bool HaveProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view dirs = path ? path : "/usr/bin:/bin";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string dir(dirs.substr(0, colon));
        dirs.remove_prefix(colon == std::string_view::npos ? dirs.size() : colon + 1);
        // Empty PATH entries are skipped, so they do not stand for the current folder here.
        if (!dir.empty() && ::access((fs::path(dir) / name).c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// No shell is involved, so the arguments need no quoting. Gives -1 for an empty list, a failed
// start or a child ended by a signal.
int RunProgram(const std::vector<std::string>& arguments) {
    if (arguments.empty()) {
        return -1;
    }
    std::vector<char*> argv;
    for (const std::string& arg : arguments) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The helpers' chatter is not ours to show.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) {
        return -1;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        // A signal can interrupt the wait while the child still runs, so EINTR waits again.
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace voltaria::setup
