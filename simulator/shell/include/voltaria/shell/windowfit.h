// The main window on the real display: the zoom chosen before the program's
// application object exists, and the window sized to show its whole page.
#pragma once

#include "voltaria/shell/pagefit.h"

#include <QRect>
#include <QSize>

#include <optional>

class QMainWindow;

namespace voltaria::shell {

// Looks at the display the program is about to open on, before the
// application object exists, and returns the logical screen and zoom for it
// (FitDisplay on the screen's free area). Nothing when there is no display
// (off screen the page is shown at its own size), when the zoom is already
// set from outside (QT_SCALE_FACTOR), or when the command line cannot be
// read. The arguments are left as they are.
std::optional<DisplayFit> ProbeDisplay(int argc, char** argv);

// Sizes a main window so that its central view shows `page` logical pixels
// with the window's bars around it, within `area` (a screen's free area; no
// bound without one) and centred there. With growOnly the window never
// shrinks and stays where it is unless it would leave the area.
void FitWindowToPage(QMainWindow& frame, QSize page, std::optional<QRect> area, bool growOnly);

} // namespace voltaria::shell
