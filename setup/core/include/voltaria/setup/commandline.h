// The setup program's command line, and the unattended mode that runs the
// wizard's steps without pages.
//
//   vsetup [debug | PRODUCT]
//   vsetup --unattended [debug] [--target DIR] [--options KEY,KEY...]
//   vsetup --unattended --remove PRODUCT|all
//   vsetup --removal PRODUCT       (how the launcher starts the removal)
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voltaria::setup {

struct CommandLine {
    std::string argument; // "debug" or a product key, may be empty
    bool unattended = false;
    bool removal = false;
    std::optional<std::filesystem::path> target;
    std::vector<std::string> options;  // keys to install; empty: the INF's choice
    std::string remove;                // a product key, or "all"
    std::filesystem::path screenshots; // the wizard saves each page here
    std::string error;                 // why the line cannot be used
};

CommandLine ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();

// The process's exit code: 0 when everything asked for was done.
int RunUnattended(const std::filesystem::path& program, const CommandLine& line);

} // namespace voltaria::setup
