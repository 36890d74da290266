// The diode and the pseudo models that the network reduction creates.
#pragma once

#include "cmpmdl.h"

namespace voltmdls {

class CDiode0 : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

class CPseudoIMPD : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
};

class CPseudoVLTG : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

class CPseudoCURR : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

class CPseudoVCC : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
};

class CPseudoMeter : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

class CPseudoDiode : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
};

} // namespace voltmdls
