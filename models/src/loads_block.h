// Data blocks of the bulb, bell, fan, fuse, switch and push button, byte for
// byte as lesson files store them. The simulator writes their state fields
// (burnt resistance, ringing, fan speed, blown fuse), so the layout is shared
// with it; fixed-size types only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace voltmdls {

#pragma pack(push, 1)
// The common part of bulb, bell and fan: a load defined by its nominal
// voltage and power, with the resistance and rated current that follow.
struct LampBlock {
    double voltage;         // nominal voltage V
    char voltageUnit[6];    // "V" or "mV"
    double power;           // nominal power P
    char powerUnit[6];      // "W", "mW" or "KW"
    double resistance;      // V^2 / P; the high ideal limit marks a burnt-out load
    char resistanceUnit[6]; // "Ohm", "K" or "M"
    double ratedCurrent;    // V / R
    char currentUnit[6];    // "A" or "mA"
};

struct BellBlock {
    LampBlock lamp;
    int32_t ringing; // 1 while ringing; the bell timer beeps for it
};

struct FanBlock {
    LampBlock lamp;
    int32_t running;      // 1 while turning
    int32_t frame;        // present animation frame, 0..11
    int32_t framesToSkip; // animation ticks to let pass between two steps (speed)
    int32_t skipCounter;  // ticks let pass since the last step
};

struct FuseBlock {
    double ratedCurrent;
    char currentUnit[6]; // "A" or "mA"
    double resistance;   // ohms: intact, or the high ideal limit when blown
};

// Switch and push button.
struct SwitchBlock {
    int32_t closed; // 1 closed, 0 open
    double closedResistance;
    double openResistance;
};
#pragma pack(pop)

static_assert(sizeof(LampBlock) == 56);
static_assert(offsetof(LampBlock, voltageUnit) == 8);
static_assert(offsetof(LampBlock, power) == 14);
static_assert(offsetof(LampBlock, powerUnit) == 22);
static_assert(offsetof(LampBlock, resistance) == 28);
static_assert(offsetof(LampBlock, resistanceUnit) == 36);
static_assert(offsetof(LampBlock, ratedCurrent) == 42);
static_assert(offsetof(LampBlock, currentUnit) == 50);
static_assert(sizeof(BellBlock) == 60);
static_assert(offsetof(BellBlock, ringing) == 56);
static_assert(sizeof(FanBlock) == 72);
static_assert(offsetof(FanBlock, running) == 56);
static_assert(offsetof(FanBlock, frame) == 60);
static_assert(offsetof(FanBlock, framesToSkip) == 64);
static_assert(offsetof(FanBlock, skipCounter) == 68);
static_assert(sizeof(FuseBlock) == 22);
static_assert(offsetof(FuseBlock, currentUnit) == 8);
static_assert(offsetof(FuseBlock, resistance) == 14);
static_assert(sizeof(SwitchBlock) == 20);
static_assert(offsetof(SwitchBlock, closedResistance) == 4);
static_assert(offsetof(SwitchBlock, openResistance) == 12);

} // namespace voltmdls
