// The user's list of default handlers (mimeapps.list): the setup program
// adds or removes its own line of [Default Applications] and leaves every
// other byte as it was (comments, repeated keys, empty sections, order).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace voltaria::setup {

// The text with `mimeType=entry` as the first value of mimeType in
// [Default Applications]: an existing line of that type is changed in place,
// otherwise a line is added at the end of the first such section, or the
// section at the end of the text.
std::string WithDefaultHandler(std::string_view text, std::string_view mimeType,
                               std::string_view entry);
// The text without the lines of [Default Applications] that make entry the
// handler of mimeType (another program's choice stays).
std::string WithoutDefaultHandler(std::string_view text, std::string_view mimeType,
                                  std::string_view entry);

// The same on the file, written whole or not at all; removing from a file
// that is not there changes nothing.
bool SetDefaultHandler(const std::filesystem::path& list, std::string_view mimeType,
                       std::string_view entry, std::string& error);
bool RemoveDefaultHandler(const std::filesystem::path& list, std::string_view mimeType,
                          std::string_view entry, std::string& error);

} // namespace voltaria::setup
