// Current sources, batteries and suppliers.
#pragma once

#include "cmpmdl.h"

namespace voltmdls {

class CCurrent_DC : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

class CVoltage_DC : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

class CSupl_DC : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

} // namespace voltmdls
