/*
 * Prints a lesson page: a title line, a frame below it, and the controls scaled into that frame.
 * PrintPage measures the device, lets MapPage work out frame and scale, then moves and scales the
 * painter for each window in PrintOrder and passes it to PrintControl. Circuits and tables need
 * extra drawing for their child widgets, which their own Draw is not relied on to print. Painter
 * changes are bracketed by save and restore, so one control's settings do not reach the next.
 */
#include "voltaria/lessonwnd/pageprint.h"

#include "voltaria/lessonwnd/btnctlwin.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/outcontrolwin.h"
#include "voltaria/lessonwnd/runbutton.h"
#include "voltaria/lessonwnd/stopwatchwnd.h"
#include "voltaria/lessonwnd/tblctlwin.h"
#include "voltaria/lessonwnd/txtctlwin.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

namespace voltaria::lessonwnd {

namespace {

// Header and frame, in device units.
constexpr int kTitleAt = 10;
constexpr int kTitleGap = 10;
constexpr int kFrameInset = 15;

// The button and the stopwatch are printed after the circuit so that they lie on top of it. Their
// rectangles are shifted by kEdge in both directions to fit the painter's coordinates, and either
// may be absent.
void PrintCircuit(COutCrcCtlWin& circuit, QPainter& dc) {
    circuit.Draw(dc);
    const QPoint edge(COutCrcCtlWin::kEdge, COutCrcCtlWin::kEdge);
    if (const CRunButton* run = circuit.RunButton()) {
        run->Print(dc, circuit.RunButtonRect().translated(edge));
    }
    if (const CStopwatchWnd* watch = circuit.Stopwatch()) {
        watch->Print(dc, circuit.StopwatchRect().translated(edge));
    }
}

void PrintTable(COutTblCtlWin& table, QPainter& dc) {
    // The rows are those of the circuit as it is now.
    table.Fill();
    table.Draw(dc);
    const QListWidget* list = table.List();
    const QRect box = list->geometry();
    if (box.width() <= 0 || box.height() <= 0) {
        return;
    }
    dc.save();
    dc.fillRect(box, Qt::white);
    dc.setPen(Qt::black);
    dc.setBrush(Qt::NoBrush);
    // With a thin pen drawRect covers one unit more than the given width and height, so a 100 by
    // 60 box is passed as 99 by 59 to keep the outline inside it.
    dc.drawRect(box.adjusted(0, 0, -1, -1));
    dc.setFont(list->font());
    const int line = QFontMetrics(list->font()).height();
    const QRect inside = box.adjusted(3, 1, -3, -1);
    dc.setClipRect(inside);
    int top = inside.top();
    // The rows the box shows, as the list shows them on the screen.
    for (int row = 0; row < list->count() && top < inside.bottom(); ++row, top += line) {
        dc.drawText(QRect(inside.left(), top, inside.width(), line),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, list->item(row)->text());
    }
    dc.restore();
}

} // namespace

// With the frame at 15, 55 and scale 4.9625, page point 200, 100 lands at 1007.5, 551.25.
QPointF PageMapping::ToDevice(QPoint page) const {
    return QPointF(frame.left() + page.x() * scale, frame.top() + page.y() * scale);
}

// Example: a 2000 by 3000 device, title height 30 and page width 800 put the frame at 15, 55 with
// right 1985 and bottom 2985. extentX is 400, extentY is 400 * 2985 / 1985 = 601, and the scale is
// the smaller of 4.9625 and about 4.967.
PageMapping MapPage(QSize deviceSize, int titleHeight, int pageWidth) {
    PageMapping mapping;
    // The drawing rectangle: the device below the header, shrunk on every
    // side; right and bottom are its last units plus one.
    QRect draw(0, 0, deviceSize.width(), deviceSize.height());
    draw.setTop(draw.top() + titleHeight + kTitleGap);
    draw.adjust(kFrameInset, kFrameInset, -kFrameInset, -kFrameInset);
    const int right = draw.left() + draw.width();
    const int bottom = draw.top() + draw.height();
    mapping.frame = draw;
    mapping.extentX = std::max(1, pageWidth / 2);
    // A device too small for header and insets yields an empty frame and scale 0, which also keeps
    // right from being a zero divisor below.
    if (draw.width() <= 0 || draw.height() <= 0 || right <= 0) {
        mapping.frame = QRect();
        mapping.scale = 0.0;
        return mapping;
    }
    mapping.extentY = std::max(1, mapping.extentX * bottom / right);
    // Isotropic: the smaller of the two scales serves both directions.
    mapping.scale = std::min(static_cast<double>(right) / mapping.extentX,
                             static_cast<double>(bottom) / mapping.extentY);
    return mapping;
}

// Two passes put the texts last, so they print over the other controls, while each group keeps its
// list order: text A, circuit B, text C becomes B, A, C.
std::vector<COutControlWin*> PrintOrder(const CPageOps::Windows& windows) {
    std::vector<COutControlWin*> order;
    order.reserve(windows.size());
    for (const auto& window : windows) {
        if (!qobject_cast<COutTxtCtlWin*>(window.get())) {
            order.push_back(window.get());
        }
    }
    for (const auto& window : windows) {
        if (qobject_cast<COutTxtCtlWin*>(window.get())) {
            order.push_back(window.get());
        }
    }
    return order;
}

void PrintControl(COutControlWin& window, QPainter& dc) {
    if (auto* circuit = qobject_cast<COutCrcCtlWin*>(&window)) {
        PrintCircuit(*circuit, dc);
    } else if (auto* table = qobject_cast<COutTblCtlWin*>(&window)) {
        PrintTable(*table, dc);
    } else {
        // Texts and buttons draw their printed look when the painter is not
        // on their own window.
        window.Draw(dc);
    }
}

PageMapping PrintPage(QPainter& dc, const QString& title, int pageWidth,
                      const CPageOps::Windows& windows) {
    const QPaintDevice* device = dc.device();
    // Without a device the size is invalid, which MapPage answers with an empty frame.
    const QSize size = device ? QSize(device->width(), device->height()) : QSize();
    const QFontMetrics metrics(dc.font(), const_cast<QPaintDevice*>(device));
    dc.save();
    dc.setPen(Qt::black);
    // drawText takes the baseline, so the ascent is added to bring the top of the line to
    // kTitleAt.
    dc.drawText(QPoint(kTitleAt, kTitleAt + metrics.ascent()), title);
    const PageMapping mapping = MapPage(size, metrics.height(), pageWidth);
    if (mapping.frame.isEmpty()) {
        dc.restore();
        return mapping;
    }
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(mapping.frame);

    // Controls reaching beyond the frame are cut at it.
    dc.setClipRect(mapping.frame.adjusted(1, 1, -1, -1));
    for (COutControlWin* window : PrintOrder(windows)) {
        if (window->width() <= 0 || window->height() <= 0) {
            continue;
        }
        dc.save();
        // Moving before scaling keeps the offset in device units; the other way round it would be
        // scaled a second time.
        dc.translate(mapping.ToDevice(window->pos()));
        dc.scale(mapping.scale, mapping.scale);
        PrintControl(*window, dc);
        dc.restore();
    }
    dc.restore();
    return mapping;
}

} // namespace voltaria::lessonwnd
