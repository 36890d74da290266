// The main window grabbed into a picture, once the page has settled.
#pragma once

#include <QString>

class CVL32EApp;

namespace voltaria::shell {

// Lets the page settle; with `run`, starts every circuit (Start/stop all)
// and lets a few ticks of the animation timers pass; then saves the main
// window as a PNG. Returns the exit status: 0 saved, 1 not.
int TakeScreenshot(CVL32EApp& app, const QString& file, bool run);

} // namespace voltaria::shell
