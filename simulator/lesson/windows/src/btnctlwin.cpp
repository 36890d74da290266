/*
 * Puts a push button inside a control window and carries out the profile's command when it is
 * clicked. A click on the child button and a left release on the margin around it both end in
 * Press, which hands the command to the profile and then starts or stops circuits if the command
 * asks for that. Printing goes another way: Draw paints the button's look by hand.
 */
#include "voltaria/lessonwnd/btnctlwin.h"

#include "voltaria/lesson/btnctl.h"
#include "voltaria/lessonwnd/pagehost.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/text1252.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {
// The margin a rectangle tracker keeps around the control it frames.
constexpr int kTrackerMargin = 2;
} // namespace

COutBtnCtlWin::COutBtnCtlWin(CVL32EDoc& doc, COUT_VW_BtnCtl& profile, CPageHost& host,
                             QWidget* parent)
    : COutControlWin(doc, profile, host, parent) {
    button_ = new QPushButton(voltaria::platform::DecodeCp1252(profile.caption), this);
    button_->setFont(voltaria::lessonwnd::FontFromLogFont(profile.font));
    button_->setGeometry(
        rect().adjusted(kTrackerMargin, kTrackerMargin, -kTrackerMargin, -kTrackerMargin));
    // Clicking or tabbing leaves the keyboard focus where it was.
    button_->setFocusPolicy(Qt::NoFocus);
    connect(button_, &QPushButton::clicked, this, [this] { Press(); });
}

COUT_VW_BtnCtl& COutBtnCtlWin::Button() const {
    return static_cast<COUT_VW_BtnCtl&>(Profile());
}

bool COutBtnCtlWin::Press() {
    // A true result means that work is left for the application, which is posted through the host
    // instead of being done inside the click.
    const bool pending = Button().Press(Host().App());
    if (pending) {
        Host().PostPendingCommand();
    }
    // Go to file is the application's; the circuits a button runs are on
    // this page.
    if (const auto* run = dynamic_cast<const CBtnCmdRunCircuits*>(Button().command.get())) {
        CPageOps::StartStopCircuits(Host(), Document(),
                                    std::vector<int32_t>(run->circuits.begin(), run->circuits.end()));
    }
    return pending;
}

void COutBtnCtlWin::Draw(QPainter& dc) {
    // On screen the push button child draws itself; this is the printed look.
    if (dc.device() == this) {
        return;
    }
    // A one pixel pen draws a rectangle's right and bottom lines one pixel further out, so an 80
    // by 24 window needs a 79 by 23 rectangle to keep its frame inside.
    const QRect r = rect().adjusted(0, 0, -1, -1);
    dc.save();
    dc.fillRect(rect(), QColor(0xC0, 0xC0, 0xC0));
    dc.setPen(Qt::black);
    dc.drawRect(r);
    dc.setPen(Qt::white);
    dc.drawLine(r.left() + 1, r.top() + 1, r.right() - 1, r.top() + 1);
    dc.drawLine(r.left() + 1, r.top() + 1, r.left() + 1, r.bottom() - 1);
    dc.setPen(Qt::black);
    dc.setFont(voltaria::lessonwnd::FontFromLogFont(Button().font));
    dc.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                voltaria::platform::DecodeCp1252(Button().caption));
    dc.restore();
}

void COutBtnCtlWin::resizeEvent(QResizeEvent* event) {
    COutControlWin::resizeEvent(event);
    button_->setGeometry(
        rect().adjusted(kTrackerMargin, kTrackerMargin, -kTrackerMargin, -kTrackerMargin));
}

void COutBtnCtlWin::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the widget that took the press, so dragging off the window before
    // letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        Press();
        return;
    }
    COutControlWin::mouseReleaseEvent(event);
}
