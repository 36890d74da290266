// Unit texts of the data blocks: values are stored as the user typed them, in
// the unit chosen beside them, and brought to base units (V, A, Ohm, W, Ah)
// only while a cell's normalisation depth is above zero.
#pragma once

#include <cstring>
#include <string_view>

namespace voltmdls {

// Ideal components use limit values instead of special cases.
inline constexpr double kIdealHigh = 1e11;
inline constexpr double kIdealLow = 1e-11;

// The smallest positive normal double. A lower bound "greater than zero" in a
// data check means greater than this, so that zero and denormals are refused.
inline constexpr double kSmallestNormal = 2.2250738585072014e-308;

// True when a value passes a "> 0" bound of a data check.
inline bool AboveZero(double value) { return value > kSmallestNormal; }

// Size of a unit text field in a data block, terminator included.
inline constexpr size_t kUnitFieldSize = 6;

// A unit text field as text. The field comes from a file and need not be
// terminated: the view never reads past the field.
inline std::string_view UnitField(const char* field) {
    return std::string_view(field, strnlen(field, kUnitFieldSize));
}

// Writes a unit text into a field: cut to fit, the rest zero-filled.
inline void SetUnitField(char* field, std::string_view text) {
    std::memset(field, 0, kUnitFieldSize);
    std::memcpy(field, text.data(),
                text.size() < kUnitFieldSize ? text.size() : kUnitFieldSize - 1);
}

// Prefixes are recognised by substring. Resistance texts always contain the
// "m" of "Ohm", so they are tested for "K" and "M" only.
inline double ResistanceFactor(std::string_view unit) {
    if (unit.find('K') != std::string_view::npos) {
        return 1e3;
    }
    if (unit.find('M') != std::string_view::npos) {
        return 1e6;
    }
    return 1.0;
}
inline double ResistanceFactor(const char* unit) {
    return ResistanceFactor(std::string_view(unit));
}

// Voltage and current texts: "mV", "mA".
inline double MilliFactor(std::string_view unit) {
    return unit.find('m') != std::string_view::npos ? 1e-3 : 1.0;
}
inline double MilliFactor(const char* unit) { return MilliFactor(std::string_view(unit)); }

// Power texts: "mW", "KW".
inline double PowerFactor(std::string_view unit) {
    if (unit.find('m') != std::string_view::npos) {
        return 1e-3;
    }
    if (unit.find('K') != std::string_view::npos) {
        return 1e3;
    }
    return 1.0;
}
inline double PowerFactor(const char* unit) { return PowerFactor(std::string_view(unit)); }

// Capacity texts: "Ah", "mAh".
inline double CapacityFactor(std::string_view unit) {
    return unit.find("mAh") != std::string_view::npos ? 1e-3 : 1.0;
}
inline double CapacityFactor(const char* unit) { return CapacityFactor(std::string_view(unit)); }

// Applies a factor from above, and takes it back. A factor below 1 is applied
// as a division by its reciprocal: 20 / 1000 is exactly the double nearest to
// 0.02, while 20 * 0.001 need not be, and a value typed in milli-units must
// read in base units as if it had been typed there.
inline double ToBaseUnits(double value, double factor) {
    return factor < 1.0 ? value / (1.0 / factor) : value * factor;
}
inline double FromBaseUnits(double value, double factor) {
    return factor < 1.0 ? value * (1.0 / factor) : value / factor;
}

// Converts one value of a data block by a factor from above: to base units
// when `toBase`, else back to the displayed unit.
inline double ConvertValue(double value, double factor, bool toBase) {
    return toBase ? ToBaseUnits(value, factor) : FromBaseUnits(value, factor);
}

// Rated voltage and power of a load: any of "K", "M" and "m" (a bulb of
// "mW" or a fan of "KW").
inline double PrefixFactor(std::string_view unit) {
    if (unit.find('K') != std::string_view::npos) {
        return 1e3;
    }
    if (unit.find('M') != std::string_view::npos) {
        return 1e6;
    }
    if (unit.find('m') != std::string_view::npos) {
        return 1e-3;
    }
    return 1.0;
}

// A stored value of a data block in base units, whatever the cell's
// normalisation depth (at depth 0 the block holds displayed units).
inline double InBaseUnits(double stored, double factor, int normDepth) {
    return normDepth > 0 ? stored : ToBaseUnits(stored, factor);
}

// A stored value in the unit its unit text names, whatever the depth.
inline double InDisplayedUnits(double stored, double factor, int normDepth) {
    return normDepth > 0 ? FromBaseUnits(stored, factor) : stored;
}

} // namespace voltmdls
