// The class folder: one folder on the school's shared file system, which
// the teacher's window and every student's simulator use as their only
// meeting point (docs/classroom.md).
//
//   <class folder>/
//     consegne/<activity>/attivita.json     what the activity is (activity.h)
//     consegne/<activity>/lezione.odc       the lesson handed out
//     raccolta/<activity>/<student>.aperta.json    the student opened it
//     raccolta/<activity>/<student>.odc            the lesson returned
//     raccolta/<activity>/<student>.consegna.json  its size and checksum,
//                                                  written last
//
// Activity and student parts are safe names (safename.h). Students read
// consegne/ and write only in raccolta/<activity>/.
#pragma once

#include <QString>

#include <filesystem>
#include <optional>

namespace voltaria::classroom {

// The environment variable naming the class folder.
inline constexpr const char* kClassDirVariable = "VOLTARIA_CLASS_DIR";
// Where the programs keep the folder (and the student's display name) in
// their settings.
inline constexpr const char* kSettingsSection = "Classe";
inline constexpr const char* kFolderValue = "Cartella";
inline constexpr const char* kDisplayNameValue = "Nome";

inline constexpr const char* kHandoutFolder = "consegne";
inline constexpr const char* kReturnFolder = "raccolta";
inline constexpr const char* kActivityFile = "attivita.json";
inline constexpr const char* kHandoutLesson = "lezione.odc";
inline constexpr const char* kLessonSuffix = ".odc";
inline constexpr const char* kOpenedSuffix = ".aperta.json";
inline constexpr const char* kReceiptSuffix = ".consegna.json";

class ClassFolder {
public:
    ClassFolder() = default;
    explicit ClassFolder(std::filesystem::path root) : root_(std::move(root)) {}

    const std::filesystem::path& Root() const { return root_; }
    bool IsSet() const { return !root_.empty(); }

    std::filesystem::path Handouts() const { return root_ / kHandoutFolder; }
    std::filesystem::path Returns() const { return root_ / kReturnFolder; }
    std::filesystem::path HandoutFolder(const QString& activity) const;
    std::filesystem::path ReturnFolder(const QString& activity) const;
    std::filesystem::path ActivityFile(const QString& activity) const;
    std::filesystem::path ReturnedLesson(const QString& activity, const QString& student) const;
    std::filesystem::path Receipt(const QString& activity, const QString& student) const;
    std::filesystem::path OpenedMark(const QString& activity, const QString& student) const;

private:
    std::filesystem::path root_;
};

// The class folder in force: the command line's --class-dir, else the
// environment's VOLTARIA_CLASS_DIR, else the settings' value; nothing when
// none is set (an empty text counts as not set).
std::optional<std::filesystem::path> ChooseClassFolder(const QString& commandLine,
                                                       const QString& settings);

// A path as UTF-8 text for messages, and back.
QString PathText(const std::filesystem::path& path);
std::filesystem::path PathOf(const QString& text);

} // namespace voltaria::classroom
