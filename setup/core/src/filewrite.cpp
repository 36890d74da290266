/*
 * Replaces a file whole or leaves it as it was. FileReplacer makes a temporary file beside the
 * target in Begin, the caller fills it through TempPath, and Commit renames it over the target;
 * without a successful Commit the destructor deletes it. WriteTextFile runs that sequence for a
 * string.
 */
#include "voltaria/setup/filewrite.h"

#include "voltaria/setup/safepath.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltaria::setup {

namespace fs = std::filesystem;

FileReplacer::FileReplacer(fs::path target) : target_(std::move(target)) {}

FileReplacer::~FileReplacer() {
    if (!done_ && !temp_.empty()) {
        ::unlink(temp_.c_str());
    }
}

bool FileReplacer::Begin(std::string& error) {
    if (IsLink(target_)) {
        error = target_.string() + " is a link; not followed";
        return false;
    }
    // The same folder is used so that the rename stays within one file system, where it replaces
    // the target in one step. For a/b.txt the template is a/.b.txt.XXXXXX, whose last six
    // characters mkstemp fills in.
    std::string name =
        (target_.parent_path() / ("." + target_.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write in " + target_.parent_path().string() + ": " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    temp_ = name;
    return true;
}

bool FileReplacer::Commit(std::string& error) {
    char head[4] = {};
    if (FILE* f = std::fopen(temp_.c_str(), "rb")) {
        const std::size_t n = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        (void)n;
    }
    // mkstemp creates the file with mode 0600, so the final mode is chosen here from the content.
    // The literal is split because the E would otherwise be read as part of the hex escape.
    const bool program = std::memcmp(head,
                                     "\x7F"
                                     "ELF",
                                     4) == 0 ||
                         std::memcmp(head, "#!", 2) == 0;
    ::chmod(temp_.c_str(), program ? 0755 : 0644);
    // Asked again, as the target may have become a link since Begin.
    if (IsLink(target_)) {
        error = target_.string() + " is a link; not followed";
        return false;
    }
    if (std::error_code ec; fs::is_directory(target_, ec)) {
        error = target_.string() + " is a folder";
        return false;
    }
    if (::rename(temp_.c_str(), target_.c_str()) != 0) {
        error = "cannot write " + target_.string() + ": " + std::strerror(errno);
        return false;
    }
    done_ = true;
    return true;
}

bool WriteTextFile(const fs::path& file, std::string_view text, std::string& error) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
        error = "cannot create " + file.parent_path().string() + ": " + ec.message();
        return false;
    }
    FileReplacer out(file);
    if (!out.Begin(error)) {
        return false;
    }
    FILE* f = std::fopen(out.TempPath().c_str(), "wb");
    const bool written = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Closing writes out the buffer and can fail too; it must come before Commit, which reads the
    // head of the file.
    if (f && std::fclose(f) != 0) {
        error = "cannot write " + file.string();
        return false;
    }
    if (!written) {
        error = "cannot write " + file.string();
        return false;
    }
    return out.Commit(error);
}

} // namespace voltaria::setup
