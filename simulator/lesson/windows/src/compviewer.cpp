/*
 * Shows chosen quantities of one circuit component in a small floating window with a header row
 * and a value row. The window keeps the cell's id, not a pointer, and looks the cell up whenever
 * it needs it, so a removed cell is noticed instead of being followed. Refresh rebuilds the texts,
 * the title and the size, and paintEvent draws from those texts. The position and the open state
 * live in the cell, where Place, moveEvent and closeEvent write them.
 */
#include "voltaria/lessonwnd/compviewer.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/viewerdef.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/text1252.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {

namespace vl = voltaria::lesson;
using voltaria::platform::DecodeCp1252;
using voltaria::platform::DecodeForComponentFont;

const QColor kBack(0x00, 0x00, 0x00);
const QColor kValue(0x00, 0xFF, 0xFF);
const QColor kHeaderBack(0xC0, 0xC0, 0xC0);
const QColor kHeaderText(0x00, 0x00, 0x00);
// Room beside the wider of header and value in each column.
constexpr int kColumnRoom = 15;
constexpr int kMargin = 2;

} // namespace

CCompViewerWnd::CCompViewerWnd(COutCrcCtlWin& circuit, CCompCell& cell)
    : QWidget(&circuit, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                            Qt::WindowSystemMenuHint),
      circuit_(&circuit), cellId_(cell.CellId()) {
    setObjectName(QString::number(kListId));
    // Closing destroys the object, so a pointer to a viewer must not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(voltaria::lessonwnd::TableFont());
    setAutoFillBackground(false);
    Refresh();
}

CCompViewerWnd::~CCompViewerWnd() = default;

// Null when the circuit window is gone or no cell has the id any more; the callers test for both
// cases with this one result.
CCompCell* CCompViewerWnd::Cell() const {
    if (!circuit_) {
        return nullptr;
    }
    const CElnArray& cells = circuit_->Network().circuit;
    for (int i = 0; i < cells.GetSize(); ++i) {
        if (CCompCell* cell = cells.CellAt(i); cell && cell->CellId() == cellId_) {
            return cell;
        }
    }
    return nullptr;
}

void CCompViewerWnd::Refresh() {
    CCompCell* cell = Cell();
    // closing_ keeps repeated refreshes from scheduling the deletion again, and deleteLater lets
    // this method and its caller finish on an object that still exists.
    if (!cell) {
        // Its component went by a way that did not close it.
        if (!closing_) {
            closing_ = true;
            hide();
            deleteLater();
        }
        return;
    }
    headers_.clear();
    values_.clear();
    // Both lists grow together, since ColumnWidths and paintEvent read them with the same index.
    for (vl::ViewerColumn& column : vl::ViewerColumns(*cell, circuit_->Circuit().network.get())) {
        headers_.push_back(std::move(column.header));
        values_.push_back(std::move(column.value));
    }
    const COUT_VW_CrcCtl& profile = circuit_->Circuit();
    const std::string title = cell->viewerCaption.empty()
                                  ? cell->DisplayName(circuit_->Document().CircuitsNotBare(),
                                                      profile.title, profile.Name())
                                  : cell->viewerCaption;
    setWindowTitle(DecodeCp1252(title));
    const QSize wanted = ContentSize();
    if (size() != wanted) {
        setFixedSize(wanted);
    }
    update();
}

int CCompViewerWnd::HeaderHeight() const {
    return fontMetrics().height() + 4;
}

int CCompViewerWnd::RowHeight() const {
    return fontMetrics().height() + 4;
}

std::vector<int> CCompViewerWnd::ColumnWidths() const {
    const QFontMetrics metrics = fontMetrics();
    std::vector<int> widths;
    // A header 40 pixels wide over a value 62 pixels wide gives a column of 62 + 15 = 77. The
    // value is measured with the same decoding that paintEvent draws it with, otherwise the width
    // would belong to other characters.
    for (size_t i = 0; i < headers_.size(); ++i) {
        const int header = metrics.horizontalAdvance(DecodeCp1252(headers_[i]));
        const int value = metrics.horizontalAdvance(DecodeForComponentFont(values_[i]));
        widths.push_back(std::max(header, value) + kColumnRoom);
    }
    return widths;
}

QSize CCompViewerWnd::ContentSize() const {
    int width = 0;
    for (int w : ColumnWidths()) {
        width += w;
    }
    // Columns of 77 and 50 give a width of 127 + 4 = 131; a single column of 30 is raised to 60
    // and gives 64.
    return QSize(std::max(width, 60) + 2 * kMargin, HeaderHeight() + RowHeight() + 2 * kMargin);
}

void CCompViewerWnd::Place() {
    CCompCell* cell = Cell();
    if (!cell || !circuit_) {
        return;
    }
    // The size must be settled first, because width() and height() go into the placement below.
    setFixedSize(ContentSize());
    VPoint wanted{cell->viewerX, cell->viewerY};
    // A negative coordinate counts as no stored position, and the viewer then starts from its
    // component's corner on the screen.
    if (cell->viewerX < 0 || cell->viewerY < 0) {
        const QPoint corner = circuit_->CellCornerOnScreen(*cell);
        wanted = VPoint{corner.x(), corner.y()};
    }
    // No screen is found when the stored point lies on a monitor that is no longer there; the
    // circuit's own screen is used then.
    QScreen* screen = QGuiApplication::screenAt(QPoint(wanted.x, wanted.y));
    if (!screen) {
        screen = circuit_->screen() ? circuit_->screen() : QGuiApplication::primaryScreen();
    }
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
    // QRect's right and bottom are the last pixels inside, while VRect's lie just outside: an area
    // from 0 to 1919 is passed as 0 to 1920.
    const VPoint at =
        vl::PlaceViewer(wanted, VSize{width(), height()},
                        VRect{area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    move(at.x, at.y);
    // From here on moveEvent stores positions. The first one is written by hand below, as the move
    // above may come too early for it.
    placed_ = true;
    cell->viewerX = at.x;
    cell->viewerY = at.y;
}

void CCompViewerWnd::CloseByUser() {
    close();
}

void CCompViewerWnd::closeEvent(QCloseEvent* event) {
    // Set before anything else, so that a refresh arriving during the close does not schedule a
    // second deletion.
    closing_ = true;
    if (CCompCell* cell = Cell()) {
        // The open state is held twice, as a field and as a drawing flag, and both must change
        // together.
        cell->viewerOpen = 0;
        cell->draw.flags &= ~voltmdls::kFlagViewerOpen;
    }
    if (circuit_) {
        circuit_->ForgetViewer(this);
    }
    event->accept();
}

void CCompViewerWnd::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Moves before Place or while the window is hidden would overwrite the stored position with
    // one nobody chose.
    if (!placed_ || !isVisible()) {
        return;
    }
    if (CCompCell* cell = Cell()) {
        cell->viewerX = pos().x();
        cell->viewerY = pos().y();
    }
}

void CCompViewerWnd::Modify() {
    if (circuit_) {
        circuit_->PostViewerDefinition(cellId_);
    }
}

void CCompViewerWnd::contextMenuEvent(QContextMenuEvent* event) {
    // Menu 135.
    QMenu menu(this);
    QAction* closeItem = menu.addAction(DecodeCp1252("&Chiudere"));
    closeItem->setObjectName(QString::number(kCloseItem));
    connect(closeItem, &QAction::triggered, this, &CCompViewerWnd::CloseByUser);
    CCompCell* cell = Cell();
    if (cell && vl::ViewerDefinable(*cell)) {
        QAction* modify = menu.addAction(DecodeCp1252("&Modifica"));
        modify->setObjectName(QString::number(kModifyItem));
        connect(modify, &QAction::triggered, this, &CCompViewerWnd::Modify);
    }
    menu.exec(event->globalPos());
}

void CCompViewerWnd::paintEvent(QPaintEvent*) {
    QPainter dc(this);
    dc.fillRect(rect(), kBack);
    // These are the widths ContentSize added up for the window, so the columns fill it without
    // being cut off.
    const std::vector<int> widths = ColumnWidths();
    const int headerHeight = HeaderHeight();
    int x = kMargin;
    for (size_t i = 0; i < widths.size(); ++i) {
        const QRect header(x, kMargin, widths[i], headerHeight);
        dc.fillRect(header, kHeaderBack);
        dc.setPen(Qt::white);
        dc.drawLine(header.topLeft(), header.topRight());
        dc.drawLine(header.topLeft(), header.bottomLeft());
        dc.setPen(QColor(0x80, 0x80, 0x80));
        dc.drawLine(header.bottomLeft(), header.bottomRight());
        dc.drawLine(header.topRight(), header.bottomRight());
        dc.setPen(kHeaderText);
        dc.drawText(header.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    DecodeCp1252(headers_[i]));
        const QRect value(x, kMargin + headerHeight, widths[i], RowHeight());
        dc.setPen(kValue);
        dc.drawText(value.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                    DecodeForComponentFont(values_[i]));
        x += widths[i];
    }
}
