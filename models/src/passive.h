// Shorts, grounds and resistors.
#pragma once

#include "cmpmdl.h"

namespace voltmdls {

class CShort : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
};

class CGrnd : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

class CResistor : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
};

class CResistor_Var : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

} // namespace voltmdls
