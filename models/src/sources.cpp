#include "sources.h"

#include <iterator>

namespace voltmdls {

unsigned CCurrent_DC::GetMdlDataSize() { return 32; }

int CCurrent_DC::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

void CCurrent_DC::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10500, 10503};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

unsigned CVoltage_DC::GetMdlDataSize() { return 54; }

int CVoltage_DC::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

void CVoltage_DC::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10500, 10503, 10705, 10706, 10505};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

unsigned CSupl_DC::GetMdlDataSize() { return 54; }

int CSupl_DC::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

void CSupl_DC::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10500, 10503};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

} // namespace voltmdls
