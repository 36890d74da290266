// The pages of the installation: welcome (104), type (105), destination
// (133), custom (135) and installing (137).
#pragma once

#include "setupwizard.h"

#include "voltaria/setup/installer.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QWizardPage>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace voltaria::setup {

// Base of the wizard pages. It keeps a plain pointer to the wizard that it never checks for null,
// so the wizard must be passed in and must outlive the page.
class SetupPage : public QWizardPage {
public:
    explicit SetupPage(SetupWizard* wizard, const char* caption);

protected:
    SetupWizard* Sheet() const { return sheet_; }
    // A const method that still gives a writable reference, so even const members such as
    // isComplete can reach the session. What one page stores there is what the next one reads.
    SetupSession& Session() const { return sheet_->Session(); }

private:
    SetupWizard* sheet_;
};

class WelcomePage : public SetupPage {
public:
    explicit WelcomePage(SetupWizard* wizard);
    void initializePage() override;
};

class InstallTypePage : public SetupPage {
public:
    explicit InstallTypePage(SetupWizard* wizard);
    void initializePage() override;
    // QWizard calls this when the user presses Next; returning false keeps this page on show.
    bool validatePage() override;
    // Called when the user goes Back from this page, which makes it the place to undo what the
    // page put in the session.
    void cleanupPage() override;

private:
    QRadioButton* quick_;
    QRadioButton* custom_;
    QRadioButton* removal_;
};

class DestinationPage : public SetupPage {
public:
    explicit DestinationPage(SetupWizard* wizard);
    void initializePage() override;
    bool validatePage() override;
    void cleanupPage() override;

private:
    void Browse();
    void ShowSummary();
    QLineEdit* path_;
    QLabel* summary_;
};

class CustomPage : public SetupPage {
public:
    explicit CustomPage(SetupWizard* wizard);
    void initializePage() override;
    // Decides whether Next is enabled. QWizard asks again after completeChanged, so a change that
    // affects the answer must emit that signal.
    bool isComplete() const override;
    bool validatePage() override;
    void cleanupPage() override;

private:
    void Fill();
    void ShowLine();
    void ChangeFolder();
    QListWidget* list_;
    QLineEdit* folder_;
    QPushButton* change_;
};

// Dialog 149: a new folder for one option.
class ChangeFolderDialog : public QDialog {
public:
    ChangeFolderDialog(const QString& displayName, const QString& folder, QWidget* parent);
    QString Folder() const;

private:
    QLineEdit* edit_;
};

// The prompt for the next disk: the folder that holds the file sought.
class DiskPromptDialog : public QDialog {
public:
    DiskPromptDialog(const DiskEntry& disk, const std::string& file,
                     const std::filesystem::path& proposed, QWidget* parent);
    std::filesystem::path Folder() const;

private:
    QLineEdit* edit_;
};

// Three steps with check icons, shared by installing and removing.
class StepList : public QWidget {
public:
    StepList(const QStringList& texts, QWidget* parent);
    void Reset();
    void Enable(int step);
    void Done(int step);
    void SetName(const QString& name);

private:
    QLabel* name_;
    QList<QLabel*> texts_;
    QList<QLabel*> icons_;
};

// The observer base is private, so code outside cannot use the page as an InstallObserver; a
// member has to pass it on.
class InstallFinishPage : public SetupPage, private InstallObserver {
public:
    explicit InstallFinishPage(SetupWizard* wizard);
    void initializePage() override;
    // Keeps Finish disabled until done_ is set.
    bool isComplete() const override { return done_; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void OptionStarted(const SetupOption& option) override;
    void StepEnabled(int step) override;
    void StepDone(int step) override;
    void ProgressRange(std::uint64_t total) override;
    void Progress(std::uint64_t done) override;
    // The optional result leaves room for an answer without a folder, so the caller must test it
    // before use.
    std::optional<std::filesystem::path>
    PromptForDisk(const DiskEntry& disk, const std::string& fileSought,
                  const std::filesystem::path& proposed) override;
    void Repaint();

    StepList* steps_;
    QProgressBar* progress_;
    QLabel* restart_;
    // Zero stands for no timer, since startTimer never returns 0 for a running one.
    int timer_ = 0;
    QElapsedTimer entered_;
    bool started_ = false;
    bool done_ = false;
    // Kept in 64 bits, whereas QProgressBar counts in int and stops at 2147483647; larger totals
    // have to be scaled down for the bar.
    std::uint64_t total_ = 0;
};

} // namespace voltaria::setup
