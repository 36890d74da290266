// The commands of odctool. Each command lives in its own file and registers
// itself with a static `CommandRegistration`, so adding one touches no other
// file than its own and the CMake list.
#pragma once

#include "voltaria/platform/screen.h"

#include <optional>
#include <string>
#include <vector>

namespace odctool {

// What every command is given besides its own arguments.
struct GlobalOptions {
    // The --screen choice before the command, if one was given.
    std::optional<voltaria::platform::ScreenSize> screen;
};

using CommandFunction = int (*)(const std::vector<std::string>& args, const GlobalOptions& options);

struct Command {
    const char* name;
    const char* usage; // lines for the help text, each indented as the others
    CommandFunction run;
    int order;         // place in the help text (smaller first)
};

// Registers a command; used through a static CommandRegistration object.
struct CommandRegistration {
    explicit CommandRegistration(const Command& command);
};

const std::vector<Command>& RegisteredCommands();
const Command* FindCommand(const std::string& name);

} // namespace odctool
