/*
 * Shows a list of report messages as coloured, fixed-pitch text in a scrolling area. OnUpdate
 * fetches the messages from the source, turns them into lines with a colour kind, decodes their
 * text and measures the whole. Painting then works from these stored results and the scroll bar
 * positions, without going back to the source. It relies on the lines and their decoded texts
 * having the same length and order, which OnUpdate ensures by rebuilding both together.
 */
#include "voltaria/shell/anrptvw.h"

#include "voltaria/circuit/elnarray.h"
#include "voltaria/circuit/resvwmsg.h"
#include "voltaria/platform/text1252.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace voltaria::shell {

// Colour carries over from line to line: a message whose kind lies outside kPlain to kEmphasis
// takes the last valid one. Kinds plain, emphasis, out of range thus show as plain, emphasis,
// emphasis. Elements of another type are skipped, and a null list gives no lines.
std::vector<ShownReportLine> ShownReportLines(const CElnArray* messages) {
    std::vector<ShownReportLine> lines;
    if (!messages) {
        return lines;
    }
    int colours = CResVwMsg::kPlain;
    for (int m = 0; m < messages->GetSize(); ++m) {
        const auto* message = dynamic_cast<const CResVwMsg*>(messages->GetAt(m));
        if (!message) {
            continue;
        }
        if (message->kind >= CResVwMsg::kPlain && message->kind <= CResVwMsg::kEmphasis) {
            colours = message->kind;
        }
        lines.push_back({colours, message->text});
    }
    return lines;
}

} // namespace voltaria::shell

CAnRptVw::CAnRptVw(Source source, const Colours& colours, QWidget* parent)
    : QAbstractScrollArea(parent), source_(std::move(source)), colours_(colours),
      font_(QFontDatabase::systemFont(QFontDatabase::FixedFont)) {
    // A fixed-pitch family the program is sure to find, should the system
    // name none.
    if (!QFontInfo(font_).fixedPitch()) {
        font_.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
        font_.setStyleHint(QFont::TypeWriter);
    }
    // Measured after the fallback above, since line height and scroll steps must match the font
    // that is really drawn.
    lineHeight_ = QFontMetrics(font_).height();
    // Without tracking, Qt reports moves only while a button is held, and PointerOver would not
    // follow a hovering mouse.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::ArrowCursor);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(QFontMetrics(font_).averageCharWidth());
    verticalScrollBar()->setSingleStep(lineHeight_);
}

void CAnRptVw::OnInitialUpdate() {
    OnUpdate();
}

void CAnRptVw::OnUpdate() {
    lines_ = voltaria::shell::ShownReportLines(source_ ? source_() : nullptr);
    decoded_.clear();
    decoded_.reserve(lines_.size());
    const QFontMetrics metrics(font_);
    int width = 0;
    for (const auto& line : lines_) {
        decoded_.push_back(voltaria::platform::DecodeCp1252(line.text));
        width = std::max(width, metrics.horizontalAdvance(decoded_.back()));
    }
    const int lines = static_cast<int>(lines_.size());
    content_ = QSize(kMargin + width + kMargin, kMargin + lines * lineHeight_ + kMargin);
    UpdateScrollRange();
    viewport()->update();
}

int CAnRptVw::LineTop(int index) const {
    return kMargin + index * lineHeight_;
}

void CAnRptVw::UpdateScrollRange() {
    const QSize page = viewport()->size();
    horizontalScrollBar()->setPageStep(page.width());
    verticalScrollBar()->setPageStep(page.height());
    // A range is the part that does not fit: content 900 wide on a 600 wide page scrolls from 0 to
    // 300. Content smaller than the page would go negative, so it stops at 0.
    horizontalScrollBar()->setRange(0, std::max(0, content_.width() - page.width()));
    verticalScrollBar()->setRange(0, std::max(0, content_.height() - page.height()));
}

void CAnRptVw::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

// The distances are not needed, because paintEvent takes its offsets from the scroll bars.
void CAnRptVw::scrollContentsBy(int, int) {
    viewport()->update();
}

void CAnRptVw::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.fillRect(event->rect(), colours_[0].second);
    painter.setFont(font_);
    const QFontMetrics metrics(font_);
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    // Only the lines that meet the repainted band are drawn: a report may
    // hold thousands.
    const int first = std::max(0, (event->rect().top() + dy - kMargin) / std::max(1, lineHeight_));
    // With no lines this is -1 while first is at least 0, so the loop below does not run.
    const int last = std::min(static_cast<int>(lines_.size()) - 1,
                              (event->rect().bottom() + dy - kMargin) / std::max(1, lineHeight_));
    for (int k = first; k <= last; ++k) {
        // The kind is used directly as an index, so the colour table needs an entry for each kind
        // ShownReportLines lets through.
        const auto& [text, back] =
            colours_[static_cast<size_t>(lines_[static_cast<size_t>(k)].colourKind)];
        const QString& line = decoded_[static_cast<size_t>(k)];
        const QRect cell(kMargin - dx, LineTop(k) - dy, metrics.horizontalAdvance(line),
                         lineHeight_);
        painter.fillRect(cell, back);
        painter.setPen(text);
        // At a point, drawText expects the baseline, hence the ascent added to the top of the
        // cell.
        painter.drawText(cell.left(), cell.top() + metrics.ascent(), line);
    }
}

void CAnRptVw::mouseMoveEvent(QMouseEvent* event) {
    QAbstractScrollArea::mouseMoveEvent(event);
    emit PointerOver();
}
