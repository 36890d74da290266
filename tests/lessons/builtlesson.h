// The example lessons as the build makes them, read into a document.
#pragma once

#include "lessonfixture.h"

#include <filesystem>
#include <memory>
#include <string>

namespace lessontest {

inline std::filesystem::path Built(const std::string& name) {
    return std::filesystem::path(LESSON_BUILD_DIR) / (name + ".odc");
}

class BuiltLessonTest : public testsupport::RecordingTest {
protected:
    // Reads a built lesson into `doc`.
    void Open(const std::string& name) {
        doc = std::make_unique<CVL32EDoc>(app, &shell);
        ASSERT_EQ(doc->ReadFile(Built(name)), ReadStatus::Ok)
            << name << ": " << doc->LastReadError();
    }

    TestApp app;
    TestShell shell;
    std::unique_ptr<CVL32EDoc> doc;
};

} // namespace lessontest
