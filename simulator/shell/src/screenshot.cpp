#include "voltaria/shell/screenshot.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/vl32eapp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPixmap>
#include <QThread>

#include <cstdio>

namespace voltaria::shell {

namespace {

void Settle(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace

int TakeScreenshot(CVL32EApp& app, const QString& file, bool run) {
    CMainFrame* frame = app.MainFrame();
    if (!frame) {
        return 1;
    }
    Settle(200);
    if (run && frame->CurrentDocument() && !frame->CurrentDocument()->allRunning) {
        frame->OnCommand(32785);
        // A few turns of the animation, the same every time: the timers'
        // ticks are given in order rather than waited for.
        for (int tick = 0; tick < 4; ++tick) {
            frame->OnArrowsTimer();
            for (int step = 0; step < 5; ++step) {
                frame->OnVentTimer();
            }
        }
        Settle(100);
    }
    const QImage image = frame->grab().toImage();
    if (image.isNull() || !image.save(file, "PNG")) {
        std::fprintf(stderr, "voltstu: cannot write the picture %s\n",
                     file.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}

} // namespace voltaria::shell
