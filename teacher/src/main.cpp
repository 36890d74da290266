// voltteacher: the teacher's window on the class folder.
#include "voltaria/classroom/classfolder.h"
#include "voltaria/platform/qtmessagesink.h"
#include "voltaria/platform/settings.h"
#include "voltaria/platform/translations.h"
#include "voltaria/teacher/teacherwindow.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

#include <cstdio>

namespace {

// Printed by main on stdout for -h or --help. The option names are typed here and again in main's
// comparisons, so a new option has to be added in both places.
constexpr const char* kUsage =
    "Usage: voltteacher [--class-dir DIR] [--activity NAME] [--screenshot FILE.png]\n"
    "\n"
    "The teacher's window on the class folder (docs/classroom.md).\n"
    "\n"
    "  --class-dir DIR      the class folder (over VOLTARIA_CLASS_DIR and the\n"
    "                       folder chosen last)\n"
    "  --activity NAME      show that activity (its folder's name)\n"
    "  --screenshot FILE    save the window as a PNG picture, then end (works\n"
    "                       off screen)\n"
    "  -h, --help           show this text\n";

} // namespace

// Arguments are read first, so a bad one ends with code 2 before a window exists. Otherwise the
// result is 1 for a picture that cannot be saved, 0 for one that can, or the event loop's own
// code.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("voltteacher"));
    QStringList args = QApplication::arguments();
    args.removeFirst();
    QString classDir, activity, screenshot;
    for (qsizetype k = 0; k < args.size(); ++k) {
        const QString& arg = args[k];
        // Points at the string the option fills. It stays null for help too, so help must be
        // tested before the null check below.
        QString* value = arg == QLatin1String("--class-dir")    ? &classDir
                         : arg == QLatin1String("--activity")   ? &activity
                         : arg == QLatin1String("--screenshot") ? &screenshot
                                                                : nullptr;
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // With --activity as the last argument, k + 1 equals the size and the missing value is
        // reported instead of read past the end.
        if (!value || k + 1 >= args.size()) {
            std::fprintf(stderr, "voltteacher: %s \"%s\" (see --help)\n",
                         value ? "a value is missing after" : "unknown argument",
                         arg.toLocal8Bit().constData());
            return 2;
        }
        *value = args[++k];
    }
    QString why;
    // Missing translations are only reported; the program goes on without them.
    if (!voltaria::platform::InstallQtTranslations(&why)) {
        std::fprintf(stderr, "voltteacher: %s\n", why.toLocal8Bit().constData());
    }
    namespace cr = voltaria::classroom;
    namespace vp = voltaria::platform;
    vp::SettingsStore settings(vp::SettingsStore::PathFor(vp::kSettingsMaker, vp::kSettingsProduct,
                                                          "VOLTTEACHER"));
    const QString platformName = QGuiApplication::platformName();
    // With a screenshot asked for or no real screen, nobody could answer a message box, so
    // messages are printed instead.
    const bool unattended = !screenshot.isEmpty() || platformName == QLatin1String("offscreen");
    vp::QtMessageSink boxes;
    vp::StderrSink printed;
    vp::SetMessageSink(unattended ? static_cast<vp::MessageSink*>(&printed) : &boxes);

    voltaria::teacher::CTeacherWindow window;
    // Only the window's folder dialog emits this, so a folder given with --class-dir is not
    // stored. The lambda holds settings by reference, which works because settings is declared
    // before the window and outlives it.
    QObject::connect(&window, &voltaria::teacher::CTeacherWindow::ClassFolderChosen, &window,
                     [&settings](const QString& folder) {
                         settings.SetString(cr::kSettingsSection, cr::kFolderValue,
                                            folder.toStdString());
                     });
    const auto root = cr::ChooseClassFolder(
        classDir, QString::fromStdString(settings.GetString(cr::kSettingsSection, cr::kFolderValue, "")));
    if (root) {
        window.SetClassFolder(*root);
    }
    // Needs SetClassFolder first, which fills the list searched here.
    if (!activity.isEmpty() && !window.SelectActivity(activity)) {
        std::fprintf(stderr, "voltteacher: no activity \"%s\" in the class folder\n",
                     activity.toLocal8Bit().constData());
    }
    window.show();
    int code = 0;
    if (!screenshot.isEmpty()) {
        // The event loop does not run in this mode, so pending events are handled here to let the
        // window lay itself out before it is grabbed.
        QApplication::processEvents();
        code = window.grab().save(screenshot, "PNG") ? 0 : 1;
        if (code != 0) {
            std::fprintf(stderr, "voltteacher: cannot write %s\n", screenshot.toLocal8Bit().constData());
        }
    } else {
        code = app.exec();
    }
    // The sinks are locals of main: the global pointer must let go of them before they are
    // destroyed.
    vp::SetMessageSink(nullptr);
    return code;
}
