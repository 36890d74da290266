// Writing installed files: through a temporary file beside the target and a
// rename, so that a link already in the target is replaced never followed,
// and a half-written file never carries the real name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace voltaria::setup {

class FileReplacer {
public:
    explicit FileReplacer(std::filesystem::path target);
    ~FileReplacer(); // removes the temporary file unless committed
    FileReplacer(const FileReplacer&) = delete;
    FileReplacer& operator=(const FileReplacer&) = delete;

    // Creates the temporary file; refuses a target that is a link.
    bool Begin(std::string& error);
    const std::filesystem::path& TempPath() const { return temp_; }
    // Programs (ELF or "#!") become 0755, everything else 0644; then the
    // rename.
    bool Commit(std::string& error);

private:
    std::filesystem::path target_;
    std::filesystem::path temp_;
    bool done_ = false;
};

// A whole text file the same way; the folder is created when missing.
bool WriteTextFile(const std::filesystem::path& file, std::string_view text, std::string& error);

} // namespace voltaria::setup
