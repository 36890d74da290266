// Data block of the voltmeter and the ammeter, byte for byte as lesson files
// store it. The layout is shared with the simulator, which reads the meters'
// fields during an analysis; it uses only fixed-size types.
#pragma once

#include <cstddef>
#include <cstdint>

namespace voltmdls {

#pragma pack(push, 1)
struct MeterBlock {
    double resistance;      // internal resistance, in resistanceUnit
    char resistanceUnit[6]; // "Ohm", "K" or "M"
    char rangeUnit[6];      // "V"/"mV" (voltmeter) or "A"/"mA" (ammeter)
    int32_t ideal;          // 1: the resistance is pinned to the ideal limit
    double range;           // full-scale value, both directions, in rangeUnit
};
#pragma pack(pop)

static_assert(sizeof(MeterBlock) == 32);
static_assert(offsetof(MeterBlock, resistanceUnit) == 8);
static_assert(offsetof(MeterBlock, rangeUnit) == 14);
static_assert(offsetof(MeterBlock, ideal) == 20);
static_assert(offsetof(MeterBlock, range) == 24);

} // namespace voltmdls
