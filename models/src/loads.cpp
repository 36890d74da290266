#include "loads.h"

#include <iterator>

namespace voltmdls {

unsigned CSwitch::GetMdlDataSize() { return 20; }

int CSwitch::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

unsigned CLamp::GetMdlDataSize() { return 56; }

int CLamp::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

void CLamp::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10707, 10708, 10709, 10710, 10711, 10712};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

unsigned CPushBtn::GetMdlDataSize() { return 20; }

int CPushBtn::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

unsigned CBell::GetMdlDataSize() { return 60; }

int CBell::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

void CBell::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10707, 10708, 10709, 10710, 10711, 10712};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

unsigned CVent::GetMdlDataSize() { return 72; }

int CVent::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

void CVent::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10707, 10708, 10709, 10710, 10711, 10712};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

unsigned CFuse::GetMdlDataSize() { return 22; }

int CFuse::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

} // namespace voltmdls
