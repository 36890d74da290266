// Voltmeter and ammeter.
#pragma once

#include "cmpmdl.h"

namespace voltmdls {

// Common ground of the two meters.
class CMeter : public Cmpmdl {
public:
    using Cmpmdl::Cmpmdl;
};

class CVMeter : public CMeter {
public:
    using CMeter::CMeter;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

class CAMeter : public CMeter {
public:
    using CMeter::CMeter;
    unsigned GetMdlDataSize() override;
    int HaveProperty(unsigned property) override;
    void GetPrvRstrNames(unsigned* count, unsigned* ids) override;
};

} // namespace voltmdls
