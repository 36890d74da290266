// Where an installation puts what is not inside its own folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace voltaria::setup {

struct SetupEnv {
    std::filesystem::path registryRoot;
    // applications/ and mime/ below it.
    std::filesystem::path dataHome;
    // The list of default handlers ([Default Applications]).
    std::filesystem::path mimeappsList;
    // The simulator's own settings file.
    std::filesystem::path simulatorSettings;
    bool runUpdaters = true;

    // The registry at its default root; the data folders per user when the
    // target lies in the home folder ($XDG_DATA_HOME, $XDG_CONFIG_HOME),
    // otherwise the system's (/usr/local/share).
    static SetupEnv ForTarget(const std::filesystem::path& target);
    static std::filesystem::path HomeFolder();
};

// Where the installation root goes by default: / for the administrator,
// ~/.local for anyone else; PROD_TARGET is appended.
std::filesystem::path InstallBase();

// Runs a program found on PATH with these arguments (no shell), waits, and
// answers its exit code; -1 when it could not be started.
int RunProgram(const std::vector<std::string>& arguments);
// True when a program of that name is on PATH.
bool HaveProgram(const std::string& name);

} // namespace voltaria::setup
