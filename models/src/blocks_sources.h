// Model data blocks of the DC sources, byte for byte as lesson files store them.
//
// Values are in the units named by the block's unit texts while the cell's
// normalisation depth is 0, in A, V, ohms and Ah while it is above 0.
#pragma once

#include <cstddef>
#include <cstdint>

namespace voltmdls {

#pragma pack(push, 1)

// Current source (606), 32 bytes.
struct CurrentSourceData {
    double current;           // J, in the unit of currentUnit
    double resistance;        // internal, in the unit of resistanceUnit
    char currentUnit[6];      // "A" or "mA"
    char resistanceUnit[6];   // "Ohm", "K" or "M"
    int32_t ideal;            // 1: the internal resistance is pinned to 1e11 ohm
};
static_assert(sizeof(CurrentSourceData) == 32);
static_assert(offsetof(CurrentSourceData, currentUnit) == 16);
static_assert(offsetof(CurrentSourceData, resistanceUnit) == 22);
static_assert(offsetof(CurrentSourceData, ideal) == 28);

// Voltage source (607) and supplier (627), 54 bytes.
struct VoltageSourceData {
    double voltage;          // E, in the unit of voltageUnit
    double resistance;       // internal, in the unit of resistanceUnit
    double capacity;         // nominal capacity, in the unit of capacityUnit
    double charge;           // residual charge, same unit
    char voltageUnit[6];     // "V" or "mV"
    char resistanceUnit[6];  // "Ohm", "K" or "M"
    char capacityUnit[6];    // "Ah" or "mAh"; "Ah" for good after a normalisation
    int32_t ideal;           // 1: the internal resistance is pinned to 1e-11 ohm
};
static_assert(sizeof(VoltageSourceData) == 54);
static_assert(offsetof(VoltageSourceData, capacity) == 16);
static_assert(offsetof(VoltageSourceData, charge) == 24);
static_assert(offsetof(VoltageSourceData, voltageUnit) == 32);
static_assert(offsetof(VoltageSourceData, resistanceUnit) == 38);
static_assert(offsetof(VoltageSourceData, capacityUnit) == 44);
static_assert(offsetof(VoltageSourceData, ideal) == 50);

#pragma pack(pop)

// The blocks a reset writes: ideal sources of 1 A and 1 V.
inline constexpr CurrentSourceData kCurrentSourceReset{1.0, 1e11, "A", "Ohm", 1};
inline constexpr VoltageSourceData kVoltageSourceReset{1.0, 1e-11, 1e11, 1e11, "V", "Ohm", "Ah", 1};

} // namespace voltmdls
