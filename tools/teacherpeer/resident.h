// The resident teacher: holds "VLT_Mutex" and the block, listens as the
// teacher's window and writes down what the student program tells it, until
// "teacherpeer exit" or an end signal.
#pragma once

namespace teacherpeer {

// The private message that ends the resident teacher.
inline constexpr const char* kEndMessage = "TEACHERPEER_END";

// Runs the resident in this process; returns the exit status.
int RunResident();

} // namespace teacherpeer
