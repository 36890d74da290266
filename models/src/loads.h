// Switches, push buttons, lamps, bells, fans and fuses.
#pragma once

#include "cmpmdl.h"

namespace voltmdls {

class CSwitch : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

class CLamp : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

class CPushBtn : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

class CBell : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

class CVent : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

class CFuse : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

} // namespace voltmdls
