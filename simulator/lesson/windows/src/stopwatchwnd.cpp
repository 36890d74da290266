/*
 * Shows a circuit's elapsed time beside a square reset button and also draws the same strip for
 * print. The time is never stored here: TimeText reads it from the owner's network on each paint,
 * so a new value appears once InvalidateTime has caused a repaint. Place sets buttonSize_, which
 * splits the strip into button and time for painting, invalidating and printing, so it has to run
 * before them. Reset clicks and left clicks on the time are both passed on to the owning circuit
 * window.
 */
#include "voltaria/lessonwnd/stopwatchwnd.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/pagehost.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/res/program_pictures.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

// The square reset button, showing the stopwatch's reset picture.
class CStopwatchReset : public QPushButton {
public:
    explicit CStopwatchReset(QWidget* parent) : QPushButton(parent) {
        setObjectName(QString::number(CStopwatchWnd::kResetId));
        setAccessibleName(QStringLiteral("reset"));
        // A click on the button must not move the keyboard focus away from the control that has
        // it.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter dc(this);
        const QRect r = rect().adjusted(0, 0, -1, -1);
        dc.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
        const bool down = isDown();
        // Swapping the light and dark pens while the button is down turns the raised edge into a
        // sunken one.
        dc.setPen(down ? QColor(0x80, 0x80, 0x80) : Qt::white);
        dc.drawLine(r.topLeft(), r.topRight());
        dc.drawLine(r.topLeft(), r.bottomLeft());
        dc.setPen(down ? Qt::white : QColor(0x40, 0x40, 0x40));
        dc.drawLine(r.bottomLeft(), r.bottomRight());
        dc.drawLine(r.topRight(), r.bottomRight());
        // The picture is loaded at the painter's device ratio and carries that ratio, so its size
        // has to be read in logical pixels below.
        const QImage image = voltaria::res::LoadProgramPicture(CStopwatchWnd::kResetPicture,
                                                               dc.device()->devicePixelRatioF());
        if (!image.isNull()) {
            const QSizeF size = image.deviceIndependentSize();
            const QRectF inner = QRectF(rect()).adjusted(2, 2, -2, -2);
            // The cap of 1.0 means the picture is shrunk to fit but never enlarged: 32 logical
            // pixels in a 16 pixel inner area give 0.5, while 12 pixels stay 12.
            const double scale =
                std::min({1.0, inner.width() / size.width(), inner.height() / size.height()});
            QRectF target(QPointF(0, 0), size * scale);
            target.moveCenter(inner.center() + (down ? QPointF(1, 1) : QPointF(0, 0)));
            dc.setRenderHint(QPainter::SmoothPixmapTransform);
            dc.drawImage(target, image);
        }
    }
};

} // namespace

CStopwatchWnd::CStopwatchWnd(COutCrcCtlWin* owner) : QWidget(owner), owner_(owner) {
    setCursor(Qt::ArrowCursor);
    reset_ = new CStopwatchReset(this);
    connect(static_cast<QPushButton*>(reset_), &QPushButton::clicked, this,
            [this] { owner_->ResetStopwatch(); });
}

// The button is a square as high as the strip: a 80 x 20 rectangle gives a 20 x 20 button and
// leaves 60 pixels for the time.
void CStopwatchWnd::Place(const QRect& rect) {
    setGeometry(rect);
    buttonSize_ = rect.height();
    reset_->setGeometry(0, 0, buttonSize_, buttonSize_);
}

void CStopwatchWnd::InvalidateTime() {
    update(QRect(buttonSize_, 0, std::max(0, width() - buttonSize_), height()));
}

// Negative times show as 00:00, and minutes wrap at the hour: 3725 seconds are 62 minutes and 5
// seconds, shown as 02:05.
QString CStopwatchWnd::FormatTime(int seconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    const int minutes = (seconds / 60) % 60;
    return QStringLiteral("%1:%2")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CStopwatchWnd::TimeText() const {
    return FormatTime(owner_->Network().anlz.elapsedTime);
}

void CStopwatchWnd::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    dc.fillRect(rect(), Qt::black);
    dc.setFont(voltaria::lessonwnd::StopwatchFont());
    dc.setPen(QColor(0x00, 0xFF, 0xFF));
    const QRect text(buttonSize_, 0, std::max(0, width() - buttonSize_), height());
    dc.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, TimeText());
}

void CStopwatchWnd::Print(QPainter& dc, const QRect& rect) const {
    dc.save();
    QRect r = rect.adjusted(0, 0, -1, -1);
    // A raised edge, and a sunken one inside it.
    for (int k = 0; k < 2; ++k) {
        const bool raised = k == 0;
        dc.setPen(raised ? Qt::white : QColor(0x80, 0x80, 0x80));
        dc.drawLine(r.topLeft(), r.topRight());
        dc.drawLine(r.topLeft(), r.bottomLeft());
        dc.setPen(raised ? QColor(0x80, 0x80, 0x80) : Qt::white);
        dc.drawLine(r.bottomLeft(), r.bottomRight());
        dc.drawLine(r.topRight(), r.bottomRight());
        // Each pass moves one pixel inwards, so the black box drawn afterwards starts two pixels
        // inside the given rectangle.
        r.adjust(1, 1, -1, -1);
    }
    dc.setPen(QColor(0xC0, 0xC0, 0xC0));
    dc.setBrush(Qt::black);
    dc.drawRect(r);
    // The close glyph where the reset button is.
    const int side = std::max(4, r.height() / 2);
    // The glyph is centred in a button-wide area at the left: with buttonSize_ 30 and side 12 it
    // starts 2 + 9 pixels from the box edge.
    const QRect glyph(r.left() + 2 + (buttonSize_ - side) / 2, r.center().y() - side / 2, side,
                      side);
    dc.setPen(QPen(QColor(0xC0, 0xC0, 0xC0), 2));
    dc.drawLine(glyph.topLeft(), glyph.bottomRight());
    dc.drawLine(glyph.topRight(), glyph.bottomLeft());
    dc.setFont(voltaria::lessonwnd::StopwatchFont());
    dc.setPen(QColor(0xFF, 0xFF, 0x00));
    dc.drawText(QRect(r.left() + buttonSize_, r.top(), r.width() - buttonSize_, r.height()),
                Qt::AlignCenter | Qt::TextSingleLine, TimeText());
    dc.restore();
}

void CStopwatchWnd::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The focus goes to the circuit control that owns the stopwatch, not to this child window.
        owner_->Host().FocusControl(owner_);
    }
}
