// The properties of a circuit control that its dialog changes: the title, the
// clock calibration, the presentation of the components and the colour code
// of resistors. No widgets: the dialog fills CircuitProperties and applies it
// here.
#pragma once

#include <string>
#include <string_view>

class COUT_VW_CrcCtl;

namespace voltaria::lesson {

// The calibration of a circuit's clock, in simulated hours per real second,
// that the dialog accepts. Batteries run down by current x calibration each
// second: 0 or less would stop or charge them, and a huge value empties any
// battery at the first tick and overflows its charge.
inline constexpr double kMinClockCalibration = 1e-6;
inline constexpr double kMaxClockCalibration = 1000.0;

struct CircuitProperties {
    std::string title; // Windows-1252 bytes
    double calibration = 0.0;
    bool icons = true;
    bool colourCode = false;
    // Figures beside the parts: their values, and the meters' readings.
    bool values = false;
    bool readings = false;
};

// What the dialog opens with: the caption (the title, or the control's name
// when it has none), the calibration, the presentation, the colour code.
CircuitProperties PropertiesOf(const COUT_VW_CrcCtl& circuit);

// Whether a calibration is a finite number in the accepted range.
bool CalibrationAcceptable(double hoursPerSecond);
// Reads a calibration as typed ("0.01", "0,01", "1e-3"); false when the text is not a number or lies outside the range.
bool ParseCalibration(std::string_view text, double& hoursPerSecond);

// What applying changed.
struct PropertiesChange {
    bool presentation = false;
    bool colourCode = false;
    bool figures = false;
};
// Stores the properties (a title of blanks only removes the title; the
// presentation and the colour code only when the circuit allows changing
// them), redraws every cell after a change of presentation and the
// resistors after a change of colour code. A calibration outside the range
// is not stored.
PropertiesChange ApplyProperties(COUT_VW_CrcCtl& circuit, const CircuitProperties& properties);

} // namespace voltaria::lesson
