// Noticing changes in the class folder without notifications: a network
// file system tells other machines nothing, so the windows look every few
// seconds, and only read files again when the names, sizes or modification
// times of the folders they watch have changed.
#pragma once

#include <QByteArray>

#include <filesystem>
#include <vector>

namespace voltaria::classroom {

// How often the windows look, in milliseconds.
inline constexpr int kPollInterval = 3000;

// A digest of the folders' entries (name, kind, size, modification time)
// and of the folders themselves; one level deep, and for each sub-folder
// its own entries too. A folder that cannot be read has a digest of its own.
QByteArray FolderSignature(const std::vector<std::filesystem::path>& folders);

class FolderPoller {
public:
    explicit FolderPoller(std::vector<std::filesystem::path> folders = {});
    // Watches other folders; the next Changed() answers true.
    void Watch(std::vector<std::filesystem::path> folders);
    // True the first time and whenever the signature differs from the last.
    bool Changed();

private:
    std::vector<std::filesystem::path> folders_;
    QByteArray last_;
    bool first_ = true;
};

} // namespace voltaria::classroom
