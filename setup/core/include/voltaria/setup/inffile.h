// The INF reader: sections of lines, each line with an optional key and its
// fields.
//
// A line is "[section]", "key = value" or a plain value; ";" outside double
// quotes starts a comment. Inside double quotes separators and ";" are plain
// characters and "" stands for one quote. Names of sections and keys are
// found without regard to ASCII case.
//
// Fields are split at every separator: an empty field between two others is
// kept (", ," is three fields), so later fields never move forward. A field
// "~" means "none" where a place must be kept (IsNone).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltaria::setup {

struct InfLine {
    std::string key;   // empty when the line has no "="
    std::string text;  // the whole line without comment, quotes kept
    std::string value; // after "=" (the whole text when there is no key)
    int number = 0;    // 1-based line number in the file, for messages
};

struct InfSection {
    std::string name;
    std::vector<InfLine> lines;
};

class InfFile {
public:
    // False when the file cannot be read; LastError says why.
    bool Load(const std::filesystem::path& path);
    void Parse(std::string_view text);

    const InfSection* Section(std::string_view name) const;
    // The value of the first line with that key, unquoted and trimmed.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    const std::string& LastError() const { return lastError_; }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::vector<InfSection> sections_;
    std::string lastError_;
};

// Splits at every character of separators outside quotes; each field is
// trimmed and unquoted. An empty text gives no field.
std::vector<std::string> SplitFields(std::string_view text, std::string_view separators);
// The field at a 0-based place, or empty when the line is shorter or the
// field is "~".
std::string FieldOr(const std::vector<std::string>& fields, std::size_t index);
bool IsNone(std::string_view field);
bool SameText(std::string_view a, std::string_view b);
std::string ToUpper(std::string_view text);

// A decimal number without sign, or nothing (empty, other characters, or
// more than fits).
std::optional<unsigned long long> ParseCount(std::string_view text);

} // namespace voltaria::setup
