/*
 * Lists components of a circuit as table rows and keeps the chosen row and the circuit's focused
 * component in step. Fill turns the table profile and its source network into contents_, copies
 * the lines into list_ in the same order and sizes the window to them, so a list row is also an
 * index into contents_.lines. Choosing a row focuses the component in the circuit window, and
 * SelectRowOf works in the other direction. While following_ is set, row changes come from the
 * code itself and are not sent on to the circuit. Draw paints the boxes around the list, using the
 * positions that Fill laid out.
 */
#include "voltaria/lessonwnd/tblctlwin.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lessonwnd/crcctlwin.h"
#include "voltaria/lessonwnd/pagehost.h"
#include "voltaria/lessonwnd/windowfonts.h"
#include "voltaria/platform/text1252.h"

#include <QFontMetrics>
#include <QListWidget>
#include <QPainter>

#include <algorithm>

namespace {

// The frame's editing mode while components are being deleted.
constexpr int kModeDeleting = 10;

const QColor kFace(0xC0, 0xC0, 0xC0);
const QColor kLight(0xFF, 0xFF, 0xFF);
const QColor kShadow(0x80, 0x80, 0x80);

// A box with a light top and left edge and a dark bottom and right edge.
void RaisedBox(QPainter& dc, const QRect& r, bool raised = true) {
    dc.fillRect(r, kFace);
    dc.setPen(raised ? kLight : kShadow);
    dc.drawLine(r.topLeft(), r.topRight());
    dc.drawLine(r.topLeft(), r.bottomLeft());
    dc.setPen(raised ? kShadow : kLight);
    dc.drawLine(r.bottomLeft(), r.bottomRight());
    dc.drawLine(r.topRight(), r.bottomRight());
}

// Fill and Draw both depend on this answer, so the list always starts below the header box: at 52
// under a header from 30 to 50 with a title, at 27 under one from 5 to 25 without.
bool HasTitle(const COUT_VW_TblCtl& table) {
    return !table.title.empty();
}

} // namespace

COutTblCtlWin::COutTblCtlWin(CVL32EDoc& doc, COUT_VW_TblCtl& profile, CPageHost& host,
                             QWidget* parent)
    : COutControlWin(doc, profile, host, parent) {
    list_ = new QListWidget(this);
    list_->setObjectName(QString::number(kListId));
    list_->setFont(voltaria::lessonwnd::TableFont());
    list_->setUniformItemSizes(true);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The window is sized to show every row whole.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setTextElideMode(Qt::ElideNone);
    list_->setFrameShape(QFrame::Box);
    list_->setLineWidth(1);
    list_->setSpacing(0);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette palette = list_->palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    list_->setPalette(palette);
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 means that no row is current, and following_ marks a change made by Fill,
        // ClearSelection or SelectRowOf. Passing those on would move the focus to the circuit
        // without a user's choice.
        if (row < 0 || following_) {
            return;
        }
        lastRow_ = row;
        // The chosen row's component takes the focus in its circuit, which
        // takes the focus itself when it did not have it.
        COUT_VW_TblCtl& table = Table();
        if (!table.source) {
            return;
        }
        // The cast gives null when the source has no window or its window is not a circuit.
        auto* circuit = qobject_cast<COutCrcCtlWin*>(Host().WindowOf(*table.source));
        if (!circuit || static_cast<size_t>(row) >= contents_.lines.size()) {
            return;
        }
        // The old selection is cleared only when the focus comes from another control; a circuit
        // that already has the focus goes straight to the new component.
        if (Host().FocusedControl() != circuit) {
            circuit->ClearSelection();
            Host().FocusControl(circuit);
        }
        circuit->FocusComponent(
            circuit->CellNamed(RowComponentName(contents_.lines[static_cast<size_t>(row)])));
    });
    // A double click on a row edits that component's values, as a double
    // click on the component does.
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EditRow(list_->row(item)); });
    // This comes last because Fill needs the list with its font already set to measure the rows.
    Fill();
}

// Returns 0 when there is nothing to edit: no source, a row out of range, no circuit window, a
// locked or bare circuit, or no component of that name. Otherwise the result is that of the
// circuit's own value editing.
int COutTblCtlWin::EditRow(int row) {
    COUT_VW_TblCtl& table = Table();
    if (!table.source || row < 0 || static_cast<size_t>(row) >= contents_.lines.size()) {
        return 0;
    }
    auto* circuit = qobject_cast<COutCrcCtlWin*>(Host().WindowOf(*table.source));
    if (!circuit || circuit->Circuit().locked || circuit->Circuit().bare) {
        return 0;
    }
    CCompCell* cell =
        circuit->CellNamed(RowComponentName(contents_.lines[static_cast<size_t>(row)]));
    if (!cell) {
        return 0;
    }
    return circuit->EditCellValues(*cell);
}

COUT_VW_TblCtl& COutTblCtlWin::Table() const {
    // The constructor accepts only a table profile and hands it to the base class, which is what
    // makes this unchecked cast valid.
    return static_cast<COUT_VW_TblCtl&>(Profile());
}

// Takes the text before the first separator, or the whole row if there is none, and trims spaces
// at both ends. For a first column of "  R1 " the first and last characters kept are at 2 and 3,
// giving "R1"; a blank column gives an empty name.
std::string COutTblCtlWin::RowComponentName(const std::string& row) {
    std::string name = row.substr(0, row.find(voltaria::lesson::kTableSeparator));
    const size_t first = name.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    const size_t last = name.find_last_not_of(' ');
    return name.substr(first, last - first + 1);
}

void COutTblCtlWin::Fill() {
    COUT_VW_TblCtl& table = Table();
    // Without a network there is nothing to measure, so the list is emptied and the window keeps
    // its size.
    if (!table.source || !table.source->network) {
        contents_ = {};
        list_->clear();
        return;
    }
    CElnNetwork& net = *table.source->network;
    // While components are being deleted, ids that no longer belong to a cell of the circuit are
    // removed from the profile itself, not just from the display. The remaining rows keep their
    // order.
    if (Host().EditMode() == kModeDeleting) {
        auto gone = [&net](int32_t id) {
            for (int i = 0; i < net.circuit.GetSize(); ++i) {
                if (const CCompCell* cell = net.circuit.CellAt(i); cell && cell->CellId() == id) {
                    return false;
                }
            }
            return true;
        };
        table.rows.erase(std::remove_if(table.rows.begin(), table.rows.end(), gone),
                         table.rows.end());
    }
    const bool running = net.anlz.pass != 0;
    contents_ = voltaria::lesson::FillTable(table, running);

    // Read before the list is cleared, since clearing loses it. The row is restored by position,
    // and only if the new list is still long enough.
    const int keepRow = list_->currentRow();
    following_ = true;
    list_->clear();
    const QFontMetrics metrics(list_->font());
    const int line = metrics.height();
    for (const std::string& text : contents_.lines) {
        // Giving the list as parent appends the item, which keeps list rows and contents_.lines in
        // the same order.
        auto* item = new QListWidgetItem(voltaria::platform::DecodeForComponentFont(text), list_);
        // One text line per row, as the window's height counts them.
        item->setSizeHint(QSize(metrics.horizontalAdvance(item->text()) + 6, line));
    }
    if (keepRow >= 0 && keepRow < list_->count()) {
        list_->setCurrentRow(keepRow);
    }
    following_ = false;

    // The window takes the table's size; its position stays.
    const int chars = std::max<int>(contents_.widthChars, static_cast<int>(table.title.size()));
    const bool titled = HasTitle(table);
    const int width = chars * metrics.horizontalAdvance(QLatin1Char('W')) + 20;
    // The fixed part covers the boxes and margins. With a title, four rows of 17 pixels give 60 +
    // 68 = 128, and the list gets 128 - 5 - 52 = 71, enough for its 68 pixels of text without a
    // scroll bar.
    const int height = (titled ? 60 : 40) + line * static_cast<int>(contents_.lines.size());
    resize(width, height);
    // The profile's rectangle is kept equal to the window's, with right and bottom being the
    // position plus the size.
    table.rect = VRect{x(), y(), x() + width, y() + height};
    const int listTop = titled ? 52 : 27;
    list_->setGeometry(5, listTop, std::max(0, width - 10), std::max(0, height - 5 - listTop));
    update();
}

void COutTblCtlWin::Refresh() {
    Fill();
}

void COutTblCtlWin::ClearSelection() {
    following_ = true;
    list_->clearSelection();
    // The current row is dropped along with the highlight; otherwise choosing the same row again
    // would be no change and would not reach the circuit.
    list_->setCurrentRow(-1);
    following_ = false;
}

// Selects the first row with this component name and leaves the selection alone if there is none.
// following_ stops the change from being sent back to the circuit.
void COutTblCtlWin::SelectRowOf(const std::string& componentName) {
    for (int i = 0; i < static_cast<int>(contents_.lines.size()); ++i) {
        if (RowComponentName(contents_.lines[static_cast<size_t>(i)]) == componentName) {
            following_ = true;
            list_->setCurrentRow(i);
            following_ = false;
            return;
        }
    }
}

void COutTblCtlWin::Draw(QPainter& dc) {
    const COUT_VW_TblCtl& table = Table();
    dc.save();
    RaisedBox(dc, rect().adjusted(0, 0, -1, -1));
    int headerTop = 5;
    if (HasTitle(table)) {
        const QRect title(5, 5, width() - 10, 20);
        RaisedBox(dc, title.adjusted(0, 0, -1, -1));
        dc.setFont(voltaria::lessonwnd::CaptionFont());
        dc.setPen(Qt::black);
        dc.drawText(title, Qt::AlignCenter | Qt::TextSingleLine,
                    voltaria::platform::DecodeCp1252(table.title));
        headerTop = 30;
    }
    if (!contents_.headerLine.empty()) {
        const QRect header(5, headerTop, width() - 10, 20);
        RaisedBox(dc, header.adjusted(0, 0, -1, -1));
        dc.setFont(list_->font());
        dc.setPen(Qt::black);
        // The header's columns line up with the rows of the list below.
        const int textLeft = list_->x() + list_->frameWidth() + 3;
        // The text starts from the list's own position and frame width, so it follows the list if
        // Fill's layout changes.
        dc.drawText(QRect(textLeft, headerTop, width() - textLeft - 5, 20),
                    Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    voltaria::platform::DecodeForComponentFont(contents_.headerLine));
    }
    dc.restore();
}
