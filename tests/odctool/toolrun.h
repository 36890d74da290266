// Runs the built odctool as a separate process, as a teacher would from a
// shell, and keeps what it printed.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <string>

namespace odctooltest {

struct ToolResult {
    int exitCode = -1; // -1: the tool did not end normally within a minute
    std::string out;
    std::string err;
};

// Runs odctool with `args`; `environment`, when given, replaces the one the
// tool would inherit.
inline ToolResult RunTool(const QStringList& args,
                          const QProcessEnvironment* environment = nullptr) {
    QProcess process;
    if (environment) {
        process.setProcessEnvironment(*environment);
    }
    process.start(QStringLiteral(ODCTOOL_PATH), args);
    ToolResult result;
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        return result;
    }
    result.exitCode = process.exitCode();
    result.out = process.readAllStandardOutput().toStdString();
    result.err = process.readAllStandardError().toStdString();
    return result;
}

inline QString Q(const std::filesystem::path& path) {
    return QString::fromStdString(path.string());
}

} // namespace odctooltest
