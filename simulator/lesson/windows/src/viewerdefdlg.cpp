/*
 * Lets the user choose which values a component's viewer shows, in what order, unit and number
 * format, and under which title. The work is done on choices_, whose order matches the list rows;
 * current_ is the row whose unit and format are in the fields. Checks and units go into choices_
 * at once, but the format text is read by TakeEntry, which must run before the fields are reloaded
 * or the choices are used. filling_ silences the handlers while code fills the widgets. The
 * choices and title are stored for the cell in accept.
 */
#include "voltaria/lessonwnd/viewerdefdlg.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/lessonwnd/textvalidator.h"
#include "okcancel.h"
#include "voltaria/platform/text1252.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

namespace vl = voltaria::lesson;
using voltaria::platform::DecodeCp1252;
using voltaria::platform::EncodeCp1252;

QString Id(int id) {
    return QString::number(id);
}

} // namespace

CViewerDefDlg::CViewerDefDlg(CCompCell& cell, int defaultWidth, int defaultPrecision,
                             QWidget* parent)
    : QDialog(parent), cell_(cell),
      choices_(vl::ViewerChoices(cell, defaultWidth, defaultPrecision)) {
    setWindowTitle(DecodeCp1252("Definizione di visore dei componenti ") +
                   DecodeCp1252(cell.Name()));

    list_ = new QListWidget;
    list_->setObjectName(Id(kListId));
    up_ = new QPushButton(DecodeCp1252("Su"));
    up_->setObjectName(Id(kUpId));
    down_ = new QPushButton(DecodeCp1252("Gi\xF9"));
    down_->setObjectName(Id(kDownId));
    unit_ = new QComboBox;
    unit_->setObjectName(Id(kUnitId));
    format_ = new QLineEdit;
    format_->setObjectName(Id(kFormatId));
    format_->setMaxLength(5);
    title_ = new QLineEdit(DecodeCp1252(cell.viewerCaption));
    title_->setObjectName(Id(kTitleId));
    // The title goes to a fixed field of the cell record.
    title_->setValidator(new voltaria::lessonwnd::Cp1252Validator(vl::kViewerCaptionMax, title_));

    auto* moves = new QVBoxLayout;
    moves->addWidget(up_);
    moves->addWidget(down_);
    moves->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(moves);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(DecodeCp1252("Unit\xE0:")), 0, 0);
    fields->addWidget(unit_, 0, 1);
    fields->addWidget(new QLabel(DecodeCp1252("Formato (cifre.decimali):")), 1, 0);
    fields->addWidget(format_, 1, 1);
    fields->addWidget(new QLabel(DecodeCp1252("Titolo:")), 2, 0);
    fields->addWidget(title_, 2, 1);

    auto* buttons = voltaria::lessonwnd::OkCancelButtons(*this);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    // The row being left is read before the new one is shown, because ShowEntry overwrites the
    // format field.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling_) {
            return;
        }
        TakeEntry(current_);
        ShowEntry(row);
    });
    // This signal also comes when Fill sets flags and check marks, hence the filling_ test; only a
    // user's tick changes the choice.
    connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (filling_) {
            return;
        }
        const int row = list_->row(item);
        if (row >= 0 && row < static_cast<int>(choices_.size())) {
            choices_[static_cast<size_t>(row)].shown = item->checkState() == Qt::Checked;
        }
    });
    connect(unit_, &QComboBox::currentTextChanged, this, [this](const QString& unit) {
        if (!filling_ && current_ >= 0 && current_ < static_cast<int>(choices_.size())) {
            choices_[static_cast<size_t>(current_)].entry.unit = EncodeCp1252(unit);
        }
    });
    // Showing the entry again replaces the typed text with the format as it was understood and
    // stored.
    connect(format_, &QLineEdit::editingFinished, this, [this] {
        TakeEntry(current_);
        ShowEntry(current_);
    });
    connect(up_, &QPushButton::clicked, this, [this] { Move(true); });
    connect(down_, &QPushButton::clicked, this, [this] { Move(false); });

    Fill();
    // Selecting the first row outside Fill lets the row handler run, and that is what loads the
    // unit and format fields.
    list_->setCurrentRow(choices_.empty() ? -1 : 0);
}

// Rebuilds the list in the order of choices_, so row i always stands for choices_[i]. The fields
// are not touched; the caller selects a row afterwards to load them.
void CViewerDefDlg::Fill() {
    filling_ = true;
    list_->clear();
    for (const vl::ViewerChoice& choice : choices_) {
        auto* item = new QListWidgetItem(DecodeCp1252(choice.entry.idText), list_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(choice.shown ? Qt::Checked : Qt::Unchecked);
    }
    filling_ = false;
}

void CViewerDefDlg::ShowEntry(int row) {
    current_ = row;
    // Clearing and filling the unit box raises change signals; without this flag their handler
    // would write passing values into the entry now marked as current.
    filling_ = true;
    unit_->clear();
    const bool valid = row >= 0 && row < static_cast<int>(choices_.size());
    if (valid) {
        const vl::ViewerChoice& choice = choices_[static_cast<size_t>(row)];
        for (const std::string& unit : choice.units) {
            unit_->addItem(DecodeCp1252(unit));
        }
        // A unit the entry already has but the offered units lack is added, since the box can
        // select only texts it contains.
        if (!choice.entry.unit.empty() && unit_->findText(DecodeCp1252(choice.entry.unit)) < 0) {
            unit_->addItem(DecodeCp1252(choice.entry.unit));
        }
        unit_->setCurrentText(DecodeCp1252(choice.entry.unit));
        format_->setText(QString::fromStdString(
            vl::ViewerFormatText(vl::ViewerFormat{choice.entry.width, choice.entry.decimals})));
        // The field is locked where the precision cannot be changed for this unit, and TakeEntry
        // then leaves the entry's width and decimals as they are.
        format_->setEnabled(vl::ViewerPrecisionChangeable(cell_, choice.entry.unit));
    } else {
        format_->clear();
        format_->setEnabled(false);
    }
    unit_->setEnabled(valid && unit_->count() > 0);
    // The first row cannot go up nor the last one down: of three choices, row 0 has only down, row
    // 1 has both and row 2 has only up.
    up_->setEnabled(valid && row > 0);
    down_->setEnabled(valid && row + 1 < static_cast<int>(choices_.size()));
    filling_ = false;
}

// Copies the format field into the entry. A row out of range, such as -1 for none, is ignored,
// which lets callers pass current_ without checking it.
void CViewerDefDlg::TakeEntry(int row) {
    if (row < 0 || row >= static_cast<int>(choices_.size()) || !format_->isEnabled()) {
        return;
    }
    const vl::ViewerFormat format = vl::ParseViewerFormat(format_->text().toStdString());
    CContextEntry& entry = choices_[static_cast<size_t>(row)].entry;
    entry.width = format.width;
    entry.decimals = format.precision;
}

// Moves the current choice one place and keeps it selected. The format is read first, while
// current_ still points at the entry it belongs to.
void CViewerDefDlg::Move(bool up) {
    TakeEntry(current_);
    const int row = current_;
    if (!vl::MoveViewerChoice(choices_, row, up)) {
        return;
    }
    Fill();
    // The format field has been read already; the new row shows its own.
    current_ = -1;
    // The row handler runs here and calls TakeEntry with -1, which does nothing. With the old
    // index it would write the moved entry's format into its neighbour: after row 2 moves up,
    // index 2 holds the former row 1.
    list_->setCurrentRow(up ? row - 1 : row + 1);
}

// Reads the format field first, so text still being edited is included. The result refers to the
// dialog's own list and changes with later edits.
const std::vector<vl::ViewerChoice>& CViewerDefDlg::Choices() {
    TakeEntry(current_);
    return choices_;
}

QString CViewerDefDlg::Title() const {
    return title_->text();
}

void CViewerDefDlg::accept() {
    // The choices are stored before the dialog closes, and the title is encoded to the
    // Windows-1252 bytes that its validator has limited in length.
    vl::StoreViewerChoices(cell_, Choices(), EncodeCp1252(title_->text()));
    QDialog::accept();
}
