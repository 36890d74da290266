// Per-user settings in an INI file.
//
// The simulator's settings live in <config>/Ohmlab/VLS/VOLTSTU.ini, where
// <config> is $XDG_CONFIG_HOME (when set to an absolute path) or ~/.config.
// The setup program keeps its hives as INI files of the same form.
//
// Section and value names are written exactly as given and found without
// regard to ASCII case, as the registry finds them; setting a value that
// exists under another spelling keeps the stored spelling. Values are text;
// integers are written in decimal. A value with control characters, blanks at
// either end or a leading double quote is written quoted with backslash
// escapes; every other value, backslashes included, is written as it is.
//
// Every change is written at once to a temporary file beside the settings
// file, flushed to disk and renamed over it, so the file on disk is always
// either the old or the new one. A file that cannot be parsed is read as far
// as it makes sense (unreadable lines are skipped); it is kept as
// "<file>.bak" when it is first rewritten.
#pragma once

#include "voltaria/platform/export.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltaria::platform {

// The three levels of the simulator's settings path.
inline constexpr std::string_view kSettingsMaker = "Ohmlab";
inline constexpr std::string_view kSettingsProduct = "VLS";
inline constexpr std::string_view kSettingsProgram = "VOLTSTU";

// The simulator's section and values.
inline constexpr std::string_view kSettingsSection = "Settings";
inline constexpr std::string_view kLastXresValue = "lastXres";
inline constexpr std::string_view kLastYresValue = "lastYres";
inline constexpr std::string_view kMsgSplashValue = "MsgSplash";

// The recent-file list: values "File1" to "File4" of this section.
inline constexpr std::string_view kRecentFileSection = "Recent File List";
inline constexpr std::string_view kRecentFileEntry = "File";
inline constexpr std::size_t kRecentFileCount = 4;

class VOLTPLATFORM_API SettingsStore {
public:
    // Opens the settings file at that path and reads it; a missing file is an
    // empty store (nothing is created until the first change).
    explicit SettingsStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME when absolute, else $HOME/.config (the password
    // database's home when HOME is not set).
    static std::filesystem::path ConfigFolder();
    // <config>/<maker>/<product>/<program>.ini
    static std::filesystem::path PathFor(std::string_view maker, std::string_view product,
                                         std::string_view program);
    // The simulator's own store.
    static SettingsStore ForSimulator();

    const std::filesystem::path& FilePath() const { return file_; }

    // Reads the file again, dropping unsaved state (there is none: changes
    // are written at once). False when the file exists but cannot be read;
    // the store is then empty and refuses to write, so the file is not
    // replaced by what little is known of it.
    bool Reload();
    // True when the last read skipped lines it could not make sense of.
    bool IsDamaged() const { return damaged_; }
    // The reason of the last failure, for a message.
    const std::string& LastError() const { return lastError_; }

    std::optional<std::string> GetString(std::string_view section, std::string_view name) const;
    std::string GetString(std::string_view section, std::string_view name,
                          std::string_view fallback) const;
    // The fallback also when the value is not a whole decimal number that
    // fits an int.
    int GetInt(std::string_view section, std::string_view name, int fallback) const;

    // False (and nothing changed, in memory or on disk) when a name is not
    // valid or the file cannot be written. Valid names are not empty, hold no
    // control character and no blank at either end; a section name may not
    // hold ']' and a value name may not hold '=' nor start with '[', ';' or
    // '#'.
    bool SetString(std::string_view section, std::string_view name, std::string_view value);
    bool SetInt(std::string_view section, std::string_view name, int value);
    // Removing what is not there succeeds without writing.
    bool Remove(std::string_view section, std::string_view name);
    bool RemoveSection(std::string_view section);

    // While held, changes stay in memory and Flush writes them in one go
    // (a record of thousands of values is one write, not thousands). A
    // change that fails leaves the store as it was; a failed Flush reads the
    // file again, so what is kept matches the disk.
    void Hold() { held_ = true; }
    bool Flush();
    bool IsHeld() const { return held_; }

    std::vector<std::string> SectionNames() const;
    std::vector<std::string> ValueNames(std::string_view section) const;

    // An ordered list kept as values <entry>1 .. <entry>N of a section: the
    // values in order, stopping at the first one missing or empty.
    std::vector<std::string> GetList(std::string_view section, std::string_view entry,
                                     std::size_t maxCount) const;
    // Writes the first maxCount items as <entry>1.., removes the entries
    // after them up to maxCount, in one write.
    bool SetList(std::string_view section, std::string_view entry, std::size_t maxCount,
                 const std::vector<std::string>& items);

    struct Value {
        std::string name;
        std::string text;
    };
    struct Section {
        std::string name;
        std::vector<Value> values;
    };

private:
    bool Commit(std::vector<Section> sections);
    // Applies an edit to the sections: in place while held, otherwise to a
    // copy that is written at once. The edit answers false when it changed
    // nothing.
    template <typename Edit> bool Change(Edit edit);

    std::filesystem::path file_;
    std::vector<Section> sections_;
    bool readable_ = true;
    bool damaged_ = false;
    bool held_ = false;
    bool pending_ = false;
    std::string lastError_;
};

// The File menu's list of the last lessons, most recent first, without
// duplicates.
class VOLTPLATFORM_API RecentFileList {
public:
    explicit RecentFileList(std::size_t capacity = kRecentFileCount,
                            std::string_view section = kRecentFileSection,
                            std::string_view entry = kRecentFileEntry);

    void Load(const SettingsStore& store);
    bool Save(SettingsStore& store) const;

    // Puts a path first, removing an equal entry and whatever no longer fits.
    void Add(const std::string& path);
    void Remove(const std::string& path);
    const std::vector<std::string>& Entries() const { return entries_; }
    std::size_t Capacity() const { return capacity_; }

private:
    std::size_t capacity_;
    std::string section_;
    std::string entry_;
    std::vector<std::string> entries_;
};

} // namespace voltaria::platform
