#include "voltaria/shell/windowfit.h"

#include "voltaria/platform/settings.h"
#include "voltaria/shell/startup.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>

#include <algorithm>
#include <vector>

namespace voltaria::shell {

std::optional<DisplayFit> ProbeDisplay(int argc, char** argv) {
    if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
        return std::nullopt;
    }
    // The probe takes the platform's own options off its copy of the
    // arguments; the program's application object sees them all again.
    std::vector<char*> copy(argv, argv + argc);
    copy.push_back(nullptr);
    int count = argc;
    QStringList arguments;
    platform::ScreenSize available;
    {
        QGuiApplication probe(count, copy.data());
        const QString name = QGuiApplication::platformName();
        if (name == QLatin1String("offscreen") || name == QLatin1String("minimal")) {
            return std::nullopt;
        }
        const QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) {
            return std::nullopt;
        }
        const QRect free = screen->availableGeometry();
        available = platform::ScreenSize{free.width(), free.height()};
        arguments = QGuiApplication::arguments();
    }
    if (!arguments.isEmpty()) {
        arguments.removeFirst();
    }
    std::string error;
    const auto options = ParseCommandLine(arguments, &error);
    if (!options) {
        return std::nullopt;
    }
    const platform::SettingsStore settings = platform::SettingsStore::ForSimulator();
    return FitDisplay(available, AskedScreen(*options, &settings));
}

namespace {

// Lays the window out at its present size now, rather than when the event
// loop gets to it: a view just put in place has not been placed yet.
void LayOut(QMainWindow& frame) {
    // Bars just filled size themselves on their own layout request.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Activating the layout places the menu bar too: setting the layout's
    // geometry by hand would lay the bars over it.
    if (QLayout* layout = frame.layout()) {
        layout->invalidate();
        layout->activate();
    }
}

} // namespace

void FitWindowToPage(QMainWindow& frame, QSize page, std::optional<QRect> area, bool growOnly) {
    QWidget* central = frame.centralWidget();
    // A view just put into a shown window is shown only later, and the
    // layout leaves a hidden one out.
    if (central && frame.isVisible() && !central->isVisible() &&
        !central->testAttribute(Qt::WA_WState_ExplicitShowHide)) {
        central->show();
    }
    if (!central || (frame.isVisible() && !central->isVisible())) {
        return;
    }
    const QSize before = frame.size();
    // The bars' room, measured on the window laid out at about its size.
    if (!growOnly) {
        frame.resize(page + QSize(kWindowAllowance.width, kWindowAllowance.height));
    }
    LayOut(frame);
    const QSize bars = (frame.size() - central->size()).expandedTo(QSize(0, 0));
    QSize wanted = page + bars;
    if (growOnly) {
        wanted = wanted.expandedTo(before);
    }
    if (area) {
        wanted = wanted.boundedTo(area->size());
    }
    frame.resize(wanted);
    LayOut(frame);
    if (!area) {
        return;
    }
    QPoint at = frame.pos();
    if (!growOnly) {
        at = area->center() - QPoint(wanted.width() / 2, wanted.height() / 2);
    }
    // On the area whatever happens: its right and bottom edges first, so that
    // the top left corner wins on an area too small.
    at.setX(std::max(area->left(), std::min(at.x(), area->right() + 1 - wanted.width())));
    at.setY(std::max(area->top(), std::min(at.y(), area->bottom() + 1 - wanted.height())));
    frame.move(at);
}

} // namespace voltaria::shell
