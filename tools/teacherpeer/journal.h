// What the resident teacher heard, kept for the commands that ask: one line
// per message in the file "journal" of the private folder "teacherpeer" in
// the runtime folder, and in "cursor" how many lines "wait" has gone past.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace teacherpeer {

struct Entry {
    std::string name;
    // The saved lesson of VLS_LOSTACTIVE.
    std::string lesson;
};

class Journal {
public:
    // Nothing when the runtime folder is not safe (why in `error`).
    static std::optional<Journal> Open(std::string* error);

    bool Append(const Entry& entry) const;
    std::vector<Entry> Read() const;
    std::size_t Cursor() const;
    void SetCursor(std::size_t lines) const;
    // The resident's own private folder, where the journal lies and the
    // copies of handed-over lessons are made.
    const std::filesystem::path& Folder() const { return folder_; }

private:
    std::filesystem::path folder_;
};

} // namespace teacherpeer
