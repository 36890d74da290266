// Unit texts of the data blocks: values are stored as the user typed them, in
// the unit chosen beside them, and brought to base units (V, A, Ohm, W, Ah)
// only while a cell's normalisation depth is above zero.
#pragma once

#include <cstring>

namespace voltmdls {

// Prefixes are recognised by substring. Resistance texts always contain the
// "m" of "Ohm", so they are tested for "K" and "M" only.
inline double ResistanceFactor(const char* unit) {
    if (std::strstr(unit, "K")) {
        return 1e3;
    }
    if (std::strstr(unit, "M")) {
        return 1e6;
    }
    return 1.0;
}

// Voltage and current texts: "mV", "mA".
inline double MilliFactor(const char* unit) { return std::strstr(unit, "m") ? 1e-3 : 1.0; }

// Power texts: "mW", "KW".
inline double PowerFactor(const char* unit) {
    if (std::strstr(unit, "m")) {
        return 1e-3;
    }
    if (std::strstr(unit, "K")) {
        return 1e3;
    }
    return 1.0;
}

// Capacity texts: "Ah", "mAh".
inline double CapacityFactor(const char* unit) { return std::strstr(unit, "mAh") ? 1e-3 : 1.0; }

} // namespace voltmdls
