/*
 * Parses INF text into sections of lines and offers the small text helpers used on them. Load
 * reads a file and hands it to Parse, which cuts comments and splits lines at the first equals
 * sign, both only outside quotes; Section and Value then look things up without regard to case. A
 * stored value keeps its quotes until Value or SplitFields removes them, so that separators inside
 * quotes survive until the fields are split.
 */
#include "voltaria/setup/inffile.h"

#include "voltaria/setup/safepath.h"

#include <algorithm>
#include <charconv>

namespace voltaria::setup {
namespace {

char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool IsBlank(char c) {
    // The carriage return is here so that lines ending in CR LF lose it in Trim.
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A field without its quotes: "a""b" becomes a"b; text outside quotes stays.
std::string Unquote(std::string_view field) {
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '"') {
            out += c;
        } else if (quoted && i + 1 < field.size() && field[i + 1] == '"') {
            out += '"';
            ++i;
        } else {
            quoted = !quoted;
        }
    }
    return out;
}

// The position of the first character of chars outside quotes, or npos.
std::size_t FindOutsideQuotes(std::string_view text, std::string_view chars) {
    // A doubled quote flips the state twice and so leaves it unchanged, which agrees with Unquote.
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (!quoted && chars.find(text[i]) != std::string_view::npos) {
            return i;
        }
    }
    return std::string_view::npos;
}

} // namespace

bool SameText(std::string_view a, std::string_view b) {
    // Folds ASCII letters alone, whatever the locale; other bytes must be equal. The sizes are
    // compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string ToUpper(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'a' && c <= 'z') {
            c = char(c - 'a' + 'A');
        }
    }
    return out;
}

bool IsNone(std::string_view field) {
    return Trim(field) == "~";
}

std::vector<std::string> SplitFields(std::string_view text, std::string_view separators) {
    std::vector<std::string> fields;
    if (Trim(text).empty()) {
        return fields;
    }
    for (;;) {
        const std::size_t at = FindOutsideQuotes(text, separators);
        // The text a,"b,c", gives a, then b,c, then an empty field: a separator at the end still
        // opens one. Blank text gives no field at all.
        fields.push_back(Unquote(Trim(text.substr(0, at))));
        if (at == std::string_view::npos) {
            break;
        }
        text.remove_prefix(at + 1);
    }
    return fields;
}

std::string FieldOr(const std::vector<std::string>& fields, std::size_t index) {
    if (index >= fields.size() || IsNone(fields[index])) {
        return {};
    }
    return fields[index];
}

std::optional<unsigned long long> ParseCount(std::string_view text) {
    text = Trim(text);
    unsigned long long value = 0;
    // from_chars takes neither a sign nor blanks here, and it reports overflow; the test on end
    // refuses trailing text such as 12a.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

bool InfFile::Load(const std::filesystem::path& path) {
    path_ = path;
    // Cleared before reading, so that a failed Load leaves no sections of an earlier file.
    sections_.clear();
    // An INF of the media is a few kilobytes; a name that leads to a FIFO,
    // a device or a huge file is refused rather than waited on or read.
    constexpr std::size_t kMaxInfBytes = 16u << 20;
    std::string text;
    if (!ReadMediaFile(path, kMaxInfBytes, text, lastError_)) {
        return false;
    }
    Parse(text);
    return true;
}

void InfFile::Parse(std::string_view text) {
    sections_.clear();
    InfSection* current = nullptr;
    int number = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank and comment lines are skipped, so the number is that of the line in
        // the file, starting from 1.
        ++number;
        line = Trim(line.substr(0, FindOutsideQuotes(line, ";")));
        if (line.empty()) {
            continue;
        }
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // [Files] gives Files, and so does [Files without its closing bracket; what follows
            // the bracket is ignored.
            const std::string name(Trim(
                line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1)));
            auto it = std::find_if(sections_.begin(), sections_.end(),
                                   [&](const InfSection& s) { return SameText(s.name, name); });
            if (it == sections_.end()) {
                sections_.push_back(InfSection{name, {}});
                // Set anew after each push_back, which may move the sections already there.
                current = &sections_.back();
            } else {
                current = &*it; // a section written twice continues
            }
            continue;
        }
        if (!current) {
            continue; // lines before the first section belong to none
        }
        InfLine entry;
        entry.text = std::string(line);
        entry.number = number;
        const std::size_t equals = FindOutsideQuotes(line, "=");
        if (equals != std::string_view::npos) {
            entry.key = Unquote(Trim(line.substr(0, equals)));
            entry.value = std::string(Trim(line.substr(equals + 1)));
        } else {
            entry.value = entry.text;
        }
        current->lines.push_back(std::move(entry));
    }
}

const InfSection* InfFile::Section(std::string_view name) const {
    auto it = std::find_if(sections_.begin(), sections_.end(),
                           [&](const InfSection& s) { return SameText(s.name, name); });
    return it == sections_.end() ? nullptr : &*it;
}

std::optional<std::string> InfFile::Value(std::string_view section, std::string_view key) const {
    const InfSection* s = Section(section);
    if (!s) {
        return std::nullopt;
    }
    for (const InfLine& line : s->lines) {
        // The first match wins; lines without a key, such as plain list entries, are passed over.
        if (!line.key.empty() && SameText(line.key, key)) {
            return Unquote(line.value);
        }
    }
    return std::nullopt;
}

} // namespace voltaria::setup
