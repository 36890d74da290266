#include "meters.h"

#include <iterator>

namespace voltmdls {

unsigned CVMeter::GetMdlDataSize() { return 32; }

int CVMeter::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502, 1503};
    return Listed(kProperties, property);
}

void CVMeter::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10503, 10500, 10502, 10501};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

unsigned CAMeter::GetMdlDataSize() { return 32; }

int CAMeter::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502, 1503};
    return Listed(kProperties, property);
}

void CAMeter::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10503, 10500, 10502, 10501};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

} // namespace voltmdls
