/*
 * Hosts a lesson page that is laid out and drawn without appearing on the screen, and can be
 * rendered to an image. The constructor builds the control windows with this widget as both parent
 * and host, then sizes the page around them. Time passes only through explicit calls:
 * AdvanceSeconds drives the networks, while the tick methods drive arrows, fans and bells and do
 * nothing unless running_ is above zero. The document's allRunning flag is kept in step with the
 * circuits by StartAll, StopAll and AllRunningChanged.
 */
#include "voltaria/lessonwnd/pagewidget.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/outcontrolwin.h"

#include <QPainter>

#include <algorithm>

namespace {

// No main window around the page: the networks ask nothing of it.
class HeadlessFrame : public CElnFrame {
public:
    // Answers that no circuit window is current, and zeroes the offset so the caller does not read
    // an unset value.
    QWidget* CurrentCircuitWindow(VSize* grabOffset) override {
        if (grabOffset) {
            *grabOffset = VSize{0, 0};
        }
        return nullptr;
    }
    void NetworkDestroyed(const CElnNetwork*) override {}
};

} // namespace

CPageWidget::CPageWidget(CVL32EDoc& doc, CLessonApp& app, QSize minimum, QWidget* parent)
    : QWidget(parent), doc_(doc), app_(app), frame_(std::make_unique<HeadlessFrame>()) {
    setAttribute(Qt::WA_DontShowOnScreen);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    windows_ = BuildControlWindows(doc, this, *this);
    // As large as the controls reach, with a small margin, but never beyond
    // the lesson page: a control a damaged lesson places far out is cut off
    // rather than asking for an enormous page.
    const QRect page(0, 0, std::max(1, doc.PageWidth()), std::max(1, doc.PageHeight()));
    QRect reach(QPoint(0, 0), minimum.isValid() ? minimum : QSize(1, 1));
    for (const auto& window : windows_) {
        reach = reach.united(window->geometry().adjusted(0, 0, 10, 10));
    }
    // The minimum wins over the page size. On an 800 by 600 page, controls reaching 390 by 290
    // give 400 by 300 with the margin, and one reaching x = 5000 is cut at 800.
    reach = reach.intersected(page.united(QRect(QPoint(0, 0), minimum)));
    resize(std::max(1, reach.right() + 1), std::max(1, reach.bottom() + 1));
}

CPageWidget::~CPageWidget() {
    // The windows go before the host they call back.
    windows_.clear();
}

CElnFrame* CPageWidget::Frame() {
    return frame_.get();
}

// Returns the first window whose profile has this name, or null.
COutControlWin* CPageWidget::FindWindow(const std::string& name) const {
    for (const auto& window : windows_) {
        if (window->Profile().Name() == name) {
            return window.get();
        }
    }
    return nullptr;
}

std::vector<COutCrcCtlWin*> CPageWidget::CircuitWindows() const {
    return CPageOps::CircuitWindows(windows_);
}

void CPageWidget::StartAll() {
    if (!doc_.allRunning) {
        CPageOps::StartStopAll(windows_, false);
        doc_.allRunning = true;
    }
}

void CPageWidget::StopAll() {
    if (doc_.allRunning) {
        CPageOps::StartStopAll(windows_, true);
        doc_.allRunning = false;
    }
}

void CPageWidget::AdvanceSeconds(int seconds) {
    for (int s = 0; s < seconds; ++s) {
        // The clock moves before the circuits tick, and all circuits tick once per second, so they
        // advance together rather than one after another.
        ++now_;
        for (COutCrcCtlWin* circuit : CircuitWindows()) {
            circuit->NetworkTick();
        }
    }
}

void CPageWidget::ArrowsTick() {
    if (running_ == 0) {
        return;
    }
    CPageOps::AdvanceTick(windows_);
    blink_ = blink_ ? 0 : 1;
}

void CPageWidget::FanTick() {
    if (running_ > 0) {
        CPageOps::Animate(windows_);
    }
}

void CPageWidget::BellTick() {
    if (running_ > 0 && CPageOps::AnyBellSounding(windows_)) {
        Beep();
    }
}

QImage CPageWidget::Render(double devicePixelRatio) {
    const QSize pixels = (QSizeF(size()) * devicePixelRatio).toSize();
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // At ratio 2 a 400 by 300 page gets 800 by 600 pixels; setting the ratio before rendering lets
    // the widgets still draw in their own units.
    image.setDevicePixelRatio(devicePixelRatio);
    image.fill(Qt::white);
    render(&image);
    return image;
}

void CPageWidget::StartAnimation() {
    ++running_;
}

// running_ counts starts, so after two starts and one stop the ticks go on. It does not drop below
// zero, and the last stop resets the blink phase.
void CPageWidget::StopAnimation() {
    if (running_ > 0) {
        --running_;
    }
    if (running_ == 0) {
        blink_ = 0;
    }
}

void CPageWidget::RefreshRelated(const COUT_VW_CrcCtl& circuit) {
    CPageOps::RefreshRelated(windows_, circuit);
}

void CPageWidget::FocusControl(COutControlWin* window) {
    if (focused_ == window) {
        return;
    }
    COutControlWin* previous = focused_;
    focused_ = window;
    // The previous pointer is only compared until it is found in the list, so a window no longer
    // there is not touched.
    for (const auto& w : windows_) {
        if (w.get() == previous) {
            previous->ClearSelection();
            previous->update();
        }
    }
    if (window) {
        window->update();
    }
}

// The flag changes only with the last circuit: of three stopped ones, starting two leaves it false
// and the third sets it. Excluded circuits do not count.
void CPageWidget::AllRunningChanged(bool started) {
    if (started && !doc_.allRunning && !CPageOps::AnyStopped(windows_)) {
        doc_.allRunning = true;
    } else if (!started && doc_.allRunning && !CPageOps::AnyRunning(windows_)) {
        doc_.allRunning = false;
    }
}
