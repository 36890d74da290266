/*
 * Builds the start-up and information windows and supplies the mouse cursors, looked up by number.
 * The splash ends by time, by a click or key, or once an awaited window paints; these routes meet
 * in Finish, where the first one wins. The other dialogs are plain layouts closed by a button, and
 * the about box adds a link label that opens its address and changes colour once that has worked.
 * Pictures are loaded by number for the pixel ratio of the widget that shows them.
 */
#include "voltaria/shell/dialogs.h"

#include "voltaria/res/program_pictures.h"
#include "voltaria/shell/shellstrings.h"
#include "voltaria/shell/version.h"

#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>
#include <QVBoxLayout>

namespace strings = voltaria::shell::strings;

namespace {

// Without a widget the ratio is 1.0, one picture pixel to one screen pixel.
QPixmap Picture(unsigned number, const QWidget* widget) {
    const double ratio = widget ? widget->devicePixelRatioF() : 1.0;
    return QPixmap::fromImage(voltaria::res::LoadProgramPicture(number, ratio));
}

} // namespace

CBackGr::CBackGr(QWidget* parent) : QWidget(parent, Qt::Window) {
    // The length is passed explicitly, so the title need not end in a null character.
    setWindowTitle(QString::fromLatin1(strings::kAppTitle.data(),
                                       static_cast<qsizetype>(strings::kAppTitle.size())));
    // Tells Qt not to clear the background first, which avoids a flash. In return paintEvent must
    // cover the whole widget, as its fill of rect() does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(screen->geometry());
    }
}

void CBackGr::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Built at each paint from the current width, so both end colours stay at the edges after a
    // resize.
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0.0, LeftColour());
    gradient.setColorAt(1.0, RightColour());
    painter.fillRect(rect(), gradient);
}

CSplashDlg::CSplashDlg(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* picture = new QLabel(this);
    picture->setPixmap(Picture(162, this));
    layout->addWidget(picture);
    // Clicks anywhere close it, the picture's included.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The clock starts before the timer, so each tick measures from the same beginning. startTimer
// returns 0 on failure; the result is then false and no tick will close the splash.
bool CSplashDlg::Start() {
    clock_.start();
    timer_ = startTimer(100);
    return timer_ != 0;
}

qint64 CSplashDlg::ElapsedMs() const {
    return clock_.isValid() ? clock_.elapsed() : 0;
}

// The life is checked at ticks about 100 ms apart, so the end may come slightly late: a life of
// 250 ms would end at the tick near 300. The elapsed time is an argument, so this test does not
// depend on the clock.
void CSplashDlg::Tick(qint64 elapsedMs) {
    if (elapsedMs >= kLifeMs) {
        Finish(End::Time);
    }
}

// The filter sits on the application because the first paint may go to a child of the window,
// which a filter on the window alone would not see.
void CSplashDlg::EndWhenPainted(QWidget* window) {
    awaited_ = window;
    // Any part of the window will do: the whole of it is painted in one pass.
    qApp->installEventFilter(this);
}

bool CSplashDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && awaited_ && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == awaited_) {
        // Removed at the first match, so that later paints do not queue further endings. The
        // delayed call is tied to this dialog and is dropped if the dialog is destroyed first.
        qApp->removeEventFilter(this);
        // Closed once the pass that paints the window is over.
        QTimer::singleShot(0, this, [this] { Finish(End::Ready); });
    }
    // False lets the event go on to its receiver; true would swallow the very paint being waited
    // for.
    return false;
}

void CSplashDlg::timerEvent(QTimerEvent* event) {
    if (event->timerId() == timer_) {
        Tick(ElapsedMs());
    }
}

void CSplashDlg::mouseReleaseEvent(QMouseEvent*) {
    Finish(End::User);
}

// Replaces QDialog's own key handling, so Escape also ends the splash as accepted, with User as
// the reason.
void CSplashDlg::keyPressEvent(QKeyEvent*) {
    Finish(End::User);
}

// Only the first reason counts. If the student clicks while the Ready ending is still queued, end_
// becomes User and the queued call returns at once. The dialog is accepted in each case, so the
// reason is found in end_ and not in the dialog's result.
void CSplashDlg::Finish(End why) {
    if (end_ != End::Open) {
        return;
    }
    end_ = why;
    // Needed when time or the user ends the splash before the awaited window has painted;
    // otherwise the filter would go on seeing the application's events.
    qApp->removeEventFilter(this);
    if (timer_ != 0) {
        killTimer(timer_);
        timer_ = 0;
    }
    accept();
}

CResolutionNoteDlg::CResolutionNoteDlg(bool showAgain, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(strings::kNoteCaption));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(Picture(170, this));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
    auto* texts = new QVBoxLayout;
    for (const char* text : {strings::kNoteSupported, strings::kNoteSizes, strings::kNotePreferred,
                             strings::kNoteExit}) {
        texts->addWidget(new QLabel(QString::fromUtf8(text), this));
    }
    top->addLayout(texts);
    layout->addLayout(top);
    check_ = new QCheckBox(QString::fromUtf8(strings::kNoteCheckBox), this);
    // The box means the opposite of the flag, and ShowAgain turns it back: opened with true it
    // starts unticked, and left alone it gives true again.
    check_->setChecked(!showAgain);
    layout->addWidget(check_);
    auto* close = new QPushButton(QString::fromUtf8(strings::kNoteClose), this);
    close->setDefault(true);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
}

bool CResolutionNoteDlg::ShowAgain() const {
    return !check_->isChecked();
}

CStaticLink::CStaticLink(const QString& text, const QString& link, QWidget* parent)
    : QLabel(text, parent), link_(link) {
    // Plain text keeps characters such as < from being read as markup.
    setTextFormat(Qt::PlainText);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    setCursor(Qt::PointingHandCursor);
    ApplyColour();
}

// Changes a copy of the palette and sets it again, so the other colours stay. It must run after
// each change of visited_.
void CStaticLink::ApplyColour() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, visited_ ? VisitedColour() : UnvisitedColour());
    setPalette(palette);
}

// Acts when the left button is released and leaves other buttons to QLabel. An empty link does
// nothing. If the address cannot be opened there is a beep and the colour stays unvisited; only
// success marks it visited.
void CStaticLink::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    const QString link = Link();
    if (link.isEmpty()) {
        return;
    }
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(link))) {
        QApplication::beep();
        return;
    }
    visited_ = true;
    ApplyColour();
    update();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(strings::kAboutCaption));
    auto* layout = new QVBoxLayout(this);
    auto* picture = new QLabel(this);
    picture->setPixmap(Picture(162, this));
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* name = new QLabel(QString::fromUtf8(strings::kAppTitle.data(),
                                              static_cast<qsizetype>(strings::kAppTitle.size())),
                            this);
    name->setObjectName(QStringLiteral("productName"));
    QFont large = name->font();
    large.setBold(true);
    // Scaled from the label's own font, so a 10 point system font gives a 15 point name.
    large.setPointSizeF(large.pointSizeF() * 1.5);
    name->setFont(large);
    layout->addWidget(name, 0, Qt::AlignHCenter);
    const QStringList lines{
        QString::fromUtf8(strings::kAboutWhat),
        QString::fromUtf8(strings::kAboutVersion).arg(QString::fromUtf8(voltaria::shell::kVersion)),
        QString::fromUtf8(strings::kAboutLicence)
            .arg(QString::fromUtf8(voltaria::shell::kLicence))};
    for (const QString& line : lines) {
        auto* label = new QLabel(line, this);
        label->setTextFormat(Qt::PlainText);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout->addWidget(label, 0, Qt::AlignHCenter);
        texts_.push_back(line);
    }
    // The project's address when it has one; no link at all otherwise.
    const QString homepage = QString::fromUtf8(voltaria::shell::kHomepage);
    if (!homepage.isEmpty()) {
        link_ = new CStaticLink(homepage, {}, this);
        layout->addWidget(link_, 0, Qt::AlignHCenter);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

namespace voltaria::shell {

namespace {

// A 32 x 32 cursor drawn with a black outline and white fill, hot spot given.
QCursor DrawnCursor(const std::function<void(QPainter&)>& draw, QPoint hotSpot) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the cursor; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing, false);
        draw(painter);
    }
    return QCursor(pixmap, hotSpot.x(), hotSpot.y());
}

// A white stroke three pixels wide lies under a black one of one pixel, leaving a white edge on
// both sides so the cross shows on dark and light grounds. The black must come second or it would
// be covered.
void Cross(QPainter& p, QPoint c, int arm) {
    p.setPen(QPen(Qt::white, 3));
    p.drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
    p.drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
    p.setPen(QPen(Qt::black, 1));
    p.drawLine(c.x() - arm, c.y(), c.x() + arm, c.y());
    p.drawLine(c.x(), c.y() - arm, c.x(), c.y() + arm);
}

} // namespace

// An unknown number gives the plain arrow. For the drawn cursors the hot spot must agree with the
// drawing, as it marks the pixel that counts as the mouse position.
QCursor AppCursor(int id) {
    switch (id) {
    case 149: // placing a component: a cross with a small part beside it
        return DrawnCursor(
            [](QPainter& p) {
                // Centre 8 and arm 7 run from 1 to 15, inside the pixmap and centred on the hot
                // spot. The part starts at y 16, just below the cross.
                Cross(p, {8, 8}, 7);
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::white);
                p.drawRect(14, 16, 14, 7);
                p.drawLine(10, 19, 14, 19);
            },
            {8, 8});
    case 150:
        return QCursor(Qt::SizeAllCursor);
    case 151: // pasting: the arrow with a plus
        return DrawnCursor(
            [](QPainter& p) {
                QPainterPath arrow;
                // The arrow's tip is the hot spot given below; moving one means moving the other.
                arrow.moveTo(1, 1);
                arrow.lineTo(1, 17);
                arrow.lineTo(5, 13);
                arrow.lineTo(8, 20);
                arrow.lineTo(10, 19);
                arrow.lineTo(7, 12);
                arrow.lineTo(12, 12);
                arrow.closeSubpath();
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::white);
                p.drawPath(arrow);
                // The box runs from 16 to 28 both ways, so its middle is 22, where the two strokes
                // of the plus meet.
                p.drawRect(16, 16, 12, 12);
                p.drawLine(19, 22, 25, 22);
                p.drawLine(22, 19, 22, 25);
            },
            {1, 1});
    case 152: // a wire starts here: a cross with a dot
        return DrawnCursor(
            [](QPainter& p) {
                Cross(p, {15, 15}, 10);
                p.setPen(Qt::black);
                p.setBrush(Qt::black);
                p.drawEllipse(QPoint(15, 15), 2, 2);
            },
            {15, 15});
    case 2001:
    case 2003:
        return QCursor(Qt::SizeFDiagCursor);
    case 2002:
    case 2004:
        return QCursor(Qt::SizeBDiagCursor);
    case 2005:
        return QCursor(Qt::SizeVerCursor);
    default:
        return QCursor(Qt::ArrowCursor);
    }
}

} // namespace voltaria::shell
