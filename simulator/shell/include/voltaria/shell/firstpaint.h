// Start-up timing: how long the program takes from being launched to the
// first paint of its page. A benchmark script sets VOLTARIA_FIRST_PAINT_T0
// to the launch time (nanoseconds of the real-time clock); the program then
// prints "first paint: N ms" on standard output once the page has been
// painted, and ends at once. Without the variable nothing is watched.
#pragma once

#include <cstdint>
#include <optional>

class QApplication;

namespace voltaria::shell {

// The launch time the variable holds, if it is a plain positive number.
std::optional<std::int64_t> FirstPaintLaunchTime(const char* text);

// Watches for the page's first paint when the variable asks for it.
void WatchFirstPaint(QApplication& app);

} // namespace voltaria::shell
