// The example lessons as the build makes them, read into a document.
#pragma once

#include "lessonfixture.h"

#include <QFile>
#include <QProcess>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>

namespace lessontest {

inline std::filesystem::path Built(const std::string& name) {
    return std::filesystem::path(LESSON_BUILD_DIR) / (name + ".odc");
}

// Runs odctool with the arguments; its standard output.
inline std::string Tool(const QStringList& args) {
    QProcess tool;
    tool.start(ODCTOOL_PATH, args);
    EXPECT_TRUE(tool.waitForFinished(60000));
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return tool.readAllStandardOutput().toStdString();
}

// A lesson dumped to JSON and built again in `work` gives the same bytes.
inline void ExpectDumpAndBuildKeepBytes(const std::filesystem::path& lesson,
                                        const std::filesystem::path& work) {
    const QString json = QString::fromStdString((work / "l.json").string());
    const QString again = QString::fromStdString((work / "l.odc").string());
    Tool({"dump", QString::fromStdString(lesson.string()), "-o", json});
    Tool({"build", json, "-o", again});
    QFile a(QString::fromStdString(lesson.string()));
    QFile b(again);
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
    EXPECT_EQ(a.readAll(), b.readAll());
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
