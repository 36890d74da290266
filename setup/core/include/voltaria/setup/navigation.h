// The wizard's pages and where Next and Back lead, by mode. Pages are named
// by their dialog numbers.
#pragma once

#include "voltaria/setup/setupsession.h"

#include <vector>

namespace voltaria::setup {

enum PageId {
    kWelcomePage = 104,
    kInstallTypePage = 105,
    kUninstallPage = 132,
    kDestinationPage = 133,
    kCustomPage = 135,
    kUninstallFinishPage = 136,
    kInstallFinishPage = 137,
    kUninstallChoicePage = 138,
};

enum class InstallType { Quick, Custom, Removal };

// The pages of a mode, in order.
std::vector<int> PageList(SetupMode mode);
// The page Next leads to, or -1 at the end.
int NextPage(SetupMode mode, int page, InstallType type = InstallType::Quick);
// The page Back leads to, or -1 when Back is not offered.
int BackPage(SetupMode mode, int page);

} // namespace voltaria::setup
