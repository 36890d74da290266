// odctool art-sheet: every picture of one screen band on a single PNG sheet,
// with its number and name, for review.
#pragma once

#include <string>
#include <vector>

namespace odctool {

// Runs the command with the arguments after "art-sheet". Returns the exit
// code: 0 done, 1 the sheet could not be made, 2 the arguments are wrong.
int RunArtSheet(const std::vector<std::string>& args);

} // namespace odctool
