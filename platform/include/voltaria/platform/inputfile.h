// Reading an input that is meant to be a file, whole and up to a size limit.
//
// The lesson reader and the lesson tool take their inputs this way: a
// folder, a FIFO or a device named as a file is refused rather than waited
// on or read for ever, and nothing larger than the limit is read into
// memory.
#pragma once

#include "voltaria/platform/export.h"

#include <QByteArray>

#include <filesystem>
#include <optional>
#include <string>

namespace voltaria::platform {

struct InputRefusal {
    std::string reason; // in English: "it is a folder, not a file", strerror
    bool tooLarge = false;
};

// The bytes of a regular file, opened without waiting (so that a FIFO is
// refused at once). Nothing, with the reason, for a file that cannot be
// opened or read, that is not a regular file, or that holds (or grows to)
// more than `limit` bytes.
VOLTPLATFORM_API std::optional<QByteArray> ReadRegularFile(const std::filesystem::path& file,
                                                           qint64 limit, InputRefusal& refusal);

// The bytes of an open descriptor (standard input) up to its end; nothing,
// with the reason, when reading fails or more than `limit` bytes come.
VOLTPLATFORM_API std::optional<QByteArray> ReadDescriptor(int fd, qint64 limit,
                                                          InputRefusal& refusal);

} // namespace voltaria::platform
