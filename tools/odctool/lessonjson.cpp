// The JSON text form of a lesson: dump and build.
#include "lessonjson.h"

#include "blocks_passive.h"
#include "blocks_sources.h"
#include "diode_block.h"
#include "loads_block.h"
#include "meters_block.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/graphsettings.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/txtctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/text1252.h"
#include "voltmdls/mex.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace odctool {

namespace {

using voltaria::platform::ScreenSize;

constexpr const char* kFormatName = "voltaria-lesson";
constexpr int kFormatVersion = 1;

// ---- Texts ----

std::string Utf8Of(const std::string& bytes) {
    return voltaria::platform::DecodeCp1252(bytes).toStdString();
}

std::string BytesOf(const std::string& utf8) {
    return voltaria::platform::EncodeCp1252(QString::fromStdString(utf8));
}

// ---- Places in the document ----

std::string Key(const std::string& path, const std::string& key) {
    return path.empty() ? key : path + "." + key;
}

std::string Item(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw JsonLessonError(where, what);
}

void NeedObject(const Json& value, const std::string& path) {
    if (!value.is_object()) {
        Fail(path, "an object { ... } is expected here");
    }
}

// Refuses fields the object may not have, so that a misspelt name is not
// silently ignored.
void KnownFields(const Json& object, const std::string& path,
                 std::initializer_list<const char*> names) {
    NeedObject(object, path);
    for (const auto& item : object.items()) {
        const bool known = std::any_of(names.begin(), names.end(),
                                       [&](const char* n) { return item.key() == n; });
        if (!known) {
            std::string list;
            for (const char* n : names) {
                list += list.empty() ? "" : ", ";
                list += n;
            }
            Fail(path, "unknown field \"" + item.key() + "\" (known here: " + list + ")");
        }
    }
}

const Json* FieldOf(const Json& object, const char* name) {
    const auto at = object.find(name);
    return at == object.end() ? nullptr : &*at;
}

int64_t Integer(const Json& value, const std::string& path, int64_t low, int64_t high) {
    if (!value.is_number_integer()) {
        Fail(path, "a whole number is expected here");
    }
    int64_t v = 0;
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(high)) {
            Fail(path, "the number " + std::to_string(u) + " is out of range (" +
                           std::to_string(low) + " to " + std::to_string(high) + ")");
        }
        v = static_cast<int64_t>(u);
    } else {
        v = value.get<int64_t>();
    }
    if (v < low || v > high) {
        Fail(path, "the number " + std::to_string(v) + " is out of range (" + std::to_string(low) +
                       " to " + std::to_string(high) + ")");
    }
    return v;
}

int32_t Int32(const Json& value, const std::string& path) {
    return static_cast<int32_t>(Integer(value, path, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
}

// A 32-bit field that may be given signed or unsigned (colours, flags).
uint32_t Bits32(const Json& value, const std::string& path) {
    return static_cast<uint32_t>(
        Integer(value, path, std::numeric_limits<int32_t>::min(), 0xFFFFFFFFll));
}

double Number(const Json& value, const std::string& path) {
    if (!value.is_number()) {
        Fail(path, "a number is expected here");
    }
    const double v = value.get<double>();
    if (!std::isfinite(v)) {
        Fail(path, "the number is not finite");
    }
    return v;
}

std::string String(const Json& value, const std::string& path) {
    if (!value.is_string()) {
        Fail(path, "a text \"...\" is expected here");
    }
    return value.get<std::string>();
}

// A flag stored as a number: true and false, or the number itself.
int64_t Flag(const Json& value, const std::string& path, int64_t low, int64_t high) {
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    return Integer(value, path, low, high);
}

Json FlagJson(int64_t v) {
    if (v == 0 || v == 1) {
        return Json(v == 1);
    }
    return Json(v);
}

template <size_t N>
std::array<int32_t, N> Ints(const Json& value, const std::string& path, const char* what) {
    if (!value.is_array() || value.size() != N) {
        Fail(path, std::string("expected ") + what);
    }
    std::array<int32_t, N> out{};
    for (size_t i = 0; i < N; ++i) {
        out[i] = Int32(value[i], Item(path, i));
    }
    return out;
}

VRect RectOf(const Json& value, const std::string& path) {
    const auto r = Ints<4>(value, path, "a rectangle [left, top, right, bottom]");
    return VRect{r[0], r[1], r[2], r[3]};
}

Json RectJson(const VRect& r) {
    return Json::array({r.left, r.top, r.right, r.bottom});
}

// A text in a fixed field of `size` bytes (with its NUL).
std::string FieldText(const Json& value, const std::string& path, size_t size) {
    std::string bytes = BytesOf(String(value, path));
    if (bytes.size() >= size) {
        Fail(path, "the text is longer than " + std::to_string(size - 1) + " characters");
    }
    if (bytes.find('\0') != std::string::npos) {
        Fail(path, "the text holds a NUL character");
    }
    return bytes;
}

std::string FreeText(const Json& value, const std::string& path) {
    std::string bytes = BytesOf(String(value, path));
    if (bytes.find('\0') != std::string::npos) {
        Fail(path, "the text holds a NUL character");
    }
    return bytes;
}

// ---- Colours: "#RRGGBB", or the stored value (0x00BBGGRR) ----

Json ColourJson(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    if ((v & 0xFF000000u) != 0) {
        return Json(value);
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    return Json(text);
}

int32_t ColourOf(const Json& value, const std::string& path) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        const bool ok = s.size() == 7 && s[0] == '#' &&
                        std::all_of(s.begin() + 1, s.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
        if (!ok) {
            Fail(path, "a colour is \"#RRGGBB\" (hexadecimal) or a number");
        }
        const auto rgb = static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
        const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        return static_cast<int32_t>(r | (g << 8) | (b << 16));
    }
    return static_cast<int32_t>(Bits32(value, path));
}

// ---- Fonts ----

Json FontJson(const LogFontA& f) {
    Json j;
    j["face"] = Utf8Of(f.FaceName());
    j["height"] = f.height;
    j["width"] = f.width;
    j["escapement"] = f.escapement;
    j["orientation"] = f.orientation;
    j["weight"] = f.weight;
    j["italic"] = f.italic;
    j["underline"] = f.underline;
    j["strikeOut"] = f.strikeOut;
    j["charSet"] = f.charSet;
    j["outPrecision"] = f.outPrecision;
    j["clipPrecision"] = f.clipPrecision;
    j["quality"] = f.quality;
    j["pitchAndFamily"] = f.pitchAndFamily;
    return j;
}

LogFontA FontOf(const Json& j, const std::string& path, LogFontA font) {
    KnownFields(j, path,
                {"face", "height", "width", "escapement", "orientation", "weight", "bold", "italic",
                 "underline", "strikeOut", "charSet", "outPrecision", "clipPrecision", "quality",
                 "pitchAndFamily"});
    if (const Json* v = FieldOf(j, "face")) {
        font.SetFaceName(FieldText(*v, Key(path, "face"), sizeof font.faceName));
    }
    const std::pair<const char*, int32_t*> ints[] = {{"height", &font.height},
                                                     {"width", &font.width},
                                                     {"escapement", &font.escapement},
                                                     {"orientation", &font.orientation},
                                                     {"weight", &font.weight}};
    for (const auto& [name, field] : ints) {
        if (const Json* v = FieldOf(j, name)) {
            *field = Int32(*v, Key(path, name));
        }
    }
    if (const Json* v = FieldOf(j, "bold")) {
        font.weight = Flag(*v, Key(path, "bold"), 0, 1) ? 700 : 400;
    }
    const std::pair<const char*, uint8_t*> bytes[] = {{"italic", &font.italic},
                                                      {"underline", &font.underline},
                                                      {"strikeOut", &font.strikeOut},
                                                      {"charSet", &font.charSet},
                                                      {"outPrecision", &font.outPrecision},
                                                      {"clipPrecision", &font.clipPrecision},
                                                      {"quality", &font.quality},
                                                      {"pitchAndFamily", &font.pitchAndFamily}};
    for (const auto& [name, field] : bytes) {
        if (const Json* v = FieldOf(j, name)) {
            *field = static_cast<uint8_t>(Flag(*v, Key(path, name), 0, 255));
        }
    }
    return font;
}

// A value outside the range the reader accepts (lessonlimits.h).
void Check(const std::string& problem, const std::string& path) {
    if (!problem.empty()) {
        Fail(path, problem);
    }
}

// ---- Models ----

struct ModelName {
    const char* name;
    uint32_t id;
};

// The first name of each id is the one the documentation uses.
constexpr ModelName kModelNames[] = {
    {"wire", 600},          {"ground", 601},        {"resistor", 602},
    {"rheostat", 603},      {"variable resistor", 603}, {"current source", 606},
    {"battery", 607},       {"diode", 616},         {"switch", 621},
    {"lamp", 622},          {"bulb", 622},          {"push button", 623},
    {"bell", 624},          {"fan", 625},           {"fuse", 626},
    {"supplier", 627},      {"power supply", 627},  {"voltmeter", 686},
    {"ammeter", 687},
};

std::string NormalName(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += (c == '-' || c == '_') ? ' ' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

const char* NameOfModel(uint32_t id) {
    for (const ModelName& m : kModelNames) {
        if (m.id == id) {
            return m.name;
        }
    }
    return "component";
}

uint32_t ModelOf(const Json& value, const std::string& path) {
    if (value.is_string()) {
        const std::string name = NormalName(value.get<std::string>());
        for (const ModelName& m : kModelNames) {
            if (name == m.name) {
                return m.id;
            }
        }
        std::string list;
        for (const ModelName& m : kModelNames) {
            list += list.empty() ? "" : ", ";
            list += m.name;
        }
        Fail(path, "unknown model \"" + value.get<std::string>() + "\" (known: " + list +
                       ", or a model id)");
    }
    const auto id = static_cast<uint32_t>(Integer(value, path, 0, 0xFFFFFFFFll));
    const int index = MExGetModelIDX(id);
    if (index < 0 || id < 600 || id > 699) {
        Fail(path, "the model library has no component with the id " + std::to_string(id));
    }
    return id;
}

// ---- Quantities of graph variables ----

struct QuantityName {
    const char* name;
    int32_t id;
};

constexpr QuantityName kQuantities[] = {
    {"data", 5500},       {"current", 5501},   {"voltage", 5502},
    {"power", 5503},      {"time", 5504},      {"resistance", 5510},
    {"capacity", 5519},   {"charge", 5520},    {"source voltage", 5513},
    {"source current", 5511},
};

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
    if (!voltaria::lesson::KnownQuantity(id)) {
        Fail(path, "the model library knows no quantity " + std::to_string(id));
    }
    return id;
}

Json QuantityJson(int32_t id) {
    for (const QuantityName& q : kQuantities) {
        if (q.id == id) {
            return q.name;
        }
    }
    return id;
}

// ---- Values with units ----

struct Measure {
    double value = 0.0;
    std::string unit; // as stored in the data block
};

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
    m.value = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(m.value)) {
        Fail(path, "\"" + text + "\" does not start with a number");
    }
    std::string unit(end);
    unit.erase(0, unit.find_first_not_of(' '));
    unit.erase(unit.find_last_not_of(' ') + 1);
    if (unit.empty()) {
        m.unit = plain;
        return m;
    }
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
    Fail(path, "unknown unit \"" + unit + "\" (known here: " + list + ")");
}

const std::initializer_list<UnitSpelling> kOhms{
    {"Ohm", "Ohm"}, {"ohm", "Ohm"}, {"\xCE\xA9", "Ohm"}, {"K", "K"},       {"k", "K"},
    {"kOhm", "K"},  {"KOhm", "K"},  {"k\xCE\xA9", "K"},  {"K\xCE\xA9", "K"}, {"M", "M"},
    {"MOhm", "M"},  {"M\xCE\xA9", "M"}};
const std::initializer_list<UnitSpelling> kVolts{{"V", "V"}, {"mV", "mV"}};
const std::initializer_list<UnitSpelling> kAmps{{"A", "A"}, {"mA", "mA"}};
const std::initializer_list<UnitSpelling> kWatts{{"W", "W"}, {"mW", "mW"}, {"kW", "KW"}, {"KW", "KW"}};
const std::initializer_list<UnitSpelling> kAmpHours{{"Ah", "Ah"}, {"mAh", "mAh"}};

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

template <size_t N>
void SetUnit(char (&field)[N], const std::string& unit) {
    std::memset(field, 0, N);
    std::memcpy(field, unit.data(), std::min(unit.size(), N - 1));
}

template <typename Block>
Block& BlockOf(CCompCell& cell) {
    return *reinterpret_cast<Block*>(cell.data);
}

// Writes the named values of a component into its data block.
void ApplyValues(CCompCell& cell, const Json& values, const std::string& path) {
    NeedObject(values, path);
    const uint32_t model = cell.modelId;
    auto get = [&](const char* name) { return FieldOf(values, name); };
    auto at = [&](const char* name) { return Key(path, name); };
    switch (model) {
    case 602: {
        KnownFields(values, path, {"resistance"});
        auto& b = BlockOf<voltmdls::ResistorData>(cell);
        if (const Json* v = get("resistance")) {
            const Measure m = MeasureOf(*v, at("resistance"), kOhms, "Ohm");
            b.resistance = m.value;
            SetUnit(b.unit, m.unit);
        }
        break;
    }
    case 603: {
        KnownFields(values, path, {"min", "max", "step", "value"});
        auto& b = BlockOf<voltmdls::VarResistorData>(cell);
        std::optional<std::string> unit;
        const std::pair<const char*, double*> fields[] = {
            {"min", &b.lower}, {"max", &b.upper}, {"step", &b.step}, {"value", &b.resistance}};
        for (const auto& [name, field] : fields) {
            if (const Json* v = get(name)) {
                const Measure m = MeasureOf(*v, at(name), kOhms, "Ohm");
                if (unit && *unit != m.unit) {
                    Fail(at(name), "a rheostat keeps one unit for all its values: give them all in " +
                                       *unit);
                }
                unit = m.unit;
                *field = m.value;
            }
        }
        if (unit) {
            SetUnit(b.unit, *unit);
        }
        break;
    }
    case 606: {
        KnownFields(values, path, {"current", "resistance"});
        auto& b = BlockOf<voltmdls::CurrentSourceData>(cell);
        if (const Json* v = get("current")) {
            const Measure m = MeasureOf(*v, at("current"), kAmps, "A");
            b.current = m.value;
            SetUnit(b.currentUnit, m.unit);
        }
        if (const Json* v = get("resistance")) {
            const Measure m = MeasureOf(*v, at("resistance"), kOhms, "Ohm");
            b.resistance = m.value;
            SetUnit(b.resistanceUnit, m.unit);
            b.ideal = 0;
        }
        break;
    }
    case 607:
    case 627: {
        if (model == 607) {
            KnownFields(values, path, {"voltage", "resistance", "capacity", "charge"});
        } else {
            KnownFields(values, path, {"voltage", "resistance"});
        }
        auto& b = BlockOf<voltmdls::VoltageSourceData>(cell);
        if (const Json* v = get("voltage")) {
            const Measure m = MeasureOf(*v, at("voltage"), kVolts, "V");
            b.voltage = m.value;
            SetUnit(b.voltageUnit, m.unit);
        }
        if (const Json* v = get("resistance")) {
            const Measure m = MeasureOf(*v, at("resistance"), kOhms, "Ohm");
            b.resistance = m.value;
            SetUnit(b.resistanceUnit, m.unit);
            b.ideal = 0;
        }
        if (const Json* v = get("capacity")) {
            const Measure m = MeasureOf(*v, at("capacity"), kAmpHours, "Ah");
            b.capacity = m.value;
            b.charge = m.value;
            SetUnit(b.capacityUnit, m.unit);
            // An ideal battery never runs down: one given a capacity is real.
            b.ideal = 0;
        }
        if (const Json* v = get("charge")) {
            const Measure m = MeasureOf(*v, at("charge"), kAmpHours, "Ah");
            const std::string held(b.capacityUnit, strnlen(b.capacityUnit, sizeof b.capacityUnit));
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
        if (const Json* v = get("power")) {
            const Measure m = MeasureOf(*v, at("power"), kWatts, "W");
            b.power = m.value;
            SetUnit(b.powerUnit, m.unit);
        }
        double voltage = b.voltage;
        if (const Json* v = get("voltage")) {
            const Measure m = MeasureOf(*v, at("voltage"), kVolts, "V");
            voltage = m.value;
            SetUnit(b.voltageUnit, m.unit);
        }
        // The model works out the resistance and the rated current.
        MExSetCompValue(cell.modelIdx, 701, CCmplx(voltage, 0.0), &cell, nullptr);
        break;
    }
    case 626: {
        KnownFields(values, path, {"current"});
        auto& b = BlockOf<voltmdls::FuseBlock>(cell);
        if (const Json* v = get("current")) {
            const Measure m = MeasureOf(*v, at("current"), kAmps, "A");
            b.ratedCurrent = m.value;
            SetUnit(b.currentUnit, m.unit);
        }
        break;
    }
    case 686:
    case 687: {
        KnownFields(values, path, {"range", "resistance"});
        auto& b = BlockOf<voltmdls::MeterBlock>(cell);
        if (const Json* v = get("range")) {
            const Measure m = model == 686 ? MeasureOf(*v, at("range"), kVolts, "V")
                                           : MeasureOf(*v, at("range"), kAmps, "A");
            b.range = m.value;
            SetUnit(b.rangeUnit, m.unit);
        }
        if (const Json* v = get("resistance")) {
            const Measure m = MeasureOf(*v, at("resistance"), kOhms, "Ohm");
            b.resistance = m.value;
            SetUnit(b.resistanceUnit, m.unit);
            b.ideal = 0;
        }
        break;
    }
    default:
        KnownFields(values, path, {});
        break;
    }
}

// ---- Cells, exact form ----

std::array<int32_t*, 23> DrawingWords(_str_DRAWCOMP& d) {
    return {&d.orientation,      &d.cellRect.left,  &d.cellRect.top,  &d.cellRect.right,
            &d.cellRect.bottom,  &d.bmpRect.left,   &d.bmpRect.top,   &d.bmpRect.right,
            &d.bmpRect.bottom,   &d.labelRect.left, &d.labelRect.top, &d.labelRect.right,
            &d.labelRect.bottom, &d.points[0].x,    &d.points[0].y,   &d.points[1].x,
            &d.points[1].y,      &d.points[2].x,    &d.points[2].y,   &d.points[3].x,
            &d.points[3].y,      &d.points[4].x,    &d.points[4].y};
}

std::string Hex(const unsigned char* data, size_t size) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

Json CellJson(const CCompCell& source) {
    auto& cell = const_cast<CCompCell&>(source); // the word list only reads here
    Json j;
    j["model"] = cell.modelId;
    j["name"] = Utf8Of(cell.Name());
    Json words = Json::array();
    for (int32_t* w : DrawingWords(cell.draw)) {
        words.push_back(*w);
    }
    j["drawing"] = words;
    j["flags"] = cell.draw.flags;
    j["presentation"] = cell.draw.presentation;
    j["frames"] = Json::array({cell.draw.frame1, cell.draw.frame2});
    j["viewer"] = {{"open", cell.viewerOpen},
                   {"x", cell.viewerX},
                   {"y", cell.viewerY},
                   {"caption", Utf8Of(cell.viewerCaption)}};
    Json entries = Json::array();
    for (const CContextEntry& e : cell.contextEntries) {
        entries.push_back(Json::array(
            {e.contextId, e.width, e.decimals, Utf8Of(e.idText), Utf8Of(e.unit)}));
    }
    j["contexts"] = entries;
    const auto size = static_cast<size_t>(MExGetMdlDataSize(cell.modelIdx));
    j["data"] = cell.data ? Hex(cell.data, std::min<size_t>(size, cell.DataSize())) : "";
    return j;
}

void ExactCell(CCompCell& cell, const Json& j, const std::string& path) {
    KnownFields(j, path,
                {"model", "name", "sign", "drawing", "flags", "presentation", "frames", "viewer",
                 "contexts", "data"});
    if (const Json* v = FieldOf(j, "sign")) {
        cell.sign = Int32(*v, Key(path, "sign"));
    }
    const Json* drawing = FieldOf(j, "drawing");
    const auto words = Ints<23>(*drawing, Key(path, "drawing"), "the 23 drawing words");
    auto targets = DrawingWords(cell.draw);
    for (size_t w = 0; w < words.size(); ++w) {
        *targets[w] = words[w];
    }
    if (const Json* v = FieldOf(j, "flags")) {
        cell.draw.flags = Bits32(*v, Key(path, "flags"));
    }
    if (const Json* v = FieldOf(j, "presentation")) {
        cell.draw.presentation = Int32(*v, Key(path, "presentation"));
    }
    if (const Json* v = FieldOf(j, "frames")) {
        const auto f = Ints<2>(*v, Key(path, "frames"), "[frame 1, frame 2]");
        cell.draw.frame1 = f[0];
        cell.draw.frame2 = f[1];
    }
    if (const Json* v = FieldOf(j, "viewer")) {
        const std::string at = Key(path, "viewer");
        KnownFields(*v, at, {"open", "x", "y", "caption"});
        if (const Json* f = FieldOf(*v, "open")) {
            cell.viewerOpen = Int32(*f, Key(at, "open"));
        }
        if (const Json* f = FieldOf(*v, "x")) {
            cell.viewerX = Int32(*f, Key(at, "x"));
        }
        if (const Json* f = FieldOf(*v, "y")) {
            cell.viewerY = Int32(*f, Key(at, "y"));
        }
        if (const Json* f = FieldOf(*v, "caption")) {
            cell.viewerCaption = FieldText(*f, Key(at, "caption"), 128);
        }
    }
    if (const Json* v = FieldOf(j, "contexts")) {
        const std::string at = Key(path, "contexts");
        if (!v->is_array() || v->size() > 5) {
            Fail(at, "expected a list of at most 5 entries [id, width, decimals, title, unit]");
        }
        cell.contextEntries.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            const Json& e = (*v)[i];
            const std::string ep = Item(at, i);
            if (!e.is_array() || e.size() != 5) {
                Fail(ep, "expected [id, width, decimals, title, unit]");
            }
            CContextEntry entry;
            entry.contextId = Bits32(e[0], Item(ep, 0));
            entry.width = Int32(e[1], Item(ep, 1));
            entry.decimals = Int32(e[2], Item(ep, 2));
            entry.idText = FieldText(e[3], Item(ep, 3), 31);
            entry.unit = FieldText(e[4], Item(ep, 4), 15);
            cell.contextEntries.push_back(std::move(entry));
        }
    }
    if (const Json* v = FieldOf(j, "data")) {
        const std::string at = Key(path, "data");
        const std::string hex = String(*v, at);
        const auto size = static_cast<size_t>(MExGetMdlDataSize(cell.modelIdx));
        if (hex.size() != 2 * size ||
            !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
            Fail(at, "the data block of a " + std::string(NameOfModel(cell.modelId)) + " is " +
                         std::to_string(size) + " bytes: " + std::to_string(2 * size) +
                         " hexadecimal digits");
        }
        for (size_t i = 0; i < size && i < cell.DataSize(); ++i) {
            cell.data[i] = static_cast<unsigned char>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
        }
    }
}

// The cells of each circuit as the file stores them, in file order. A read
// lays the cells out again and applies the models' ideal values, so the
// document's cells may differ from the stored ones; the exact form keeps the
// stored ones, and building it writes them back unchanged.
class RawFile {
public:
    explicit RawFile(const QByteArray& bytes) : bytes_(bytes) {}

    std::vector<Json> CircuitCells() const {
        std::vector<Json> circuits;
        const int64_t count = I32(383);
        const int64_t table = U32(387);
        for (int64_t r = 0; r < count; ++r) {
            const int64_t record = table + r * CVL32EDoc::kRecordSize;
            if (I32(record) != kKindCircuit) {
                continue;
            }
            const int64_t header = U32(record + 49);
            const int64_t cellsAt = U32(header + 4);
            const int64_t cellCount = I32(cellsAt);
            const int64_t first = U32(cellsAt + 4);
            Json cells = Json::array();
            for (int64_t i = 0; i < cellCount; ++i) {
                cells.push_back(Cell(first + i * 832));
            }
            circuits.push_back(std::move(cells));
        }
        return circuits;
    }

private:
    void Need(int64_t at, int64_t size) const {
        if (at < 0 || size < 0 || at + size > bytes_.size()) {
            throw JsonLessonError({}, "the lesson file ends inside a record");
        }
    }
    uint32_t U32(int64_t at) const {
        Need(at, 4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[static_cast<qsizetype>(at + i)])) << (8 * i);
        }
        return v;
    }
    int32_t I32(int64_t at) const { return static_cast<int32_t>(U32(at)); }
    std::string Text(int64_t at, int size) const {
        Need(at, size);
        const char* start = bytes_.constData() + at;
        return std::string(start, strnlen(start, static_cast<size_t>(size)));
    }

    Json Cell(int64_t at) const {
        Need(at, 832);
        const uint32_t model = U32(at);
        const CCompCell bound(model); // the model index a read binds
        Json j;
        j["model"] = model;
        j["name"] = Utf8Of(Text(at + 8, 22));
        if (I32(at + 30) != 1) {
            j["sign"] = I32(at + 30);
        }
        Json words = Json::array();
        for (int w = 0; w < 23; ++w) {
            words.push_back(I32(at + 34 + 4 * w));
        }
        j["drawing"] = words;
        j["flags"] = U32(at + 126);
        j["presentation"] = I32(at + 138);
        j["frames"] = Json::array({I32(at + 130), I32(at + 134)});
        j["viewer"] = {{"open", I32(at + 142)},
                       {"x", I32(at + 146)},
                       {"y", I32(at + 150)},
                       {"caption", Utf8Of(Text(at + 158, 128))}};
        Json entries = Json::array();
        const int stored = std::clamp(I32(at + 154), 0, 5);
        for (int e = 0; e < stored; ++e) {
            const int64_t entry = at + 286 + 58 * e;
            entries.push_back(Json::array({U32(entry), I32(entry + 4), I32(entry + 8),
                                           Utf8Of(Text(entry + 12, 31)),
                                           Utf8Of(Text(entry + 43, 15))}));
        }
        j["contexts"] = entries;
        const int64_t size = MExGetMdlDataSize(bound.modelIdx);
        const int64_t data = U32(at + 4);
        Need(data, size);
        j["data"] = Hex(reinterpret_cast<const unsigned char*>(bytes_.constData() + data),
                        static_cast<size_t>(size));
        return j;
    }

    const QByteArray& bytes_;
};

// ---- Cells, authoring form ----

class CircuitBuilder {
public:
    CircuitBuilder(COUT_VW_CrcCtl& control, std::string path)
        : control_(control), net_(*control.network), path_(std::move(path)) {}

    void Cell(const Json& j, const std::string& path) {
        NeedObject(j, path);
        const Json* modelField = FieldOf(j, "model");
        if (!modelField) {
            Fail(path, "a cell needs its \"model\"");
        }
        if (FieldOf(j, "drawing")) {
            const uint32_t id = static_cast<uint32_t>(Integer(*modelField, Key(path, "model"), 0, 0xFFFFFFFFll));
            auto cell = std::make_unique<CCompCell>(id);
            if (const Json* n = FieldOf(j, "name")) {
                cell->SetName(FieldText(*n, Key(path, "name"), 22));
            }
            ExactCell(*cell, j, path);
            Add(std::move(cell), path, false);
            return;
        }
        const uint32_t model = ModelOf(*modelField, Key(path, "model"));
        if (model == kModelShort) {
            Wire(j, path);
        } else if (model == kModelGround) {
            Ground(j, path);
        } else {
            Component(j, path, model);
        }
    }

    void Component(const Json& j, const std::string& path, uint32_t model) {
        KnownFields(j, path, {"model", "name", "at", "orientation", "values", "flags"});
        auto cell = std::make_unique<CCompCell>(model);
        if (const Json* v = FieldOf(j, "orientation")) {
            cell->draw.orientation = static_cast<int32_t>(Integer(*v, Key(path, "orientation"), 0, 3));
        }
        cell->draw.presentation = control_.presentation;
        Name(*cell, j, path);
        if (const Json* v = FieldOf(j, "flags")) {
            cell->draw.flags = Bits32(*v, Key(path, "flags")) & ~kFlagSelected;
        }
        // A new battery on a circuit without stopwatch neither shows its
        // charge nor runs down.
        if (model == kModelBattery && control_.stopwatchShown == 0) {
            cell->draw.flags &= ~kFlagBatteryDischarge;
        }
        if (const Json* v = FieldOf(j, "values")) {
            ApplyValues(*cell, *v, Key(path, "values"));
        }
        const Json* atField = FieldOf(j, "at");
        if (!atField) {
            Fail(path, "a component needs \"at\", the point of its first terminal");
        }
        const VPoint at = Point(*atField, Key(path, "at"));
        const QFont* font = net_.display.drawingFont;
        if (model == kModelResistor) {
            // A resistor takes the circuit's colour-code setting.
            const int state = control_.colourCode == kColourCodeMarker ? kColourCodeMarker
                                                                       : kNormalStateMarker;
            cell->MExSetResistorView(state, nullptr, VSize{0, 0}, font, at, CompSetFirstTerminal);
        } else {
            cell->MExSetDrawStruct(nullptr, VSize{0, 0}, font, at, CompSetFirstTerminal);
        }
        if (const Json* values = FieldOf(j, "values")) {
            if (const Json* closed = FieldOf(*values, "closed")) {
                if (closed->get<bool>()) {
                    char label[64] = {};
                    MExRtBtnEditData(cell->modelIdx, cell->draw.cellRect, cell.get(), label, nullptr);
                }
            }
        }
        if (MExCheckData(cell->modelIdx, cell.get()) == 0) {
            Fail(Key(path, "values"), "the values of " + Utf8Of(cell->Name()) +
                                          " are out of the range a " + NameOfModel(model) +
                                          " accepts");
        }
        MExResetIdeal(cell->modelIdx, cell.get());
        Add(std::move(cell), path, true);
    }

    void Wire(const Json& j, const std::string& path) {
        KnownFields(j, path, {"model", "name", "from", "to"});
        const Json* from = FieldOf(j, "from");
        const Json* to = FieldOf(j, "to");
        if (!from || !to) {
            Fail(path, "a wire needs \"from\" and \"to\"");
        }
        const VPoint a = Point(*from, Key(path, "from"));
        const VPoint b = Point(*to, Key(path, "to"));
        WireBetween(a, b, FieldOf(j, "name"), path);
    }

    // A wire given as a list of points: one wire between each two of them.
    void Path(const Json& j, const std::string& path) {
        if (j.is_object()) {
            Json object = j;
            if (!object.contains("model")) {
                object["model"] = "wire";
            }
            Cell(object, path);
            return;
        }
        if (!j.is_array() || j.size() < 2) {
            Fail(path, "a wire is a list of two or more points, or an object with \"from\" and "
                       "\"to\"");
        }
        std::vector<VPoint> points;
        for (size_t i = 0; i < j.size(); ++i) {
            points.push_back(Point(j[i], Item(path, i)));
        }
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            WireBetween(points[i], points[i + 1], nullptr, Item(path, i + 1));
        }
    }

    void Ground(const Json& j, const std::string& path) {
        KnownFields(j, path, {"model", "name", "at"});
        const Json* atField = FieldOf(j, "at");
        if (!atField) {
            Fail(path, "a ground needs \"at\", its point");
        }
        const VPoint at = Point(*atField, Key(path, "at"));
        auto cell = std::make_unique<CCompCell>(kModelGround);
        cell->draw.presentation = control_.presentation;
        Name(*cell, j, path);
        cell->MExSetDrawStruct(nullptr, VSize{0, 0}, net_.display.drawingFont, at,
                               CompSetFirstTerminal);
        MExResetIdeal(cell->modelIdx, cell.get());
        Add(std::move(cell), path, true);
    }

    // A point: [x, y], "NAME.1" (a terminal of a cell given before), or
    // [x or "NAME.N", y or "NAME.N"] taking x and y from different places.
    VPoint Point(const Json& v, const std::string& path) const {
        if (v.is_string()) {
            return Terminal(v.get<std::string>(), path);
        }
        if (!v.is_array() || v.size() != 2) {
            Fail(path, "a point is [x, y], \"NAME.1\" or \"NAME.2\" (a terminal of a cell "
                       "given before), or [x or \"NAME.N\", y or \"NAME.N\"]");
        }
        auto coordinate = [&](size_t i) {
            const std::string at = Item(path, i);
            if (v[i].is_string()) {
                const VPoint p = Terminal(v[i].get<std::string>(), at);
                return i == 0 ? p.x : p.y;
            }
            // Within the page limit before anything is laid out from it: the
            // model library's layout adds sizes to it.
            return static_cast<int32_t>(Integer(v[i], at, -(COUT_VW_CrcCtl::kCoordinateLimit - 1),
                                                COUT_VW_CrcCtl::kCoordinateLimit - 1));
        };
        return VPoint{coordinate(0), coordinate(1)};
    }

    // A wire end or a terminal that meets another wire between its ends
    // joins it there, as the editor joins them: the wire is cut into pieces
    // at those points (the network connects cells only where their points
    // meet). Cutting adds no point, so one look at an index of every cell's
    // points finds them all.
    void JoinAtWires() {
        std::map<int32_t, std::set<int32_t>> ysAtX;
        std::map<int32_t, std::set<int32_t>> xsAtY;
        for (int i = 0; i < net_.circuit.GetSize(); ++i) {
            const CCompCell* cell = net_.circuit.CellAt(i);
            if (!cell) {
                continue;
            }
            for (int k = 0; k < std::clamp(cell->ConnectionPointCount(), 1, 2); ++k) {
                const VPoint p = cell->draw.points[k];
                ysAtX[p.x].insert(p.y);
                xsAtY[p.y].insert(p.x);
            }
        }
        const size_t laid = wires_.size();
        for (size_t w = 0; w < laid; ++w) {
            CCompCell& wire = *wires_[w];
            const VPoint a = wire.draw.points[0];
            const VPoint b = wire.draw.points[1];
            const bool vertical = a.x == b.x;
            const std::set<int32_t>& line = vertical ? ysAtX[a.x] : xsAtY[a.y];
            const int32_t from = vertical ? a.y : a.x;
            const int32_t to = vertical ? b.y : b.x;
            std::vector<VPoint> cuts;
            for (auto at = line.upper_bound(std::min(from, to));
                 at != line.end() && *at < std::max(from, to); ++at) {
                cuts.push_back(vertical ? VPoint{a.x, *at} : VPoint{*at, a.y});
            }
            if (from > to) {
                std::reverse(cuts.begin(), cuts.end());
            }
            if (!cuts.empty()) {
                Cut(wire, cuts);
            }
        }
    }

private:
    // The wire keeps its first piece, up to the first cut; the others follow
    // as new wires.
    void Cut(CCompCell& wire, const std::vector<VPoint>& cuts) {
        const VPoint b = wire.draw.points[1];
        const QFont* font = net_.display.drawingFont;
        wire.MExSetDrawStruct(nullptr, VSize{0, 0}, font, wire.draw.points[0], CompSetCentre1);
        wire.MExSetDrawStruct(nullptr, VSize{0, 0}, font, cuts.front(), CompSetCentre2);
        for (size_t i = 0; i < cuts.size(); ++i) {
            auto rest = std::make_unique<CCompCell>(kModelShort);
            rest->SetName(UniqueName(*rest));
            rest->MExSetDrawStruct(nullptr, VSize{0, 0}, font, cuts[i], CompSetCentre1);
            rest->MExSetDrawStruct(nullptr, VSize{0, 0}, font,
                                   i + 1 < cuts.size() ? cuts[i + 1] : b, CompSetCentre2);
            Add(std::move(rest), {}, false);
        }
    }

    // The name the editor gives a new cell: the model's label, or the label
    // and the first number that makes it unique ("W", "W1", "W2", ...).
    // Names are only ever added here, so the search goes on from where it
    // stopped the last time.
    std::string UniqueName(const CCompCell& cell) {
        const std::string base = MExGetLabel(cell.modelIdx);
        if (!named_.contains(base)) {
            return base;
        }
        int& n = nextNumber_[base];
        n = std::max(n, 1);
        while (named_.contains(base + std::to_string(n))) {
            ++n;
        }
        return base + std::to_string(n++);
    }

    VPoint Terminal(const std::string& reference, const std::string& path) const {
        const size_t dot = reference.rfind('.');
        if (dot == std::string::npos || dot + 2 != reference.size() ||
            (reference[dot + 1] != '1' && reference[dot + 1] != '2')) {
            Fail(path, "\"" + reference + "\" is not a terminal: write NAME.1 or NAME.2");
        }
        const std::string name = BytesOf(reference.substr(0, dot));
        const auto found = named_.find(name);
        if (found == named_.end()) {
            Fail(path, "\"" + reference.substr(0, dot) +
                           "\" names no cell given before this point in the circuit");
        }
        const CCompCell& cell = *found->second;
        const int index = reference[dot + 1] - '1';
        if (index >= cell.ConnectionPointCount()) {
            Fail(path, "\"" + reference.substr(0, dot) + "\" has only one terminal");
        }
        return cell.draw.points[index];
    }

    void WireBetween(VPoint a, VPoint b, const Json* name, const std::string& path) {
        if (a.x != b.x && a.y != b.y) {
            Fail(path, "a wire runs horizontally or vertically: from (" + std::to_string(a.x) +
                           ", " + std::to_string(a.y) + ") to (" + std::to_string(b.x) + ", " +
                           std::to_string(b.y) + ") is neither (add a corner point)");
        }
        if (a.x == b.x && a.y == b.y) {
            Fail(path, "a wire from (" + std::to_string(a.x) + ", " + std::to_string(a.y) +
                           ") to the same point has no length");
        }
        auto cell = std::make_unique<CCompCell>(kModelShort);
        if (name) {
            cell->SetName(FieldText(*name, Key(path, "name"), 22));
            CheckUnique(*cell, path);
        } else {
            cell->SetName(UniqueName(*cell));
        }
        const QFont* font = net_.display.drawingFont;
        cell->MExSetDrawStruct(nullptr, VSize{0, 0}, font, a, CompSetCentre1);
        cell->MExSetDrawStruct(nullptr, VSize{0, 0}, font, b, CompSetCentre2);
        Add(std::move(cell), path, true);
    }

    void Name(CCompCell& cell, const Json& j, const std::string& path) {
        if (const Json* n = FieldOf(j, "name")) {
            cell.SetName(FieldText(*n, Key(path, "name"), 22));
            if (cell.Name().empty()) {
                Fail(Key(path, "name"), "a name may not be empty");
            }
            CheckUnique(cell, path);
        } else {
            cell.SetName(UniqueName(cell));
        }
    }

    void CheckUnique(const CCompCell& cell, const std::string& path) const {
        if (named_.contains(cell.Name())) {
            Fail(Key(path, "name"), "the circuit already has a cell named \"" +
                                        Utf8Of(cell.Name()) + "\"");
        }
    }

    // `authored`: laid out here (checked against the page, and its wires
    // joined to others), not taken as stored.
    void Add(std::unique_ptr<CCompCell> cell, const std::string& path, bool authored) {
        if (authored) {
            const auto inside = [](int32_t v) {
                return v > -COUT_VW_CrcCtl::kCoordinateLimit && v < COUT_VW_CrcCtl::kCoordinateLimit;
            };
            const VRect& r = cell->draw.cellRect;
            if (!inside(r.left) || !inside(r.top) || !inside(r.right) || !inside(r.bottom)) {
                Fail(path, "the cell lies outside any page");
            }
        }
        CCompCell* raw = cell.release();
        net_.circuit.Add(raw);
        named_[raw->Name()] = raw;
        if (raw->IsShort() && authored) {
            wires_.push_back(raw);
        }
    }

    COUT_VW_CrcCtl& control_;
    CElnNetwork& net_;
    std::string path_;
    std::map<std::string, CCompCell*> named_;
    std::map<std::string, int> nextNumber_;
    std::vector<CCompCell*> wires_; // the wires this builder laid
};

// ---- Controls ----

const char* KindName(int32_t kind) {
    switch (kind) {
    case kKindText:
        return "text";
    case kKindCircuit:
        return "circuit";
    case kKindTable:
        return "table";
    case kKindButton:
        return "button";
    case kKindGraph:
        return "graph";
    default:
        return "unknown";
    }
}

int32_t KindOf(const Json& value, const std::string& path) {
    const std::string name = String(value, path);
    for (int32_t kind : {kKindText, kKindCircuit, kKindTable, kKindButton, kKindGraph}) {
        if (name == KindName(kind)) {
            return kind;
        }
    }
    Fail(path, "unknown kind \"" + name + "\" (known: text, circuit, table, button, graph)");
}

Json ShapeJson(int32_t style) {
    switch (style) {
    case kTextShapeRectangle:
        return "rectangle";
    case kTextShapeRounded:
        return "rounded";
    case kTextShapeEllipse:
        return "ellipse";
    default:
        return style;
    }
}

int32_t ShapeOf(const Json& value, const std::string& path) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        if (s == "rectangle") {
            return kTextShapeRectangle;
        }
        if (s == "rounded") {
            return kTextShapeRounded;
        }
        if (s == "ellipse") {
            return kTextShapeEllipse;
        }
        Fail(path, "unknown shape \"" + s + "\" (known: rectangle, rounded, ellipse, or a number)");
    }
    return Int32(value, path);
}

Json ColumnJson(int32_t shown, const std::string* unit, const std::string& format,
                const int32_t* minWidth) {
    Json j;
    j["shown"] = FlagJson(shown);
    if (minWidth) {
        j["minWidth"] = *minWidth;
    }
    if (unit) {
        j["unit"] = Utf8Of(*unit);
    }
    j["format"] = Utf8Of(format);
    return j;
}

void ColumnOf(const Json& j, const std::string& path, int32_t& shown, std::string* unit,
              std::string& format, int32_t* minWidth,
              std::initializer_list<const char*> units) {
    if (minWidth) {
        KnownFields(j, path, {"shown", "minWidth", "format"});
    } else {
        KnownFields(j, path, {"shown", "unit", "format"});
    }
    if (const Json* v = FieldOf(j, "shown")) {
        shown = static_cast<int32_t>(Flag(*v, Key(path, "shown"), std::numeric_limits<int32_t>::min(),
                                          std::numeric_limits<int32_t>::max()));
    }
    if (const Json* v = FieldOf(j, "minWidth")) {
        *minWidth = Int32(*v, Key(path, "minWidth"));
        Check(voltaria::lesson::TableWidthProblem("the data column width", *minWidth),
              Key(path, "minWidth"));
    }
    if (const Json* v = FieldOf(j, "unit")) {
        *unit = FieldText(*v, Key(path, "unit"), COUT_VW_TblCtl::kShortField);
        if (units.size() && std::none_of(units.begin(), units.end(),
                                         [&](const char* u) { return *unit == u; })) {
            std::string list;
            for (const char* u : units) {
                list += list.empty() ? "" : " or ";
                list += u;
            }
            Fail(Key(path, "unit"), "the unit is " + list);
        }
    }
    if (const Json* v = FieldOf(j, "format")) {
        format = FieldText(*v, Key(path, "format"), COUT_VW_TblCtl::kShortField);
    }
}

// A graph's settings, every field written (the exact form).
Json VariableJson(const voltaria::circuit::GraphVariable& v, const CVL32EDoc& doc, bool time) {
    Json j;
    const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(doc.controls.FindById(v.fields.circuitId));
    j["circuit"] = circuit ? Json(Utf8Of(circuit->Name())) : Json(nullptr);
    if (!time) {
        const CCompCell* cell =
            circuit && circuit->network ? circuit->network->circuit.FindById(v.fields.componentId) : nullptr;
        j["component"] = cell ? Json(Utf8Of(cell->Name())) : Json(nullptr);
    }
    j["quantity"] = QuantityJson(v.fields.quantityId);
    j["colour"] = ColourJson(static_cast<int32_t>(v.fields.defaults.colour));
    return j;
}

void GraphJson(const COUT_VW_GrphCtl& graph, const CVL32EDoc& doc, Json& j) {
    j["title"] = Utf8Of(graph.title);
    if (graph.xVariableSet == 1) {
        Json x = VariableJson(graph.x, doc, graph.IsTimeCurve());
        x["from"] = graph.x.fields.defaults.start;
        x["to"] = graph.x.fields.defaults.end;
        x["step"] = graph.x.fields.defaults.step;
        j["x"] = x;
    }
    Json y = Json::array();
    size_t used = 0;
    for (int c = 0; c < 3; ++c) {
        if (graph.y[c].fields.circuitId != -1) {
            used = static_cast<size_t>(c) + 1;
        }
    }
    for (size_t c = 0; c < used; ++c) {
        y.push_back(graph.y[c].fields.circuitId == -1 ? Json(nullptr)
                                                      : VariableJson(graph.y[c], doc, false));
    }
    j["y"] = y;
    const auto& m = graph.mapping;
    j["plot"] = {{"rect", RectJson(m.plot)},
                 {"x", graph.xAuto ? Json("auto") : Json::array({m.xMin, m.xMax})},
                 {"y", graph.yAuto ? Json("auto") : Json::array({m.yMin, m.yMax})}};
    (void)doc;
}

Json ControlJson(const COUT_VW_Control& control, const CVL32EDoc& doc, const Json* rawCells) {
    Json j;
    j["kind"] = KindName(control.kind);
    j["name"] = Utf8Of(control.Name());
    j["rect"] = RectJson(control.rect);
    if (control.kind != kKindText && control.kind != kKindButton && control.style != 0) {
        j["style"] = control.style;
    }
    if (const auto* text = dynamic_cast<const COUT_VW_TxtCtl*>(&control)) {
        j["shape"] = ShapeJson(text->style);
        j["text"] = Utf8Of(text->text);
        j["colour"] = ColourJson(text->textColour);
        j["background"] = ColourJson(text->backColour);
        j["frame"] = FlagJson(text->frameDrawn);
        j["frameWidth"] = text->frameWidth;
        j["layout"] = text->layoutFlags;
        j["further"] = Json::array({text->further1, text->further2});
        j["font"] = FontJson(text->font);
    } else if (const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(&control)) {
        j["title"] = Utf8Of(circuit->title);
        j["bare"] = FlagJson(circuit->bare);
        j["presentation"] = circuit->presentation == COUT_VW_CrcCtl::kPresentationIcons ? Json("icons")
                            : circuit->presentation == COUT_VW_CrcCtl::kPresentationSymbols
                                ? Json("symbols")
                                : Json(circuit->presentation);
        j["presentationChangeable"] = FlagJson(circuit->presentationChangeable);
        j["stopwatch"] = FlagJson(circuit->stopwatchShown);
        j["locked"] = FlagJson(circuit->locked);
        j["colourCode"] = circuit->colourCode == kColourCodeMarker ? Json(true)
                          : circuit->colourCode == 0                ? Json(false)
                                                                    : Json(circuit->colourCode);
        j["runningTime"] = circuit->network->anlz.accumulatedTime;
        j["clock"] = circuit->network->anlz.timeStep;
        if (rawCells) {
            j["cells"] = *rawCells;
        } else {
            Json cells = Json::array();
            for (int i = 0; i < circuit->network->circuit.GetSize(); ++i) {
                if (const CCompCell* cell = circuit->network->circuit.CellAt(i)) {
                    cells.push_back(CellJson(*cell));
                }
            }
            j["cells"] = cells;
        }
    } else if (const auto* table = dynamic_cast<const COUT_VW_TblCtl*>(&control)) {
        j["circuit"] = table->source ? Json(Utf8Of(table->source->Name())) : Json(nullptr);
        j["title"] = Utf8Of(table->title);
        j["gap"] = table->columnGap;
        j["data"] = ColumnJson(table->dataShown, nullptr, table->dataFormat, &table->dataMinWidth);
        j["current"] = ColumnJson(table->currentShown, &table->currentUnit, table->currentFormat, nullptr);
        j["voltage"] = ColumnJson(table->voltageShown, &table->voltageUnit, table->voltageFormat, nullptr);
        j["power"] = ColumnJson(table->powerShown, &table->powerUnit, table->powerFormat, nullptr);
        Json rows = Json::array();
        if (table->source && table->source->network) {
            for (int32_t id : table->rows) {
                if (const CCompCell* cell = table->source->network->circuit.FindById(id)) {
                    rows.push_back(Utf8Of(cell->Name()));
                }
            }
        }
        j["rows"] = rows;
    } else if (const auto* button = dynamic_cast<const COUT_VW_BtnCtl*>(&control)) {
        j["caption"] = Utf8Of(button->caption);
        j["font"] = FontJson(button->font);
        if (button->buttonStyle != kDefaultButtonStyle) {
            j["windowStyle"] = button->buttonStyle;
        }
        if (button->buttonExStyle != 0) {
            j["windowExStyle"] = button->buttonExStyle;
        }
        if (const auto* run = dynamic_cast<const CBtnCmdRunCircuits*>(button->command.get())) {
            Json circuitSlots = Json::array();
            for (int32_t id : run->circuits) {
                const COUT_VW_Control* target = id == -1 ? nullptr : doc.controls.FindById(id);
                if (target && target->kind == kKindCircuit) {
                    circuitSlots.push_back(Utf8Of(target->Name()));
                } else {
                    circuitSlots.push_back(nullptr);
                }
            }
            j["runCircuits"] = circuitSlots;
        } else if (const auto* go = dynamic_cast<const CBtnCmdGotoFile*>(button->command.get())) {
            j["goto"] = Utf8Of(go->Target());
        }
    } else if (const auto* graph = dynamic_cast<const COUT_VW_GrphCtl*>(&control);
               graph && graph->hasSettings) {
        GraphJson(*graph, doc, j);
    }
    return j;
}

struct PendingTable {
    COUT_VW_TblCtl* table;
    const Json* json;
    std::string path;
};

struct PendingButton {
    COUT_VW_BtnCtl* button;
    const Json* circuitSlots;
    std::string path;
};

struct PendingGraph {
    COUT_VW_GrphCtl* graph;
    const Json* json;
    std::string path;
};

COUT_VW_CrcCtl* CircuitNamed(const CVL32EDoc& doc, const Json& name, const std::string& path) {
    const std::string bytes = BytesOf(String(name, path));
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        auto* c = dynamic_cast<COUT_VW_CrcCtl*>(doc.controls.At(i));
        if (c && c->Name() == bytes) {
            return c;
        }
    }
    Fail(path, "the lesson has no circuit named \"" + name.get<std::string>() + "\"");
}

CCompCell* CellNamed(const COUT_VW_CrcCtl& circuit, const Json& name, const std::string& path) {
    const std::string bytes = BytesOf(String(name, path));
    CCompCell* cell = circuit.network->circuit.GetCell(bytes);
    if (!cell) {
        Fail(path, "circuit \"" + Utf8Of(circuit.Name()) + "\" has no component named \"" +
                       name.get<std::string>() + "\"");
    }
    return cell;
}

void BuildText(COUT_VW_TxtCtl& text, const Json& j, const std::string& path) {
    if (const Json* v = FieldOf(j, "shape")) {
        text.style = ShapeOf(*v, Key(path, "shape"));
    }
    if (const Json* v = FieldOf(j, "text")) {
        text.text = FreeText(*v, Key(path, "text"));
    }
    if (const Json* v = FieldOf(j, "colour")) {
        text.textColour = ColourOf(*v, Key(path, "colour"));
    }
    if (const Json* v = FieldOf(j, "background")) {
        text.backColour = ColourOf(*v, Key(path, "background"));
    }
    if (const Json* v = FieldOf(j, "frame")) {
        text.frameDrawn = static_cast<int32_t>(Flag(*v, Key(path, "frame"), INT32_MIN, INT32_MAX));
    }
    if (const Json* v = FieldOf(j, "frameWidth")) {
        text.frameWidth = Int32(*v, Key(path, "frameWidth"));
        Check(voltaria::lesson::FrameWidthProblem(text.frameWidth), Key(path, "frameWidth"));
    }
    if (const Json* v = FieldOf(j, "layout")) {
        // The text-drawing flags by name, or their value.
        static const std::pair<const char*, int32_t> kLayouts[] = {
            {"left", 0},          {"center", 0x1},      {"right", 0x2},
            {"vcenter", 0x4},     {"bottom", 0x8},      {"wordbreak", 0x10},
            {"singleline", 0x20}, {"right-to-left", kTextRightToLeft}};
        const std::string at = Key(path, "layout");
        if (v->is_array()) {
            int32_t flags = 0;
            for (size_t i = 0; i < v->size(); ++i) {
                const std::string name = String((*v)[i], Item(at, i));
                const auto* found = std::find_if(std::begin(kLayouts), std::end(kLayouts),
                                                 [&](const auto& l) { return name == l.first; });
                if (found == std::end(kLayouts)) {
                    Fail(Item(at, i), "unknown layout \"" + name +
                                          "\" (known: left, center, right, vcenter, bottom, "
                                          "wordbreak, singleline, right-to-left)");
                }
                flags |= found->second;
            }
            text.layoutFlags = flags;
        } else {
            text.layoutFlags = Int32(*v, at);
        }
    }
    if (const Json* v = FieldOf(j, "further")) {
        const auto f = Ints<2>(*v, Key(path, "further"), "two numbers");
        text.further1 = f[0];
        text.further2 = f[1];
    }
    if (const Json* v = FieldOf(j, "font")) {
        text.font = FontOf(*v, Key(path, "font"), text.font);
        Check(voltaria::lesson::FontProblem(text.font), Key(path, "font"));
    }
}

void BuildCircuit(COUT_VW_CrcCtl& circuit, const Json& j, const std::string& path) {
    if (const Json* v = FieldOf(j, "title")) {
        circuit.title = FreeText(*v, Key(path, "title"));
    }
    if (const Json* v = FieldOf(j, "bare")) {
        circuit.bare = static_cast<int16_t>(Flag(*v, Key(path, "bare"), INT16_MIN, INT16_MAX));
    }
    if (const Json* v = FieldOf(j, "presentation")) {
        if (v->is_string()) {
            const std::string s = v->get<std::string>();
            if (s == "icons") {
                circuit.presentation = COUT_VW_CrcCtl::kPresentationIcons;
            } else if (s == "symbols") {
                circuit.presentation = COUT_VW_CrcCtl::kPresentationSymbols;
            } else {
                Fail(Key(path, "presentation"), "the presentation is \"icons\" or \"symbols\"");
            }
        } else {
            circuit.presentation = Int32(*v, Key(path, "presentation"));
        }
    }
    const std::pair<const char*, int32_t*> flags[] = {
        {"presentationChangeable", &circuit.presentationChangeable},
        {"stopwatch", &circuit.stopwatchShown},
        {"locked", &circuit.locked}};
    for (const auto& [name, field] : flags) {
        if (const Json* v = FieldOf(j, name)) {
            *field = static_cast<int32_t>(Flag(*v, Key(path, name), INT32_MIN, INT32_MAX));
        }
    }
    if (const Json* v = FieldOf(j, "colourCode")) {
        circuit.colourCode = v->is_boolean() ? (v->get<bool>() ? kColourCodeMarker : 0)
                                             : Int32(*v, Key(path, "colourCode"));
    }
    if (const Json* v = FieldOf(j, "runningTime")) {
        circuit.network->anlz.accumulatedTime = Int32(*v, Key(path, "runningTime"));
    }
    if (const Json* v = FieldOf(j, "clock")) {
        circuit.network->anlz.timeStep = Number(*v, Key(path, "clock"));
        Check(voltaria::lesson::ClockProblem(circuit.network->anlz.timeStep), Key(path, "clock"));
    }
    CircuitBuilder builder(circuit, path);
    for (const char* list : {"cells", "components"}) {
        if (const Json* v = FieldOf(j, list)) {
            const std::string at = Key(path, list);
            if (!v->is_array()) {
                Fail(at, "a list [ ... ] is expected here");
            }
            for (size_t i = 0; i < v->size(); ++i) {
                builder.Cell((*v)[i], Item(at, i));
            }
        }
    }
    if (const Json* v = FieldOf(j, "wires")) {
        const std::string at = Key(path, "wires");
        if (!v->is_array()) {
            Fail(at, "a list of wires is expected here");
        }
        for (size_t i = 0; i < v->size(); ++i) {
            builder.Path((*v)[i], Item(at, i));
        }
    }
    if (const Json* v = FieldOf(j, "grounds")) {
        const std::string at = Key(path, "grounds");
        if (!v->is_array()) {
            Fail(at, "a list of ground points is expected here");
        }
        for (size_t i = 0; i < v->size(); ++i) {
            const Json& g = (*v)[i];
            if (g.is_object()) {
                Json object = g;
                object["model"] = "ground";
                builder.Cell(object, Item(at, i));
            } else {
                builder.Cell(Json{{"model", "ground"}, {"at", g}}, Item(at, i));
            }
        }
    }
    builder.JoinAtWires();
    if (!circuit.CellsInsideLimit()) {
        Fail(path, "a cell of the circuit lies outside any page");
    }
}

void BuildTable(COUT_VW_TblCtl& table, const Json& j, const std::string& path) {
    if (const Json* v = FieldOf(j, "title")) {
        table.title = FreeText(*v, Key(path, "title"));
    }
    if (const Json* v = FieldOf(j, "gap")) {
        table.columnGap = Int32(*v, Key(path, "gap"));
        Check(voltaria::lesson::TableWidthProblem("the column gap", table.columnGap),
              Key(path, "gap"));
    }
    if (const Json* v = FieldOf(j, "data")) {
        ColumnOf(*v, Key(path, "data"), table.dataShown, nullptr, table.dataFormat,
                 &table.dataMinWidth, {});
    }
    if (const Json* v = FieldOf(j, "current")) {
        ColumnOf(*v, Key(path, "current"), table.currentShown, &table.currentUnit,
                 table.currentFormat, nullptr, {"A", "mA"});
    }
    if (const Json* v = FieldOf(j, "voltage")) {
        ColumnOf(*v, Key(path, "voltage"), table.voltageShown, &table.voltageUnit,
                 table.voltageFormat, nullptr, {"V", "mV"});
    }
    if (const Json* v = FieldOf(j, "power")) {
        ColumnOf(*v, Key(path, "power"), table.powerShown, &table.powerUnit, table.powerFormat,
                 nullptr, {"W", "mW"});
    }
}

void ResolveTable(const PendingTable& p, const CVL32EDoc& doc) {
    const Json& j = *p.json;
    const Json* circuitField = FieldOf(j, "circuit");
    if (!circuitField || circuitField->is_null()) {
        if (const Json* rows = FieldOf(j, "rows"); rows && !rows->empty()) {
            Fail(Key(p.path, "rows"), "a table without a circuit has no rows");
        }
        return;
    }
    COUT_VW_CrcCtl* circuit = CircuitNamed(doc, *circuitField, Key(p.path, "circuit"));
    p.table->source = circuit;
    p.table->rows.clear();
    if (const Json* rows = FieldOf(j, "rows")) {
        const std::string at = Key(p.path, "rows");
        if (!rows->is_array()) {
            Fail(at, "a list of component names is expected here");
        }
        for (size_t i = 0; i < rows->size(); ++i) {
            CCompCell* cell = CellNamed(*circuit, (*rows)[i], Item(at, i));
            if (cell->Name().size() >= static_cast<size_t>(COUT_VW_TblCtl::kRowNameSize)) {
                Fail(Item(at, i), "a table row keeps names of at most 21 characters");
            }
            p.table->rows.push_back(cell->CellId());
        }
    } else {
        // Every component of the circuit, in circuit order.
        for (int i = 0; i < circuit->network->circuit.GetSize(); ++i) {
            const CCompCell* cell = circuit->network->circuit.CellAt(i);
            if (cell && !cell->IsShort() && !cell->IsGround()) {
                p.table->rows.push_back(cell->CellId());
            }
        }
    }
}

void ResolveButton(const PendingButton& p, const CVL32EDoc& doc) {
    auto run = std::make_unique<CBtnCmdRunCircuits>(p.button);
    const Json& circuitSlots = *p.circuitSlots;
    if (!circuitSlots.is_array() || circuitSlots.size() > CBtnCmdRunCircuits::kSlots) {
        Fail(p.path, "runCircuits is a list of at most 10 circuit names (null for an empty slot)");
    }
    for (size_t i = 0; i < circuitSlots.size(); ++i) {
        if (!circuitSlots[i].is_null()) {
            run->circuits[i] = CircuitNamed(doc, circuitSlots[i], Item(p.path, i))->globalId;
        }
    }
    p.button->command = std::move(run);
}

void GraphVariableOf(COUT_VW_GrphCtl& graph, voltaria::circuit::GraphVariable& variable,
                     const Json& j, const std::string& path, const CVL32EDoc& doc, int slot) {
    const bool isX = slot < 0;
    if (isX) {
        KnownFields(j, path, {"circuit", "component", "quantity", "from", "to", "step", "colour"});
    } else {
        KnownFields(j, path, {"circuit", "component", "quantity", "colour"});
    }
    const Json* circuitField = FieldOf(j, "circuit");
    const Json* componentField = FieldOf(j, "component");
    const Json* quantityField = FieldOf(j, "quantity");
    if (!circuitField || !quantityField) {
        Fail(path, "a graph variable needs \"circuit\", \"component\" and \"quantity\"");
    }
    const COUT_VW_CrcCtl* circuit = CircuitNamed(doc, *circuitField, Key(path, "circuit"));
    const int32_t quantity = QuantityOf(*quantityField, Key(path, "quantity"));
    // X over time names no component: the circuit's own time.
    const bool time = isX && quantity == kQuantityTime && (!componentField || componentField->is_null());
    if (!time && !componentField) {
        Fail(path, "a graph variable needs \"circuit\", \"component\" and \"quantity\"");
    }
    const int32_t cellId =
        time ? kDefaultVariableMark : CellNamed(*circuit, *componentField, Key(path, "component"))->CellId();
    GrphVarObject::Fill(variable, time ? kDefaultVariableMark : -1, circuit->globalId, cellId,
                        quantity, {}, {});
    variable.fields.defaults.colour = isX ? 0u : voltaria::lesson::kCurveColours[slot];
    if (const Json* v = FieldOf(j, "colour")) {
        variable.fields.defaults.colour = static_cast<uint32_t>(ColourOf(*v, Key(path, "colour")));
    }
    if (isX) {
        for (const char* name : {"from", "to", "step"}) {
            if (!time && !FieldOf(j, name)) {
                Fail(path, std::string("the X variable needs \"") + name + "\"");
            }
        }
        if (FieldOf(j, "from")) {
            variable.fields.defaults.start = Number(j["from"], Key(path, "from"));
        }
        if (FieldOf(j, "to")) {
            variable.fields.defaults.end = Number(j["to"], Key(path, "to"));
        }
        if (FieldOf(j, "step")) {
            variable.fields.defaults.step = Number(j["step"], Key(path, "step"));
        }
    }
    (void)graph;
}

void ResolveGraph(const PendingGraph& p, const CVL32EDoc& doc) {
    const Json& j = *p.json;
    COUT_VW_GrphCtl& graph = *p.graph;
    const bool any = FieldOf(j, "title") || FieldOf(j, "x") || FieldOf(j, "y") || FieldOf(j, "plot");
    if (!any) {
        return; // the default set-up of a graph read from a file
    }
    // Set up here: nothing of the default set-up remains.
    graph.InitSettings();
    graph.hasSettings = true;
    if (const Json* v = FieldOf(j, "title")) {
        graph.title = FreeText(*v, Key(p.path, "title"));
    }
    if (const Json* v = FieldOf(j, "x")) {
        GraphVariableOf(graph, graph.x, *v, Key(p.path, "x"), doc, -1);
        graph.xVariableSet = 1;
    }
    if (const Json* v = FieldOf(j, "y")) {
        const std::string at = Key(p.path, "y");
        if (!v->is_array() || v->size() > 3) {
            Fail(at, "y is a list of at most three graph variables (null for an empty one)");
        }
        for (size_t i = 0; i < v->size(); ++i) {
            if (!(*v)[i].is_null()) {
                GraphVariableOf(graph, graph.y[i], (*v)[i], Item(at, i), doc, static_cast<int>(i));
            }
        }
    }
    // Where the points go: the plot rectangle and the ranges it shows. By
    // default the X range is the sweep's (automatic over time) and the Y
    // range follows the values.
    auto& m = graph.mapping;
    m.plot = COUT_VW_GrphCtl::DefaultPlotArea(graph.rect);
    m.xMin = graph.x.fields.defaults.start;
    m.xMax = graph.x.fields.defaults.end;
    graph.xAuto = graph.IsTimeCurve() || graph.xVariableSet != 1;
    graph.yAuto = true;
    if (const Json* v = FieldOf(j, "plot")) {
        const std::string at = Key(p.path, "plot");
        KnownFields(*v, at, {"rect", "x", "y"});
        if (const Json* r = FieldOf(*v, "rect")) {
            m.plot = RectOf(*r, Key(at, "rect"));
        }
        for (const char* axis : {"x", "y"}) {
            const bool isX = axis[0] == 'x';
            if (const Json* r = FieldOf(*v, axis)) {
                const std::string ap = Key(at, axis);
                if (r->is_string() && r->get<std::string>() == "auto") {
                    (isX ? graph.xAuto : graph.yAuto) = true;
                    continue;
                }
                if (!r->is_array() || r->size() != 2) {
                    Fail(ap, "a range is [minimum, maximum] or \"auto\"");
                }
                const double low = Number((*r)[0], Item(ap, 0));
                const double high = Number((*r)[1], Item(ap, 1));
                if (!(low < high) || !std::isfinite(high - low)) {
                    Fail(ap, "the minimum must lie below the maximum");
                }
                (isX ? graph.xAuto : graph.yAuto) = false;
                (isX ? m.xMin : m.yMin) = low;
                (isX ? m.xMax : m.yMax) = high;
            }
        }
    }
    if (graph.xAuto) {
        m.xMin = m.xMax = 0.0;
    }
    if (graph.yAuto) {
        m.yMin = m.yMax = 0.0;
    }
    if (const std::string problem = voltaria::lesson::GraphSettingsProblem(graph); !problem.empty()) {
        Fail(p.path, "graph settings: " + problem);
    }
    graph.Remap();
}

} // namespace

namespace {

// "line L, column C" of a byte offset into the text.
std::string PlaceOf(const std::string& text, size_t offset) {
    const size_t byte = std::min(offset, text.size());
    int line = 1;
    int column = 1;
    for (size_t i = 0; i < byte; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The library's own document builder, with every error it meets (bad
// syntax, a number too large for a double) reported at its place.
class PlacedParser : public nlohmann::detail::json_sax_dom_parser<Json> {
public:
    PlacedParser(Json& root, const std::string& text)
        : nlohmann::detail::json_sax_dom_parser<Json>(root, true), text_(text) {}

    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        // The library counts the bytes read: a syntax error is at the last
        // of them, a number too large at the start of its token.
        constexpr int kNumberOverflow = 406;
        if (e.id == kNumberOverflow) {
            throw JsonLessonError(PlaceOf(text_, position - std::min(position, token.size())),
                                  "not valid JSON: the number is too large for a double");
        }
        std::string what = e.what();
        const size_t colon = what.rfind(": ");
        if (colon != std::string::npos) {
            what = what.substr(colon + 2);
        }
        throw JsonLessonError(PlaceOf(text_, position == 0 ? 0 : position - 1),
                              "not valid JSON: " + what);
    }

private:
    const std::string& text_;
};

} // namespace

Json ParseJsonText(const std::string& text) {
    Json root;
    PlacedParser parser(root, text);
    Json::sax_parse(text, &parser);
    return root;
}

Json DumpLesson(const CVL32EDoc& doc, const QByteArray* fileBytes) {
    std::vector<Json> raw;
    if (fileBytes) {
        raw = RawFile(*fileBytes).CircuitCells();
    }
    size_t circuitIndex = 0;
    Json j;
    j["format"] = kFormatName;
    j["version"] = kFormatVersion;
    j["design"] = Json::array({doc.design.width, doc.design.height});
    j["displayFlags"] = doc.displayFlags;
    j["readOnly"] = FlagJson(doc.restrictions.readOnlyMark);
    j["storedPosition"] = Json::array({doc.restrictions.storedPosition.x, doc.restrictions.storedPosition.y});
    j["valueDisplay"] = Json::array({doc.valueWidth, doc.valuePrecision});
    j["scroll"] = Json::array({doc.scroll.x, doc.scroll.y});
    j["headerValue"] = doc.restrictions.headerValue;
    Json restricted = Json::array();
    for (uint32_t id : doc.restrictions.restrictedCommands) {
        if (id != kCmdBackToTeacher) {
            restricted.push_back(id);
        }
    }
    j["restrictedCommands"] = restricted;
    Json bar = Json::array();
    for (uint32_t index : doc.restrictions.allowedModels) {
        if (index < doc.app.modelIds.size()) {
            bar.push_back(doc.app.modelIds[index]);
        }
    }
    j["modelBar"] = bar;
    Json controls = Json::array();
    for (int i = 0; i < doc.controls.GetCount(); ++i) {
        const COUT_VW_Control* control = doc.controls.At(i);
        const Json* cells = nullptr;
        if (control->kind == kKindCircuit && fileBytes) {
            cells = circuitIndex < raw.size() ? &raw[circuitIndex] : nullptr;
            ++circuitIndex;
        }
        controls.push_back(ControlJson(*control, doc, cells));
    }
    j["controls"] = controls;
    return j;
}

ScreenSize DesignOfJson(const Json& lesson) {
    if (lesson.is_object()) {
        if (const Json* v = FieldOf(lesson, "design")) {
            if (v->is_array() && v->size() == 2 && (*v)[0].is_number_integer() &&
                (*v)[1].is_number_integer()) {
                return CVL32EDoc::NormaliseDesign((*v)[0].get<int>(), (*v)[1].get<int>());
            }
        }
    }
    return voltaria::platform::kScreen640;
}

void BuildLesson(const Json& j, CVL32EDoc& doc) {
    KnownFields(j, "",
                {"format", "version", "design", "displayFlags", "display", "readOnly",
                 "storedPosition", "valueDisplay", "scroll", "headerValue", "restrictedCommands",
                 "modelBar", "controls"});
    if (const Json* v = FieldOf(j, "format"); v && (!v->is_string() || v->get<std::string>() != kFormatName)) {
        Fail("format", std::string("this is not a lesson: \"format\" must be \"") + kFormatName + "\"");
    }
    if (const Json* v = FieldOf(j, "version"); v && Int32(*v, "version") != kFormatVersion) {
        Fail("version", "this tool reads version 1 of the lesson text form");
    }
    if (const Json* v = FieldOf(j, "design")) {
        const auto d = Ints<2>(*v, "design", "[width, height]");
        const ScreenSize design = CVL32EDoc::NormaliseDesign(d[0], d[1]);
        if (design.width != d[0] || design.height != d[1]) {
            Fail("design", "the design size is 640x480, 800x600 or 1024x768");
        }
    }
    if (const Json* v = FieldOf(j, "displayFlags")) {
        doc.displayFlags = static_cast<uint16_t>(Integer(*v, "displayFlags", 0, 0xFFFF));
    }
    if (const Json* v = FieldOf(j, "display")) {
        KnownFields(*v, "display", {"modelBar", "toolbar", "currentArrows", "nodes"});
        const std::pair<const char*, uint16_t> bits[] = {{"modelBar", kShowModelBar},
                                                         {"toolbar", kShowToolbar},
                                                         {"currentArrows", kShowCurrentArrows},
                                                         {"nodes", kShowNodes}};
        for (const auto& [name, bit] : bits) {
            if (const Json* b = FieldOf(*v, name)) {
                if (Flag(*b, Key("display", name), 0, 1)) {
                    doc.displayFlags |= bit;
                } else {
                    doc.displayFlags &= static_cast<uint16_t>(~bit);
                }
            }
        }
    }
    if (const Json* v = FieldOf(j, "readOnly")) {
        doc.restrictions.readOnlyMark = static_cast<uint8_t>(Flag(*v, "readOnly", 0, 255));
    }
    if (const Json* v = FieldOf(j, "storedPosition")) {
        const auto p = Ints<2>(*v, "storedPosition", "[x, y]");
        doc.restrictions.storedPosition = VPoint{p[0], p[1]};
    }
    if (const Json* v = FieldOf(j, "valueDisplay")) {
        const auto p = Ints<2>(*v, "valueDisplay", "[width, precision]");
        doc.valueWidth = p[0];
        doc.valuePrecision = p[1];
    }
    if (const Json* v = FieldOf(j, "scroll")) {
        const auto p = Ints<2>(*v, "scroll", "[x, y]");
        doc.scroll = VPoint{p[0], p[1]};
    }
    if (const Json* v = FieldOf(j, "headerValue")) {
        doc.restrictions.headerValue = Int32(*v, "headerValue");
    }
    if (const Json* v = FieldOf(j, "restrictedCommands")) {
        if (!v->is_array()) {
            Fail("restrictedCommands", "a list of command ids is expected here");
        }
        doc.restrictions.restrictedCommands.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            doc.restrictions.restrictedCommands.push_back(
                static_cast<uint32_t>(Integer((*v)[i], Item("restrictedCommands", i), 0, 0xFFFFFFFFll)));
        }
    }
    if (const Json* v = FieldOf(j, "modelBar")) {
        auto& allowed = doc.restrictions.allowedModels;
        allowed.clear();
        if (v->is_string() && v->get<std::string>() == "all") {
            for (size_t i = 0; i < doc.app.modelIds.size(); ++i) {
                allowed.push_back(static_cast<uint32_t>(i));
            }
        } else if (v->is_array()) {
            for (size_t i = 0; i < v->size(); ++i) {
                const uint32_t id = ModelOf((*v)[i], Item("modelBar", i));
                const int index = doc.app.IndexOfModel(id);
                if (index < 0) {
                    Fail(Item("modelBar", i), "the model bar cannot offer the model " + std::to_string(id));
                }
                allowed.push_back(static_cast<uint32_t>(index));
            }
        } else {
            Fail("modelBar", "the model bar is \"all\" or a list of models");
        }
    }

    const Json* controls = FieldOf(j, "controls");
    if (controls && !controls->is_array()) {
        Fail("controls", "a list of controls is expected here");
    }
    if (controls) {
        Check(voltaria::lesson::ControlCountProblem(static_cast<int64_t>(controls->size())),
              "controls");
    }
    std::vector<PendingTable> tables;
    std::vector<PendingButton> buttons;
    std::vector<PendingGraph> graphs;
    for (size_t i = 0; controls && i < controls->size(); ++i) {
        const Json& c = (*controls)[i];
        const std::string path = Item("controls", i);
        NeedObject(c, path);
        const Json* kindField = FieldOf(c, "kind");
        if (!kindField) {
            Fail(path, "a control needs its \"kind\" (text, circuit, table, button or graph)");
        }
        const int32_t kind = KindOf(*kindField, Key(path, "kind"));
        ControlRecord record;
        record.kind = kind;
        const Json* nameField = FieldOf(c, "name");
        if (!nameField) {
            Fail(path, "a control needs its \"name\"");
        }
        record.name = FieldText(*nameField, Key(path, "name"), kControlNameMax + 1);
        if (record.name.empty()) {
            Fail(Key(path, "name"), "a control's name may not be empty");
        }
        for (int k = 0; k < doc.controls.GetCount(); ++k) {
            if (doc.controls.At(k)->Name() == record.name) {
                Fail(Key(path, "name"), "another control is already named \"" +
                                            nameField->get<std::string>() + "\"");
            }
        }
        const std::string named = path + " (" + KindName(kind) + " \"" + nameField->get<std::string>() + "\")";
        const Json* rectField = FieldOf(c, "rect");
        if (!rectField) {
            Fail(named, "a control needs its \"rect\" [left, top, right, bottom]");
        }
        record.rect = RectOf(*rectField, Key(named, "rect"));
        Check(voltaria::lesson::RectProblem(record.rect), Key(named, "rect"));
        if (record.rect.right < record.rect.left || record.rect.bottom < record.rect.top) {
            Fail(Key(named, "rect"), "the rectangle's right and bottom lie before its left and top");
        }
        record.buttonStyle = kDefaultButtonStyle;
        if (const Json* v = FieldOf(c, "style")) {
            record.style = Int32(*v, Key(named, "style"));
        }
        switch (kind) {
        case kKindText: {
            KnownFields(c, named,
                        {"kind", "name", "rect", "shape", "text", "colour", "background", "frame",
                         "frameWidth", "layout", "further", "font"});
            record.style = kTextShapeRectangle;
            auto text = std::make_unique<COUT_VW_TxtCtl>(record, &doc);
            BuildText(*text, c, named);
            doc.controls.Add(std::move(text));
            break;
        }
        case kKindCircuit: {
            KnownFields(c, named,
                        {"kind", "name", "rect", "style", "title", "bare", "presentation",
                         "presentationChangeable", "stopwatch", "locked", "colourCode",
                         "runningTime", "clock", "cells", "components", "wires", "grounds"});
            auto circuit = std::make_unique<COUT_VW_CrcCtl>(record, &doc);
            COUT_VW_CrcCtl* raw = circuit.get();
            doc.controls.Add(std::move(circuit));
            BuildCircuit(*raw, c, named);
            break;
        }
        case kKindTable: {
            KnownFields(c, named,
                        {"kind", "name", "rect", "style", "circuit", "title", "gap", "data",
                         "current", "voltage", "power", "rows"});
            auto table = std::make_unique<COUT_VW_TblCtl>(record, &doc);
            BuildTable(*table, c, named);
            tables.push_back({table.get(), &c, named});
            doc.controls.Add(std::move(table));
            break;
        }
        case kKindButton: {
            KnownFields(c, named,
                        {"kind", "name", "rect", "caption", "font", "goto", "runCircuits",
                         "windowStyle", "windowExStyle"});
            if (const Json* v = FieldOf(c, "windowStyle")) {
                record.buttonStyle = static_cast<int32_t>(Bits32(*v, Key(named, "windowStyle")));
            }
            if (const Json* v = FieldOf(c, "windowExStyle")) {
                record.buttonExStyle = static_cast<int32_t>(Bits32(*v, Key(named, "windowExStyle")));
            }
            auto button = std::make_unique<COUT_VW_BtnCtl>(record, &doc);
            button->font = voltaria::lesson::DefaultControlFont();
            if (const Json* v = FieldOf(c, "caption")) {
                button->caption = FreeText(*v, Key(named, "caption"));
            }
            if (const Json* v = FieldOf(c, "font")) {
                button->font = FontOf(*v, Key(named, "font"), button->font);
                Check(voltaria::lesson::FontProblem(button->font), Key(named, "font"));
            }
            const Json* go = FieldOf(c, "goto");
            const Json* run = FieldOf(c, "runCircuits");
            if (go && run) {
                Fail(named, "a button carries one command: \"goto\" or \"runCircuits\"");
            }
            if (run) {
                buttons.push_back({button.get(), run, Key(named, "runCircuits")});
            } else {
                std::string target;
                if (go) {
                    target = FreeText(*go, Key(named, "goto"));
                    if (target.size() > CBtnCmdGotoFile::kMaxTarget) {
                        Fail(Key(named, "goto"), "the target is longer than 259 characters");
                    }
                }
                button->command = std::make_unique<CBtnCmdGotoFile>(button.get(), target);
            }
            doc.controls.Add(std::move(button));
            break;
        }
        case kKindGraph: {
            KnownFields(c, named, {"kind", "name", "rect", "style", "title", "x", "y", "plot"});
            // As a graph read from a file: the default set-up first.
            auto graph = std::make_unique<COUT_VW_GrphCtl>(record, &doc);
            graphs.push_back({graph.get(), &c, named});
            doc.controls.Add(std::move(graph));
            break;
        }
        default:
            break;
        }
    }
    for (const PendingTable& t : tables) {
        ResolveTable(t, doc);
    }
    for (const PendingButton& b : buttons) {
        ResolveButton(b, doc);
    }
    for (const PendingGraph& g : graphs) {
        ResolveGraph(g, doc);
    }
    // Reading puts the texts first; a lesson built here is laid out the same
    // way, so that it writes the same bytes after a read.
    doc.controls.MoveKindToFront(kKindText);
}


namespace {

void PrettyTo(const Json& j, int indent, std::string& out) {
    const auto scalar = [](const Json& e) { return !e.is_structured(); };
    if (j.is_object() && !j.empty()) {
        out += "{\n";
        size_t n = 0;
        for (const auto& item : j.items()) {
            out += std::string(static_cast<size_t>(indent + 2), ' ') + Json(item.key()).dump() + ": ";
            PrettyTo(item.value(), indent + 2, out);
            out += ++n < j.size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<size_t>(indent), ' ') + "}";
    } else if (j.is_array() && !j.empty() && !std::all_of(j.begin(), j.end(), scalar)) {
        out += "[\n";
        for (size_t i = 0; i < j.size(); ++i) {
            out += std::string(static_cast<size_t>(indent + 2), ' ');
            PrettyTo(j[i], indent + 2, out);
            out += i + 1 < j.size() ? ",\n" : "\n";
        }
        out += std::string(static_cast<size_t>(indent), ' ') + "]";
    } else if (j.is_array()) {
        // Numbers and texts of a list stay on one line.
        out += "[";
        for (size_t i = 0; i < j.size(); ++i) {
            out += (i ? ", " : "") + j[i].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        out += "]";
    } else {
        out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

} // namespace

std::string PrettyJson(const Json& j) {
    std::string out;
    PrettyTo(j, 0, out);
    return out + "\n";
}

// The authoring form's names and values, shared with the edit command.
uint32_t AuthoringModel(const Json& value, const std::string& path) {
    return ModelOf(value, path);
}

const char* AuthoringModelName(uint32_t id) {
    return NameOfModel(id);
}

void AuthoringValues(CCompCell& cell, const Json& values, const std::string& path) {
    ApplyValues(cell, values, path);
}

} // namespace odctool
