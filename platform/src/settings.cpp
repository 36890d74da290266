/*
 * Stores named text values in sections of an ini file and keeps a list of recent files on top of
 * that. Reload parses the file into sections_, and lookups are answered from memory. Edits go
 * through Change, which either commits a changed copy to disk at once or, while the store is held,
 * edits in memory until Flush. Format and Parse must agree, so names are checked before an edit
 * and awkward values are quoted. A file that could not be read is not written over, and one with
 * skipped lines is backed up before it is replaced.
 */
#include "voltaria/platform/settings.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::platform {
namespace {

namespace fs = std::filesystem;
using Section = SettingsStore::Section;
using Value = SettingsStore::Value;

char Lower(char c) {
    // Only ASCII letters are folded, whatever the locale; bytes above 0x7F must match exactly.
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsControl(char c) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters
    // without the cast.
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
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

bool IsValidName(std::string_view name) {
    // Parse trims names, so one with a blank at either end would not be found again after a
    // reload.
    if (name.empty() || IsBlank(name.front()) || IsBlank(name.back())) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), IsControl);
}

bool IsValidSectionName(std::string_view name) {
    return IsValidName(name) && name.find(']') == std::string_view::npos;
}

bool IsValidValueName(std::string_view name) {
    // Parse ends the name at the first equals sign, and takes a line with one of these first
    // characters for a header or a comment.
    return IsValidName(name) && name.find('=') == std::string_view::npos && name.front() != '[' &&
           name.front() != ';' && name.front() != '#';
}

bool NeedsQuotes(std::string_view value) {
    // An empty value is written as "name=" and reads back as empty.
    if (value.empty()) {
        return false;
    }
    // Quotes are used where Parse would otherwise trim blanks, take a leading quote for its own or
    // end the line early. Backslashes alone do not need them, so C:\maps is written as it stands.
    return value.front() == '"' || IsBlank(value.front()) || IsBlank(value.back()) ||
           std::any_of(value.begin(), value.end(), IsControl);
}

std::string Quote(std::string_view value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out = "\"";
    for (char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (IsControl(c)) {
                const auto byte = static_cast<unsigned char>(c);
                out += "\\x";
                // High half first: the byte 0x1B is written as \x1B.
                out += kHex[byte >> 4];
                out += kHex[byte & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The inside of a quoted value. An escape that makes no sense is kept as it
// stands, so a hand-edited file loses nothing.
std::string Unquote(std::string_view inside) {
    std::string out;
    for (std::size_t i = 0; i < inside.size(); ++i) {
        const char c = inside[i];
        // A backslash in last place has nothing to escape and is kept.
        if (c != '\\' || i + 1 == inside.size()) {
            out += c;
            continue;
        }
        const char next = inside[i + 1];
        switch (next) {
        case '\\':
            out += '\\';
            ++i;
            break;
        case '"':
            out += '"';
            ++i;
            break;
        case 'n':
            out += '\n';
            ++i;
            break;
        case 'r':
            out += '\r';
            ++i;
            break;
        case 't':
            out += '\t';
            ++i;
            break;
        case 'x':
            // Both hex digits must lie inside the text. "\x41" gives 4 * 16 + 1 = 65, the letter
            // A, while "\x4" stays as written.
            if (i + 3 < inside.size() && HexValue(inside[i + 2]) >= 0 &&
                HexValue(inside[i + 3]) >= 0) {
                out += char(HexValue(inside[i + 2]) * 16 + HexValue(inside[i + 3]));
                i += 3;
                break;
            }
            out += c;
            break;
        default:
            // Copies the backslash alone; the next round copies the character after it, so "\q"
            // stays "\q".
            out += c;
            break;
        }
    }
    return out;
}

// The pointer is good until a section is added or removed.
Section* FindSection(std::vector<Section>& sections, std::string_view name) {
    for (Section& s : sections) {
        if (SameName(s.name, name)) {
            return &s;
        }
    }
    return nullptr;
}

const Section* FindSection(const std::vector<Section>& sections, std::string_view name) {
    // The cast lets both forms share one search, which changes nothing.
    return FindSection(const_cast<std::vector<Section>&>(sections), name);
}

// The section of that name, appended when there is none yet.
Section& SectionFor(std::vector<Section>& sections, std::string_view name) {
    if (Section* s = FindSection(sections, name)) {
        return *s;
    }
    // Appending may move the other sections, so pointers to them taken earlier must not be used
    // afterwards.
    sections.push_back(Section{std::string(name), {}});
    return sections.back();
}

std::vector<Value>::iterator FindValue(Section& section, std::string_view name) {
    return std::find_if(section.values.begin(), section.values.end(),
                        [&](const Value& v) { return SameName(v.name, name); });
}

// Reads as much of the text as makes sense. Returns false when some line was
// skipped.
bool Parse(std::string_view text, std::vector<Section>& sections) {
    bool clean = true;
    Section* current = nullptr;
    // A skipped section header also skips its values: they must not land in
    // the section before it.
    bool inBadSection = false;
    // Editors on other systems like to start the file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") {
        text.remove_prefix(3);
    }
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line counts even when no line break follows it.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        line = Trim(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.find('\0') != std::string_view::npos) {
            clean = false;
            continue;
        }
        if (line.front() == '[') {
            // "[ Video ]" gives "Video". A header without its closing bracket gives an empty name,
            // which the next test refuses.
            const std::string_view name = line.back() == ']' && line.size() >= 2
                                              ? Trim(line.substr(1, line.size() - 2))
                                              : std::string_view{};
            if (!IsValidSectionName(name)) {
                clean = false;
                current = nullptr;
                inBadSection = true;
                continue;
            }
            inBadSection = false;
            // A header that comes twice continues the section already there, so the values of both
            // end up together.
            current = FindSection(sections, name);
            if (!current) {
                sections.push_back(Section{std::string(name), {}});
                current = &sections.back();
            }
            continue;
        }
        const auto equals = line.find('=');
        if (equals == std::string_view::npos || !current) {
            // Value lines under a bad header are dropped quietly, as the header has already made
            // the result false.
            if (!inBadSection || equals == std::string_view::npos) {
                clean = false;
            }
            continue;
        }
        // Only the first equals sign splits the line: "a=b=c" is the name "a" with the text "b=c".
        const std::string_view name = Trim(line.substr(0, equals));
        const std::string_view raw = Trim(line.substr(equals + 1));
        if (!IsValidValueName(name)) {
            clean = false;
            continue;
        }
        // The first of two equal names counts, as with the usual profile readers.
        if (FindValue(*current, name) != current->values.end()) {
            continue;
        }
        // A lone quote is too short to be a pair and stays part of the text.
        std::string value = raw.size() >= 2 && raw.front() == '"' && raw.back() == '"'
                                ? Unquote(raw.substr(1, raw.size() - 2))
                                : std::string(raw);
        current->values.push_back(Value{std::string(name), std::move(value)});
    }
    return clean;
}

std::string Format(const std::vector<Section>& sections) {
    std::string out;
    for (const Section& s : sections) {
        // A section whose last value was removed thus loses its header in the file. Comments are
        // not stored by Parse, so they are not written back either.
        if (s.values.empty()) {
            continue;
        }
        if (!out.empty()) {
            out += '\n';
        }
        out += '[';
        out += s.name;
        out += "]\n";
        for (const Value& v : s.values) {
            out += v.name;
            out += '=';
            out += NeedsQuotes(v.text) ? Quote(v.text) : v.text;
            out += '\n';
        }
    }
    return out;
}

// The error number is a parameter because callers may have to clean up first, which can change
// errno.
std::string ErrnoText(const std::string& what, const fs::path& path, int error) {
    return what + " " + path.string() + ": " + std::strerror(error);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        // write may take fewer bytes than it was given, so the loop goes on with the rest. On
        // failure errno is left for the caller.
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

// Replaces the file with the text in one rename; the old file is either
// fully there or fully replaced.
bool WriteAtomically(const fs::path& file, std::string_view text, bool keepBackup,
                     std::string& error) {
    std::error_code ec;
    fs::path target = file;
    if (fs::is_symlink(target, ec)) {
        // Replace the file the link points at and keep the link.
        const fs::path resolved = fs::weakly_canonical(target, ec);
        // A link that cannot be resolved is itself taken as the target.
        if (!ec) {
            target = resolved;
        }
    }
    // A bare file name has no parent path, but the temporary file and the sync below need a
    // folder.
    const fs::path folder = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    fs::create_directories(folder, ec);
    if (ec) {
        error = "cannot create the folder " + folder.string() + ": " + ec.message();
        return false;
    }
    // The temporary file lies beside the target because rename does not work across file systems.
    // mkstemp replaces the X characters in place, so temp then holds the real name.
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        error = ErrnoText("cannot create a temporary file in", folder, errno);
        return false;
    }
    struct stat old {};
    // mkstemp creates the file for its owner alone, so the old file's mode is carried over, or
    // 0644 is used for a new file.
    const mode_t mode = ::stat(target.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644;
    // The data must reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file. The chain stops at the first failure, so errno belongs to that step.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    // close can still report a write error. An earlier failure keeps its own error number.
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    // The copy has to come before the rename, while the old content is still under the target's
    // name.
    if (ok && keepBackup && ::access(target.c_str(), F_OK) == 0) {
        fs::copy_file(target, fs::path(target.string() + ".bak"),
                      fs::copy_options::overwrite_existing, ec);
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = ErrnoText("cannot write", target, failure);
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place here, so a folder that cannot be opened does not turn the
    // result into a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace

SettingsStore::SettingsStore(fs::path file) : file_(std::move(file)) {
    Reload();
}

// Tries XDG_CONFIG_HOME if it is absolute, then HOME, then the home folder in the user database,
// and last a folder under /tmp.
fs::path SettingsStore::ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute()) {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (home && *home) {
        return fs::path(home) / ".config";
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && *pw->pw_dir) {
        return fs::path(pw->pw_dir) / ".config";
    }
    return fs::path("/tmp") / ".config";
}

fs::path SettingsStore::PathFor(std::string_view maker, std::string_view product,
                                std::string_view program) {
    return ConfigFolder() / maker / product / (std::string(program) + ".ini");
}

SettingsStore SettingsStore::ForSimulator() {
    return SettingsStore(PathFor(kSettingsMaker, kSettingsProduct, kSettingsProgram));
}

bool SettingsStore::Reload() {
    // Starts from nothing, so after a failed read the store is empty. readable_ then stays false
    // and keeps Change and Commit from replacing the unread file with that emptiness.
    sections_.clear();
    damaged_ = false;
    readable_ = true;
    lastError_.clear();
    const int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an empty store that may be written; the first commit creates it.
        if (errno == ENOENT) {
            return true; // not written yet
        }
        readable_ = false;
        lastError_ = ErrnoText("cannot read", file_, errno);
        return false;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // close may change errno, so it is saved first.
            const int error = errno;
            ::close(fd);
            readable_ = false;
            lastError_ = ErrnoText("cannot read", file_, error);
            return false;
        }
        text.append(buffer, std::size_t(n));
    }
    ::close(fd);
    // Damage is no failure: the lines that made sense are usable, and the flag makes the next
    // commit keep a backup.
    damaged_ = !Parse(text, sections_);
    if (damaged_) {
        lastError_ = "some lines of " + file_.string() + " could not be read and were skipped";
    }
    return true;
}

// The edit works on a list of sections and returns whether it changed anything. When it did not,
// the call succeeds without a write.
template <typename Edit> bool SettingsStore::Change(Edit edit) {
    if (!readable_) {
        lastError_ = "not writing " + file_.string() + ": it could not be read";
        return false;
    }
    if (held_) {
        // The edit stands first, so it runs even when changes are already pending.
        pending_ = edit(sections_) || pending_;
        return true;
    }
    // Works on a copy, so a failed write leaves the sections in memory as they were.
    std::vector<Section> changed = sections_;
    return !edit(changed) || Commit(std::move(changed));
}

std::optional<std::string> SettingsStore::GetString(std::string_view section,
                                                    std::string_view name) const {
    const Section* s = FindSection(sections_, section);
    if (!s) {
        return std::nullopt;
    }
    for (const Value& v : s->values) {
        if (SameName(v.name, name)) {
            return v.text;
        }
    }
    return std::nullopt;
}

std::string SettingsStore::GetString(std::string_view section, std::string_view name,
                                     std::string_view fallback) const {
    std::optional<std::string> value = GetString(section, name);
    return value ? *value : std::string(fallback);
}

int SettingsStore::GetInt(std::string_view section, std::string_view name, int fallback) const {
    const std::optional<std::string> value = GetString(section, name);
    if (!value) {
        return fallback;
    }
    std::string_view digits = Trim(*value);
    // from_chars accepts neither a plus sign nor leading blanks, so both are taken off before it
    // runs.
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    int result = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), result);
    // The whole text must be a number that fits an int; "12px", an empty value or an overflow
    // gives the fallback.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty()) {
        return fallback;
    }
    return result;
}

bool SettingsStore::SetString(std::string_view section, std::string_view name,
                              std::string_view value) {
    // A name that Parse would refuse must not reach the file, where its line would be skipped on
    // the next read.
    if (!IsValidSectionName(section) || !IsValidValueName(name)) {
        lastError_ = "invalid settings name [" + std::string(section) + "] " + std::string(name);
        return false;
    }
    return Change([&](std::vector<Section>& sections) {
        Section* s = &SectionFor(sections, section);
        auto it = FindValue(*s, name);
        if (it != s->values.end()) {
            // Setting the same text again counts as no change and saves a write.
            if (it->text == value) {
                return false;
            }
            it->text = std::string(value);
        } else {
            s->values.push_back(Value{std::string(name), std::string(value)});
        }
        return true;
    });
}

bool SettingsStore::SetInt(std::string_view section, std::string_view name, int value) {
    return SetString(section, name, std::to_string(value));
}

bool SettingsStore::Remove(std::string_view section, std::string_view name) {
    return Change([&](std::vector<Section>& sections) {
        Section* s = FindSection(sections, section);
        if (!s) {
            return false;
        }
        auto it = FindValue(*s, name);
        if (it == s->values.end()) {
            return false;
        }
        // The section may now be empty. It stays in memory, but SectionNames and Format pass over
        // it.
        s->values.erase(it);
        return true;
    });
}

bool SettingsStore::RemoveSection(std::string_view section) {
    return Change([&](std::vector<Section>& sections) {
        auto it = std::find_if(sections.begin(), sections.end(),
                               [&](const Section& s) { return SameName(s.name, section); });
        if (it == sections.end()) {
            return false;
        }
        sections.erase(it);
        return true;
    });
}

std::vector<std::string> SettingsStore::SectionNames() const {
    std::vector<std::string> names;
    for (const Section& s : sections_) {
        // Leaves out what Format leaves out, so the names are the same before and after a reload.
        if (!s.values.empty()) {
            names.push_back(s.name);
        }
    }
    return names;
}

std::vector<std::string> SettingsStore::ValueNames(std::string_view section) const {
    std::vector<std::string> names;
    if (const Section* s = FindSection(sections_, section)) {
        for (const Value& v : s->values) {
            names.push_back(v.name);
        }
    }
    return names;
}

std::vector<std::string> SettingsStore::GetList(std::string_view section, std::string_view entry,
                                                std::size_t maxCount) const {
    std::vector<std::string> items;
    // Entries are numbered from 1, as in "File1", "File2". The first missing or empty one ends the
    // list, so anything after a gap is not seen.
    for (std::size_t i = 1; i <= maxCount; ++i) {
        std::optional<std::string> value =
            GetString(section, std::string(entry) + std::to_string(i));
        if (!value || value->empty()) {
            break;
        }
        items.push_back(std::move(*value));
    }
    return items;
}

bool SettingsStore::SetList(std::string_view section, std::string_view entry, std::size_t maxCount,
                            const std::vector<std::string>& items) {
    // Tests a name as it will be stored, with a number at its end; the other numbers are just as
    // valid.
    if (!IsValidSectionName(section) || !IsValidValueName(std::string(entry) + "1")) {
        lastError_ = "invalid settings name [" + std::string(section) + "] " + std::string(entry);
        return false;
    }
    return Change([&](std::vector<Section>& sections) {
        Section* s = &SectionFor(sections, section);
        // Visits all maxCount numbers so that a shorter list leaves no old entries: with two items
        // and a maxCount of four, 3 and 4 are erased. Items beyond maxCount are not stored.
        for (std::size_t i = 1; i <= maxCount; ++i) {
            const std::string name = std::string(entry) + std::to_string(i);
            // Looked up afresh in each round, because adding or erasing a value makes earlier
            // iterators invalid.
            auto it = FindValue(*s, name);
            if (i <= items.size() && !items[i - 1].empty()) {
                if (it != s->values.end()) {
                    it->text = items[i - 1];
                } else {
                    s->values.push_back(Value{name, items[i - 1]});
                }
            } else if (it != s->values.end()) {
                s->values.erase(it);
            }
        }
        // Reports a change even if the items are the same, so outside a hold each call writes the
        // file.
        return true;
    });
}

bool SettingsStore::Commit(std::vector<Section> sections) {
    // Flush comes here without passing through the test in Change.
    if (!readable_) {
        lastError_ = "not writing " + file_.string() + ": it could not be read";
        return false;
    }
    std::string error;
    if (!WriteAtomically(file_, Format(sections), damaged_, error)) {
        lastError_ = std::move(error);
        return false;
    }
    // Taken over only after the write has succeeded, so memory does not run ahead of the file.
    // What Format wrote has no skipped lines, so the damage flag is cleared as well.
    sections_ = std::move(sections);
    damaged_ = false;
    return true;
}

bool SettingsStore::Flush() {
    // The hold ends here even if the write fails.
    held_ = false;
    if (!pending_) {
        return true;
    }
    pending_ = false;
    // Leaves sections_ empty until Commit puts the list back or Reload fills it from the file.
    // After a failed write the held edits are therefore gone from memory.
    std::vector<Section> changed = std::move(sections_);
    if (Commit(std::move(changed))) {
        return true;
    }
    // Reload clears lastError_, so the reason for the failed write is carried across it.
    const std::string error = lastError_;
    Reload();
    lastError_ = error;
    return false;
}

RecentFileList::RecentFileList(std::size_t capacity, std::string_view section,
                               std::string_view entry)
    : capacity_(capacity), section_(section), entry_(entry) {}

void RecentFileList::Load(const SettingsStore& store) {
    entries_.clear();
    for (std::string& item : store.GetList(section_, entry_, capacity_)) {
        // Of equal paths the first is kept. The comparison is exact, so paths that differ in case
        // are separate entries.
        if (std::find(entries_.begin(), entries_.end(), item) == entries_.end()) {
            entries_.push_back(std::move(item));
        }
    }
}

bool RecentFileList::Save(SettingsStore& store) const {
    // The full capacity is passed along, so numbers left over from a longer list are erased.
    return store.SetList(section_, entry_, capacity_, entries_);
}

void RecentFileList::Add(const std::string& path) {
    if (path.empty() || capacity_ == 0) {
        return;
    }
    // Taking the path out first moves a known one to the front instead of listing it twice. With a
    // capacity of 3, adding c to a, b, c gives c, a, b, and adding d then gives d, c, a.
    Remove(path);
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > capacity_) {
        entries_.resize(capacity_);
    }
}

void RecentFileList::Remove(const std::string& path) {
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
}

} // namespace voltaria::platform
