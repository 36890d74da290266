// The debug log "vinst.log": written only when the program is started with
// "debug".
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace voltaria::setup {

inline constexpr std::string_view kLogFileName = "vinst.log";

class SetupLog {
public:
    SetupLog() = default;
    ~SetupLog();
    SetupLog(const SetupLog&) = delete;
    SetupLog& operator=(const SetupLog&) = delete;

    // Creates the file anew; false (and the log stays off) when it cannot.
    bool Open(const std::filesystem::path& file);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }

    void Line(std::string_view text);
    // "###<displayName> <what>.\n"
    void Option(std::string_view displayName, std::string_view what);

private:
    std::FILE* file_ = nullptr;
};

} // namespace voltaria::setup
