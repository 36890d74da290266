// odctool run: reads a lesson, starts each of its circuits that is not bare
// and prints the analysis report and every component's results.
#pragma once

#include "voltaria/platform/screen.h"

#include <optional>
#include <string>
#include <vector>

namespace odctool {

// Runs the command with the arguments after "run". `screen` is the global
// --screen choice, if one was given. Returns the exit code: 0 every circuit
// solved, 1 one could not be analysed, 2 the file or the arguments are bad.
int RunLesson(const std::vector<std::string>& args,
              std::optional<voltaria::platform::ScreenSize> screen);

extern const char* const kRunUsage;

} // namespace odctool
