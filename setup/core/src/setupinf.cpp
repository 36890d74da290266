/*
 * Turns the sections of a setup INF file into the records an install works from. ReadSetupInf
 * gives the product defaults and disks, ReadOptions the menu entries, and ReadCopyFiles fills one
 * such entry with its files, found through the section name stored in it. Broken input is reported
 * through ShowMessage, but the effect differs: disks and options keep the lines before the bad
 * one, while a missing product key, a bad copy list or a bad cabinet list fails the whole call.
 */
#include "voltaria/setup/setupinf.h"

#include "voltaria/setup/safepath.h"

#include "voltaria/platform/messages.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

namespace voltaria::setup {
namespace {

namespace fs = std::filesystem;
using platform::ShowMessage;

// Error codes in the messages: the errno values of the condition.
constexpr unsigned kNotFound = 2;
constexpr unsigned kInvalid = 22;

// A cabinet member cannot be larger than this, so a larger size is a typing
// error, not a file.
constexpr unsigned long long kMaxFileSize = std::numeric_limits<std::uint32_t>::max();

std::optional<int> ParseNumber(std::string_view text) {
    const auto value = ParseCount(text);
    // Tested before the cast, since a larger count does not fit an int: 2147483647 passes,
    // 2147483648 gives nothing.
    if (!value || *value > unsigned(std::numeric_limits<int>::max())) {
        return std::nullopt;
    }
    return int(*value);
}

} // namespace

// Formats in two passes: the first only measures, on a copy because a va_list cannot be walked
// twice, and the second writes. A measuring error gives an empty string. Text for %s must be
// passed as a char pointer, hence the c_str() calls of the callers.
std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string out(size > 0 ? std::size_t(size) : 0, '\0');
    if (size > 0) {
        std::vsnprintf(out.data(), out.size() + 1, format, args);
    }
    va_end(args);
    return out;
}

std::vector<DiskEntry> ReadDisks(const InfFile& inf) {
    std::vector<DiskEntry> disks;
    const InfSection* section = inf.Section(kSourceDisksNames);
    if (!section) {
        return disks;
    }
    for (const InfLine& line : section->lines) {
        // Both the equals sign and the comma separate, so "A=B,3" yields A, B and the disk number
        // 3.
        const auto fields = SplitFields(line.text, ",=");
        const auto number = ParseNumber(FieldOr(fields, 2));
        if (!number) {
            ShowMessage(Format("readSection:SetupGetStringField error- Sect:%s,Line:%u",
                               std::string(kSourceDisksNames).c_str(), unsigned(line.number)));
            break;
        }
        disks.push_back(DiskEntry{FieldOr(fields, 0), FieldOr(fields, 1), *number});
    }
    return disks;
}

std::optional<SetupInfo> ReadSetupInf(const InfFile& inf) {
    SetupInfo info;
    const auto target = inf.Value(kProductDefaults, "PROD_TARGET");
    if (!target) {
        ShowMessage("Invalid [Product Defaults] section.");
        return std::nullopt;
    }
    info.prodTarget = *target;
    info.disks = ReadDisks(inf);
    const auto amode = inf.Value(kProductDefaults, "AMODE");
    if (!amode) {
        ShowMessage("[Product Defaults] section is invalid :key AMODE flag.");
        return std::nullopt;
    }
    info.fullMode = SameText(*amode, "TRUE");
    return info;
}

// An empty path means that the field is empty or is no acceptable relative path. The root mark
// counts anywhere in the upper-cased field and stands for the default target itself; it is looked
// for first, so such a field skips the path check. Without the mark, "DATA\maps" below /opt/app
// gives /opt/app/DATA/maps.
fs::path TargetFor(const fs::path& defaultTarget, std::string_view targetField) {
    if (targetField.empty()) {
        return {};
    }
    if (ToUpper(targetField).find(kRootMark) != std::string::npos) {
        return defaultTarget;
    }
    const auto relative = SafeRelativePath(targetField);
    return relative ? defaultTarget / *relative : fs::path();
}

std::vector<SetupOption> ReadOptions(const InfFile& inf, const fs::path& defaultTarget,
                                     const std::set<std::string>& installedKeys) {
    std::vector<SetupOption> options;
    const InfSection* section = inf.Section(kOptionsMenu);
    if (!section) {
        ShowMessage(Format("readSection:SetupGetLineByIndex error- Sect:%s,Line:%u",
                           std::string(kOptionsMenu).c_str(), 0u));
        return options;
    }
    for (const InfLine& line : section->lines) {
        const auto fields = SplitFields(line.text, ",");
        SetupOption option;
        option.displayName = FieldOr(fields, 0);
        option.sectionName = FieldOr(fields, 1);
        option.infName = FieldOr(fields, 2);
        // Keys are upper-cased here, so installedKeys must hold upper-case keys for the lookup
        // further down to match.
        option.key = ToUpper(FieldOr(fields, 3));
        option.parentKey = ToUpper(FieldOr(fields, 4));
        option.targetField = FieldOr(fields, 5);
        bool valid = !option.key.empty();
        if (!option.targetField.empty()) {
            option.targetDir = TargetFor(defaultTarget, option.targetField);
            valid = valid && !option.targetDir.empty();
        }
        // An empty field takes the fallback, but text that is no number gives nothing and spoils
        // the line. A line with its last three fields empty therefore gets disk -1 and is neither
        // selected nor installable.
        const auto number = [&](std::size_t index, int fallback) -> std::optional<int> {
            const std::string text = FieldOr(fields, index);
            return text.empty() ? std::optional<int>(fallback) : ParseNumber(text);
        };
        const auto disk = number(6, -1);
        const auto selected = number(7, 0);
        const auto installable = number(8, 0);
        if (!valid || !disk || !selected || !installable) {
            ShowMessage(Format("readSection:SetupGetLineText error- Sect:%s,Line:%u",
                               std::string(kOptionsMenu).c_str(), unsigned(line.number)));
            break;
        }
        option.diskNumber = *disk;
        option.selected = *selected == 1;
        // An option that is already installed is not offered again, whatever its own flag says.
        option.installable = *installable == 1 && !installedKeys.count(option.key);
        options.push_back(std::move(option));
    }
    return options;
}

// Moves options that were already read to another default target, in place. An option with no
// folder stays without one.
void Retarget(std::vector<SetupOption>& options, const fs::path& defaultTarget) {
    for (SetupOption& option : options) {
        if (option.IsRoot()) {
            option.targetDir = defaultTarget;
        } else if (!option.targetDir.empty()) {
            option.targetDir = defaultTarget / option.targetDir.filename();
        }
    }
}

// The two lists grow in step, so one index gives a file and its size. Both are emptied first,
// which lets the same option be read again. After false they may hold only part of the files.
bool ReadCopyFiles(const InfFile& inf, SetupOption& option) {
    option.copyFiles.clear();
    option.copySizes.clear();
    const auto list = inf.Value(option.sectionName, "CopyFiles");
    if (!list) {
        ShowMessage(Format("Invalid %s section,CopyFiles key.Error:#%u ",
                           option.sectionName.c_str(), kNotFound));
        return false;
    }
    for (const std::string& name : SplitFields(*list, ",")) {
        if (name.empty()) {
            continue;
        }
        const InfSection* section = inf.Section(name);
        if (!section) {
            ShowMessage(Format("readInstlSection:SetupGetLineByIndex error- Sect:%s,Line:%u",
                               name.c_str(), 0u));
            return false;
        }
        for (const InfLine& line : section->lines) {
            const auto fields = SplitFields(line.text, ",");
            const std::string file = FieldOr(fields, 0);
            const auto size = ParseCount(FieldOr(fields, 1));
            // A size of 4294967295 is accepted, 4294967296 is not.
            if (file.empty() || !size || *size > kMaxFileSize) {
                ShowMessage(Format("readInstlSection:SetupGetStringField error- Sect:%s,Line:%u",
                                   name.c_str(), unsigned(line.number)));
                return false;
            }
            option.copyFiles.push_back(file);
            option.copySizes.push_back(*size);
        }
    }
    return true;
}

std::optional<std::vector<CabinetRef>> ReadProdCab(const InfFile& inf) {
    const auto list = inf.Value(kProductDefaults, "PRODCAB");
    std::vector<CabinetRef> cabinets;
    if (list) {
        for (const std::string& item : SplitFields(*list, ",")) {
            // The last percent sign splits the item: "DATA.CAB%2" is cabinet DATA.CAB on disk 2,
            // and "A%B%3" is A%B on disk 3.
            const std::size_t percent = item.rfind('%');
            const auto disk = percent == std::string::npos
                                  ? std::nullopt
                                  : ParseNumber(std::string_view(item).substr(percent + 1));
            // One item without a disk number or a name empties the whole list, so it ends in the
            // same report as a missing key.
            if (!disk || percent == 0) {
                cabinets.clear();
                break;
            }
            cabinets.push_back(CabinetRef{item.substr(0, percent), *disk});
        }
    }
    if (cabinets.empty()) {
        ShowMessage("GetProdCabArray:Invalid [Product Defaults] section,PRODCAB key.");
        ShowMessage("Invalid [Product Defaults] section,PRODCAB key.");
        return std::nullopt;
    }
    return cabinets;
}

// A missing section is not reported; it looks the same as one without names.
std::vector<std::string> ReadProductMembers(const InfFile& inf) {
    std::vector<std::string> members;
    if (const InfSection* section = inf.Section(kProductMembers)) {
        for (const InfLine& line : section->lines) {
            std::string name = FieldOr(SplitFields(line.text, ","), 0);
            if (!name.empty()) {
                members.push_back(std::move(name));
            }
        }
    }
    return members;
}

// The first match wins when a number repeats. The pointer goes into disks and lasts only until
// that vector is changed or destroyed.
const DiskEntry* FindDisk(const std::vector<DiskEntry>& disks, int number) {
    for (const DiskEntry& disk : disks) {
        if (disk.number == number) {
            return &disk;
        }
    }
    return nullptr;
}

const DiskEntry* FindDiskByName(const std::vector<DiskEntry>& disks, std::string_view name) {
    for (const DiskEntry& disk : disks) {
        if (SameText(disk.name, name)) {
            return &disk;
        }
    }
    return nullptr;
}

} // namespace voltaria::setup
