// A small writer of uncompressed cabinets: single cabinets and sets split
// over several files, which gcab cannot make (the setup media and the tests
// use it).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace voltaria::setup::tools {

struct CabFile {
    std::string name; // as stored, folders separated by "\"
    std::string data;
};

struct CabPart {
    std::filesystem::path path; // where this cabinet of the set is written
    std::string diskName;       // the disk it lies on, as the one before names it
};

// Writes the files into as many cabinets as there are parts, the bytes
// shared out about evenly. Each boundary falls inside one file, which is
// listed in both cabinets as continued; the files after it start a new
// folder, as cabinet readers expect. Each part names the next (file and
// disk). Throws std::runtime_error when the files cannot be split so (two
// boundaries in one file, or too little data) or a file cannot be written.
void WriteCabinetSet(const std::vector<CabPart>& parts, const std::vector<CabFile>& files);

} // namespace voltaria::setup::tools
