#include "voltaria/lessonwnd/txtctlwin.h"

#include "voltaria/lesson/txtctl.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/text1252.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

// Windows colour values are 0x00BBGGRR.
QColor Colour(int32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Text-drawing flags as lesson files store them.
constexpr int kDtCenter = 0x1;
constexpr int kDtRight = 0x2;
constexpr int kDtVCenter = 0x4;
constexpr int kDtBottom = 0x8;
constexpr int kDtWordBreak = 0x10;
constexpr int kDtSingleLine = 0x20;

// Texts wrap at word ends unless they are one line: lessons store only the
// alignment flags (0, or right-aligned right-to-left) and expect the box to
// hold the paragraph.
int QtAlignment(int flags) {
    int align = 0;
    if (flags & kDtCenter) {
        align |= Qt::AlignHCenter;
    } else if (flags & kDtRight) {
        align |= Qt::AlignRight;
    } else {
        align |= Qt::AlignLeft;
    }
    // Vertical placement other than the top only applies to a single line.
    if ((flags & kDtSingleLine) && (flags & kDtVCenter)) {
        align |= Qt::AlignVCenter;
    } else if ((flags & kDtSingleLine) && (flags & kDtBottom)) {
        align |= Qt::AlignBottom;
    } else {
        align |= Qt::AlignTop;
    }
    if ((flags & kDtWordBreak) || !(flags & kDtSingleLine)) {
        align |= Qt::TextWordWrap;
    }
    return align;
}

QString DisplayText(const COUT_VW_TxtCtl& profile) {
    QString text = voltaria::platform::DecodeCp1252(profile.text);
    // Lessons keep Windows line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (profile.layoutFlags & kDtSingleLine) {
        text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return text;
}

// The margin of a shape for a size: a rectangle 2 and 2, a rounded rectangle
// a twelfth and a tenth, an ellipse a sixth and a fifth.
QSize ShapeMargin(int32_t shape, QSize size) {
    switch (shape) {
    case kTextShapeRounded:
        return QSize(size.width() / 12, size.height() / 10);
    case kTextShapeEllipse:
        return QSize(size.width() / 6, size.height() / 5);
    default:
        return QSize(2, 2);
    }
}

} // namespace

COutTxtCtlWin::COutTxtCtlWin(CVL32EDoc& doc, COUT_VW_TxtCtl& profile, CPageHost& host,
                             QWidget* parent)
    : COutControlWin(doc, profile, host, parent),
      font_(voltaria::lessonwnd::FontFromLogFont(profile.font)) {
    if (!profile.text.empty() && profile.text == profile.Name()) {
        const QRect fitted = FittedRect(profile, font_, geometry());
        setGeometry(fitted);
        profile.rect.right = fitted.x() + fitted.width();
        profile.rect.bottom = fitted.y() + fitted.height();
    }
}

COUT_VW_TxtCtl& COutTxtCtlWin::Text() const {
    return static_cast<COUT_VW_TxtCtl&>(Profile());
}

QRect COutTxtCtlWin::FittedRect(const COUT_VW_TxtCtl& profile, const QFont& font,
                                const QRect& rect) {
    const QSize inset = ShapeMargin(profile.style, rect.size());
    const QPoint start = rect.topLeft() + QPoint(inset.width(), inset.height());
    const QFontMetrics metrics(font);
    const QString text = DisplayText(profile);
    // The text's own extent: its lines as they stand, however long.
    const int wrapWidth = 100000;
    const QRect measured = metrics.boundingRect(
        QRect(0, 0, wrapWidth, 100000),
        QtAlignment(profile.layoutFlags) & ~(Qt::AlignVCenter | Qt::AlignBottom), text);
    const QSize extent(measured.width(), measured.height());
    const QSize grow = ShapeMargin(profile.style, extent);
    return QRect(start.x() - grow.width(), start.y() - grow.height(),
                 extent.width() + 2 * grow.width(), extent.height() + 2 * grow.height());
}

bool COutTxtCtlWin::TextFits() const {
    const COUT_VW_TxtCtl& t = Text();
    const QRect textRect = rect().adjusted(1, 1, -1, -1);
    const QRect needed = QFontMetrics(font_).boundingRect(
        textRect, QtAlignment(t.layoutFlags) & ~(Qt::AlignVCenter | Qt::AlignBottom),
        DisplayText(t));
    return needed.width() <= textRect.width() && needed.height() <= textRect.height();
}

void COutTxtCtlWin::Draw(QPainter& dc) {
    const COUT_VW_TxtCtl& t = Text();
    const QColor back = Colour(t.backColour);
    const QColor fore = Colour(t.textColour);
    const QRect client = rect();
    dc.save();
    dc.setRenderHint(QPainter::Antialiasing,
                     t.style == kTextShapeRounded || t.style == kTextShapeEllipse);
    dc.fillRect(client, back);
    QPen pen = t.frameDrawn ? QPen(fore, std::max(1, t.frameWidth)) : QPen(back, 1);
    pen.setJoinStyle(Qt::MiterJoin);
    dc.setPen(pen);
    dc.setBrush(back);
    // The outline lies inside the window like a Windows inside-frame pen.
    const int w = pen.width();
    const QRectF outline = QRectF(client).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
    switch (t.style) {
    case kTextShapeEllipse:
        dc.drawEllipse(outline);
        break;
    case kTextShapeRounded:
        // The corner ellipse is a sixth of the width by a fifth of the height.
        dc.drawRoundedRect(outline, client.width() / 12.0, client.height() / 10.0);
        break;
    default:
        dc.drawRect(outline);
        break;
    }
    dc.setFont(font_);
    dc.setPen(fore);
    dc.setLayoutDirection((t.layoutFlags & 0x20000) ? Qt::RightToLeft : Qt::LeftToRight);
    // On paper the text has no inset.
    const QRect textRect = dc.device() == this ? client.adjusted(1, 1, -1, -1) : client;
    dc.drawText(textRect, QtAlignment(t.layoutFlags), DisplayText(t));
    dc.restore();
}
