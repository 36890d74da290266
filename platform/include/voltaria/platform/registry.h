// The registry of the setup program: hives kept as INI files under one root.
//
// Each hive is one file, <root>/<hive name>.ini. A key is a section named by
// its full path with backslashes ("SOFTWARE\Ohmlab\VOLTSTU"); its values are
// the section's entries, the unnamed default value under the name "@". Names
// are found without regard to ASCII case and written as given, as the
// registry does. A key exists while it or one of its sub-keys holds a value.
//
// The root is a setting: $VOLTARIA_REGISTRY_ROOT when set to an absolute
// path, otherwise <config>/Ohmlab/registry (see SettingsStore::ConfigFolder).
// Tests and trial installations point it at a folder of their own.
//
// A hive is read once and kept; it is read again only when its file has
// changed on disk since. Between BeginBatch and CommitBatch changes are
// kept in memory and each changed hive is written once at the end, so an
// installation's record of thousands of files costs one write.
#pragma once

#include "voltaria/platform/export.h"
#include "voltaria/platform/settings.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltaria::platform {

enum class RegHive { ClassesRoot, CurrentUser, LocalMachine };

inline constexpr std::string_view kRegistryRootVariable = "VOLTARIA_REGISTRY_ROOT";
// The name the default value is kept under.
inline constexpr std::string_view kRegDefaultValue = "@";

class VOLTPLATFORM_API Registry {
public:
    explicit Registry(std::filesystem::path root);
    static std::filesystem::path DefaultRoot();

    const std::filesystem::path& Root() const { return root_; }
    std::filesystem::path HiveFile(RegHive hive) const;
    static std::string_view HiveName(RegHive hive);

    // An empty name reads or writes the default value.
    std::optional<std::string> Get(RegHive hive, std::string_view key, std::string_view name) const;
    bool Set(RegHive hive, std::string_view key, std::string_view name, std::string_view value);
    bool DeleteValue(RegHive hive, std::string_view key, std::string_view name);

    bool KeyExists(RegHive hive, std::string_view key) const;
    // The names of the direct sub-keys, in the order they were first written.
    std::vector<std::string> SubKeys(RegHive hive, std::string_view key) const;
    // Removes the key with every sub-key; a key that is not there is no error.
    bool DeleteTree(RegHive hive, std::string_view key);

    // Changes wait in memory until CommitBatch, which writes every changed
    // hive once; false (and the hives read again from disk) when a write
    // failed.
    void BeginBatch();
    bool CommitBatch();

    // Why the last call failed, for a message.
    const std::string& LastError() const { return lastError_; }

private:
    // What tells a file apart from the one read before.
    struct Stamp {
        unsigned long long device = 0, inode = 0, size = 0;
        long long seconds = 0, nanoseconds = 0;
        bool exists = false;
        bool operator==(const Stamp&) const = default;
    };
    struct Hive {
        std::optional<SettingsStore> store;
        Stamp stamp;
    };
    static Stamp StampOf(const std::filesystem::path& file);
    SettingsStore& Store(RegHive hive) const;
    bool Written(RegHive hive);

    std::filesystem::path root_;
    mutable std::array<Hive, 3> hives_;
    bool batch_ = false;
    mutable std::string lastError_;
};

} // namespace voltaria::platform
