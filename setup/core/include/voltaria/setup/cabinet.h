// Reading cabinets and cabinet sets (libmspack).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voltaria::setup {

struct CabMember {
    std::string name; // as stored, folders separated by "\"
    std::uint64_t size = 0;
};

// Asked for the next cabinet of a set: its file name and the name of the
// disk it lies on, as the cabinet before it records them. Answers the path
// of that cabinet, or nothing to give up.
using NextCabinet = std::function<std::optional<std::filesystem::path>(const std::string& file,
                                                                       const std::string& disk)>;

class CabinetSet {
public:
    CabinetSet();
    ~CabinetSet();
    CabinetSet(const CabinetSet&) = delete;
    CabinetSet& operator=(const CabinetSet&) = delete;

    // Opens a cabinet and every continuation it names, in turn.
    bool Open(const std::filesystem::path& first, const NextCabinet& next);
    // The cabinets of the set, first to last.
    const std::vector<std::filesystem::path>& Files() const { return files_; }
    std::vector<CabMember> Members() const;
    // Writes member index (in Members order) to the file at path, which is
    // created or replaced as it stands (the caller makes it safe).
    bool Extract(std::size_t index, const std::filesystem::path& path);
    const std::string& LastError() const { return lastError_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::filesystem::path> files_;
    std::string lastError_;
};

} // namespace voltaria::setup
