// Data blocks of the diode and of the pseudo models that the network
// reduction creates, byte for byte. The simulator writes the diode's
// conducting flag, so the layout is shared with it; fixed-size types only.
#pragma once

#include "voltaria/ccmplx.h"

#include <cstddef>
#include <cstdint>

namespace voltmdls {

#pragma pack(push, 1)
// The diode's values have no unit texts: always ohms and volts.
struct DiodeBlock {
    double forwardResistance; // Rf
    double threshold;         // Vd
    int32_t conducting;       // 1 conducting, 0 blocking; written by the simulator
    int32_t ideal;            // 1: Rf pinned to the low ideal limit
};

// CPseudoIMPD: one impedance.
struct PseudoImpedanceBlock {
    CCmplx impedance;
};

// CPseudoVLTG (source = EMF) and CPseudoCURR (source = source current): the
// source value first, then the internal impedance.
struct PseudoSourceBlock {
    CCmplx source;
    CCmplx impedance;
};
#pragma pack(pop)

static_assert(sizeof(DiodeBlock) == 24);
static_assert(offsetof(DiodeBlock, threshold) == 8);
static_assert(offsetof(DiodeBlock, conducting) == 16);
static_assert(offsetof(DiodeBlock, ideal) == 20);
static_assert(sizeof(PseudoImpedanceBlock) == 16);
static_assert(sizeof(PseudoSourceBlock) == 32);
static_assert(offsetof(PseudoSourceBlock, impedance) == 16);

} // namespace voltmdls
