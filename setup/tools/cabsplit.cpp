// cabsplit: writes files into a set of uncompressed cabinets split over
// several files, which gcab cannot make. Used to build the setup media.
//
//   cabsplit --from DIR CAB1:DISK1 CAB2:DISK2 ... -- NAME...
//
// Each NAME is read from DIR and stored as NAME with "/" written as "\".
#include "cabwriter.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    using namespace voltaria::setup::tools;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() < 4 || args[0] != "--from") {
        std::fprintf(stderr, "usage: cabsplit --from DIR CAB:DISK... -- NAME...\n");
        return 2;
    }
    const std::filesystem::path from = args[1];
    std::vector<CabPart> parts;
    std::size_t i = 2;
    for (; i < args.size() && args[i] != "--"; ++i) {
        const auto colon = args[i].rfind(':');
        if (colon == std::string::npos) {
            std::fprintf(stderr, "cabsplit: %s: CAB:DISK expected\n", args[i].c_str());
            return 2;
        }
        parts.push_back(CabPart{args[i].substr(0, colon), args[i].substr(colon + 1)});
    }
    std::vector<CabFile> files;
    for (++i; i < args.size(); ++i) {
        std::ifstream in(from / args[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "cabsplit: cannot read %s\n", (from / args[i]).c_str());
            return 1;
        }
        std::ostringstream data;
        data << in.rdbuf();
        std::string name = args[i];
        for (char& c : name) {
            if (c == '/') {
                c = '\\';
            }
        }
        files.push_back(CabFile{name, data.str()});
    }
    if (parts.empty() || files.empty()) {
        std::fprintf(stderr, "cabsplit: nothing to write\n");
        return 2;
    }
    try {
        WriteCabinetSet(parts, files);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cabsplit: %s\n", e.what());
        return 1;
    }
    return 0;
}
