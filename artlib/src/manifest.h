// The table that maps picture numbers to drawings (art/manifest.txt; its
// format is described at the top of that file).
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltaria::artlib {

// How a drawing becomes one orientation of a picture: optionally mirrored
// left to right, then turned by quarter turns counter-clockwise.
struct Transform {
    bool mirror = false;
    int turns = 0; // 0..3

    bool operator==(const Transform&) const = default;
    // "0".."3" or "m0".."m3".
    static std::optional<Transform> Parse(std::string_view text);
    std::string Text() const;
};

struct ManifestEntry {
    unsigned first = 0;                    // first number served
    unsigned count = 0;                    // 4 for a picture block, 1 for a single picture
    std::array<Transform, 4> transforms{}; // per number served, from `first` on
    std::string file;                      // relative to the band's art folder
    std::string title;                     // for people; may be empty
    int line = 0;                          // where the entry stands, for messages
};

// What one number asks for: the drawing and how to place it.
struct PictureRef {
    std::string file;
    Transform transform;
    std::string title;
};

class Manifest {
public:
    // Reads the whole text. A line that cannot be understood is left out and
    // explained in Errors() ("line 7: ..."); the other lines still count.
    static Manifest Parse(std::string_view text);

    // In the order of the text.
    const std::vector<ManifestEntry>& Entries() const { return entries_; }
    const std::vector<std::string>& Errors() const { return errors_; }

    std::optional<PictureRef> Find(unsigned number) const;
    // Every number served, ascending.
    std::vector<unsigned> Numbers() const;

private:
    std::vector<ManifestEntry> entries_;
    std::vector<std::string> errors_;
    std::map<unsigned, size_t> byFirst_; // first number -> entry index
};

} // namespace voltaria::artlib
