// purger: started by the uninstall entry with "<prefix>-<product key>", it
// copies the setup program out of the installation into a private temporary
// folder, runs the copy to remove the product, waits for it and removes the
// copy again (the installation it runs from may be gone by then).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltaria::purger {

// The setup program a prefix starts (only "I" belongs to this product).
std::optional<std::string> SetupProgramFor(char prefix);

// The program and arguments the copy is started with.
struct Launch {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

// Runs the purger for one argument; extra arguments ("--unattended") are
// passed on to the setup program. Answers the exit code.
int RunPurger(const std::filesystem::path& self, std::string_view argument,
              const std::vector<std::string>& extra = {});

} // namespace voltaria::purger
