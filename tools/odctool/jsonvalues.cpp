// Components in the JSON lesson form: model names, quantities and values.
#include "jsonvalues.h"

#include "blocks_passive.h"
#include "blocks_sources.h"
#include "diode_block.h"
#include "jsonfields.h"
#include "loads_block.h"
#include "meters_block.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/lesson/graphsettings.h"
#include "voltmdls/mex.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <optional>

namespace odctool::form {

namespace {

// ---- Models ----

struct ModelName {
    // Has to be lower case with spaces between words, because lookups compare it with the output
    // of NormalName.
    const char* name;
    uint32_t id;
};

// The first name of each id is the one the documentation uses.
constexpr ModelName kModelNames[] = {
    {"wire", 600},
    {"ground", 601},
    {"resistor", 602},
    {"rheostat", 603},
    {"variable resistor", 603},
    {"current source", 606},
    {"battery", 607},
    {"diode", 616},
    {"switch", 621},
    {"lamp", 622},
    {"bulb", 622},
    {"push button", 623},
    {"bell", 624},
    {"fan", 625},
    {"fuse", 626},
    {"supplier", 627},
    {"power supply", 627},
    {"voltmeter", 686},
    {"ammeter", 687},
};

// Lets one table row match several spellings: "Push_Button" and "push-button" both become "push
// button". Spaces are kept as they are, so " lamp" with a leading space matches nothing.
std::string NormalName(const std::string& text) {
    std::string out;
    for (char c : text) {
        // The cast to unsigned char matters: std::tolower is undefined for negative values, which
        // bytes of non-ASCII text have where char is signed.
        out += (c == '-' || c == '_')
                   ? ' '
                   : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

} // namespace

// The scan stops at the first row with the id, so 603 gives "rheostat" and not "variable
// resistor". An id outside the table gives "component", which is a label for display and not a
// name ModelOf accepts.
const char* NameOfModel(uint32_t id) {
    for (const ModelName& m : kModelNames) {
        if (m.id == id) {
            return m.name;
        }
    }
    return "component";
}

// A string is looked up among the names; anything else has to be an integer id. Both ways give the
// same kind of result, so "lamp", "bulb" and 622 are interchangeable.
uint32_t ModelOf(const Json& value, const std::string& path) {
    if (value.is_string()) {
        const std::string name = NormalName(value.get<std::string>());
        for (const ModelName& m : kModelNames) {
            if (name == m.name) {
                return m.id;
            }
        }
        // The message is put together from the table, so a new row shows up in it without further
        // work.
        std::string list;
        for (const ModelName& m : kModelNames) {
            list += list.empty() ? "" : ", ";
            list += m.name;
        }
        Fail(path, "unknown model \"" + value.get<std::string>() + "\" (known: " + list +
                       ", or a model id)");
    }
    const auto id = static_cast<uint32_t>(Integer(value, path, 0, 0xFFFFFFFFll));
    // Both tests have to pass: the library must know the id, and it must lie from 600 to 699. An
    // id needs no row in kModelNames to be accepted here.
    const int index = MExGetModelIDX(id);
    if (index < 0 || id < 600 || id > 699) {
        Fail(path, "the model library has no component with the id " + std::to_string(id));
    }
    return id;
}

namespace {

// ---- Quantities of graph variables ----

struct QuantityName {
    const char* name;
    int32_t id;
};

// Each id has one row, so a name read by QuantityOf comes back unchanged from QuantityJson. The
// error text in QuantityOf lists these names by hand and has to follow a change here.
constexpr QuantityName kQuantities[] = {
    {"data", 5500},           {"current", 5501},        {"voltage", 5502},  {"power", 5503},
    {"time", 5504},           {"resistance", 5510},     {"capacity", 5519}, {"charge", 5520},
    {"source voltage", 5513}, {"source current", 5511},
};

} // namespace

int32_t QuantityOf(const Json& value, const std::string& path) {
    if (value.is_string()) {
        const std::string name = NormalName(value.get<std::string>());
        for (const QuantityName& q : kQuantities) {
            if (name == q.name) {
                return q.id;
            }
        }
        Fail(path, "unknown quantity \"" + value.get<std::string>() +
                       "\" (known: data, current, voltage, power, time, resistance, capacity, "
                       "charge, source voltage, source current, or a context id)");
    }
    const int32_t id = Int32(value, path);
    // A number is checked against the library and not against kQuantities, so quantities without a
    // name can still be used by id.
    if (!voltaria::lesson::KnownQuantity(id)) {
        Fail(path, "the model library knows no quantity " + std::to_string(id));
    }
    return id;
}

// An id without a name is written as the bare number, a form QuantityOf also takes.
Json QuantityJson(int32_t id) {
    for (const QuantityName& q : kQuantities) {
        if (q.id == id) {
            return q.name;
        }
    }
    return id;
}

namespace {

// ---- Values with units ----

struct Measure {
    // The number as written, not scaled to the base unit: "20 mA" gives 20 here and "mA" in unit.
    double value = 0.0;
    std::string unit; // as stored in the data block
};

// Several spellings may lead to one stored unit, as "k" and "kOhm" both lead to "K".
struct UnitSpelling {
    const char* spelt;
    const char* stored;
};

// Splits "4.5 V" into the number and the unit, and maps the unit onto the
// spelling the data block stores; a plain number takes `plain`.
Measure MeasureOf(const Json& value, const std::string& path,
                  std::initializer_list<UnitSpelling> units, const char* plain) {
    Measure m;
    if (value.is_number()) {
        m.value = Number(value, path);
        m.unit = plain;
        return m;
    }
    const std::string text = String(value, path);
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod leaves end at the first character that is not part of the number, so "4.5 V" gives
    // 4.5 and the rest " V". It also accepts "inf" and "nan", and turns "1e999" into infinity,
    // which is why the finite test follows.
    m.value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(m.value)) {
        Fail(path, "\"" + text + "\" does not start with a number");
    }
    std::string unit(end);
    // Trims spaces on both sides. If there are only spaces, the first erase empties the string and
    // the second gets npos + 1, which is 0, and has nothing left to remove.
    unit.erase(0, unit.find_first_not_of(' '));
    unit.erase(unit.find_last_not_of(' ') + 1);
    if (unit.empty()) {
        m.unit = plain;
        return m;
    }
    // The comparison respects case, as it must where "m" and "M" differ by a factor of a thousand
    // million. Each accepted variant therefore needs its own row, such as "kW" beside "KW".
    for (const UnitSpelling& u : units) {
        if (unit == u.spelt) {
            m.unit = u.stored;
            return m;
        }
    }
    std::string list;
    for (const UnitSpelling& u : units) {
        list += list.empty() ? "" : ", ";
        list += u.spelt;
    }
    // No return follows, so this function depends on Fail not coming back.
    Fail(path, "unknown unit \"" + unit + "\" (known here: " + list + ")");
}

// Every row stores "Ohm", "K" or "M", the forms Factor tells apart. A new stored spelling would
// need a matching case there, or it would count as a factor of 1.
const std::initializer_list<UnitSpelling> kOhms{
    {"Ohm", "Ohm"},     {"ohm", "Ohm"}, {"\xCE\xA9", "Ohm"}, {"K", "K"},
    {"k", "K"},         {"kOhm", "K"},  {"KOhm", "K"},       {"k\xCE\xA9", "K"},
    {"K\xCE\xA9", "K"}, {"M", "M"},     {"MOhm", "M"},       {"M\xCE\xA9", "M"}};
const std::initializer_list<UnitSpelling> kVolts{{"V", "V"}, {"mV", "mV"}};

const std::initializer_list<UnitSpelling> kAmps{{"A", "A"}, {"mA", "mA"}};

const std::initializer_list<UnitSpelling> kWatts{
    {"W", "W"}, {"mW", "mW"}, {"kW", "KW"}, {"KW", "KW"}};

const std::initializer_list<UnitSpelling> kAmpHours{{"Ah", "Ah"}, {"mAh", "mAh"}};

// Gives the multiplier from a stored unit to its base unit: "K" gives 1000, "mAh" gives 0.001. It
// expects the stored spelling, so "k" or "kW" would fall through to 1, as an empty unit does.
double Factor(const std::string& unit) {
    if (unit == "K" || unit == "KW") {
        return 1e3;
    }
    if (unit == "M") {
        return 1e6;
    }
    if (!unit.empty() && unit[0] == 'm') {
        return 1e-3;
    }
    return 1.0;
}

// Clearing the whole field first keeps old characters from showing behind a shorter unit, as when
// "V" replaces "mV". At most N - 1 characters are copied, so the last byte stays zero and ends the
// string.
template <size_t N> void SetUnit(char (&field)[N], const std::string& unit) {
    std::memset(field, 0, N);
    std::memcpy(field, unit.data(), std::min(unit.size(), N - 1));
}

// Nothing checks that the block fits the cell. The caller has to pick Block from the cell's model
// id, as the switch in ApplyValues does.
template <typename Block> Block& BlockOf(CCompCell& cell) {
    return *reinterpret_cast<Block*>(cell.data);
}

} // namespace

// Writes the named values of a component into its data block.
void ApplyValues(CCompCell& cell, const Json& values, const std::string& path) {
    NeedObject(values, path);
    const uint32_t model = cell.modelId;
    auto get = [&](const char* name) { return FieldOf(values, name); };
    auto at = [&](const char* name) { return Key(path, name); };
    // A value, when the lesson gives it, with its unit stored in unitField.
    // The value is answered rather than written through a reference: the
    // blocks are packed, and a reference to one of their doubles would be a
    // misaligned one.
    auto measured = [&](const char* name, const std::initializer_list<UnitSpelling>& units,
                        const char* plain, auto& unitField) -> std::optional<double> {
        const Json* v = get(name);
        if (!v) {
            return std::nullopt;
        }
        // Parsing comes before SetUnit, so a value that is refused leaves the stored unit as it
        // was. The caller stores the number, which belongs with the unit written here.
        const Measure m = MeasureOf(*v, at(name), units, plain);
        SetUnit(unitField, m.unit);
        return m.value;
    };
    switch (model) {
    case 602: {
        KnownFields(values, path, {"resistance"});
        auto& b = BlockOf<voltmdls::ResistorData>(cell);
        if (const auto v = measured("resistance", kOhms, "Ohm", b.unit)) {
            b.resistance = *v;
        }
        break;
    }
    case 603: {
        KnownFields(values, path, {"min", "max", "step", "value"});
        auto& b = BlockOf<voltmdls::VarResistorData>(cell);
        // The unit of the first value given, which the later ones must share. With "min": 0 and
        // "max": "1 K" the plain 0 counts as Ohm, so "max" is refused.
        std::optional<std::string> unit;
        // Each field is written by name: no pointer into the packed block.
        const auto take = [&](const char* name, auto store) {
            if (const Json* v = get(name)) {
                const Measure m = MeasureOf(*v, at(name), kOhms, "Ohm");
                if (unit && *unit != m.unit) {
                    Fail(at(name),
                         "a rheostat keeps one unit for all its values: give them all in " + *unit);
                }
                unit = m.unit;
                store(m.value);
            }
        };
        take("min", [&](double value) { b.lower = value; });
        take("max", [&](double value) { b.upper = value; });
        take("step", [&](double value) { b.step = value; });
        take("value", [&](double value) { b.resistance = value; });
        // Stays empty when the lesson gives none of the four values; the block then keeps its own
        // unit.
        if (unit) {
            SetUnit(b.unit, *unit);
        }
        break;
    }
    case 606: {
        KnownFields(values, path, {"current", "resistance"});
        auto& b = BlockOf<voltmdls::CurrentSourceData>(cell);
        if (const auto v = measured("current", kAmps, "A", b.currentUnit)) {
            b.current = *v;
        }
        if (const auto v = measured("resistance", kOhms, "Ohm", b.resistanceUnit)) {
            // Giving a resistance, even zero, also turns the ideal mark off, so the two fields
            // change together.
            b.resistance = *v;
            b.ideal = 0;
        }
        break;
    }
    case 607:
    case 627: {
        // Both models use the same block, but "capacity" and "charge" are listed for 607 only.
        if (model == 607) {
            KnownFields(values, path, {"voltage", "resistance", "capacity", "charge"});
        } else {
            KnownFields(values, path, {"voltage", "resistance"});
        }
        auto& b = BlockOf<voltmdls::VoltageSourceData>(cell);
        if (const auto v = measured("voltage", kVolts, "V", b.voltageUnit)) {
            b.voltage = *v;
        }
        if (const auto v = measured("resistance", kOhms, "Ohm", b.resistanceUnit)) {
            b.resistance = *v;
            b.ideal = 0;
        }
        if (const auto v = measured("capacity", kAmpHours, "Ah", b.capacityUnit)) {
            b.capacity = *v;
            // A battery given only a capacity starts full. This has to come before "charge" is
            // read, so that an explicit charge replaces it.
            b.charge = b.capacity;
            // An ideal battery never runs down: one given a capacity is real.
            b.ideal = 0;
        }
        if (const Json* v = get("charge")) {
            const Measure m = MeasureOf(*v, at("charge"), kAmpHours, "Ah");
            // Read after "capacity" has been handled, so it is the new unit if the lesson gave
            // one. strnlen keeps the read inside the field even if no zero byte ends it.
            const std::string held(b.capacityUnit, strnlen(b.capacityUnit, sizeof b.capacityUnit));
            // The charge has no unit of its own and is converted to that of the capacity. With a
            // capacity in mAh, "0.4 Ah" becomes 0.4 * 1 / 0.001 = 400; with one in Ah, "500 mAh"
            // becomes 0.5.
            b.charge = m.value * Factor(m.unit) / Factor(held);
            b.ideal = 0;
        }
        break;
    }
    case 616: {
        KnownFields(values, path, {"threshold", "resistance"});
        auto& b = BlockOf<voltmdls::DiodeBlock>(cell);
        if (const Json* v = get("threshold")) {
            const Measure m = MeasureOf(*v, at("threshold"), kVolts, "V");
            // No unit is stored for the diode's values, so they are scaled to base units: "700 mV"
            // is kept as 0.7.
            b.threshold = m.value * Factor(m.unit);
        }
        if (const Json* v = get("resistance")) {
            const Measure m = MeasureOf(*v, at("resistance"), kOhms, "Ohm");
            b.forwardResistance = m.value * Factor(m.unit);
            b.ideal = 0;
        }
        break;
    }
    case 621:
    case 623:
        // Closing is done after the layout (the state word goes with it).
        KnownFields(values, path, {"closed"});
        if (const Json* v = get("closed")) {
            // The value is only checked here; nothing is written to the cell.
            if (!v->is_boolean()) {
                Fail(at("closed"), "true or false is expected here");
            }
            if (model == 623 && v->get<bool>()) {
                Fail(at("closed"), "a push button is never stored pressed");
            }
        }
        break;
    case 622:
    case 624:
    case 625: {
        KnownFields(values, path, {"voltage", "power"});
        auto& b = BlockOf<voltmdls::LampBlock>(cell);
        // The power goes into the block before the library call below, which gets the whole cell
        // to work from.
        if (const auto v = measured("power", kWatts, "W", b.powerUnit)) {
            b.power = *v;
        }
        // Starts from the block's voltage, so a lesson that changes only the power still has the
        // dependent values worked out again.
        double voltage = b.voltage;
        if (const auto v = measured("voltage", kVolts, "V", b.voltageUnit)) {
            voltage = *v;
        }
        // The model works out the resistance and the rated current.
        MExSetCompValue(cell.modelIdx, 701, CCmplx(voltage, 0.0), &cell, nullptr);
        break;
    }
    case 626: {
        KnownFields(values, path, {"current"});
        auto& b = BlockOf<voltmdls::FuseBlock>(cell);
        if (const auto v = measured("current", kAmps, "A", b.currentUnit)) {
            b.ratedCurrent = *v;
        }
        break;
    }
    case 686:
    case 687: {
        KnownFields(values, path, {"range", "resistance"});
        auto& b = BlockOf<voltmdls::MeterBlock>(cell);
        // The two meters share a block and differ in the units their range accepts: volts for 686,
        // amperes for 687.
        if (model == 686) {
            if (const auto v = measured("range", kVolts, "V", b.rangeUnit)) {
                b.range = *v;
            }
        } else {
            if (const auto v = measured("range", kAmps, "A", b.rangeUnit)) {
                b.range = *v;
            }
        }
        if (const auto v = measured("resistance", kOhms, "Ohm", b.resistanceUnit)) {
            b.resistance = *v;
            b.ideal = 0;
        }
        break;
    }
    default:
        // Models without a case, such as wire (600) and ground (601), have no named values, so the
        // list of known fields is empty.
        KnownFields(values, path, {});
        break;
    }
}

} // namespace odctool::form
