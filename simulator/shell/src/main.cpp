// VOLTSTU: the simulator program.
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/qtmessagesink.h"
#include "voltaria/platform/translations.h"
#include "voltaria/res/program_pictures.h"
#include "voltaria/shell/firstpaint.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/printing.h"
#include "voltaria/shell/screenshot.h"
#include "voltaria/shell/startup.h"
#include "voltaria/shell/studvw.h"
#include "voltaria/shell/termsignals.h"
#include "voltaria/shell/vl32eapp.h"
#include "voltaria/shell/windowfit.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

#include <cstdio>
#include <optional>

int main(int argc, char** argv) {
    // The command line is read before anything of the display is touched:
    // --help, --version and a wrong command line answer on any machine.
    std::string error;
    auto options =
        voltaria::shell::ParseCommandLine(voltaria::shell::ProgramArguments(argc, argv), &error);
    if (!options) {
        std::fprintf(stderr, "voltstu: %s\n", error.c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(voltaria::shell::UsageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(voltaria::shell::VersionText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    const bool printJob = options->print || !options->printTo.isEmpty();
    // A printout asked for on the command line needs no display, and the
    // model library renders the pictures of the page at the device pixel
    // ratio it finds: a high one keeps them sharp on paper.
    if (printJob) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) {
            qputenv("QT_SCALE_FACTOR", voltaria::shell::kPrintJobPictureRatio);
        }
    } else if (!voltaria::shell::DisplayNamed(argc, argv)) {
        std::fputs("voltstu: no display to show the program on (neither DISPLAY nor "
                   "WAYLAND_DISPLAY is set); without one, set QT_QPA_PLATFORM=offscreen\n",
                   stderr);
        return 1;
    }
    // On a display the whole program is zoomed so that its page, with the
    // bars around it, fills the display; the zoom must be known before the
    // application object exists.
    std::optional<voltaria::shell::DisplayFit> fit;
    if (!printJob) {
        fit = voltaria::shell::ProbeDisplay(argc, argv);
        if (fit) {
            char zoom[16];
            qputenv("QT_SCALE_FACTOR", voltaria::shell::ZoomText(fit->zoom, zoom));
        }
    }
    QApplication qapp(argc, argv);
    if (fit) {
        // Read once at start: programs started from here choose their own.
        qunsetenv("QT_SCALE_FACTOR");
    }
    QApplication::setApplicationName(QStringLiteral("VOLTSTU"));
    QApplication::setApplicationDisplayName(QStringLiteral("Voltaria"));
    // The desktop entry the windows belong to, and its icon (the theme's, or
    // the program's own drawing where the icon is not installed).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.voltaria.Voltaria"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("org.voltaria.Voltaria"),
                         QIcon(QPixmap::fromImage(voltaria::res::LoadApplicationIcon(256)))));

    if (fit) {
        options->fitted = fit->screen;
    }
    if (!options->classDir.isEmpty()) {
        // The class folder is found through the environment (classfolder.h).
        qputenv("VOLTARIA_CLASS_DIR", options->classDir.toLocal8Bit());
    }

    // Qt's own dialogs and buttons speak the program's language.
    QString why;
    if (!voltaria::platform::InstallQtTranslations(&why)) {
        std::fprintf(stderr, "voltstu: %s\n", why.toLocal8Bit().constData());
    }

    // A picture or a printout taken on request, or a program without a
    // display, has nobody to answer a box: the messages go to standard error.
    const QString platform = QGuiApplication::platformName();
    const bool offScreen =
        platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
    voltaria::platform::QtMessageSink boxes;
    voltaria::platform::StderrSink printed;
    voltaria::platform::SetMessageSink(!options->Unattended() && !offScreen
                                           ? static_cast<voltaria::platform::MessageSink*>(&boxes)
                                           : &printed);

    if (!options->Unattended()) {
        voltaria::shell::WatchFirstPaint(qapp);
    }
    CVL32EApp app(*options);
    // Asked to end from outside (a script, the session): the window closes
    // as if the user closed it, so the program ends properly. Asked during
    // the start, while its splash or resolution note is open, that dialog
    // closes and the program ends once the start is over.
    std::optional<voltaria::shell::CTermSignals> ending;
    bool started = false;
    bool endAsked = false;
    if (!options->Unattended()) {
        ending.emplace();
        QObject::connect(&*ending, &voltaria::shell::CTermSignals::EndRequested, &qapp, [&] {
            endAsked = true;
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !started) {
                modal->close();
            }
            // Closed, the program ends even while its splash still stands
            // (the last window to go would otherwise be the splash, which
            // leaves without closing and so never ends the loop).
            if (started && app.MainFrame() && app.MainFrame()->close()) {
                QCoreApplication::quit();
            }
        });
    }
    if (!app.InitInstance()) {
        app.ExitInstance();
        voltaria::platform::SetMessageSink(nullptr);
        // A second start that handed its work to the running program ends well.
        return app.SecondInstance() && app.HandedOver() ? 0 : 1;
    }
    started = true;
    if (!options->guidePage.isEmpty() && app.MainFrame()) {
        app.MainFrame()->OpenGuide(options->guidePage);
    }
    int code = 0;
    if (!options->screenshot.isEmpty()) {
        code = voltaria::shell::TakeScreenshot(app, options->screenshot, options->run);
    } else if (options->print || !options->printTo.isEmpty()) {
        code = voltaria::shell::RunPrintJob(app, options->printTo, options->run);
    } else if (!endAsked) {
        code = qapp.exec();
    }
    app.ExitInstance();
    voltaria::platform::SetMessageSink(nullptr);
    return code;
}
