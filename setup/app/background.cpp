/*
 * Shows a screen-sized window filled with a left-to-right gradient from dark to light cyan.
 */
#include "background.h"

#include "setupwizard.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace voltaria::setup {

BackgroundWindow::BackgroundWindow() : QWidget(nullptr, Qt::Window) {
    setWindowTitle(strings::kProduct);
    // Promises Qt that paintEvent covers every pixel, so the background is not cleared first;
    // paintEvent must go on filling the whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
    }
}

void BackgroundWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0.0, QColor(0, 0x30, 0x30));
    gradient.setColorAt(1.0, QColor(0, 0xFF, 0xFF));
    painter.fillRect(rect(), gradient);
}

} // namespace voltaria::setup
