/*
 * Writes a plain text log through one stdio stream, file_. It is null while no log is open, and
 * Line and Option then do nothing, so callers need not ask whether logging is on.
 */
#include "voltaria/setup/setuplog.h"

#include <fcntl.h>
#include <unistd.h>

namespace voltaria::setup {

SetupLog::~SetupLog() {
    Close();
}

bool SetupLog::Open(const std::filesystem::path& file) {
    Close();
    // Never through a link someone left in the folder.
    const int fd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    file_ = ::fdopen(fd, "w");
    if (!file_) {
        ::close(fd);
        return false;
    }
    return true;
}

void SetupLog::Close() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

void SetupLog::Line(std::string_view text) {
    if (file_) {
        std::fwrite(text.data(), 1, text.size(), file_);
        // Flushed after each call, so text already logged is not lost in the buffer if the process
        // dies.
        std::fflush(file_);
    }
}

void SetupLog::Option(std::string_view displayName, std::string_view what) {
    if (file_) {
        std::string line = "###";
        line += displayName;
        line += ' ';
        line += what;
        line += ".\n";
        Line(line);
    }
}

} // namespace voltaria::setup
