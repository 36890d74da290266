/*
 * Builds the wizard around a session owned by the caller, registering just the pages that the
 * session's mode calls for. Which page follows is not fixed here: QWizard asks nextId, which
 * passes the mode, the current page and the chosen type to NextPage. The working pages use
 * ShowFinishOnly to take over the buttons.
 */
#include "setupwizard.h"

#include "installpages.h"
#include "removalpages.h"

#include <QAbstractButton>
#include <QPalette>

namespace voltaria::setup {

SetupWizard::SetupWizard(SetupSession& session, QWidget* parent)
    : QWizard(parent), session_(session) {
    setWindowTitle(strings::kCaption);
    setWizardStyle(QWizard::ClassicStyle);
    setOption(QWizard::HaveHelpButton, false);
    setOption(QWizard::NoBackButtonOnStartPage, true);
    setButtonText(QWizard::NextButton, strings::kNext);
    setButtonText(QWizard::BackButton, strings::kBack);
    setButtonText(QWizard::FinishButton, strings::kFinish);
    setButtonText(QWizard::CancelButton, strings::kCancel);
    // The dialogs' own colours: a warm white with black text.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(255, 251, 240));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);
    setAutoFillBackground(true);

    // Page ids double as the keys QWizard uses, so an id returned by NextPage must have been
    // registered here. setPage also makes the wizard the owner of the new page.
    for (int page : PageList(session.mode)) {
        switch (page) {
        case kWelcomePage:
            setPage(page, new WelcomePage(this));
            break;
        case kInstallTypePage:
            setPage(page, new InstallTypePage(this));
            break;
        case kDestinationPage:
            setPage(page, new DestinationPage(this));
            break;
        case kCustomPage:
            setPage(page, new CustomPage(this));
            break;
        case kInstallFinishPage:
            setPage(page, new InstallFinishPage(this));
            break;
        case kUninstallPage:
            setPage(page, new UninstallPage(this));
            break;
        case kUninstallChoicePage:
            setPage(page, new UninstallChoicePage(this));
            break;
        case kUninstallFinishPage:
            setPage(page, new UninstallFinishPage(this));
            break;
        default:
            break;
        }
    }
    // Without this QWizard would begin at the lowest id. front() needs a list with at least one
    // entry.
    setStartId(PageList(session.mode).front());
    resize(560, 400);
}

int SetupWizard::nextId() const {
    return NextPage(session_.mode, currentId(), type_);
}

void SetupWizard::ShowFinishOnly(bool enabled, const QString& text) {
    // The new layout drops Back, Next and Cancel, leaving Finish at the right edge. The enabled
    // state set next lasts until QWizard works it out again from isComplete, so the page's own
    // answer must agree with it.
    setButtonLayout({QWizard::Stretch, QWizard::FinishButton});
    button(QWizard::FinishButton)->setEnabled(enabled);
    setButtonText(QWizard::FinishButton, text);
}

} // namespace voltaria::setup
