/*
 * Lays out a set of cabinets in memory and writes each in one go. WriteCabinetSet first picks the
 * file each boundary falls into, then gathers the files into folders that end with such a file,
 * and last emits each cabinet: the rest of the previous folder, if there is one, followed by its
 * own folder up to the cut. Blocks delivers the two sides of a cut, and PutFile lists the spanning
 * file on both. Offsets not yet known are written as zero and patched with Set32, so the order in
 * which the parts are appended matters.
 */
#include "cabwriter.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <stdexcept>

namespace voltaria::setup::tools {
namespace {

// Low byte first, as the cabinet format wants it. Higher bits are dropped, so the caller has to
// keep the value within 16 bits.
void Put16(std::string& out, std::uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Overwrites four bytes that are already there; it does not extend the string.
void Set32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + i] = char((v >> (8 * i)) & 0xFF);
    }
}

constexpr std::uint16_t kHasPrev = 1;
constexpr std::uint16_t kHasNext = 2;
constexpr std::uint16_t kFromPrev = 0xFFFD;
constexpr std::uint16_t kToNext = 0xFFFE;
constexpr std::size_t kBlock = 32768;

// One folder: consecutive files, their bytes in one stream.
struct Folder {
    std::size_t first = 0; // index of its first file
    std::size_t last = 0;  // index of its last file
    std::string data;
    std::vector<std::size_t> offsets; // of each file, within data
    std::size_t cut = 0;              // where the next cabinet takes over (0: none)
};

struct Block {
    std::string bytes;
    std::uint16_t uncompressed; // 0: continued in the next cabinet
};

// The blocks of a folder before its cut (or all of them), or after it.
std::vector<Block> Blocks(const Folder& f, bool head) {
    std::vector<Block> out;
    // With 70000 bytes and a cut at 40000, the head is a full block of 32768 bytes and a piece of
    // 7232 marked 0. The tail is the other 25536 bytes of that block, marked 32768, and a last
    // block of 4464. The piece that completes a block thus carries the size of the whole block.
    for (std::size_t start = 0; start < f.data.size(); start += kBlock) {
        const std::size_t size = std::min(kBlock, f.data.size() - start);
        const std::size_t end = start + size;
        if (f.cut == 0) {
            if (head) {
                out.push_back({f.data.substr(start, size), std::uint16_t(size)});
            }
        } else if (head && start < f.cut) {
            const bool split = end > f.cut;
            out.push_back({f.data.substr(start, (split ? f.cut : end) - start),
                           split ? std::uint16_t(0) : std::uint16_t(size)});
        } else if (!head && end > f.cut) {
            const std::size_t from = std::max(start, f.cut);
            out.push_back({f.data.substr(from, end - from), std::uint16_t(size)});
        }
    }
    return out;
}

void PutFile(std::string& out, const CabFile& file, std::size_t offset, std::uint16_t folder) {
    // Size and offset describe the whole file within the folder's uncompressed stream, so a
    // spanning file has the same two values in both cabinets.
    Put32(out, std::uint32_t(file.data.size()));
    Put32(out, std::uint32_t(offset));
    Put16(out, folder);
    Put16(out, 0x5A21); // a date in 2025
    Put16(out, 0);
    Put16(out, 0x20); // archive
    out += file.name;
    // Appended as a character; as a string literal, "\0" would add nothing.
    out += '\0';
}

} // namespace

void WriteCabinetSet(const std::vector<CabPart>& parts, const std::vector<CabFile>& files) {
    const std::size_t n = parts.size();
    if (n == 0 || files.empty()) {
        throw std::runtime_error("nothing to write");
    }
    std::size_t total = 0;
    for (const CabFile& f : files) {
        total += f.data.size();
    }
    // The file each boundary falls into.
    std::vector<std::size_t> spanning;
    for (std::size_t k = 1; k < n; ++k) {
        const std::size_t point = total * k / n;
        std::size_t at = 0;
        std::size_t i = 0;
        // Stops at the file that contains the point. With sizes 10, 30 and 20 and two cabinets the
        // point is 30, and file 1, covering bytes 10 to 39, is chosen. Files under two bytes are
        // passed over, as they cannot leave a byte on each side.
        while (i < files.size() &&
               (at + files[i].data.size() <= point || files[i].data.size() < 2)) {
            at += files[i].data.size();
            ++i;
        }
        // The indexes must rise strictly, so that each folder with a cut contains at least its own
        // spanning file.
        if (i == files.size() || (!spanning.empty() && spanning.back() >= i)) {
            throw std::runtime_error("the files cannot be split over so many cabinets");
        }
        spanning.push_back(i);
    }
    // Folders: each ends with the file a boundary falls into.
    std::vector<Folder> folders;
    std::size_t first = 0;
    for (std::size_t k = 0; k < n; ++k) {
        Folder f;
        f.first = first;
        f.last = k + 1 < n ? spanning[k] : files.size() - 1;
        for (std::size_t i = f.first; i <= f.last; ++i) {
            f.offsets.push_back(f.data.size());
            f.data += files[i].data;
        }
        if (k + 1 < n) {
            const CabFile& span = files[f.last];
            // The cut is the middle of the spanning file, not the computed point, so a large file
            // there makes the shares less even. As the file has at least two bytes, the cut is
            // never 0, which would mean no cut.
            std::size_t cut = f.offsets.back() + span.data.size() / 2;
            // Blocks recognises a split by a block that starts before the cut and ends after it. A
            // cut at 65536 would lie between two blocks, so it moves to 65537.
            if (cut % kBlock == 0) {
                ++cut; // a boundary inside a block, never between two
            }
            f.cut = cut;
        }
        folders.push_back(std::move(f));
        first = folders.back().last + 1;
    }

    for (std::size_t k = 0; k < n; ++k) {
        const bool hasPrev = k > 0;
        const bool hasNext = k + 1 < n;
        struct Part {
            std::vector<Block> blocks;
        };
        std::vector<Part> cabFolders;
        std::string fileRecords;
        std::uint16_t fileCount = 0;
        if (hasPrev) {
            const Folder& prev = folders[k - 1];
            cabFolders.push_back({Blocks(prev, false)});
            PutFile(fileRecords, files[prev.last], prev.offsets.back(), kFromPrev);
            ++fileCount;
        }
        const Folder& own = folders[k];
        cabFolders.push_back({Blocks(own, true)});
        // The continued folder, when present, takes index 0 and moves the cabinet's own folder to
        // 1.
        const std::uint16_t index = hasPrev ? 1 : 0;
        for (std::size_t i = own.first; i <= own.last; ++i) {
            const bool continues = hasNext && i == own.last;
            // A marker replaces the folder index for the file that runs on into the next cabinet.
            PutFile(fileRecords, files[i], own.offsets[i - own.first], continues ? kToNext : index);
            ++fileCount;
        }

        std::string header = "MSCF";
        Put32(header, 0);
        Put32(header, 0); // cabinet size, below
        Put32(header, 0);
        Put32(header, 0); // offset of the files, below
        Put32(header, 0);
        header += char(3);
        header += char(1);
        Put16(header, std::uint32_t(cabFolders.size()));
        Put16(header, fileCount);
        Put16(header, (hasPrev ? kHasPrev : 0) | (hasNext ? kHasNext : 0));
        Put16(header, 0x1234);
        Put16(header, std::uint32_t(k));
        // These names are there only when the matching flag is set, the previous cabinet before
        // the next one, each as file name and then disk name.
        if (hasPrev) {
            header += parts[k - 1].path.filename().string() + '\0';
            header += parts[k - 1].diskName + '\0';
        }
        if (hasNext) {
            header += parts[k + 1].path.filename().string() + '\0';
            header += parts[k + 1].diskName + '\0';
        }
        std::vector<std::size_t> folderAt;
        for (const Part& p : cabFolders) {
            folderAt.push_back(header.size());
            Put32(header, 0); // its data, below
            Put16(header, std::uint32_t(p.blocks.size()));
            Put16(header, 0); // stored, not compressed
        }
        // Possible only now, because the names and folder entries decide where the file records
        // begin. Position 16 follows the signature and three 32-bit fields.
        Set32(header, 16, std::uint32_t(header.size()));
        std::string cab = header + fileRecords;
        for (std::size_t p = 0; p < cabFolders.size(); ++p) {
            // The header stands at the start of cab, so positions noted in it still hold, and the
            // current size is where this folder's first block begins.
            Set32(cab, folderAt[p], std::uint32_t(cab.size()));
            for (const Block& b : cabFolders[p].blocks) {
                Put32(cab, 0); // no checksum
                Put16(cab, std::uint32_t(b.bytes.size()));
                Put16(cab, b.uncompressed);
                cab += b.bytes;
            }
        }
        Set32(cab, 8, std::uint32_t(cab.size()));
        std::ofstream out(parts[k].path, std::ios::binary);
        out << cab;
        // A failed open also leaves the stream in a failed state, so this one test covers both.
        // Cabinets written before the failure stay on disk.
        if (!out) {
            throw std::runtime_error("cannot write " + parts[k].path.string());
        }
    }
}

} // namespace voltaria::setup::tools
