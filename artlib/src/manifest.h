// The table that maps picture numbers to drawings (art/manifest.txt; its
// format is described at the top of that file).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltaria::artlib {

struct ManifestEntry {
    unsigned first = 0; // first number served
    unsigned count = 0; // 4 for a picture block, 1 for a single picture
    int turns = 0;      // a single picture's orientation; 0 for a block
    std::string file;   // relative to the art folder
    int line = 0;       // where the entry stands, for messages
};

// What one number asks for: the drawing and the orientation to turn it to.
struct PictureRef {
    std::string file;
    int turns = 0;
};

class Manifest {
public:
    // Reads the whole text. A line that cannot be understood is left out and
    // explained in Errors() ("line 7: ..."); the other lines still count.
    static Manifest Parse(std::string_view text);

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
