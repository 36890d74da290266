// The desktop's side of an installation: menu entries (XDG desktop entries)
// and the lesson document type (a shared-mime-info type with the simulator
// as its handler). Text only; the installer writes the files.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace voltaria::setup {

// The names the Linux packaging uses for the same things.
inline constexpr std::string_view kAppId = "org.voltaria.Voltaria";
inline constexpr std::string_view kIconName = "org.voltaria.Voltaria";
inline constexpr std::string_view kLessonIconName = "application-x-voltaria-lesson";
inline constexpr std::string_view kLessonMimeType = "application/x-voltaria-lesson";
inline constexpr std::string_view kLessonGlob = "*.odc";
inline constexpr std::string_view kDocumentType = "VLS.Document";
inline constexpr std::string_view kDocumentTypeName = "VLS Document";
inline constexpr std::string_view kLessonExtension = ".odc";
inline constexpr std::string_view kDesktopSuffix = ".desktop";

// One command line as a desktop entry's Exec value: every argument that
// needs it in double quotes with \" \` \$ \\ escaped, and "%" doubled, so
// that no argument can turn into a field code or split in two.
std::string ExecLine(const std::vector<std::string>& arguments);
// Splits an argument text of an INF at blanks ("..." keeps blanks).
std::vector<std::string> SplitArguments(std::string_view text);
// A string value of a desktop entry (\\, \n, \t, \r and a leading blank).
std::string DesktopValue(std::string_view text);

struct ShortcutEntry {
    std::string name;    // the link name
    std::string comment; // the description, may be empty
    std::filesystem::path target;
    std::vector<std::string> arguments;
    std::filesystem::path workingDir;
    bool application = true; // false: a document
    // The program a document opens with (desktop menus show only entries
    // that run something): the product's own, else xdg-open, which asks the
    // document's handler.
    std::filesystem::path opener;
};
std::string DesktopEntryText(const ShortcutEntry& entry);

// The entry that makes the simulator the handler of lessons; not shown in
// menus (the shortcuts are).
std::string HandlerEntryText(const std::filesystem::path& program,
                             const std::filesystem::path& workingDir);
// The shared-mime-info package of the lesson type.
std::string MimePackageText();

} // namespace voltaria::setup
