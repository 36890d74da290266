// Whether the selected options can go where they are asked to: a folder
// that can be made, and room on its disk. Asked before the first byte is
// copied; nothing is created by asking.
#pragma once

#include "voltaria/setup/setupsession.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace voltaria::setup {

// Why folder cannot be an installation folder (not absolute, a file in its
// place or on its way, a parent that cannot be written); empty when it can.
// The folder itself is made only when the installation copies.
std::string WhyNotATarget(const std::filesystem::path& folder);

// Free bytes for an ordinary user on the file system that holds folder, or
// would hold it (its nearest existing parent).
std::optional<std::uint64_t> FreeBytesFor(const std::filesystem::path& folder);

// What one selected option copies (the sizes of its CopyFiles section), or
// nothing when its INF is not at hand (a later disk) or cannot be read.
std::optional<std::uint64_t> BytesToCopy(const SetupSession& session, const SetupOption& option);

// The summary shown before anything is copied, for the options as they
// would go below target: each selected option with its folder and size, the
// whole size and the room on the disk.
std::string InstallSummary(const SetupSession& session, const std::filesystem::path& target);

// The sentence that refuses the installation when the selected options'
// files (the sizes of their CopyFiles sections, for the INFs at hand) do not
// fit beside what is free; empty when they fit or the room is not known.
std::string WhyNoRoom(const SetupSession& session);

} // namespace voltaria::setup
