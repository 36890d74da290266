/*
 * Tells whether a target folder can be used and whether the selected options fit on the disk.
 * Sizes come from the copy list of each option's INF through BytesToCopy, free space from statvfs
 * through FreeBytesFor. InstallSummary and WhyNoRoom put the two together, one as a text for the
 * user and the other as a reason to stop. As a target need not exist yet, questions about it go to
 * its nearest existing parent.
 */
#include "voltaria/setup/freespace.h"

#include "voltaria/setup/inffile.h"
#include "voltaria/setup/safepath.h"
#include "voltaria/setup/setupinf.h"

#include "voltaria/platform/messages.h"

#include <map>
#include <numeric>

#include <sys/statvfs.h>
#include <unistd.h>

namespace voltaria::setup {

namespace fs = std::filesystem;

namespace {

// The folder itself when it is there, else its nearest parent that is.
fs::path NearestExisting(const fs::path& folder) {
    // With /opt/v/data asked for and only /opt there, the loop drops data, then v, and returns
    // /opt. It ends at the root at the latest, which has no relative part.
    fs::path at = NormalPath(folder);
    std::error_code ec;
    while (!fs::exists(at, ec) && at.has_relative_path()) {
        at = at.parent_path();
    }
    return at;
}

unsigned long long Megabytes(std::uint64_t bytes) {
    // Rounds up: 1 byte is 1 MB, and 1048577 bytes are 2 MB.
    return static_cast<unsigned long long>((bytes + (1u << 20) - 1) >> 20);
}

} // namespace

std::string WhyNotATarget(const fs::path& folder) {
    if (!folder.is_absolute()) {
        return "is not an absolute path";
    }
    const fs::path at = NearestExisting(folder);
    std::error_code ec;
    if (!fs::is_directory(at, ec)) {
        return at.string() + " is not a folder";
    }
    // The folder is there already, or its nearest parent must take it.
    if (!SamePath(at, folder) && ::access(at.c_str(), W_OK | X_OK) != 0) {
        return at.string() + " cannot be written";
    }
    return {};
}

std::optional<std::uint64_t> FreeBytesFor(const fs::path& folder) {
    struct statvfs info {};
    if (::statvfs(NearestExisting(folder).c_str(), &info) != 0) {
        return std::nullopt;
    }
    // f_bavail counts the blocks an unprivileged user may take, in units of f_frsize.
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

std::optional<std::uint64_t> BytesToCopy(const SetupSession& session, const SetupOption& option) {
    if (!SafeRelativePath(option.infName)) {
        return std::nullopt;
    }
    InfFile inf;
    // A copy, since ReadCopyFiles fills in the option it is given and the caller's must stay as it
    // is.
    SetupOption sizes = option;
    // Asking is silent: the installation itself says what is wrong.
    platform::RecordingSink quiet;
    platform::ScopedMessageSink scope(quiet);
    if (!inf.Load(session.setupDir / option.infName) || !ReadCopyFiles(inf, sizes)) {
        return std::nullopt;
    }
    return std::accumulate(sizes.copySizes.begin(), sizes.copySizes.end(), std::uint64_t(0));
}

std::string InstallSummary(const SetupSession& session, const fs::path& target) {
    std::vector<SetupOption> options = session.options;
    Retarget(options, target);
    std::string text = "Saranno installati:\n";
    std::uint64_t total = 0;
    bool known = true;
    for (const SetupOption& option : options) {
        if (!option.selected || !option.installable) {
            continue;
        }
        const auto bytes = BytesToCopy(session, option);
        text += "  " + option.displayName + " in " + option.targetDir.string();
        text += bytes ? Format(" (%llu MB)\n", Megabytes(*bytes)) : std::string("\n");
        // Bytes are summed before rounding, so two options of 1 byte show 1 MB each and 1 MB in
        // total. An unknown size adds nothing and turns the total into a lower bound (almeno).
        total += bytes.value_or(0);
        known = known && bytes;
    }
    text += Format("Spazio richiesto: %s%llu MB", known ? "" : "almeno ", Megabytes(total));
    if (const auto free = FreeBytesFor(target)) {
        text += Format(", disponibile: %llu MB", Megabytes(*free));
    }
    return text + ".";
}

std::string WhyNoRoom(const SetupSession& session) {
    // What each file system must take, by the file system's identity.
    std::map<unsigned long, std::pair<fs::path, std::uint64_t>> needs;
    for (const SetupOption& option : session.options) {
        if (!option.selected || !option.installable) {
            continue;
        }
        // Media not at hand yet (a later disk) are counted when they are.
        const auto bytes = BytesToCopy(session, option);
        struct statvfs info {};
        if (!bytes || ::statvfs(NearestExisting(option.targetDir).c_str(), &info) != 0) {
            continue;
        }
        // Options on one file system add up: two of 300 MB each would fit alone in 500 MB, but
        // together they need 600. The first option's folder stands for the file system in the
        // message.
        auto& need = needs[info.f_fsid];
        need.first = need.first.empty() ? option.targetDir : need.first;
        need.second += *bytes;
    }
    for (const auto& [id, need] : needs) {
        const auto free = FreeBytesFor(need.first);
        if (free && need.second > *free) {
            return Format("Spazio libero insufficiente per %s: servono %llu MB, ne restano %llu "
                          "MB.",
                          need.first.string().c_str(), Megabytes(need.second), Megabytes(*free));
        }
    }
    return {};
}

} // namespace voltaria::setup
