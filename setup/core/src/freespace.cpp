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

std::string WhyNotATarget(const fs::path& folder) {
    if (!folder.is_absolute()) {
        return "is not an absolute path";
    }
    fs::path at = folder.lexically_normal();
    std::error_code ec;
    while (!fs::exists(at, ec) && at.has_relative_path()) {
        at = at.parent_path();
    }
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
    fs::path at = NormalPath(folder);
    std::error_code ec;
    while (!fs::exists(at, ec) && at.has_relative_path()) {
        at = at.parent_path();
    }
    struct statvfs info {};
    if (::statvfs(at.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return std::uint64_t(info.f_bavail) * std::uint64_t(info.f_frsize);
}

std::string WhyNoRoom(const SetupSession& session) {
    // What each file system must take, by the file system's identity.
    std::map<unsigned long, std::pair<fs::path, std::uint64_t>> needs;
    for (const SetupOption& option : session.options) {
        if (!option.selected || !option.installable || !SafeRelativePath(option.infName)) {
            continue;
        }
        InfFile inf;
        SetupOption sizes = option;
        // Media not at hand yet (a later disk) are counted when they are.
        platform::RecordingSink quiet;
        platform::ScopedMessageSink scope(quiet);
        if (!inf.Load(session.setupDir / option.infName) || !ReadCopyFiles(inf, sizes)) {
            continue;
        }
        fs::path at = NormalPath(option.targetDir);
        std::error_code ec;
        while (!fs::exists(at, ec) && at.has_relative_path()) {
            at = at.parent_path();
        }
        struct statvfs info {};
        if (::statvfs(at.c_str(), &info) != 0) {
            continue;
        }
        auto& need = needs[info.f_fsid];
        need.first = need.first.empty() ? option.targetDir : need.first;
        need.second = std::accumulate(sizes.copySizes.begin(), sizes.copySizes.end(), need.second);
    }
    for (const auto& [id, need] : needs) {
        const auto free = FreeBytesFor(need.first);
        if (free && need.second > *free) {
            const auto mb = [](std::uint64_t bytes) {
                return static_cast<unsigned long long>((bytes + (1u << 20) - 1) >> 20);
            };
            return Format("Spazio libero insufficiente per %s: servono %llu MB, ne restano %llu "
                          "MB.",
                          need.first.string().c_str(), mb(need.second), mb(*free));
        }
    }
    return {};
}

} // namespace voltaria::setup
