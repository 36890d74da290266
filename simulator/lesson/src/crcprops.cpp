/*
 * Carries the editable properties of a circuit between the control and a plain record, and reads
 * the clock calibration from typed text. PropertiesOf fills the record, ParseCalibration turns
 * text into a number within the limits, and ApplyProperties writes the record back and reports
 * which visible settings changed.
 */
#include "voltaria/lesson/crcprops.h"

#include "voltaria/lesson/crcctl.h"
#include "voltmdls/records.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace voltaria::lesson {

CircuitProperties PropertiesOf(const COUT_VW_CrcCtl& circuit) {
    CircuitProperties p;
    p.title = circuit.Caption();
    p.calibration = circuit.network->anlz.timeStep;
    p.icons = circuit.presentation == COUT_VW_CrcCtl::kPresentationIcons;
    p.colourCode = circuit.colourCode == kColourCodeMarker;
    p.values = (circuit.figures & COUT_VW_CrcCtl::kFigureValues) != 0;
    p.readings = (circuit.figures & COUT_VW_CrcCtl::kFigureReadings) != 0;
    return p;
}

bool CalibrationAcceptable(double hoursPerSecond) {
    return std::isfinite(hoursPerSecond) && hoursPerSecond >= kMinClockCalibration &&
           hoursPerSecond <= kMaxClockCalibration;
}

// hoursPerSecond is written only on success, so a caller keeps its old value when the text is
// refused.
bool ParseCalibration(std::string_view text, double& hoursPerSecond) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    // A decimal comma reads as the point: one comma, and no point.
    std::string pointed(text);
    // "0,5" becomes "0.5". "1,2,3" and "1,000.5" keep their commas and fail the character test
    // below.
    if (std::count(pointed.begin(), pointed.end(), ',') == 1 &&
        pointed.find('.') == std::string::npos) {
        pointed[pointed.find(',')] = '.';
    }
    // text now views the local string, so it must not be used beyond this function.
    text = pointed;
    // Decimal digits with a fraction and an exponent only: no "nan", "inf"
    // or hexadecimal forms.
    for (char c : text) {
        const bool allowed =
            (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
        if (!allowed) {
            return false;
        }
    }
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    // The whole text must be consumed: in "1-2" the number ends after the 1, and the text is
    // refused. A leading plus is refused as well, since from_chars does not take one, though
    // "1e+1" is read as 10.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !CalibrationAcceptable(value)) {
        return false;
    }
    hoursPerSecond = value;
    return true;
}

PropertiesChange ApplyProperties(COUT_VW_CrcCtl& circuit, const CircuitProperties& properties) {
    PropertiesChange change;
    // An empty title and one of spaces alone are both stored as empty.
    const bool blank = properties.title.find_first_not_of(' ') == std::string::npos;
    circuit.title = blank ? std::string() : properties.title;
    // A calibration outside the limits is passed over without a report, and the old one stays in
    // force.
    if (CalibrationAcceptable(properties.calibration)) {
        circuit.network->anlz.timeStep = properties.calibration;
    }
    const uint32_t figures = (properties.values ? COUT_VW_CrcCtl::kFigureValues : 0u) |
                             (properties.readings ? COUT_VW_CrcCtl::kFigureReadings : 0u);
    // The comparison has to come before the assignment, or no change would ever be seen.
    change.figures = figures != circuit.figures;
    circuit.figures = figures;
    // With a fixed presentation the title, calibration and figures are already applied at this
    // point; the icon and colour code choices are ignored and not reported as changed.
    if (!circuit.presentationChangeable) {
        return change;
    }
    const int32_t presentation = properties.icons ? COUT_VW_CrcCtl::kPresentationIcons
                                                  : COUT_VW_CrcCtl::kPresentationSymbols;
    const int32_t colour = properties.colourCode ? kColourCodeMarker : 0;
    change.presentation = presentation != circuit.presentation;
    change.colourCode = colour != circuit.colourCode;
    circuit.presentation = presentation;
    circuit.colourCode = colour;
    if (change.presentation) {
        circuit.network->SetPresentation(presentation);
    }
    if (change.colourCode) {
        // Switching the colour code off sends the normal state marker to the network, whereas the
        // control itself stores 0.
        circuit.network->SetResistorView(colour == kColourCodeMarker ? kColourCodeMarker
                                                                     : kNormalStateMarker);
    }
    return change;
}

} // namespace voltaria::lesson
