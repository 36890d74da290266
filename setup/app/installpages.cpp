/*
 * Builds the wizard pages that lead from the welcome text to the finished installation, and the
 * dialogs that ask for a folder. The pages pass their results on through one SetupSession: the
 * type page records what to do, the destination page the common folder, the custom page the
 * options and their own folders, and the last page hands the session to InstallSelected. Pages
 * fill themselves in initializePage and store the user's input in validatePage, where false keeps
 * the wizard on the page. The installation runs on the interface thread, so the last page has to
 * repaint itself between steps.
 */
#include "installpages.h"

#include "voltaria/setup/freespace.h"

#include "voltaria/setup/setupinf.h"

#include "voltaria/platform/messages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <system_error>

namespace voltaria::setup {
namespace {

namespace fs = std::filesystem;

// Both in milliseconds. The first tick, at about 1500, is still within the delay, so the
// installation starts on the second, at about 3000, when the page has long been drawn.
constexpr int kTimerInterval = 1500;
constexpr qint64 kStartDelay = 2000;

QString FromPath(const fs::path& path) {
    return QString::fromStdString(path.string());
}

// Blanks around the typed text are dropped: " /opt/v " becomes "/opt/v". The result may be empty
// or relative, so callers check it.
fs::path ToPath(const QString& text) {
    return fs::path(text.trimmed().toStdString());
}

QString BrowseFolder(QWidget* parent, const QString& current) {
    QFileDialog dialog(parent, "Scegli una cartella", current);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    // Cancelling gives an empty string, which callers take as "keep the old folder".
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front()
               : QString();
}

} // namespace

SetupPage::SetupPage(SetupWizard* wizard, const char* caption)
    : QWizardPage(wizard), sheet_(wizard) {
    setTitle(QString::fromUtf8(caption));
}

WelcomePage::WelcomePage(SetupWizard* wizard) : SetupPage(wizard, "Benvenuto in Voltaria") {
    // The widgets are made without a parent; adding them to a layout installed on the page makes
    // the page their owner. The other pages rely on this too.
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        "Questo programma installa Voltaria, il simulatore di circuiti elettrici in corrente "
        "continua, e i suoi componenti.");
    text->setWordWrap(true);
    auto* hint = new QLabel("Si consiglia di chiudere gli altri programmi prima di continuare. "
                            "Premere Avanti per proseguire, Annulla per uscire.");
    hint->setWordWrap(true);
    layout->addWidget(text);
    layout->addSpacing(16);
    layout->addWidget(hint);
    layout->addStretch();
}

void WelcomePage::initializePage() {
    ReadSessionOptions(Session());
}

InstallTypePage::InstallTypePage(SetupWizard* wizard)
    : SetupPage(wizard, "Scegliere il tipo di installazione") {
    auto* layout = new QVBoxLayout(this);
    quick_ = new QRadioButton("Installazione rapida");
    custom_ = new QRadioButton("Installazione personalizzata");
    removal_ = new QRadioButton("Disinstallazione");
    layout->addWidget(quick_);
    layout->addWidget(custom_);
    layout->addWidget(removal_);
    layout->addStretch();
}

// Offers only what the state of the machine allows. With everything installed, only removal is
// left; with nothing installed, removal is shut off; with a part installed, the quick way is shut
// off and the custom one proposed.
void InstallTypePage::initializePage() {
    SetupSession& s = Session();
    // all_of is true for an empty list, so without the first test a session with no options would
    // count as fully installed.
    const bool allInstalled = !s.options.empty() && std::all_of(s.options.begin(), s.options.end(),
                                                                [&](const SetupOption& o) {
                                                                    return s.IsInstalled(o.key);
                                                                });
    // The page can be entered again after the session has changed, so buttons disabled on an
    // earlier visit are opened first.
    quick_->setEnabled(true);
    custom_->setEnabled(true);
    removal_->setEnabled(true);
    if (allInstalled) {
        removal_->setChecked(true);
        quick_->setEnabled(false);
        custom_->setEnabled(false);
    } else if (s.installed.empty()) {
        (s.customOrRemoval ? custom_ : quick_)->setChecked(true);
        removal_->setEnabled(false);
    } else {
        custom_->setChecked(true);
        quick_->setEnabled(false);
    }
}

// Records the choice in two flags: installChosen separates installing from removing, and
// customOrRemoval is false for the quick way alone. initializePage reads the second to propose the
// same way of installing when the page is entered again.
bool InstallTypePage::validatePage() {
    SetupSession& s = Session();
    if (quick_->isChecked()) {
        s.installChosen = true;
        s.customOrRemoval = false;
        Sheet()->SetChosenType(InstallType::Quick);
    } else if (custom_->isChecked()) {
        s.installChosen = true;
        s.customOrRemoval = true;
        Sheet()->SetChosenType(InstallType::Custom);
    } else {
        s.installChosen = false;
        s.customOrRemoval = true;
        Sheet()->SetChosenType(InstallType::Removal);
    }
    return true;
}

// Replaces the base class's version, which resets registered fields, so going back changes nothing
// here.
void InstallTypePage::cleanupPage() {}

DestinationPage::DestinationPage(SetupWizard* wizard)
    : SetupPage(wizard, "Seleziona la posizione") {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Voltaria sarà installato nella cartella:"));
    auto* row = new QHBoxLayout;
    path_ = new QLineEdit;
    auto* browse = new QPushButton;
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    browse->setToolTip("Scegli una cartella");
    row->addWidget(path_);
    row->addWidget(browse);
    layout->addLayout(row);
    // What will be copied where, and the room for it, before anything is.
    summary_ = new QLabel;
    summary_->setWordWrap(true);
    layout->addWidget(summary_);
    layout->addStretch();
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    connect(path_, &QLineEdit::textChanged, this, [this] { ShowSummary(); });
}

void DestinationPage::initializePage() {
    path_->setText(FromPath(Session().defaultTarget));
    // Called by hand because textChanged stays silent when the text is the same as before, while
    // the session behind the summary may have changed.
    ShowSummary();
}

// Runs at every change of the field, so half-typed input is normal: anything but an absolute path
// just empties the summary.
void DestinationPage::ShowSummary() {
    const fs::path path = ToPath(path_->text());
    summary_->setText(path.is_absolute() ? QString::fromStdString(InstallSummary(Session(), path))
                                         : QString());
}

void DestinationPage::Browse() {
    // The added "/." makes an empty field mean the root folder instead of the working directory;
    // "/opt/v" comes out as "/opt/v" again.
    const QString current = QDir(path_->text() + "/.").absolutePath();
    if (current.isEmpty()) {
        QMessageBox::critical(this, "Percorso errato", "Invalid path!" + path_->text());
        return;
    }
    const QString chosen = BrowseFolder(this, current);
    if (!chosen.isEmpty()) {
        path_->setText(chosen);
    }
}

bool DestinationPage::validatePage() {
    SetupSession& s = Session();
    const fs::path path = ToPath(path_->text());
    // The folder is made when the files are copied, not here: a wizard
    // cancelled later leaves no empty folder behind.
    if (!WhyNotATarget(path).empty()) {
        platform::ShowMessage("Errors creating destination diriectory or illegal name!");
        // Puts back the last accepted folder, so the rejected text does not stay in the field.
        path_->setText(FromPath(s.defaultTarget));
        return false;
    }
    s.defaultTarget = path.lexically_normal();
    // The options get the new folder before WhyNoRoom is given the session. When that refuses, the
    // session keeps the new folder and the user can choose another.
    Retarget(s.options, s.defaultTarget);
    if (const std::string why = WhyNoRoom(s); !why.empty()) {
        platform::ShowMessage(why);
        return false;
    }
    return true;
}

void DestinationPage::cleanupPage() {
    ReadSessionOptions(Session());
}

CustomPage::CustomPage(SetupWizard* wizard) : SetupPage(wizard, "Installazione costume") {
    auto* layout = new QGridLayout(this);
    list_ = new QListWidget;
    auto* defaults = new QPushButton("Posizione predefinita");
    folder_ = new QLineEdit;
    folder_->setReadOnly(true);
    change_ = new QPushButton("Change");
    layout->addWidget(list_, 0, 0, 1, 2);
    layout->addWidget(defaults, 1, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(folder_, 2, 0);
    layout->addWidget(change_, 2, 1);
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowLine(); });
    // A changed check mark affects both the "Change" button of the line and whether the wizard may
    // go on.
    connect(list_, &QListWidget::itemChanged, this, [this] {
        ShowLine();
        emit completeChanged();
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        ReadSessionOptions(Session());
        // The same steps as on entering the page; Fill then rebuilds the list, since its lines do
        // not follow the session by themselves.
        Retarget(Session().options, Session().defaultTarget);
        Fill();
    });
    connect(change_, &QPushButton::clicked, this, [this] { ChangeFolder(); });
}

void CustomPage::initializePage() {
    ReadSessionOptions(Session());
    Retarget(Session().options, Session().defaultTarget);
    Fill();
}

// Makes one line per option in the session's order. The other methods use a line's number directly
// as the index of its option, so neither the list nor the options may be sorted or thinned out
// alone.
void CustomPage::Fill() {
    // Clearing and filling would otherwise call ShowLine and isComplete on a half-built list. As
    // the signals are held back, both are brought up to date by hand at the end.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const SetupOption& option : Session().options) {
        auto* item = new QListWidgetItem(QString::fromStdString(option.displayName), list_);
        // An option that cannot be installed keeps its check box but is not enabled, so the user
        // cannot tick it, and validatePage stores it as not selected.
        item->setFlags(option.installable
                           ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable
                           : Qt::ItemIsUserCheckable);
        item->setCheckState(option.selected && option.installable ? Qt::Checked : Qt::Unchecked);
    }
    list_->setCurrentRow(0);
    ShowLine();
    emit completeChanged();
}

void CustomPage::ShowLine() {
    const int row = list_->currentRow();
    const auto& options = Session().options;
    // currentRow is -1 while the list has no current line, for example when there are no options.
    if (row < 0 || row >= int(options.size())) {
        folder_->clear();
        change_->setEnabled(false);
        return;
    }
    folder_->setText(FromPath(options[row].targetDir));
    const QListWidgetItem* item = list_->item(row);
    // A folder can be changed only for an option that is ticked and can be installed.
    change_->setEnabled((item->flags() & Qt::ItemIsEnabled) && item->checkState() == Qt::Checked);
}

void CustomPage::ChangeFolder() {
    const int row = list_->currentRow();
    auto& options = Session().options;
    if (row < 0 || row >= int(options.size())) {
        return;
    }
    ChangeFolderDialog dialog(QString::fromStdString(options[row].displayName),
                              FromPath(options[row].targetDir), this);
    if (dialog.exec() == QDialog::Accepted) {
        const fs::path folder = ToPath(dialog.Folder());
        // A relative or empty entry is dropped without a message; ShowLine then shows the folder
        // that still holds.
        if (folder.is_absolute()) {
            options[row].targetDir = folder.lexically_normal();
        }
        ShowLine();
    }
}

// At least one ticked option is needed to go on. Qt asks again only after completeChanged, hence
// its emission wherever check marks change.
bool CustomPage::isComplete() const {
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->checkState() == Qt::Checked) {
            return true;
        }
    }
    return false;
}

bool CustomPage::validatePage() {
    auto& options = Session().options;
    // Ticks reach the session only here; until then they live in the list alone. They are stored
    // before the check for room, which works on the session.
    for (int i = 0; i < list_->count() && i < int(options.size()); ++i) {
        options[i].selected = list_->item(i)->checkState() == Qt::Checked;
    }
    if (const std::string why = WhyNoRoom(Session()); !why.empty()) {
        platform::ShowMessage(why);
        return false;
    }
    return true;
}

void CustomPage::cleanupPage() {
    ReadSessionOptions(Session());
}

namespace {

// A folder field with its "Cerca" button, then OK and the cancel button:
// the rows both folder dialogs share. Answers the field.
QLineEdit* AddFolderRow(QDialog* dialog, QVBoxLayout* layout, const QString& folder,
                        const char* cancelText) {
    auto* row = new QHBoxLayout;
    auto* edit = new QLineEdit(folder);
    auto* browse = new QPushButton("Cerca");
    row->addWidget(edit);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    buttons->addButton(cancelText, QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The dialog is the context object, so the connection ends with it and the captured pointers
    // are not used after that.
    QObject::connect(browse, &QPushButton::clicked, dialog, [dialog, edit] {
        const QString chosen = BrowseFolder(dialog, edit->text());
        if (!chosen.isEmpty()) {
            edit->setText(chosen);
        }
    });
    return edit;
}

} // namespace

ChangeFolderDialog::ChangeFolderDialog(const QString& displayName, const QString& folder,
                                       QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Selezionare una nuova cartella " + displayName);
    auto* layout = new QVBoxLayout(this);
    edit_ = AddFolderRow(this, layout, folder, "Annulla ");
}

// The text as typed; ChangeFolder trims and checks it.
QString ChangeFolderDialog::Folder() const {
    return edit_->text();
}

DiskPromptDialog::DiskPromptDialog(const DiskEntry& disk, const std::string& file,
                                   const fs::path& proposed, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Insert disk");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        QString("Inserire il disco \"%1\".\nFile richiesto: %2")
            .arg(QString::fromStdString(disk.description), QString::fromStdString(file)));
    layout->addWidget(text);
    edit_ = AddFolderRow(this, layout, FromPath(proposed), "Annulla");
}

// Already trimmed, but not checked to be absolute or to exist.
fs::path DiskPromptDialog::Folder() const {
    return ToPath(edit_->text());
}

// Puts the name in row 0 and step i, counted from 0, in row i + 1. icons_ and texts_ grow
// together, so one index serves both.
StepList::StepList(const QStringList& texts, QWidget* parent) : QWidget(parent) {
    auto* layout = new QGridLayout(this);
    name_ = new QLabel;
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    layout->addWidget(name_, 0, 0, 1, 2);
    for (int i = 0; i < texts.size(); ++i) {
        auto* icon = new QLabel(QString::fromUtf8("\u2714"));
        icon->setStyleSheet("color: #1a7f1a; font-size: 16px;");
        icon->setFixedWidth(24);
        auto* text = new QLabel(texts[i]);
        layout->addWidget(icon, i + 1, 0);
        layout->addWidget(text, i + 1, 1);
        icons_.push_back(icon);
        texts_.push_back(text);
    }
    Reset();
}

// Returns to the state before the first step, all texts grey and all ticks hidden, so that one
// list can serve each option in turn.
void StepList::Reset() {
    for (int i = 0; i < texts_.size(); ++i) {
        texts_[i]->setEnabled(false);
        icons_[i]->setVisible(false);
        // Keep the column's width while the icon is hidden.
        QSizePolicy policy = icons_[i]->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        icons_[i]->setSizePolicy(policy);
    }
}

// Steps count from 1: step 1 is entry 0. With three steps, 0 and 4 are ignored, and Done treats
// its number alike.
void StepList::Enable(int step) {
    if (step >= 1 && step <= texts_.size()) {
        texts_[step - 1]->setEnabled(true);
    }
}

void StepList::Done(int step) {
    if (step >= 1 && step <= icons_.size()) {
        icons_[step - 1]->setVisible(true);
    }
}

void StepList::SetName(const QString& name) {
    name_->setText(name);
}

InstallFinishPage::InstallFinishPage(SetupWizard* wizard) : SetupPage(wizard, "Sta installando") {
    setFinalPage(true);
    auto* layout = new QVBoxLayout(this);
    steps_ =
        new StepList({"Copia gli archivi", "Registra il prodotto", "Crea i collegamenti"}, this);
    progress_ = new QProgressBar;
    // Fixed at a thousand parts; Progress scales the real sizes to it.
    progress_->setRange(0, 1000);
    progress_->setValue(0);
    progress_->setTextVisible(false);
    restart_ = new QLabel("Riavviare la sessione per rendere attiva l'installazione di Voltaria ");
    restart_->setWordWrap(true);
    restart_->setVisible(false);
    layout->addWidget(steps_);
    layout->addWidget(progress_);
    layout->addWidget(restart_);
    layout->addStretch();
}

// Only arms the timer. Installing right here would hold up the page before it is first shown.
void InstallFinishPage::initializePage() {
    Sheet()->ShowFinishOnly(false, strings::kFinish);
    timer_ = startTimer(kTimerInterval);
    if (timer_ == 0) {
        platform::ShowMessage("Can't install timer!");
    }
    entered_.start();
}

void InstallFinishPage::timerEvent(QTimerEvent* event) {
    // Lets through one tick of the page's own timer, the first after the delay; started_ bars all
    // later ones.
    if (event->timerId() != timer_ || started_ || entered_.elapsed() <= kStartDelay) {
        return;
    }
    // Set before the work begins: Repaint handles events during the installation, and a tick
    // arriving then must not start a second one.
    started_ = true;
    killTimer(timer_);
    SetupSession& s = Session();
    // Returns only when the installation is over. The page passes itself along to receive the
    // steps, the progress and the requests for a disk.
    s.result = InstallSelected(s, *this);
    // Set on failure as well, since the wizard has nothing more to do either way, and before
    // completeChanged makes Qt ask the page for its state.
    done_ = true;
    if (s.result) {
        // Only when the desktop's caches could not be updated.
        restart_->setVisible(s.restartNeeded);
        Sheet()->ShowFinishOnly(true, strings::kThanks);
    } else {
        platform::ShowMessage("Install operation failed!");
        Sheet()->ShowFinishOnly(true, strings::kExit);
    }
    emit completeChanged();
}

// The installation keeps the event loop waiting, so the page is drawn at once and pending events
// are handled here. Clicks and keys are held back until later, so that the user cannot operate the
// wizard in the middle of the copying.
void InstallFinishPage::Repaint() {
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The ticks of the option before are cleared first, because the same list shows every option.
void InstallFinishPage::OptionStarted(const SetupOption& option) {
    steps_->Reset();
    steps_->SetName(QString::fromStdString(option.displayName));
    Repaint();
}

void InstallFinishPage::StepEnabled(int step) {
    steps_->Enable(step);
    Repaint();
}

void InstallFinishPage::StepDone(int step) {
    steps_->Done(step);
    Repaint();
}

// Must come before the Progress calls it applies to, as they divide by this total.
void InstallFinishPage::ProgressRange(std::uint64_t total) {
    total_ = total;
    progress_->setValue(0);
}

void InstallFinishPage::Progress(std::uint64_t done) {
    // Per mille, so that sizes of any magnitude fit the bar.
    progress_->setValue(total_ == 0 ? 1000 : int(done * 1000 / total_));
    Repaint();
}

// Holds up the installation until the user answers. Cancelling gives no value, which differs from
// an accepted but empty field: that gives an empty path.
std::optional<fs::path> InstallFinishPage::PromptForDisk(const DiskEntry& disk,
                                                         const std::string& fileSought,
                                                         const fs::path& proposed) {
    DiskPromptDialog dialog(disk, fileSought, proposed, this);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.Folder();
}

} // namespace voltaria::setup
