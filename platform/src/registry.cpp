/*
 * Keeps a registry of keys and named values in one ini file per hive, with the whole key path as
 * the section name. Reads and changes reach the file through Store, which opens it on first use
 * and reads it again when its stamp shows that it has changed on disk. Outside a batch a change is
 * written at once. Between BeginBatch and CommitBatch the stores hold the changes in memory, and
 * the files on disk are not looked at again until the commit.
 */
#include "voltaria/platform/registry.h"

#include "voltaria/platform/settings.h"

#include <algorithm>
#include <cstdlib>

#include <sys/stat.h>

namespace voltaria::platform {
namespace {

namespace fs = std::filesystem;

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return Lower(a) == Lower(b); });
}

bool SameNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// Keys are written without a backslash at either end.
std::string_view TrimKey(std::string_view key) {
    while (!key.empty() && key.front() == '\\') {
        key.remove_prefix(1);
    }
    while (!key.empty() && key.back() == '\\') {
        key.remove_suffix(1);
    }
    return key;
}

// The settings store refuses empty names, so the unnamed value of a key goes under
// kRegDefaultValue.
std::string_view ValueName(std::string_view name) {
    return name.empty() ? kRegDefaultValue : name;
}

// The key itself or one of its sub-keys.
bool IsInTree(std::string_view section, std::string_view key) {
    // The backslash test keeps neighbours apart: for the key "Soft", "soft\A" is in the tree but
    // "Software" is not.
    return SameNoCase(section, key) || (StartsWithNoCase(section, key) &&
                                        section.size() > key.size() && section[key.size()] == '\\');
}

} // namespace

Registry::Registry(fs::path root) : root_(std::move(root)) {}

fs::path Registry::DefaultRoot() {
    const char* root = std::getenv(std::string(kRegistryRootVariable).c_str());
    // A relative path is passed over, since it would name another folder whenever the working
    // directory changes.
    if (root && *root && fs::path(root).is_absolute()) {
        return root;
    }
    return SettingsStore::ConfigFolder() / kSettingsMaker / "registry";
}

std::string_view Registry::HiveName(RegHive hive) {
    switch (hive) {
    case RegHive::ClassesRoot:
        return "HKEY_CLASSES_ROOT";
    case RegHive::CurrentUser:
        return "HKEY_CURRENT_USER";
    case RegHive::LocalMachine:
        break;
    }
    return "HKEY_LOCAL_MACHINE";
}

fs::path Registry::HiveFile(RegHive hive) const {
    return root_ / (std::string(HiveName(hive)) + ".ini");
}

Registry::Stamp Registry::StampOf(const fs::path& file) {
    struct stat info {};
    Stamp stamp;
    // A missing file leaves exists unset, so a file that appears or vanishes also changes the
    // stamp.
    if (::stat(file.c_str(), &info) == 0) {
        stamp.exists = true;
        stamp.device = info.st_dev;
        stamp.inode = info.st_ino;
        stamp.size = static_cast<unsigned long long>(info.st_size);
        stamp.seconds = info.st_mtim.tv_sec;
        stamp.nanoseconds = info.st_mtim.tv_nsec;
    }
    return stamp;
}

// The returned reference holds until the next call for the same hive, which may replace the store.
SettingsStore& Registry::Store(RegHive hive) const {
    Hive& h = hives_[static_cast<std::size_t>(hive)];
    if (h.store && h.store->IsHeld()) {
        return *h.store; // changes of our own wait in memory
    }
    const fs::path file = HiveFile(hive);
    // Taken before the file is read. If the file changes in between, the older stamp no longer
    // matches and the next call reads it again.
    const Stamp now = StampOf(file);
    if (!h.store || !(h.stamp == now)) {
        h.store.emplace(file);
        h.stamp = now;
    }
    return *h.store;
}

// After a change: in a batch the store holds it; otherwise it was written,
// and the file as it is now is the one the store knows.
bool Registry::Written(RegHive hive) {
    if (!batch_) {
        // Without the new stamp the next call would take our own write for a foreign change and
        // read the file again.
        hives_[static_cast<std::size_t>(hive)].stamp = StampOf(HiveFile(hive));
    }
    return true;
}

std::optional<std::string> Registry::Get(RegHive hive, std::string_view key,
                                         std::string_view name) const {
    return Store(hive).GetString(TrimKey(key), ValueName(name));
}

bool Registry::Set(RegHive hive, std::string_view key, std::string_view name,
                   std::string_view value) {
    // Checked after trimming, so a key made of backslashes alone is refused as well.
    if (TrimKey(key).empty()) {
        lastError_ = "a value needs a key";
        return false;
    }
    SettingsStore& store = Store(hive);
    if (!store.SetString(TrimKey(key), ValueName(name), value)) {
        lastError_ = store.LastError();
        return false;
    }
    return Written(hive);
}

bool Registry::DeleteValue(RegHive hive, std::string_view key, std::string_view name) {
    SettingsStore& store = Store(hive);
    if (!store.Remove(TrimKey(key), ValueName(name))) {
        lastError_ = store.LastError();
        return false;
    }
    return Written(hive);
}

void Registry::BeginBatch() {
    batch_ = true;
    for (RegHive hive : {RegHive::ClassesRoot, RegHive::CurrentUser, RegHive::LocalMachine}) {
        // Store loads the hive first if need be, so the held changes start from the file as it is
        // now.
        Store(hive).Hold();
    }
}

bool Registry::CommitBatch() {
    batch_ = false;
    bool ok = true;
    for (RegHive hive : {RegHive::ClassesRoot, RegHive::CurrentUser, RegHive::LocalMachine}) {
        Hive& h = hives_[static_cast<std::size_t>(hive)];
        // Flush comes before the test of ok, so the later hives are still written and released
        // after a failure. The first error is the one kept.
        if (h.store && !h.store->Flush() && ok) {
            lastError_ = h.store->LastError();
            ok = false;
        }
        // Needed after a failed flush too, because the store has then read the file back.
        h.stamp = StampOf(HiveFile(hive));
    }
    return ok;
}

bool Registry::KeyExists(RegHive hive, std::string_view key) const {
    key = TrimKey(key);
    // A key exists through its values: one value in "A\B" is enough for "A" to exist.
    const auto sections = Store(hive).SectionNames();
    return std::any_of(sections.begin(), sections.end(),
                       [&](const std::string& s) { return IsInTree(s, key); });
}

std::vector<std::string> Registry::SubKeys(RegHive hive, std::string_view key) const {
    key = TrimKey(key);
    std::vector<std::string> names;
    for (const std::string& section : Store(hive).SectionNames()) {
        if (!IsInTree(section, key) || SameNoCase(section, key)) {
            continue;
        }
        // For the key "A" the section "A\B\C" leaves "B\C", and the child is "B".
        std::string_view rest = std::string_view(section).substr(key.empty() ? 0 : key.size() + 1);
        const std::string child(rest.substr(0, rest.find('\\')));
        // "A\B" and "A\b\C" name the same child, which is listed once in the spelling met first.
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return SameNoCase(n, child); })) {
            names.push_back(child);
        }
    }
    return names;
}

bool Registry::DeleteTree(RegHive hive, std::string_view key) {
    key = TrimKey(key);
    if (key.empty()) {
        lastError_ = "refusing to delete a whole hive";
        return false;
    }
    SettingsStore& store = Store(hive);
    // The names are a copy, so sections may be removed while the loop runs.
    for (const std::string& section : store.SectionNames()) {
        if (IsInTree(section, key) && !store.RemoveSection(section)) {
            lastError_ = store.LastError();
            return false;
        }
    }
    return Written(hive);
}

} // namespace voltaria::platform
