/*
 * Lets a student give the class folder and a display name and pick one of the activities open now.
 * The timer and each change of folder lead to Poll, which reads the entries again if the poller
 * reports a change; Show then filters them by the current time and refreshes the widgets. listed_
 * mirrors the rows of the list widget index for index, and Choose depends on that to turn a row
 * into an activity's folder. The dialog stores nothing itself: the caller takes the values once it
 * has closed.
 */
#include "voltaria/shell/classactivitiesdlg.h"

#include "voltaria/classroom/classfolder.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace voltaria::shell {

namespace cr = classroom;

CClassActivitiesDlg::CClassActivitiesDlg(const QString& folder, const QString& displayName,
                                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Attività della classe"));
    folder_ = new QLineEdit(folder, this);
    auto* browse = new QPushButton(QStringLiteral("Sfoglia..."), this);
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(folder_, 1);
    folderRow->addWidget(browse);
    name_ = new QLineEdit(displayName, this);
    name_->setPlaceholderText(QStringLiteral("come il docente ti vedrà (facoltativo)"));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Cartella della classe:"), folderRow);
    form->addRow(QStringLiteral("Il tuo nome:"), name_);

    list_ = new QListWidget(this);
    list_->setMinimumSize(420, 180);
    status_ = new QLabel(this);
    status_->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(this);
    open_ = buttons->addButton(QStringLiteral("Apri"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Chiudi"), QDialogButtonBox::RejectRole);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Attività aperte:"), this));
    layout->addWidget(list_, 1);
    layout->addWidget(status_);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, &CClassActivitiesDlg::Browse);
    connect(folder_, &QLineEdit::editingFinished, this, &CClassActivitiesDlg::FolderEdited);
    // The accept button goes through Choose, not straight to accept, so the dialog is accepted
    // only with an activity chosen.
    connect(buttons, &QDialogButtonBox::accepted, this, &CClassActivitiesDlg::Choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &CClassActivitiesDlg::Choose);
    connect(list_, &QListWidget::currentRowChanged, this,
            [this](int row) { open_->setEnabled(row >= 0); });

    // A network folder tells nobody of its changes: it is looked at again
    // every few seconds, and read again only when it changed.
    timer_ = new QTimer(this);
    timer_->setInterval(cr::kPollInterval);
    connect(timer_, &QTimer::timeout, this, &CClassActivitiesDlg::Poll);
    timer_->start();
    // Comes last because it runs Poll and Show at once, and they use the list, the label and the
    // open button made above.
    FolderEdited();
}

QString CClassActivitiesDlg::Folder() const {
    return folder_->text().trimmed();
}

QString CClassActivitiesDlg::DisplayName() const {
    return name_->text().trimmed();
}

// The poller is pointed at the new folder before Poll runs; in the other order Poll would still
// ask about the old one.
void CClassActivitiesDlg::FolderEdited() {
    const cr::ClassFolder folder(cr::PathOf(Folder()));
    poller_.Watch({folder.Handouts()});
    Poll();
}

void CClassActivitiesDlg::Browse() {
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Cartella della classe"), Folder());
    // Empty when the student cancels. Setting the text from code does not emit editingFinished, so
    // FolderEdited is called by hand.
    if (!chosen.isEmpty()) {
        folder_->setText(chosen);
        FolderEdited();
    }
}

void CClassActivitiesDlg::Poll() {
    if (Folder().isEmpty()) {
        entries_.clear();
        error_ = QStringLiteral("Scegli la cartella della classe che il docente ti ha indicato.");
    } else if (poller_.Changed()) {
        // Reached only after a change. Otherwise the entries and the error of the last reading
        // stay as they are, so a failure message remains visible between readings.
        error_.clear();
        entries_ = cr::ListActivities(cr::ClassFolder(cr::PathOf(Folder())), &error_);
        if (!error_.isEmpty()) {
            error_ = QStringLiteral("La cartella della classe non è raggiungibile (%1). Il tuo "
                                    "lavoro resta nei tuoi documenti; riprova quando la rete "
                                    "funziona.")
                         .arg(error_);
        }
    }
    // Activities open and close with the time, changed files or not.
    Show();
}

void CClassActivitiesDlg::Show() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    std::vector<cr::Activity> open;
    for (const cr::ActivityEntry& entry : entries_) {
        // The comparison uses UTC; local time appears only in the text of the rows.
        if (entry.activity && entry.activity->IsOpenAt(now)) {
            open.push_back(*entry.activity);
        }
    }
    // The selection is remembered by folder, since row numbers shift when an activity opens or
    // closes. With A, B, C listed and B selected, the closing of A leaves B, C, and B is selected
    // again, now at row 0.
    const QString current = list_->currentRow() >= 0 && list_->currentRow() < int(listed_.size())
                                ? listed_[size_t(list_->currentRow())].folder
                                : QString();
    // The list is rebuilt only when a folder, title or closing time differs. Rebuilding at each
    // tick would disturb the student's selection and scrolling for nothing.
    const bool same = open.size() == listed_.size() &&
                      std::equal(open.begin(), open.end(), listed_.begin(),
                                 [](const cr::Activity& a, const cr::Activity& b) {
                                     return a.folder == b.folder && a.title == b.title &&
                                            a.closes == b.closes;
                                 });
    if (!same) {
        listed_ = std::move(open);
        list_->clear();
        const QLocale italian(QLocale::Italian);
        for (const cr::Activity& activity : listed_) {
            QString text = activity.title;
            // An activity without a closing time shows its title alone. One that closes on 5 March
            // at 14:30 local time gets "14:30 del 5/3".
            if (activity.closes) {
                text += QStringLiteral("  (consegna entro le %1)")
                            .arg(italian.toString(activity.closes->toLocalTime(),
                                                  QStringLiteral("HH:mm 'del' d/M")));
            }
            list_->addItem(text);
            if (activity.folder == current) {
                list_->setCurrentRow(list_->count() - 1);
            }
        }
        // On the first filling, or when the selected activity has gone, the first row is taken.
        if (list_->currentRow() < 0 && list_->count() > 0) {
            list_->setCurrentRow(0);
        }
    }
    // Set here as well as from the row signal, because a pass that leaves the row unchanged emits
    // no signal.
    open_->setEnabled(list_->currentRow() >= 0);
    if (!error_.isEmpty()) {
        status_->setText(error_);
    } else {
        status_->setText(listed_.empty() ? QStringLiteral("Nessuna attività aperta per ora.")
                                         : QString());
    }
}

// Serves both the button and a double click. The row is checked against listed_ before use, and
// without a valid one the dialog stays open.
void CClassActivitiesDlg::Choose() {
    const int row = list_->currentRow();
    if (row < 0 || row >= int(listed_.size())) {
        return;
    }
    chosen_ = listed_[size_t(row)].folder;
    accept();
}

} // namespace voltaria::shell
