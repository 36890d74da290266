/*
 * Logs messages as text lines, a name and optionally a space and a lesson path, and keeps a
 * separate count of the lines already consumed. Each call opens its file anew, so one process can
 * append while another polls. The count is an index into what Read() returns, so lines may only be
 * added at the end.
 */
#include "journal.h"

#include "voltaria/shell/localmsg.h"

#include <fstream>

namespace teacherpeer {

std::optional<Journal> Journal::Open(std::string* error) {
    const auto folder = voltaria::shell::RuntimeSubfolder("teacherpeer", error);
    if (!folder) {
        return std::nullopt;
    }
    Journal journal;
    journal.folder_ = *folder;
    return journal;
}

bool Journal::Append(const Entry& entry) const {
    std::ofstream out(folder_ / "journal", std::ios::app);
    out << entry.name;
    if (!entry.lesson.empty()) {
        out << ' ' << entry.lesson;
    }
    out << '\n';
    out.flush();
    return static_cast<bool>(out);
}

std::vector<Entry> Journal::Read() const {
    std::vector<Entry> entries;
    std::ifstream in(folder_ / "journal");
    std::string line;
    while (std::getline(in, line)) {
        Entry entry;
        const auto space = line.find(' ');
        entry.name = line.substr(0, space);
        if (space != std::string::npos) {
            entry.lesson = line.substr(space + 1);
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::size_t Journal::Cursor() const {
    std::ifstream in(folder_ / "cursor");
    std::size_t lines = 0;
    in >> lines;
    // A missing or unreadable cursor file counts as zero, so reading starts at the first line.
    return in ? lines : 0;
}

void Journal::SetCursor(std::size_t lines) const {
    std::ofstream(folder_ / "cursor", std::ios::trunc) << lines << '\n';
}

} // namespace teacherpeer
