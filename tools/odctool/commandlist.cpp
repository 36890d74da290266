// The list of odctool's commands, in the order of the help text. The tool
// and its widgets module each hold one: every command registers itself in
// the list of the binary it is built into.
#include "commands.h"

namespace odctool {

namespace {
std::vector<Command>& Registry() {
    static std::vector<Command> commands;
    return commands;
}
} // namespace

CommandRegistration::CommandRegistration(const Command& command) {
    auto& commands = Registry();
    auto at = commands.begin();
    while (at != commands.end() && at->order <= command.order) {
        ++at;
    }
    commands.insert(at, command);
}

const std::vector<Command>& RegisteredCommands() {
    return Registry();
}

const Command* FindCommand(const std::string& name) {
    for (const auto& command : Registry()) {
        if (name == command.name) {
            return &command;
        }
    }
    return nullptr;
}

} // namespace odctool
