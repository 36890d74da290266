// Where the program finds its own files.
//
// In the build tree everything lies beside the programs: the template lesson,
// the example lessons, the libraries. An installation follows the usual
// layout instead: programs in bin/, the template and the lessons in
// share/voltaria/, the private libraries in lib/voltaria/ (or the folders the
// build was configured with). The distances between these folders are fixed
// when the program is built, never the prefix, so an installation can be
// moved as a whole and still finds itself.
#pragma once

#include "voltaria/platform/export.h"

#include <filesystem>

namespace voltaria::platform {

// The folder of the template lesson NEW_CIRC.ODC, the example lessons and the
// program's fonts, for a program that lies in programFolder: the installed
// data folder when it exists, else programFolder itself (the build tree).
VOLTPLATFORM_API std::filesystem::path DataFolderFor(const std::filesystem::path& programFolder);

// The folder of the private libraries (the model library and the picture
// libraries), found the same way.
VOLTPLATFORM_API std::filesystem::path LibraryFolderFor(const std::filesystem::path& programFolder);

} // namespace voltaria::platform
