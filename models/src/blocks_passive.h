// Model data blocks of the resistors, byte for byte as lesson files store them.
//
// The simulator saves these blocks raw; their layout never changes. Values
// are in the unit named by the block's unit text while the cell's
// normalisation depth is 0, in ohms while it is above 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace voltmdls {

// Band colours are palette-relative RGB: 0x02BBGGRR.
inline constexpr uint32_t kBandBlack = 0x02000000;
inline constexpr uint32_t kBandBrown = 0x02004080;
inline constexpr uint32_t kBandGold = 0x0266CCFF;
inline constexpr uint32_t kBandSilver = 0x02D6E7E7;

#pragma pack(push, 1)

// Fixed resistor (602), 30 bytes.
struct ResistorData {
    double resistance; // in the unit of `unit`
    char unit[6];      // "Ohm", "K" or "M"
    uint32_t band[4];  // digit 1, digit 2, multiplier, tolerance
};
static_assert(sizeof(ResistorData) == 30);
static_assert(offsetof(ResistorData, unit) == 8);
static_assert(offsetof(ResistorData, band) == 14);

// Variable resistor (603), 50 bytes. One unit text serves all four values.
struct VarResistorData {
    double lower;      // "Da"
    double upper;      // "a"
    double step;       // "Passo"
    double resistance; // present value: the slider position
    int32_t reserved1; // written by a reset, stored, read by nothing
    double reserved2;  // likewise
    char unit[6];      // "Ohm", "K" or "M"
};
static_assert(sizeof(VarResistorData) == 50);
static_assert(offsetof(VarResistorData, resistance) == 24);
static_assert(offsetof(VarResistorData, reserved1) == 32);
static_assert(offsetof(VarResistorData, reserved2) == 36);
static_assert(offsetof(VarResistorData, unit) == 44);

#pragma pack(pop)

// The blocks a reset writes. The resistor's first three bands are those of
// its 1 ohm: brown, black, gold.
inline constexpr ResistorData kResistorReset{
    1.0, "Ohm", {kBandBrown, kBandBlack, kBandGold, kBandGold}};
inline constexpr VarResistorData kVarResistorReset{1.0, 10.0, 1.0, 1.0, 1, 0.1, "Ohm"};

} // namespace voltmdls
