// Paths taken from setup media, made safe before they touch the disk.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace voltaria::setup {

// A relative name written with "\" or "/" turned into a path below its root.
// Nothing when the name is empty, absolute, carries a drive prefix or ":",
// or has an empty, "." or ".." component: such a name could write outside
// the installation.
std::optional<std::filesystem::path> SafeRelativePath(std::string_view name);

// Creates the folders of relative below root, one level at a time, refusing
// a link or a file in their place. root itself must exist.
bool MakeFoldersBelow(const std::filesystem::path& root, const std::filesystem::path& relative,
                      std::string& error);

// True when file is a regular file; a FIFO, a device, a socket or a folder
// is refused (with the reason) without ever blocking on it.
bool IsPlainFile(const std::filesystem::path& file, std::string& error);
// Reads a whole file of the media: a plain file (as above) of at most
// maxBytes, so that a hostile name can neither block nor exhaust memory.
bool ReadMediaFile(const std::filesystem::path& file, std::size_t maxBytes, std::string& text,
                   std::string& error);

// True when path is a link (checked without following it).
bool IsLink(const std::filesystem::path& path);

// Lexically normalised, absolute, without a trailing separator.
std::filesystem::path NormalPath(const std::filesystem::path& path);
// True when inner is outer or lies below it, compared component by
// component on normalised paths (never as text).
bool PathContains(const std::filesystem::path& outer, const std::filesystem::path& inner);
bool SamePath(const std::filesystem::path& a, const std::filesystem::path& b);

} // namespace voltaria::setup
