/*
 * Turns the text of a picture list into a table from picture number to drawing file, transform and
 * title, and answers lookups in it. Parse takes each line apart in stages: comment, quoted title,
 * then blank-separated fields; a line that fails a check adds a message and is left out whole.
 * Accepted entries stay in text order in entries_, while byFirst_ maps their first numbers to
 * indexes into it. Find and Numbers rely on those number ranges never overlapping, which Parse
 * checks before it inserts.
 */
#include "manifest.h"

#include <charconv>
#include <limits>

namespace voltaria::artlib {
namespace {

// Carriage return counts as blank, so lines ending in CR LF parse like the others.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The fields are views into the line's own text and must not outlive it. Runs of blanks give no
// empty fields, and a blank line gives an empty vector.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) {
            ++i;
        }
        size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) {
            ++i;
        }
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

// Plain decimal digits only: no sign, no spaces, no hexadecimal.
std::optional<unsigned> ParseNumber(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    unsigned value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // from_chars stops without an error at the first character that is no digit, so the end check
    // is what refuses "12x". A number too large for unsigned sets the error.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// The file is looked up inside the art folder that is embedded in the
// library; a path that could leave it is refused.
bool IsInsideArt(std::string_view file) {
    // front() needs a non-empty name; SplitFields never yields an empty field.
    if (file.front() == '/' || file.find('\\') != std::string_view::npos) {
        return false;
    }
    size_t start = 0;
    // The bound includes size() so that a trailing slash is seen as an empty last part: "a/" comes
    // round with start = 2 and is refused.
    while (start <= file.size()) {
        size_t end = file.find('/', start);
        if (end == std::string_view::npos) {
            end = file.size();
        }
        std::string_view part = file.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

} // namespace

std::optional<Transform> Transform::Parse(std::string_view text) {
    Transform transform;
    if (!text.empty() && text.front() == 'm') {
        transform.mirror = true;
        text.remove_prefix(1);
    }
    // Once the "m" is gone exactly one digit must remain, so "m2" is accepted while "m", "4" and
    // "12" are not.
    if (text.size() != 1 || text[0] < '0' || text[0] > '3') {
        return std::nullopt;
    }
    transform.turns = text[0] - '0';
    return transform;
}

std::string Transform::Text() const {
    return (mirror ? "m" : "") + std::to_string(turns);
}

Manifest Manifest::Parse(std::string_view text) {
    Manifest manifest;
    int lineNumber = 0;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;

        // The comment is cut before quotes are looked for, so a title cannot contain '#'.
        if (size_t hash = line.find('#'); hash != std::string_view::npos) {
            line = line.substr(0, hash);
        }
        // Only records the message; each caller must still skip the line itself.
        auto fail = [&](const std::string& why) {
            manifest.errors_.push_back("line " + std::to_string(lineNumber) + ": " + why);
        };
        // An optional title closes the line, in double quotes.
        std::string title;
        if (size_t open = line.find('"'); open != std::string_view::npos) {
            std::string_view rest = line.substr(open + 1);
            const size_t close = rest.find('"');
            if (close == std::string_view::npos) {
                fail("the title has no closing quote");
                continue;
            }
            if (!SplitFields(rest.substr(close + 1)).empty()) {
                fail("nothing may follow the title");
                continue;
            }
            title = std::string(rest.substr(0, close));
            line = line.substr(0, open);
        }
        std::vector<std::string_view> fields = SplitFields(line);
        if (fields.empty()) {
            if (!title.empty()) {
                fail("a title without a picture");
            }
            continue;
        }
        if (fields.size() != 2 && fields.size() != 3 && fields.size() != 6) {
            fail("expected \"number file\", \"number file transform\" or \"number file\" and "
                 "four transforms, found " +
                 std::to_string(fields.size()) + " field(s)");
            continue;
        }

        ManifestEntry entry;
        entry.line = lineNumber;
        entry.title = std::move(title);
        // Three fields describe a single picture; two or six describe a block of four.
        entry.count = fields.size() == 3 ? 1 : 4;
        std::optional<unsigned> first = ParseNumber(fields[0]);
        if (!first) {
            fail(Quoted(fields[0]) + " is not a picture number");
            continue;
        }
        entry.first = *first;
        // Compared by subtracting from the maximum, because first + count - 1 could wrap round to
        // a small number and defeat the overlap check below.
        if (entry.first > std::numeric_limits<unsigned>::max() - (entry.count - 1)) {
            fail("the block " + std::to_string(entry.first) + " runs past the last number");
            continue;
        }
        if (!IsInsideArt(fields[1])) {
            fail(Quoted(fields[1]) + " is not a file inside the art folder");
            continue;
        }
        entry.file = std::string(fields[1]);
        if (fields.size() == 2) {
            // Without explicit transforms, number first + k shows the drawing turned k quarter
            // turns.
            for (int k = 0; k < 4; ++k) {
                entry.transforms[k] = Transform{false, k};
            }
        } else {
            // A continue inside the inner loop would not leave the line, so the flag carries the
            // failure out; only the first bad transform is reported.
            bool good = true;
            for (size_t k = 2; k < fields.size() && good; ++k) {
                const std::optional<Transform> transform = Transform::Parse(fields[k]);
                if (!transform) {
                    fail("a transform is 0, 1, 2, 3, m0, m1, m2 or m3, not " + Quoted(fields[k]));
                    good = false;
                } else {
                    entry.transforms[k - 2] = *transform;
                }
            }
            if (!good) {
                continue;
            }
        }

        // Entries must not share numbers: the neighbours in number order are
        // the only ones that can overlap.
        const unsigned last = entry.first + (entry.count - 1);
        // With 100..103 present, a new block 98..101 finds 100 as its next neighbour, and 100 <=
        // 101 is a clash. A new block 102..105 is caught by the neighbour before it, whose last
        // number 103 is >= 102.
        auto next = manifest.byFirst_.lower_bound(entry.first);
        const ManifestEntry* clash = nullptr;
        if (next != manifest.byFirst_.end() && next->first <= last) {
            clash = &manifest.entries_[next->second];
        } else if (next != manifest.byFirst_.begin()) {
            const ManifestEntry& before = manifest.entries_[std::prev(next)->second];
            if (before.first + (before.count - 1) >= entry.first) {
                clash = &before;
            }
        }
        if (clash) {
            fail("numbers " + std::to_string(entry.first) + ".." + std::to_string(last) +
                 " overlap the entry on line " + std::to_string(clash->line));
            continue;
        }
        // The index is taken before push_back, so it is the one the new entry will get. Indexes
        // stay valid when the vector grows; pointers would not.
        manifest.byFirst_.emplace(entry.first, manifest.entries_.size());
        manifest.entries_.push_back(std::move(entry));
    }
    return manifest;
}

std::optional<PictureRef> Manifest::Find(unsigned number) const {
    // The entry just before the first one that starts above the number is the only one that can
    // hold it. With blocks at 100 and 200, 102 gives offset 2 in the first, while 105 gives offset
    // 5, past its count of 4, and finds nothing.
    auto after = byFirst_.upper_bound(number);
    if (after == byFirst_.begin()) {
        return std::nullopt;
    }
    const ManifestEntry& entry = entries_[std::prev(after)->second];
    const unsigned offset = number - entry.first;
    if (offset >= entry.count) {
        return std::nullopt;
    }
    return PictureRef{entry.file, entry.transforms[offset], entry.title};
}

std::vector<unsigned> Manifest::Numbers() const {
    std::vector<unsigned> numbers;
    // The map's order and the disjoint ranges make the result ascending without a sort.
    for (const auto& [first, index] : byFirst_) {
        for (unsigned k = 0; k < entries_[index].count; ++k) {
            numbers.push_back(first + k);
        }
    }
    return numbers;
}

} // namespace voltaria::artlib
