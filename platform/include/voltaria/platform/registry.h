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
#pragma once

#include "voltaria/platform/export.h"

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

    // Why the last call failed, for a message.
    const std::string& LastError() const { return lastError_; }

private:
    std::filesystem::path root_;
    mutable std::string lastError_;
};

} // namespace voltaria::platform
