/*
 * Edits the text of a default-applications list so that a MIME type opens with a given desktop
 * entry, or no longer does. The two text functions split the text into lines, follow whether the
 * current line is in the default section, and join the lines again, so a line they do not touch
 * keeps its exact bytes. The two file functions hand one of them as a callback to a shared step
 * that reads the file, applies the change and writes the result back. Errors come back as false
 * with a message in the error argument.
 */
#include "voltaria/setup/mimeapps.h"

#include "voltaria/platform/atomicfile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

namespace voltaria::setup {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kSection = "[Default Applications]";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// Lines with their ends, so that joining them gives the text back.
std::vector<std::string> Lines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        // The last line may lack its '\n': "a\nb" gives "a\n" and "b", while "a\n" gives one line
        // and no empty one after it.
        const std::size_t end = text.find('\n');
        const std::size_t take = end == std::string_view::npos ? text.size() : end + 1;
        lines.emplace_back(text.substr(0, take));
        text.remove_prefix(take);
    }
    return lines;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
    }
    return text;
}

bool IsHeader(std::string_view line) {
    line = Trim(line);
    return !line.empty() && line.front() == '[';
}

// The value of a "type=value" line of that type, or nothing.
std::optional<std::string_view> ValueFor(std::string_view line, std::string_view mimeType) {
    // The first '=' splits the line. A commented line such as "#a/b=x" does not match a/b, because
    // the '#' stays part of its key.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || Trim(line.substr(0, eq)) != mimeType) {
        return std::nullopt;
    }
    return Trim(line.substr(eq + 1));
}

bool ReadText(const fs::path& file, std::string& text, bool& exists, std::string& error) {
    std::error_code ec;
    exists = fs::exists(file, ec);
    // A missing file is a success with exists false and text left as it was; the caller decides
    // whether that matters.
    if (!exists) {
        return true;
    }
    std::ifstream in(file, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    // An empty file sets the fail bit of the string stream, not of in, so it counts as read. A
    // file that could not be opened does fail here.
    if (!in) {
        error = "cannot read " + file.string();
        return false;
    }
    text = all.str();
    return true;
}

bool WriteText(const fs::path& file, const std::string& text, std::string& error) {
    std::error_code ec;
    // The result in ec is not looked at: without the folder the write below fails and supplies the
    // reason.
    fs::create_directories(file.parent_path(), ec);
    std::string why;
    if (!platform::WriteFileAtomically(file, text, &why)) {
        error = file.string() + ": " + why;
        return false;
    }
    return true;
}

// Reads the list, changes its text and writes it back when the change did
// something; a missing list is made only when create is set.
template <typename Change>
bool ChangeList(const fs::path& list, bool create, Change change, std::string& error) {
    std::string text;
    bool exists = false;
    if (!ReadText(list, text, exists, error)) {
        return false;
    }
    if (!exists && !create) {
        return true;
    }
    const std::string changed = change(text);
    // An existing list that comes out the same is a success without a write. A missing one that
    // may be created is written whatever the change returned.
    return (exists && changed == text) || WriteText(list, changed, error);
}

} // namespace

std::string WithDefaultHandler(std::string_view text, std::string_view mimeType,
                               std::string_view entry) {
    std::vector<std::string> lines = Lines(text);
    const std::string ours = std::string(mimeType) + "=" + std::string(entry) + "\n";
    bool inSection = false;
    // One past the last valid insert position, so it doubles as the mark for "no section seen
    // yet".
    std::size_t sectionEnd = lines.size() + 1; // after the last line of the first section
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (IsHeader(lines[i])) {
            const bool was = inSection;
            inSection = Trim(lines[i]) == kSection;
            if (inSection && sectionEnd > lines.size()) {
                sectionEnd = i + 1;
            }
            // The first section has ended without a line for the type, so the new line goes into
            // it and later sections are not searched.
            if (was && !inSection) {
                break;
            }
            continue;
        }
        if (!inSection) {
            continue;
        }
        // Blank lines do not move the insert position. With the header, one entry, a blank line
        // and another header, it stays 2, so the new line lands right below the entry and the
        // blank line still separates the sections.
        if (!Trim(lines[i]).empty()) {
            sectionEnd = i + 1;
        }
        if (const auto value = ValueFor(lines[i], mimeType)) {
            // A line that already names the entry keeps its spacing, which lets ChangeList see
            // equal text and skip the write. Any other value, a longer list included, is replaced
            // whole.
            if (*value != entry) {
                lines[i] = ours;
            }
            return Join(lines);
        }
    }
    if (sectionEnd <= lines.size()) {
        // The last line of the file may have no '\n'; without one the new line would be glued onto
        // it.
        if (sectionEnd > 0 && !lines[sectionEnd - 1].empty() &&
            lines[sectionEnd - 1].back() != '\n') {
            lines[sectionEnd - 1] += '\n';
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd), ours);
        return Join(lines);
    }
    std::string out(text);
    if (!out.empty() && out.back() != '\n') {
        out += '\n';
    }
    if (!out.empty()) {
        out += '\n';
    }
    return out + std::string(kSection) + "\n" + ours;
}

// Goes through each default section, not just the first, and drops a line for the type when its
// value is this entry alone, with or without a closing semicolon. A line naming another program,
// or several, stays, and so does the header of a section that becomes empty.
std::string WithoutDefaultHandler(std::string_view text, std::string_view mimeType,
                                  std::string_view entry) {
    std::vector<std::string> lines = Lines(text);
    std::vector<std::string> kept;
    bool inSection = false;
    const std::string withSemicolon = std::string(entry) + ";";
    for (const std::string& line : lines) {
        if (IsHeader(line)) {
            inSection = Trim(line) == kSection;
        } else if (inSection) {
            const auto value = ValueFor(line, mimeType);
            if (value && (*value == entry || *value == withSemicolon)) {
                continue;
            }
        }
        kept.push_back(line);
    }
    return Join(kept);
}

bool SetDefaultHandler(const fs::path& list, std::string_view mimeType, std::string_view entry,
                       std::string& error) {
    return ChangeList(
        list, true,
        [&](std::string_view text) { return WithDefaultHandler(text, mimeType, entry); }, error);
}

bool RemoveDefaultHandler(const fs::path& list, std::string_view mimeType, std::string_view entry,
                          std::string& error) {
    return ChangeList(
        list, false,
        [&](std::string_view text) { return WithoutDefaultHandler(text, mimeType, entry); }, error);
}

} // namespace voltaria::setup
