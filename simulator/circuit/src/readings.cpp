#include "voltaria/circuit/readings.h"

#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace voltaria::circuit {

CCmplx BaseValue(CCompCell& cell, unsigned valueId, const CElnNetwork& network) {
    cell.MExNormalData();
    // The models only read the analysis record here.
    auto* anlz = const_cast<_strAnlZ*>(&network.anlz);
    const CCmplx value = cell.MExGetCompValue(valueId, anlz);
    cell.MExUnNormalData();
    return value;
}

namespace {

bool Solved(const CElnNetwork& network) {
    return network.anlz.pass == 1 || network.anlz.pass == 2;
}

} // namespace

bool StoresInternalDrop(const CCompCell& cell) {
    const unsigned type = cell.OnePortType();
    return type == kPortVoltageSource || type == kPortCurrentSource || type == kPortDiode;
}

CCmplx TerminalVoltage(CCompCell& cell, const CElnNetwork& network) {
    if (!Solved(network) || !StoresInternalDrop(cell)) {
        return cell.voltage;
    }
    const double s = cell.sign;
    switch (cell.OnePortType()) {
    case kPortVoltageSource:
        // The EMF along the branch (it carries the cell's sign) less the
        // drop over the internal resistance, turned to the source's own
        // direction: its positive terminal over its negative one.
        return (BaseValue(cell, 701, network) - cell.voltage) * s;
    case kPortDiode:
        // A conducting diode answers its threshold as an EMF against the
        // current: the drop is the forward resistance's plus the threshold.
        return cell.voltage - BaseValue(cell, 701, network);
    case kPortCurrentSource:
        // In a circuit of one loop the analysis turns current sources into
        // their Thevenin form (EMF J R in series with R) and stores the drop
        // over R; otherwise they stay Norton sources across their branch and
        // the stored voltage is the one between the terminals. Either way
        // the reading is the rise in the direction the source drives.
        if (network.branches.GetSize() < 2) {
            return (BaseValue(cell, 702, network) * BaseValue(cell, 700, network) - cell.voltage) *
                   s;
        }
        return cell.voltage * s;
    default:
        return cell.voltage;
    }
}

bool MeterReading(const CCompCell& cell, double& reading) {
    const double s = cell.sign;
    if (cell.modelId == voltmdls::kModelVoltmeter) {
        // A voltmeter's first terminal is its negative one.
        reading = -s * cell.voltage.re;
        return true;
    }
    if (cell.modelId == voltmdls::kModelAmmeter) {
        reading = s * cell.current.re;
        return true;
    }
    return false;
}

double ShownReading(CCompCell& cell, unsigned quantity, const CElnNetwork& network) {
    const unsigned type = cell.OnePortType();
    double reading = 0.0;
    switch (quantity) {
    case voltmdls::kCxtCurrent:
        if (cell.modelId == voltmdls::kModelAmmeter && MeterReading(cell, reading)) {
            return reading;
        }
        return cell.current.re;
    case voltmdls::kCxtVoltage:
        if (cell.modelId == voltmdls::kModelVoltmeter && MeterReading(cell, reading)) {
            return reading;
        }
        if (type == kPortVoltageSource) {
            return BaseValue(cell, 701, network).re - cell.voltage.re;
        }
        return TerminalVoltage(cell, network).re;
    case voltmdls::kCxtPower:
        if (type == kPortVoltageSource) {
            return (BaseValue(cell, 701, network) * cell.current).re;
        }
        if (type == kPortCurrentSource) {
            // Its own source current times the rise it drives.
            return (BaseValue(cell, voltmdls::kValSourceRaw, network) *
                    TerminalVoltage(cell, network)).re;
        }
        return (cell.current * TerminalVoltage(cell, network)).re;
    default:
        return BaseValue(cell, quantity, network).re;
    }
}

std::string ReadingText(double value, const char* unit) {
    if (!std::isfinite(value)) {
        return std::string("? ") + unit;
    }
    struct Prefix {
        double factor;
        const char* name;
    };
    static constexpr Prefix kPrefixes[] = {{1e6, "M"},  {1e3, "k"},       {1.0, ""},
                                           {1e-3, "m"}, {1e-6, "\u00B5"}, {1e-9, "n"}};
    const double size = std::fabs(value);
    if (size < 1e-9) {
        return std::string("0 ") + unit;
    }
    const Prefix* chosen = &kPrefixes[std::size(kPrefixes) - 1];
    for (const Prefix& p : kPrefixes) {
        // Rounded to four digits first, so that 999.96 mA reads 1 A.
        char rounded[32];
        std::snprintf(rounded, sizeof rounded, "%.4g", size / p.factor);
        if (std::strtod(rounded, nullptr) >= 1.0) {
            chosen = &p;
            break;
        }
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.4g %s%s", value / chosen->factor, chosen->name, unit);
    return text;
}

} // namespace voltaria::circuit
