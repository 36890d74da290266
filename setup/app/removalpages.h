// The pages of the removal: summary (132), choice (138) and removing (136).
#pragma once

#include "installpages.h"

#include "voltaria/setup/remover.h"

class QListWidget;
class QPlainTextEdit;

namespace voltaria::setup {

class UninstallPage : public SetupPage {
public:
    explicit UninstallPage(SetupWizard* wizard);
    void initializePage() override;
    // Returning false stops the move to the removing page, so nothing is removed without the
    // user's consent.
    bool validatePage() override;

private:
    QLabel* name_;
    QLabel* path_;
};

class UninstallChoicePage : public SetupPage {
public:
    explicit UninstallChoicePage(SetupWizard* wizard);
    void initializePage() override;
    // True once at least one product is ticked; an empty list therefore never lets the user go on.
    bool isComplete() const override;
    bool validatePage() override;
    void cleanupPage() override;

private:
    QListWidget* list_;
};

// initializePage starts the timer, timerEvent carries out the removal once, and the observer
// methods report its progress meanwhile.
class UninstallFinishPage : public SetupPage, private RemoveObserver {
public:
    explicit UninstallFinishPage(SetupWizard* wizard);
    void initializePage() override;
    bool isComplete() const override { return done_; }

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void ProductStarted(const SetupOption& product, bool first) override;
    void StepEnabled(int step) override;
    void StepDone(int step) override;
    void Repaint();

    StepList* steps_;
    QLabel* bye_;
    QPlainTextEdit* kept_;
    int timer_ = 0;
    QElapsedTimer entered_;
    // Separate from done_: it is set when removal begins, done_ when it has returned.
    bool started_ = false;
    bool done_ = false;
};

} // namespace voltaria::setup
