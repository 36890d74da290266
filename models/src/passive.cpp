#include "passive.h"

#include <iterator>

namespace voltmdls {

unsigned CShort::GetMdlDataSize() { return 0; }

unsigned CGrnd::GetMdlDataSize() { return 0; }

int CGrnd::HaveProperty(unsigned property) {
    static constexpr unsigned kProperties[] = {1502};
    return Listed(kProperties, property);
}

unsigned CResistor::GetMdlDataSize() { return 30; }

unsigned CResistor_Var::GetMdlDataSize() { return 50; }

void CResistor_Var::GetPrvRstrNames(unsigned* count, unsigned* ids) {
    static constexpr unsigned kNames[] = {10504};
    WriteRestrictionNames(kNames, std::size(kNames), count, ids);
}

} // namespace voltmdls
