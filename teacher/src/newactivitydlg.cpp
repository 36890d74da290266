/*
 * Builds the form that describes a new activity and turns its fields into plain values. Each
 * optional time pairs a check box with a date field: the box enables the field and decides whether
 * the getter returns a time at all. The caller runs the dialog and reads the getters while it
 * still exists, since they read the widgets directly. OK does no checking, so an empty title or
 * path goes out as it is.
 */
#include "voltaria/teacher/newactivitydlg.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace voltaria::teacher {

CNewActivityDlg::CNewActivityDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Nuova attività"));
    title_ = new QLineEdit(this);
    lesson_ = new QLineEdit(this);
    auto* browse = new QPushButton(tr("Sfoglia..."), this);
    auto* lessonRow = new QHBoxLayout;
    lessonRow->addWidget(lesson_, 1);
    lessonRow->addWidget(browse);
    opening_ = new QCheckBox(tr("Apre alle"), this);
    opens_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    opens_->setCalendarPopup(true);
    opens_->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    // Matches the unchecked box. The toggled signal comes only on a change, so the first state has
    // to be set by hand.
    opens_->setEnabled(false);
    auto* openingRow = new QHBoxLayout;
    openingRow->addWidget(opening_);
    openingRow->addWidget(opens_, 1);
    closing_ = new QCheckBox(tr("Chiude alle"), this);
    // Proposes one hour from now: opened at 10:20, the dialog shows 11:20.
    closes_ = new QDateTimeEdit(QDateTime::currentDateTime().addSecs(3600), this);
    closes_->setCalendarPopup(true);
    closes_->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    closes_->setEnabled(false);
    auto* closingRow = new QHBoxLayout;
    closingRow->addWidget(closing_);
    closingRow->addWidget(closes_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);

    auto* form = new QFormLayout(this);
    form->addRow(tr("Titolo:"), title_);
    form->addRow(tr("Lezione:"), lessonRow);
    form->addRow(tr("Apertura:"), openingRow);
    form->addRow(tr("Consegna:"), closingRow);
    form->addRow(buttons);

    connect(browse, &QPushButton::clicked, this, &CNewActivityDlg::Browse);
    connect(opening_, &QCheckBox::toggled, opens_, &QWidget::setEnabled);
    connect(closing_, &QCheckBox::toggled, closes_, &QWidget::setEnabled);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

QString CNewActivityDlg::Title() const {
    return title_->text().trimmed();
}

// The path may have been typed instead of picked, so the file need not exist.
std::filesystem::path CNewActivityDlg::Lesson() const {
    return std::filesystem::path(lesson_->text().trimmed().toStdString());
}

std::optional<QDateTime> CNewActivityDlg::Opens() const {
    if (!opening_->isChecked()) {
        return std::nullopt;
    }
    // The field shows local time, while the window compares in UTC: 10:00 on a PC one hour ahead
    // of UTC becomes 09:00.
    return opens_->dateTime().toUTC();
}

std::optional<QDateTime> CNewActivityDlg::Closes() const {
    if (!closing_->isChecked()) {
        return std::nullopt;
    }
    return closes_->dateTime().toUTC();
}

void CNewActivityDlg::Browse() {
    const QString file = QFileDialog::getOpenFileName(this, tr("Lezione da consegnare"),
                                                      lesson_->text(), tr("Lezioni (*.odc)"));
    if (!file.isEmpty()) {
        lesson_->setText(file);
        // A title already typed is kept. Otherwise only the last suffix is dropped: "ponte.v2.odc"
        // gives "ponte.v2".
        if (title_->text().trimmed().isEmpty()) {
            title_->setText(QFileInfo(file).completeBaseName());
        }
    }
}

} // namespace voltaria::teacher
