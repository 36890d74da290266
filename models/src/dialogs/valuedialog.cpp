/*
 * Shows a model's value form as a modal window and keeps the two in step. Build creates the
 * widgets from the form's sections; each user action is passed to the form, and Refresh then
 * copies the form's state back into the widgets, so the rules stay in the form. Accepting closes
 * the window only when the form's verdict is good, and rejecting tells the form to cancel. The
 * placement functions work on screen coordinates, beside the part or in a corner away from it.
 */
#include "dialogs/valuedialog.h"

#include "voltaria/platform/fonts.h"
#include "voltaria/platform/messages.h"
#include "voltaria/platform/screen.h"
#include "voltaria/platform/text1252.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace voltmdls {
namespace {

namespace vp = voltaria::platform;

QString Text(const std::string& bytes) {
    return vp::DecodeCp1252(bytes);
}

QString Id(int id) {
    return QString::number(id);
}

// The number fields' width: room for a value such as 1.23456789E-05.
constexpr int kFieldChars = 14;

} // namespace

// Build has to come before Refresh, which looks up widgets that Build registers, and the focus
// search at the end relies on the enabled states that Refresh sets.
CValueDialog::CValueDialog(ValueForm& form, char* labelBuffer, QWidget* parent)
    : QDialog(parent), form_(form), labelBuffer_(labelBuffer) {
    setObjectName(Id(form.DialogId()));
    // The kind and the name: "Resistore R1".
    QString title = Text(form.Title()).trimmed();
    // With a null or empty label buffer the title is the kind alone.
    if (labelBuffer && labelBuffer[0] != '\0') {
        title += QLatin1Char(' ') + Text(labelBuffer);
    }
    setWindowTitle(title);
    setModal(true);
    Build();
    Refresh();
    UpdatePreview();
    // The part's main value is ready to be typed over: the first field that
    // takes a number, its text selected.
    for (const FormSection& section : form_.sections) {
        for (int id : section.rows) {
            // Button and check box rows have no entry in this map and are passed over.
            auto e = edits_.find(id);
            if (e != edits_.end() && e->second->isEnabled() && !e->second->isReadOnly()) {
                FocusField(id);
                return;
            }
        }
    }
}

void CValueDialog::Build() {
    // The widgets are created without a parent; the layouts installed under this dialog give them
    // one, so Qt deletes them together with the dialog.
    auto* main = new QVBoxLayout(this);
    // The dialog is always as large as what it shows: hidden rows take no
    // room and the frames and buttons close up.
    main->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* labelRow = new QHBoxLayout;
    auto* labelCaption = new QLabel(QStringLiteral("Etichetta"));
    label_ = new QLineEdit(Text(form_.label));
    label_->setObjectName(Id(kIdLabel));
    label_->setMaxLength(static_cast<int>(kLabelMax));
    labelCaption->setBuddy(label_);
    labelRow->addWidget(labelCaption);
    labelRow->addWidget(label_, 1);
    left->addLayout(labelRow);

    for (size_t s = 0; s < form_.sections.size(); ++s) {
        const FormSection& section = form_.sections[s];
        auto* box = new QGroupBox(Text(section.caption));
        if (section.id != 0) {
            box->setObjectName(Id(section.id));
        }
        auto* grid = new QGridLayout(box);
        grid->setColumnStretch(1, 1);
        int row = 0;
        for (int id : section.rows) {
            BuildRow(grid, row++, id);
        }
        // Keyed by section index, since a section's id may be 0 and then could not tell two
        // sections apart. Refresh uses the same index.
        groups_[static_cast<int>(s)] = box;
        left->addWidget(box);
    }
    left->addStretch(1);
    top->addLayout(left, 1);

    auto* right = new QVBoxLayout;
    preview_ = new QLabel;
    preview_->setObjectName(Id(kIdPreview));
    preview_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    preview_->setAlignment(Qt::AlignCenter);
    pictureButton_ = new QPushButton;
    pictureButton_->setObjectName(Id(kIdPictureButton));
    pictureButton_->setAccessibleName(QStringLiteral("CHBMP"));
    pictureButton_->setToolTip(QStringLiteral("Cambia immagine"));
    pictureButton_->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    pictureButton_->setEnabled(form_.pictureButtonEnabled);
    // NextPicture changes only the form, so the preview has to be redrawn afterwards.
    connect(pictureButton_, &QPushButton::clicked, this, [this] {
        form_.NextPicture();
        UpdatePreview();
    });
    right->addWidget(preview_, 0, Qt::AlignHCenter);
    right->addWidget(pictureButton_, 0, Qt::AlignHCenter);
    right->addStretch(1);
    top->addLayout(right);
    main->addLayout(top);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(Id(kIdOk));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancella"));
    cancel->setObjectName(Id(kIdCancel));
    connect(ok, &QPushButton::clicked, this, &CValueDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &CValueDialog::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);
}

// Resolves the id as the ideal check box, then as a button, then as a field; an id that is none of
// these adds nothing and returns null. A field's row has its caption in column 0, the edit in
// column 1 and the unit in column 2.
QWidget* CValueDialog::BuildRow(QGridLayout* grid, int row, int id) {
    if (id == kIdIdeal && form_.ideal) {
        ideal_ = new QCheckBox(Text(form_.ideal->caption));
        ideal_->setObjectName(Id(kIdIdeal));
        // The clicked signal comes from user action only, so the setChecked call in Refresh does
        // not lead back into this handler.
        connect(ideal_, &QCheckBox::clicked, this, [this](bool on) {
            form_.SetIdeal(on);
            Refresh();
            // Asked for after Refresh, because a field that is still disabled cannot take the
            // focus. Zero means no request.
            if (const int focus = form_.TakeFocusRequest()) {
                FocusField(focus);
            }
        });
        grid->addWidget(ideal_, row, 0, 1, 3);
        return ideal_;
    }
    if (FormButton* b = form_.Button(id)) {
        auto* button = new QPushButton(Text(b->caption));
        button->setObjectName(Id(id));
        // Captures the id and not the pointer b, so the handler does not depend on where the form
        // keeps its buttons.
        connect(button, &QPushButton::clicked, this, [this, id] {
            form_.Pressed(id);
            Refresh();
        });
        buttons_[id] = button;
        grid->addWidget(button, row, 1, 1, 2, Qt::AlignLeft);
        return button;
    }
    FormField* f = form_.Field(id);
    if (!f) {
        return nullptr;
    }
    if (f->captionShown) {
        auto* caption = new QLabel;
        // A subscript needs rich text, so both parts are escaped to keep characters such as an
        // ampersand literal. The other branch fixes the format as plain text and needs no
        // escaping.
        if (!f->subscript.empty()) {
            caption->setTextFormat(Qt::RichText);
            caption->setText(Text(f->caption).toHtmlEscaped() + QStringLiteral("<sub>") +
                             Text(f->subscript).toHtmlEscaped() + QStringLiteral("</sub>"));
        } else {
            caption->setTextFormat(Qt::PlainText);
            caption->setText(Text(f->caption));
        }
        if (f->captionId != 0) {
            caption->setObjectName(Id(f->captionId));
        }
        captions_[id] = caption;
        grid->addWidget(caption, row, 0);
    }
    auto* edit = new QLineEdit;
    edit->setObjectName(Id(id));
    if (f->limitFont) {
        // The component font shows the infinity mark.
        edit->setFont(vp::ComponentFontAt(12));
    }
    // Measured after the font is set, so the width suits the font in use: a zero 8 pixels wide
    // gives at least 112 pixels.
    edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(QLatin1Char('0')) * kFieldChars);
    edit->setReadOnly(f->readOnly);
    // textEdited, unlike textChanged, is not sent for setText, so Refresh can rewrite fields
    // without calling this handler again.
    connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) {
        form_.EditedText(id, text);
        Refresh();
    });
    edits_[id] = edit;
    // The check matters: indexing captions_ for a field without a caption would insert a null
    // pointer, which Refresh would then use.
    if (f->captionShown) {
        captions_[id]->setBuddy(edit);
    }
    grid->addWidget(edit, row, 1);

    // A unit id of 0 marks a fixed unit, shown as a plain label; other ids get a choice list.
    if (f->unitId == 0) {
        auto* unit = new QLabel(Text(f->unit));
        fixedUnits_[id] = unit;
        grid->addWidget(unit, row, 2);
    } else if (units_.find(f->unitId) == units_.end()) {
        // Fields that share a unit choice show it once, beside the first.
        auto* combo = new QComboBox;
        combo->setObjectName(Id(f->unitId));
        for (const std::string& u : f->units) {
            combo->addItem(Text(u));
        }
        const int unitId = f->unitId;
        // activated is sent for a user's choice only, not for setCurrentIndex in Refresh. The unit
        // goes to the form as text in its own encoding, so the form need not know the list's
        // order.
        connect(combo, &QComboBox::activated, this, [this, unitId, combo](int index) {
            form_.UnitChosen(unitId, vp::EncodeCp1252(combo->itemText(index)));
            Refresh();
        });
        units_[unitId] = combo;
        grid->addWidget(combo, row, 2);
    }
    return edit;
}

// Copies the form's state to the widgets after each change, because one edit may alter the text,
// visibility or enabling of other rows. The at lookups throw if a field or button of the form was
// not placed in a section and so never got a widget.
void CValueDialog::Refresh() {
    label_->setEnabled(form_.labelEnabled);
    for (const FormField& f : form_.fields) {
        QLineEdit* edit = edits_.at(f.id);
        const QString text = DecodeNumberField(f.text);
        // Setting the text moves the cursor to the end and drops the selection, so an unchanged
        // text is left alone; otherwise typing in the middle of a number would be disturbed.
        if (edit->text() != text) {
            edit->setText(text);
        }
        edit->setVisible(f.shown);
        edit->setEnabled(f.enabled);
        if (auto c = captions_.find(f.id); c != captions_.end()) {
            c->second->setVisible(f.shown);
            c->second->setEnabled(f.enabled);
        }
        if (auto u = fixedUnits_.find(f.id); u != fixedUnits_.end()) {
            u->second->setText(Text(f.unit));
            u->second->setVisible(f.shown);
            u->second->setEnabled(f.enabled);
        }
        if (auto u = units_.find(f.unitId); u != units_.end()) {
            QComboBox* combo = u->second;
            // Refilled only when the number of units differs, so the list is not rebuilt on each
            // keystroke.
            if (combo->count() != static_cast<int>(f.units.size())) {
                combo->clear();
                for (const std::string& unit : f.units) {
                    combo->addItem(Text(unit));
                }
            }
            const int index = combo->findText(Text(f.unit), Qt::MatchExactly);
            // findText gives -1 for a unit that is not in the list, and the present choice then
            // stays.
            if (index >= 0) {
                combo->setCurrentIndex(index);
            }
        }
    }
    // A shared unit choice follows the first of its fields.
    for (auto& [unitId, combo] : units_) {
        for (const FormField& f : form_.fields) {
            if (f.unitId == unitId) {
                combo->setVisible(f.shown);
                combo->setEnabled(f.Editable());
                break;
            }
        }
    }
    if (ideal_ && form_.ideal) {
        ideal_->setChecked(form_.ideal->checked);
        ideal_->setVisible(form_.ideal->shown);
        ideal_->setEnabled(form_.ideal->enabled);
    }
    for (const FormButton& b : form_.buttons) {
        QPushButton* button = buttons_.at(b.id);
        button->setVisible(b.shown);
        button->setEnabled(b.enabled);
    }
    // A frame is shown only while at least one of its rows is; hiding the empty ones lets the
    // window shrink.
    for (size_t s = 0; s < form_.sections.size(); ++s) {
        bool any = false;
        for (int id : form_.sections[s].rows) {
            if (const FormField* f = form_.Field(id)) {
                any = any || f->shown;
            } else if (const FormButton* b = form_.Button(id)) {
                any = any || b->shown;
            } else if (id == kIdIdeal && form_.ideal) {
                any = any || form_.ideal->shown;
            }
        }
        groups_.at(static_cast<int>(s))->setVisible(any);
    }
}

void CValueDialog::UpdatePreview() {
    // The cell's present picture, turned upright, with 2 pixels around it.
    _str_DRAWCOMP upright = form_.Cell().draw;
    // The record is a copy, so turning it upright leaves the cell's own orientation alone.
    upright.orientation = 0;
    _strAnlZ idle; // no results: the picture of the cell's state at rest
    const QImage* picture = form_.Model().GetBmpHandle(&upright, &idle);
    constexpr int kMargin = 2;
    preview_->setMargin(kMargin);
    if (picture && !picture->isNull()) {
        preview_->setPixmap(QPixmap::fromImage(*picture));
    } else {
        preview_->clear();
    }
    // The fixed size must include margin and frame on both sides. With a frame 1 pixel wide, a 32
    // x 32 picture needs 38 x 38. Logical size is used, so a picture of 64 device pixels at ratio
    // 2 also counts as 32.
    const int frame = preview_->frameWidth();
    const QSize size = picture ? picture->deviceIndependentSize().toSize() : QSize(32, 32);
    preview_->setFixedSize(size + QSize(2 * (kMargin + frame), 2 * (kMargin + frame)));
}

// Focuses a field and selects its text. The label is handled apart because it is not in edits_; an
// id without a field is ignored.
void CValueDialog::FocusField(int id) {
    if (id == kIdLabel) {
        label_->setFocus();
        label_->selectAll();
        return;
    }
    if (auto e = edits_.find(id); e != edits_.end()) {
        e->second->setFocus();
        e->second->selectAll();
    }
}

void CValueDialog::PlaceFor(VRect cellRect) {
    // Settles the window's size first, since the placement below depends on its width and height.
    adjustSize();
    // Beside the part (a screen rectangle): at its right, or at its left
    // where the right has no room, level with its top; always whole on the
    // screen.
    const vp::ScreenSize logical = vp::LogicalScreenSize();
    // The whole logical screen serves as fallback when the middle of the part lies on no screen.
    QRect screen(0, 0, logical.width, logical.height);
    const QPoint middle((cellRect.left + cellRect.right) / 2, (cellRect.top + cellRect.bottom) / 2);
    if (const QScreen* shown = QGuiApplication::screenAt(middle)) {
        screen = shown->availableGeometry();
    }
    constexpr int kGap = 8;
    const int w = frameGeometry().width();
    const int h = frameGeometry().height();
    int x = cellRect.right + kGap;
    // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide, a part from
    // 1640 to 1700 and a window of 300 give x = 1708; 2008 exceeds 1920, so x becomes 1640 - 8 -
    // 300 = 1332.
    if (x + w > screen.right() + 1) {
        x = cellRect.left - kGap - w;
    }
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. A window wider than the screen therefore starts at the left edge; the height is
    // treated likewise.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - w));
    const int y =
        std::clamp(cellRect.top, screen.top(), std::max(screen.top(), screen.bottom() + 1 - h));
    move(x, y);
}

// The form judges the input. On a bad verdict the base accept is not called, so the window stays
// open with the offending field focused.
void CValueDialog::accept() {
    const FormVerdict verdict = form_.Accept(label_->text(), labelBuffer_);
    if (!verdict.ok) {
        vp::ShowMessage(verdict.message, kDataErrorTitle, vp::MsgIcon::Error);
        FocusField(verdict.focusId);
        return;
    }
    QDialog::accept();
}

// Escape and the window's close button also arrive here, so the form is told of a cancel however
// the dialog is dismissed.
void CValueDialog::reject() {
    form_.Cancel();
    QDialog::reject();
}

void PlaceCellWindow(QWidget* window, const VRect& cell, QWidget* parent) {
    const vp::ScreenSize screen = vp::LogicalScreenSize();
    const int w = window->width();
    const int h = window->height();
    // Picks the corner opposite the cell. On a screen 1920 wide, a cell at 1200 puts the window at
    // x = 10, while one at 300 puts a window of 400 at 1510.
    QPoint position(cell.left > screen.width / 2 ? 10 : screen.width - w - 10,
                    cell.top > screen.height / 2 ? 5 : screen.height - h - 5);
    // A child widget is moved in its parent's coordinates, so the screen position has to be mapped
    // first.
    if (parent) {
        position = parent->mapFromGlobal(position);
    }
    window->move(position);
    window->update();
}

} // namespace voltmdls
