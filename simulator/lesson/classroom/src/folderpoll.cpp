/*
 * Detects changes in a set of folders by polling: a SHA-1 digest is built from the names, modes,
 * sizes and modification times found there, and each poll compares it with the digest of the poll
 * before. File contents are not read. The poller keeps the last digest between calls, so asking
 * whether something changed also moves the baseline.
 */
#include "voltaria/classroom/folderpoll.h"

#include <QCryptographicHash>

#include <algorithm>
#include <string>
#include <system_error>

#include <sys/stat.h>

namespace voltaria::classroom {

namespace fs = std::filesystem;

namespace {

void AddEntry(QCryptographicHash& hash, const fs::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // An entry that cannot be examined still leaves a trace, so its loss or return alters the
        // digest.
        hash.addData(QByteArrayLiteral("?"));
        return;
    }
    const std::string line = path.filename().string() + '\t' + std::to_string(info.st_mode) + '\t' +
                             std::to_string(info.st_size) + '\t' +
                             std::to_string(info.st_mtim.tv_sec) + '.' +
                             std::to_string(info.st_mtim.tv_nsec) + '\n';
    hash.addData(QByteArray::fromStdString(line));
}

void AddFolder(QCryptographicHash& hash, const fs::path& folder, int depth) {
    AddEntry(hash, folder);
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        hash.addData(QByteArrayLiteral("unreadable\n"));
        return;
    }
    // The order of a listing is the server's; sorted, the digest is ours.
    std::vector<fs::path> entries;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        entries.push_back(it->path());
    }
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
        // From depth 1, a folder's direct subfolders are listed too; a folder inside one of those
        // counts as a single entry.
        if (depth > 0 && fs::is_directory(entry, ec)) {
            AddFolder(hash, entry, depth - 1);
        } else {
            AddEntry(hash, entry);
        }
    }
}

} // namespace

QByteArray FolderSignature(const std::vector<fs::path>& folders) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const fs::path& folder : folders) {
        // The path goes in first, so the digest also depends on which folders are watched and in
        // what order.
        hash.addData(QByteArray::fromStdString(folder.string() + '\n'));
        AddFolder(hash, folder, 1);
    }
    return hash.result();
}

FolderPoller::FolderPoller(std::vector<fs::path> folders) : folders_(std::move(folders)) {}

void FolderPoller::Watch(std::vector<fs::path> folders) {
    folders_ = std::move(folders);
    // Makes the next Changed() answer true, whatever digest the new folders give.
    first_ = true;
}

bool FolderPoller::Changed() {
    QByteArray now = FolderSignature(folders_);
    const bool changed = first_ || now != last_;
    first_ = false;
    last_ = std::move(now);
    return changed;
}

} // namespace voltaria::classroom
