// Helpers shared by the test binaries.
#pragma once

#include "voltaria/platform/messages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testsupport {

// Points QT_QPA_PLATFORM (offscreen), XDG_CONFIG_HOME, XDG_RUNTIME_DIR, TMPDIR
// and HOME at the test folders of the build, so that no test touches the
// real home or needs a display. Run first thing in main.
void PrepareTestEnvironment();

// A test whose message boxes are recorded instead of shown, and whose
// internal errors throw voltaria::platform::InternalError.
class RecordingTest : public ::testing::Test {
protected:
    voltaria::platform::RecordingSink sink;

private:
    voltaria::platform::ScopedMessageSink scope_{sink};
};

// A fresh, empty folder under the test temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

} // namespace testsupport
