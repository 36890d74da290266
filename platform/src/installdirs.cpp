#include "voltaria/platform/installdirs.h"

#include <system_error>

// The build sets both from its installation folders; a build that does not
// keeps everything beside the program.
#ifndef VOLTARIA_PROGRAM_TO_DATA
#define VOLTARIA_PROGRAM_TO_DATA "."
#endif
#ifndef VOLTARIA_PROGRAM_TO_LIBS
#define VOLTARIA_PROGRAM_TO_LIBS "."
#endif

namespace voltaria::platform {
namespace {

std::filesystem::path Installed(const std::filesystem::path& programFolder,
                                const std::filesystem::path& relative) {
    if (relative.empty() || relative == ".") {
        return programFolder;
    }
    const std::filesystem::path folder = (programFolder / relative).lexically_normal();
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) {
        return folder;
    }
    return programFolder;
}

} // namespace

std::filesystem::path DataFolderFor(const std::filesystem::path& programFolder) {
    return Installed(programFolder, VOLTARIA_PROGRAM_TO_DATA);
}

std::filesystem::path LibraryFolderFor(const std::filesystem::path& programFolder) {
    return Installed(programFolder, VOLTARIA_PROGRAM_TO_LIBS);
}

} // namespace voltaria::platform
