/*
 * Runs the removal side of the wizard: a summary or a choice list settles which installed products
 * are marked as selected, and the last page removes them. Leaving either of the first two pages
 * also asks about products that go along with the main one, and a refusal keeps the user there.
 * The last page waits for a timer before it calls RemoveSelected with itself as observer, so
 * progress comes back as calls that repaint the page. The session is the state they share, so the
 * selected flags must be settled before the last page opens.
 */
#include "removalpages.h"

#include "voltaria/setup/inffile.h"

#include "voltaria/platform/messages.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace voltaria::setup {
namespace {

// Together with kStartDelay this sets when work begins: the tick at about 1500 ms is still too
// early, so the one at about 3000 ms starts the removal.
constexpr int kTimerInterval = 1500;
constexpr qint64 kStartDelay = 2000;

} // namespace

UninstallPage::UninstallPage(SetupWizard* wizard) : SetupPage(wizard, "Sta disinstallando") {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Saranno rimossi dal computer:"));
    name_ = new QLabel;
    QFont bold = name_->font();
    bold.setBold(true);
    name_->setFont(bold);
    path_ = new QLabel;
    path_->setWordWrap(true);
    layout->addWidget(name_);
    layout->addWidget(path_);
    layout->addStretch();
}

// Starts from the general text and replaces it only when a single product is being removed.
// Clearing the path first keeps an old one from staying when the page is shown again.
void UninstallPage::initializePage() {
    SetupSession& s = Session();
    name_->setText("I componenti di Voltaria installati");
    path_->clear();
    if (s.mode == SetupMode::UninstallOne) {
        for (const SetupOption& p : s.installed) {
            if (p.selected) {
                const std::string text =
                    p.IsRoot() ? p.displayName + " ver. " + p.version : p.displayName;
                name_->setText(QString::fromStdString(text));
                path_->setText("Percorso: " + QString::fromStdString(p.targetDir.string()));
            }
        }
    }
}

namespace {

// The main product goes with the products that belong to it, once the user
// agreed; false when they did not.
bool TakeSubProducts(SetupSession& session) {
    // The list holds pointers, so setting selected further down marks the products themselves and
    // not copies.
    const std::vector<SetupOption*> subs = SubProductsLeft(session);
    if (subs.empty()) {
        return true;
    }
    // Each name brings its own leading line break, so products A and B appear on separate lines
    // below the question.
    std::string names;
    for (const SetupOption* p : subs) {
        names += "\n" + p->displayName;
    }
    // Any answer other than Yes counts as a refusal, and the flags are left as they were.
    if (platform::ShowMessage("Con il programma saranno rimossi anche:" + names + "\n\nContinuare?",
                              {}, platform::MsgIcon::Question,
                              platform::MsgButtons::YesNo) != platform::MsgAnswer::Yes) {
        return false;
    }
    for (SetupOption* p : subs) {
        p->selected = true;
    }
    return true;
}

} // namespace

bool UninstallPage::validatePage() {
    return TakeSubProducts(Session());
}

UninstallChoicePage::UninstallChoicePage(SetupWizard* wizard)
    : SetupPage(wizard, "Sta disinstallando") {
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Selezionare i componenti da disinstallare:"));
    list_ = new QListWidget;
    layout->addWidget(list_);
    // Ticking a box changes the result of isComplete, and without this signal the Next button
    // would keep its old state.
    connect(list_, &QListWidget::itemChanged, this, [this] { emit completeChanged(); });
}

void UninstallChoicePage::initializePage() {
    // Filling the list would otherwise fire itemChanged again and again; one completeChanged at
    // the end replaces all that.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const SetupOption& p : Session().installed) {
        // Passing list_ appends the item, so row i stands for installed[i]. validatePage relies on
        // that order.
        auto* item = new QListWidgetItem(QString::fromStdString(p.displayName), list_);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        item->setCheckState(p.selected ? Qt::Checked : Qt::Unchecked);
    }
    emit completeChanged();
}

bool UninstallChoicePage::isComplete() const {
    for (int i = 0; i < list_->count(); ++i) {
        if (list_->item(i)->checkState() == Qt::Checked) {
            return true;
        }
    }
    return false;
}

// Copies the ticks back by row number, bounded by both lengths. The question about dependent
// products comes afterwards so that it reflects the new choice; if the user refuses, the page
// stays and the next attempt writes every flag afresh.
bool UninstallChoicePage::validatePage() {
    auto& installed = Session().installed;
    for (int i = 0; i < list_->count() && i < int(installed.size()); ++i) {
        installed[i].selected = list_->item(i)->checkState() == Qt::Checked;
    }
    return TakeSubProducts(Session());
}

void UninstallChoicePage::cleanupPage() {
    // Back to the type page of the installation wizard: installing again.
    if (Session().mode == SetupMode::Full) {
        Session().installChosen = true;
    }
}

UninstallFinishPage::UninstallFinishPage(SetupWizard* wizard) : SetupPage(wizard, "Bye!") {
    setFinalPage(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Sta disinstallando"));
    steps_ = new StepList(
        {"Cancella la registrazione", "Elimina  i collegamenti", "Ripristina gli archivi"}, this);
    bye_ = new QLabel("Ciao!");
    bye_->setVisible(false);
    kept_ = new QPlainTextEdit;
    kept_->setReadOnly(true);
    kept_->setVisible(false);
    layout->addWidget(steps_);
    layout->addWidget(kept_);
    layout->addWidget(bye_);
    layout->addStretch();
}

// Hides the other buttons and disables Finish before the wait begins, so the user cannot step back
// or finish while removal is pending. The clock read by timerEvent is started here too.
void UninstallFinishPage::initializePage() {
    Sheet()->ShowFinishOnly(false, strings::kFinish);
    timer_ = startTimer(kTimerInterval);
    if (timer_ == 0) {
        platform::ShowMessage("Can't uninstall timer!");
    }
    entered_.start();
}

void UninstallFinishPage::timerEvent(QTimerEvent* event) {
    // Ignores foreign timers, ticks after the start and ticks that come too early, such as one at
    // 1500 ms against a limit of 2000.
    if (event->timerId() != timer_ || started_ || entered_.elapsed() <= kStartDelay) {
        return;
    }
    // Must be set before RemoveSelected: the observer calls process events, so another tick could
    // otherwise start a second removal inside the first.
    started_ = true;
    killTimer(timer_);
    const RemovalReport report = RemoveSelected(Session(), *this);
    // Set on failure as well, so the user can still leave the page.
    done_ = true;
    QString text;
    if (!report.keptFiles.empty()) {
        text = "Questi file aggiunti dopo l'installazione sono stati conservati:\n";
        for (const std::string& file : report.keptFiles) {
            text += QString::fromStdString(file) + "\n";
        }
    }
    // Appended to the same text, so kept files and refused paths can appear together; the box
    // stays hidden when both lists are empty.
    if (!report.refused.empty()) {
        text += "Questi percorsi registrati non sono stati toccati:\n";
        for (const Refusal& refusal : report.refused) {
            text += QString::fromStdString(refusal.Text()) + "\n";
        }
    }
    if (!text.isEmpty()) {
        kept_->setPlainText(text);
        kept_->setVisible(true);
    }
    if (report.ok) {
        bye_->setVisible(true);
        Sheet()->ShowFinishOnly(true, strings::kThanks);
    } else {
        platform::ShowMessage("Uninstall operation failed!");
        Sheet()->ShowFinishOnly(true, "Exit");
    }
    // Makes the wizard ask isComplete again, so it has to come after done_ is set.
    emit completeChanged();
}

// The removal runs on the interface thread, so nothing would be drawn until it ended. This paints
// at once and handles pending events, but leaves mouse and keyboard input queued so that clicks
// cannot interfere.
void UninstallFinishPage::Repaint() {
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The check marks of the previous product are cleared here; for the first one the list is still
// fresh.
void UninstallFinishPage::ProductStarted(const SetupOption& product, bool first) {
    if (!first) {
        steps_->Reset();
    }
    steps_->SetName(QString::fromStdString(product.displayName));
    Repaint();
}

void UninstallFinishPage::StepEnabled(int step) {
    steps_->Enable(step);
    Repaint();
}

void UninstallFinishPage::StepDone(int step) {
    steps_->Done(step);
    Repaint();
}

} // namespace voltaria::setup
