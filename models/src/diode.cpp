#include "diode.h"

#include <iterator>

namespace voltmdls {

unsigned CDiode0::GetMdlDataSize() { return 24; }

int CDiode0::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502};
    return Listed(kProperties, property);
}

void CDiode0::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10500};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

unsigned CPseudoIMPD::GetMdlDataSize() { return 16; }

unsigned CPseudoVLTG::GetMdlDataSize() { return 32; }

int CPseudoVLTG::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

unsigned CPseudoCURR::GetMdlDataSize() { return 32; }

int CPseudoCURR::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

unsigned CPseudoVCC::GetMdlDataSize() { return 0; }

unsigned CPseudoMeter::GetMdlDataSize() { return 0; }

int CPseudoMeter::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502, 1503};
    return Listed(kProperties, property);
}

unsigned CPseudoDiode::GetMdlDataSize() { return 0; }

int CPseudoDiode::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1501, 1502, 1503};
    return Listed(kProperties, property);
}

} // namespace voltmdls
