/*
 * Holds the page order of the setup wizard as plain functions of the mode, the current page and
 * the chosen install type. One function gives the pages a mode uses, the other two give the page
 * after and before a given one, with -1 where there is none. No state is kept, so the caller has
 * to remember the current page and pass the same mode each time.
 */
#include "voltaria/setup/navigation.h"

#include <algorithm>

namespace voltaria::setup {

std::vector<int> PageList(SetupMode mode) {
    switch (mode) {
    case SetupMode::Full:
        return {kWelcomePage,         kInstallTypePage,   kDestinationPage,    kCustomPage,
                kUninstallFinishPage, kInstallFinishPage, kUninstallChoicePage};
    case SetupMode::Short:
        return {kWelcomePage, kDestinationPage, kInstallFinishPage};
    case SetupMode::UninstallOne:
        return {kUninstallPage, kUninstallFinishPage};
    case SetupMode::UninstallChoice:
        // Leaves the switch for the return below, which also serves a value outside the enum.
        break;
    }
    return {kUninstallPage, kUninstallChoicePage, kUninstallFinishPage};
}

int NextPage(SetupMode mode, int page, InstallType type) {
    // The pages that run the job end the wizard.
    if (page == kInstallFinishPage || page == kUninstallFinishPage) {
        return -1;
    }
    switch (mode) {
    case SetupMode::Full:
        switch (page) {
        case kWelcomePage:
            return kInstallTypePage;
        // The one place where the install type matters: Quick goes to the destination page, Custom
        // to the custom page, and any other type to the uninstall choice.
        case kInstallTypePage:
            return type == InstallType::Quick    ? kDestinationPage
                   : type == InstallType::Custom ? kCustomPage
                                                 : kUninstallChoicePage;
        case kDestinationPage:
        case kCustomPage:
            return kInstallFinishPage;
        case kUninstallChoicePage:
            return kUninstallFinishPage;
        default:
            break;
        }
        break;
    case SetupMode::Short:
        if (page == kWelcomePage) {
            return kDestinationPage;
        }
        if (page == kDestinationPage) {
            return kInstallFinishPage;
        }
        break;
    case SetupMode::UninstallOne:
        if (page == kUninstallPage) {
            return kUninstallFinishPage;
        }
        break;
    case SetupMode::UninstallChoice:
        if (page == kUninstallPage) {
            return kUninstallChoicePage;
        }
        if (page == kUninstallChoicePage) {
            return kUninstallFinishPage;
        }
        break;
    }
    // Any other page goes to the one after it.
    const auto pages = PageList(mode);
    const auto it = std::find(pages.begin(), pages.end(), page);
    // A page that is not in the mode's list gives -1; kCustomPage in Short mode is one such case.
    return it == pages.end() || it + 1 == pages.end() ? -1 : *(it + 1);
}

// The steps back are spelled out because PageList order is not the path taken: in Full mode
// kCustomPage follows kDestinationPage in the list, yet both go back to kInstallTypePage. Finish
// pages give -1 in every mode.
int BackPage(SetupMode mode, int page) {
    switch (mode) {
    case SetupMode::Full:
        switch (page) {
        case kInstallTypePage:
            return kWelcomePage;
        case kDestinationPage:
        case kCustomPage:
        case kUninstallChoicePage:
            return kInstallTypePage;
        default:
            return -1;
        }
    case SetupMode::Short:
        return page == kDestinationPage ? kWelcomePage : -1;
    case SetupMode::UninstallOne:
        return -1;
    case SetupMode::UninstallChoice:
        break;
    }
    return page == kUninstallChoicePage ? kUninstallPage : -1;
}

} // namespace voltaria::setup
