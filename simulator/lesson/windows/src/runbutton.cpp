/*
 * Draws a circuit's run button and turns a click on it into a start or stop of the owning circuit
 * window. SetRunning picks the phase, and each Step then shows that phase's picture and moves to
 * the next, which animates the button while it runs. Painting and printing both use the picture
 * chosen last.
 */
#include "voltaria/lessonwnd/runbutton.h"

#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/pagehost.h"
#include "voltaria/res/program_pictures.h"

#include <QMouseEvent>
#include <QPainter>

CRunButton::CRunButton(COutCrcCtlWin* owner) : QWidget(owner), owner_(owner) {
    setObjectName(QString::number(kChildId));
    setWindowTitle(QStringLiteral("Solve"));
    setCursor(Qt::ArrowCursor);
}

// While running, the phases alternate 1, 2, 1; phase 0 stays on the idle picture until
// SetRunning(true).
void CRunButton::Step() {
    switch (phase_) {
    case 1:
        picture_ = kRunPicture1;
        phase_ = 2;
        break;
    case 2:
        picture_ = kRunPicture2;
        phase_ = 1;
        break;
    default:
        picture_ = kIdlePicture;
        phase_ = 0;
        break;
    }
    update();
}

void CRunButton::SetRunning(bool running) {
    // Step shows the picture of the phase set here at once, so starting displays kRunPicture1 and
    // leaves phase 2 waiting.
    phase_ = running ? 1 : 0;
    Step();
}

void CRunButton::Print(QPainter& dc, const QRect& rect) const {
    const QImage image = voltaria::res::LoadProgramPicture(picture_, 4.0);
    if (!image.isNull()) {
        dc.drawImage(QRectF(rect), image);
    }
}

void CRunButton::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    dc.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    // A push button's edge: raised, sunken while pressed.
    dc.setPen(pressed_ ? QColor(0x80, 0x80, 0x80) : Qt::white);
    dc.drawLine(r.topLeft(), r.topRight());
    dc.drawLine(r.topLeft(), r.bottomLeft());
    dc.setPen(pressed_ ? Qt::white : QColor(0x40, 0x40, 0x40));
    dc.drawLine(r.bottomLeft(), r.bottomRight());
    dc.drawLine(r.topRight(), r.bottomRight());
    const double ratio = dc.device()->devicePixelRatioF();
    const QImage image = voltaria::res::LoadProgramPicture(picture_, ratio);
    if (image.isNull()) {
        return;
    }
    // The picture keeps its own proportions, centred inside the edge.
    const QSizeF size = image.deviceIndependentSize();
    const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
    // The limit of 1.0 keeps small pictures from being enlarged. A 56 by 28 picture in a 28 by 28
    // inner area gets scale 0.5 and shows as 28 by 14.
    const double scale =
        std::min({1.0, inner.width() / size.width(), inner.height() / size.height()});
    QSizeF shown = size * scale;
    QRectF target(QPointF(0, 0), shown);
    target.moveCenter(inner.center() + (pressed_ ? QPointF(1, 1) : QPointF(0, 0)));
    dc.setRenderHint(QPainter::SmoothPixmapTransform);
    dc.drawImage(target, image);
}

void CRunButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        pressed_ = true;
        update();
    }
}

void CRunButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    pressed_ = false;
    update();
    // Focus moves to the circuit even when the button is released outside; only a release inside
    // starts or stops it, so dragging off cancels the click.
    owner_->Host().FocusControl(owner_);
    if (rect().contains(event->position().toPoint())) {
        owner_->StartStop();
    }
}
