/*
 * Turns a name written with either kind of slash, and perhaps a drive letter, into the path of an
 * entry that exists on disk, whatever the case of its letters. ResolvePath first gathers a flat
 * list of components, from the base folder if the name is relative and then from the name, with
 * the dots already applied. It then walks down from the root and asks FindEntry at each level
 * which entry is meant. Nothing is remembered between calls.
 */
#include "voltaria/platform/paths.h"

#include <QFile>

#include <string>
#include <system_error>
#include <vector>

#include <dirent.h>
#include <sys/stat.h>

namespace voltaria::platform {
namespace {

namespace fs = std::filesystem;

bool IsSeparator(QChar c) {
    return c == u'/' || c == u'\\';
}

bool HasDrivePrefix(const QString& name) {
    if (name.size() < 2 || name.at(1) != u':') {
        return false;
    }
    const char16_t c = name.at(0).unicode();
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Appends the components of a name, applying "." and ".." on the way.
void AppendComponent(std::vector<std::string>& components, std::string component) {
    if (component.empty() || component == ".") {
        return;
    }
    if (component == "..") {
        // At the root there is nothing left to drop, so "/../a" ends up as "/a".
        if (!components.empty()) {
            components.pop_back();
        }
        return;
    }
    components.push_back(std::move(component));
}

bool Qualifies(const fs::path& entry, bool mustBeFolder) {
    // stat follows links, so a link to a folder counts as a folder and a dangling link does not
    // qualify.
    struct stat info {};
    if (::stat(entry.c_str(), &info) != 0) {
        return false;
    }
    return !mustBeFolder || S_ISDIR(info.st_mode);
}

// The entry of folder that component names, as described in the header.
std::optional<std::string> FindEntry(const fs::path& folder, const std::string& component,
                                     bool mustBeFolder) {
    if (Qualifies(folder / component, mustBeFolder)) {
        return component;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        return std::nullopt;
    }
    const QString wanted = QFile::decodeName(component.c_str());
    std::optional<std::string> best;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string entryName = entry->d_name;
        if (entryName == "." || entryName == "..") {
            continue;
        }
        // readdir promises no order, so the smallest qualifying name in byte order wins: "DATA"
        // comes before "Data".
        if (best && entryName >= *best) {
            continue;
        }
        if (QString::compare(QFile::decodeName(entryName.c_str()), wanted, Qt::CaseInsensitive) !=
            0) {
            continue;
        }
        if (Qualifies(folder / entryName, mustBeFolder)) {
            best = entryName;
        }
    }
    ::closedir(dir);
    return best;
}

} // namespace

bool IsLegalPathName(const QString& name) {
    if (name.trimmed().isEmpty()) {
        return false;
    }
    for (QChar c : name) {
        if (c.unicode() < 0x20) {
            return false;
        }
    }
    return true;
}

std::optional<fs::path> ResolvePath(const QString& name, const fs::path& base) {
    if (!IsLegalPathName(name)) {
        return std::nullopt;
    }
    QString text = name;
    // "C:\maps" goes on as the rooted "\maps", while "C:maps" becomes "maps" and is taken from the
    // base.
    if (HasDrivePrefix(text)) {
        text.remove(0, 2);
    }

    std::vector<std::string> components;
    if (text.isEmpty() || !IsSeparator(text.at(0))) {
        std::error_code ec;
        fs::path start = base;
        if (start.empty() || start.is_relative()) {
            const fs::path current = fs::current_path(ec);
            if (ec) {
                return std::nullopt;
            }
            start = current / start;
        }
        for (const fs::path& part : start.relative_path()) {
            AppendComponent(components, part.string());
        }
    }
    qsizetype begin = 0;
    // Runs one step past the end, so the last component is added even without a separator after
    // it.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsSeparator(text.at(i))) {
            AppendComponent(components,
                            QFile::encodeName(text.mid(begin, i - begin)).toStdString());
            begin = i + 1;
        }
    }

    fs::path resolved = "/";
    for (std::size_t i = 0; i < components.size(); ++i) {
        const bool last = i + 1 == components.size();
        // All but the last component must be folders, so a file "data" cannot hide a folder "Data"
        // when "DATA/x" is wanted.
        std::optional<std::string> entry = FindEntry(resolved, components[i], !last);
        if (!entry) {
            return std::nullopt;
        }
        resolved /= *entry;
    }
    return resolved;
}

} // namespace voltaria::platform
