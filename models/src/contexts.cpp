/*
 * Answers questions about a context id from constant tables: its title, its unit list and the
 * starting settings of a graph. Titles and units share one table searched by Find, while graph
 * settings come from separate records chosen in a switch, so a new id may need an entry in both.
 * Returned texts are string literals that callers must neither change nor free.
 */
#include "contexts.h"

#include <cstring>

namespace voltmdls {
namespace {

struct ContextEntry {
    unsigned id;
    const char* title; // Windows-1252
    const char* units;
};

// 5516 has no string: it only names the slider drag of the variable resistor.
constexpr ContextEntry kContexts[] = {
    {5500, "Dati", ""},
    {5501, "Corrente", "A,mA"},
    {5502, "Tensione", "V,mV"},
    {5503, "Potenza", ""},
    {5504, "Tempo", "sec,msec"},
    {5505, "Vd", "V,mV"},
    {5506, "Resistenza interna", "K,M,Ohm"},
    {5507, "On/Off stato", ""},
    {5508, "Tensione nominale", "V,mV"},
    {5509, "Potenza nominale", "W,KW"},
    {5510, "Resistenza", "K,M,Ohm"},
    {5511, "Valore", "A,mA"},
    {5512, "Resistenza interna", "K,M,Ohm"},
    {5513, "Valore", "V,mV"},
    {5514, "Resistenza interna", "K,M,Ohm"},
    {5515, "Intervallo", ""},
    {5517, "View range", ""},
    {5518, "View R(in)", ""},
    {5519, "Capacit\xE0", ""},
    {5520, "Capacit\xE0 residua", ""},
    {5521, "Rf", ""},
    {5522, "On/Off stato", ""},
};

// Searches by id because the numbers have a gap: without 5516, entry 5517 sits at index 16, so id
// minus 5500 would not work as an index.
const ContextEntry* Find(unsigned id) {
    for (const ContextEntry& e : kContexts) {
        if (e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

// The records below are filled by position, so reordering these members would silently change the
// defaults.
struct GraphDefault {
    const char* symbol;
    const char* unit;
    double start, end, step, further1, further2, final1, final2;
};

// Starts at 0.001 instead of 0, which keeps zero ohms out of the default range; kInternal does the
// same.
constexpr GraphDefault kResistance{"R", "Ohm", 0.001, 10, 1, 1, 5, 0, 10};
constexpr GraphDefault kVoltageDefault{"V", "V", 0, 10, 1, 1, 1, 0, 10};
constexpr GraphDefault kCurrentDefault{"I", "A", 0, 10, 1, 1, 1, 0, 10};
constexpr GraphDefault kTimeDefault{"t", "sec", 0, 10, 1, 1, 1, 0, 10};
constexpr GraphDefault kInternal{"Rin", "Ohm", 0.001, 10, 1, 1, 5, 0, 10};
constexpr GraphDefault kSwitchDefault{"Sw", "None", 0, 1, 1, 1, 1, 0, 1};
constexpr GraphDefault kPowerDefault{"P", "W", 0, 10, 1, 1, 1, 0, 10};
constexpr GraphDefault kSourceCurrent{"J", "A", 0, 10, 1, 1, 1, 0, 10};
constexpr GraphDefault kOther{"Var", "None", 0, 1, 1, 1, 1, 0, 1};

const GraphDefault& GraphDefaultFor(unsigned id) {
    switch (id) {
    case 700:
    case 5510:
        return kResistance;
    case 701:
    case 5505:
    case 5508:
    case 5513:
        return kVoltageDefault;
    case 702:
        return kCurrentDefault;
    case 5504:
        return kTimeDefault;
    case 5506:
    case 5512:
    case 5514:
        return kInternal;
    case 5507:
        return kSwitchDefault;
    case 5509:
        return kPowerDefault;
    case 5511:
        return kSourceCurrent;
    default:
        // Ids without a case, such as 5515, get the neutral "Var" record running from 0 to 1.
        return kOther;
    }
}

} // namespace

const char* ContextTitle(unsigned contextId) {
    const ContextEntry* e = Find(contextId);
    return e ? e->title : nullptr;
}

const char* ContextUnits(unsigned contextId) {
    // These ids are answered before the table is searched. An id found in neither place gives an
    // empty text, not null as ContextTitle does.
    switch (contextId) {
    case kValImpedance:
        return "K,M,Ohm";
    case kValVoltage:
        return "V,mV";
    case kValCurrent:
        return "A,mA";
    default:
        break;
    }
    const ContextEntry* e = Find(contextId);
    return e ? e->units : "";
}

const char* ContextEnglishTitle(unsigned contextId) {
    switch (contextId) {
    case 5500:
        return "Data";
    case 5501:
        return "Current";
    case 5502:
        return "Voltage";
    case 5503:
        return "Power";
    default:
        return nullptr;
    }
}

void FillGraphDefaults(unsigned contextId, _strGrphVar* variable) {
    const GraphDefault& d = GraphDefaultFor(contextId);
    std::memset(variable->symbol, 0, sizeof variable->symbol);
    // Copying one byte less than the cleared array holds guarantees a terminator, even for a
    // symbol that has to be cut.
    std::strncpy(variable->symbol, d.symbol, sizeof variable->symbol - 1);
    _strGrphDefaults& b = variable->defaults;
    // Zeroing the whole block gives members not set below a known value and terminates the unit
    // text.
    std::memset(&b, 0, sizeof b);
    b.colour = 0xC0C0C0;
    b.start = d.start;
    b.end = d.end;
    b.step = d.step;
    std::strncpy(b.unit, d.unit, sizeof b.unit - 1);
    b.further1 = d.further1;
    b.further2 = d.further2;
    b.final1 = d.final1;
    b.final2 = d.final2;
}

} // namespace voltmdls
