#include "voltaria/shell/screenshot.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/atomicfile.h"
#include "voltaria/shell/mainframe.h"
#include "voltaria/shell/vl32eapp.h"

#include <QApplication>
#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QThread>

#include <cstdio>
#include <string>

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

// Whether a window belongs to the frame: its own (the analysis report, the
// guide) or one of its page's (a component viewer).
bool OwnedBy(const QWidget& window, const QWidget& frame) {
    for (const QWidget* w = window.parentWidget(); w; w = w->parentWidget()) {
        if (w == &frame) {
            return true;
        }
    }
    return false;
}

// The windows that float over the frame (the analysis report, the guide)
// belong in the picture: each is drawn where it stands, under a plain caption
// bar, since off screen nothing draws window decorations.
void PaintFloatingWindows(const QWidget& frame, QImage& image) {
    QPainter painter(&image);
    const QPoint origin = frame.geometry().topLeft();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == &frame || !window->isVisible() || !OwnedBy(*window, frame)) {
            continue;
        }
        const QRect client(window->geometry().topLeft() - origin, window->size());
        const QFontMetrics metrics(window->font());
        const QRect caption(client.left(), client.top() - metrics.height() - 6, client.width(),
                            metrics.height() + 6);
        const QPalette palette = window->palette();
        painter.fillRect(caption, palette.color(QPalette::Active, QPalette::Highlight));
        painter.setPen(palette.color(QPalette::Active, QPalette::HighlightedText));
        painter.setFont(window->font());
        painter.drawText(caption.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                         window->windowTitle());
        painter.drawImage(client.topLeft(), window->grab().toImage());
        painter.setPen(palette.color(QPalette::Dark));
        painter.drawRect(caption.united(client).adjusted(0, 0, -1, -1));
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
    QImage image = frame->grab().toImage();
    PaintFloatingWindows(*frame, image);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    std::string error = "the window could not be drawn";
    if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") ||
        !voltaria::platform::WriteFileAtomically(
            file.toStdString(), std::string_view(bytes.constData(), bytes.size()), &error)) {
        std::fprintf(stderr, "voltstu: cannot write the picture %s: %s\n",
                     file.toLocal8Bit().constData(), error.c_str());
        return 1;
    }
    return 0;
}

} // namespace voltaria::shell
