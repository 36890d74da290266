#include "voltaria/shell/anrptdlg.h"

#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/shell/mainframe.h"

#include <QFrame>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

// The window's size when it first opens, in logical pixels.
constexpr int kWidth = 420;
constexpr int kHeight = 200;
// Where the button sits.
constexpr int kEdge = 7;

} // namespace

CAnRptDlg::CAnRptDlg(CMainFrame& frame, const CAnRptVw::Colours& colours)
    : QDialog(&frame, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      frame_(frame) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowTitle(QString::fromLatin1(kCaption));
    setObjectName(QStringLiteral("138"));
    setCursor(Qt::ArrowCursor);
    setMouseTracking(true);

    close_ = new QPushButton(QString::fromLatin1(kCloseText), this);
    close_->setObjectName(QStringLiteral("2"));
    close_->adjustSize();
    close_->move(kEdge, kEdge);
    close_->setAutoDefault(false);
    connect(close_, &QPushButton::clicked, this, &QDialog::close);

    etched_ = new QFrame(this);
    etched_->setObjectName(QStringLiteral("1034"));
    etched_->setFrameStyle(QFrame::Box | QFrame::Sunken);

    view_ = new CAnRptVw(
        [this]() -> const CElnArray* {
            CVL32EDoc* doc = frame_.CurrentDocument();
            return doc ? &doc->messages : nullptr;
        },
        colours, this);
    view_->setObjectName(QStringLiteral("1199"));
    connect(view_, &CAnRptVw::PointerOver, this, &CAnRptDlg::PointerOver);

    resize(kWidth, kHeight);
    setMinimumSize(close_->width() + 4 * kEdge, close_->height() + 6 * kEdge);
    laidOut_ = true;
    Layout();
    view_->OnInitialUpdate();
}

QRect CAnRptDlg::ContentRect(const QRect& button, const QSize& client) {
    const int margin = button.left();
    const int top = button.top() + button.height() + kGap;
    return QRect(QPoint(margin, top),
                 QPoint(client.width() - margin - 1, client.height() - margin - 1));
}

void CAnRptDlg::Layout() {
    if (!laidOut_) {
        return;
    }
    const QRect content = ContentRect(close_->geometry(), size());
    // The etched frame reaches 2 pixels past the view on the left and top and
    // 4 on the right and bottom, where its light edge falls.
    etched_->setGeometry(content.left() - 2, content.top() - 2, content.width() + 6,
                         content.height() + 6);
    etched_->lower();
    view_->setGeometry(content);
    etched_->update();
    view_->update();
}

void CAnRptDlg::ShowOverFrame() {
    // Over the frame's lower right corner, where a page's circuits usually
    // leave room.
    const QRect frame = frame_.geometry();
    const int width = std::min(kWidth, std::max(minimumWidth(), frame.width() * 2 / 3));
    const int height = std::min(kHeight, std::max(minimumHeight(), frame.height() / 2));
    resize(width, height);
    move(frame.right() - width - 24, frame.bottom() - height - 40);
    show();
    Layout();
    view_->OnInitialUpdate();
}

void CAnRptDlg::Refresh() {
    view_->OnUpdate();
}

void CAnRptDlg::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    Layout();
}

void CAnRptDlg::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    Layout();
}

void CAnRptDlg::enterEvent(QEnterEvent* event) {
    QDialog::enterEvent(event);
    PointerOver();
}

void CAnRptDlg::mouseMoveEvent(QMouseEvent* event) {
    QDialog::mouseMoveEvent(event);
    PointerOver();
}

void CAnRptDlg::PointerOver() {
    // A gesture that the pointer left on a page ends here, as on the bars.
    if (frame_.EditMode() != 0) {
        frame_.EndGesture();
    }
}
