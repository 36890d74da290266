/*
 * Makes a time-stamped copy of a lesson under a name not yet taken in the given folder. Names are
 * tried in turn, and a failed copy is removed again before the error is returned.
 */
#include "lessoncopy.h"

#include <QDateTime>

namespace teacherpeer {

namespace fs = std::filesystem;

std::optional<fs::path> CopyForTest(const fs::path& lesson, const fs::path& folder,
                                    std::string* error) {
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    const std::string stem = lesson.stem().string() + "-" + stamp;
    // The folder is the resident's private one: nobody else can put a file
    // or a link under a name in the meantime.
    for (int n = 1; n < 100; ++n) {
        const fs::path copy =
            folder / (stem + (n == 1 ? std::string() : "-" + std::to_string(n)) + ".odc");
        std::error_code ec;
        // symlink_status does not follow links, so even a link whose target is gone counts as a
        // taken name. Within one second, the second copy of "ohm.odc" ends in "-2.odc".
        if (fs::exists(fs::symlink_status(copy, ec))) {
            continue;
        }
        if (!fs::copy_file(lesson, copy, fs::copy_options::none, ec)) {
            *error = "the lesson cannot be copied to " + copy.string() + ": " + ec.message();
            fs::remove(copy, ec);
            return std::nullopt;
        }
        fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace, ec);
        return copy;
    }
    *error = "no free name for a copy of " + lesson.string() + " in " + folder.string();
    return std::nullopt;
}

} // namespace teacherpeer
