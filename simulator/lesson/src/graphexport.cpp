/*
 * Turns the samples of a graph into delimited text with one heading row and one row per sample.
 * GraphCsv takes its headings from GraphHeading, which looks up the component by the ids in the
 * graph variable and adds the base unit of the quantity. Heading texts are converted from code
 * page 1252 to UTF-8 and quoted where the separator requires it.
 */
#include "voltaria/lesson/graphexport.h"

#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltaria/platform/text1252.h"

#include <QString>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace voltaria::lesson {

namespace {

// Quotes a text only if it holds a quote, a line feed or the separator, and doubles the quotes
// inside: with a semicolon as separator, a;"b" becomes "a;""b""".
std::string Field(const std::string& text, char separator) {
    if (text.find_first_of(std::string("\"\n") + separator) == std::string::npos) {
        return text;
    }
    std::string out = "\"";
    for (char c : text) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

// A NaN gives an empty field, so the row keeps its number of columns. Twelve significant digits
// hide binary rounding: 0.1 + 0.2 is written as 0.3.
std::string Number(double v) {
    if (std::isnan(v)) {
        return {};
    }
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.12g", v);
    return buffer;
}

std::string Utf8(const std::string& bytes) {
    return voltaria::platform::DecodeCp1252(bytes).toStdString();
}

} // namespace

std::string CsvField(const std::string& text, char separator) {
    return Field(text, separator);
}

const char* QuantityBaseUnit(int quantity) {
    switch (quantity) {
    case 5501:
    case 5511:
        return "A";
    case 5502:
    case 5505:
    case 5508:
    case 5513:
        return "V";
    case 5503:
    case 5509:
        return "W";
    case 5504:
        return "sec";
    case 5519:
    case 5520:
        return "Ah";
    case 5506:
    case 5510:
    case 5512:
    case 5514:
    case 700:
        return "Ohm";
    // GraphHeading leaves out the brackets when the unit is empty.
    default:
        return "";
    }
}

// variable is 0 for X and 1 to 3 for the curves; other values would index outside y.
std::string GraphHeading(const COUT_VW_GrphCtl& graph, int variable) {
    const voltaria::circuit::GraphVariable& v = variable == 0 ? graph.x : graph.y[variable - 1];
    std::string component;
    // A graph without a document, an unknown id and a control of another type all end in a null
    // pointer here, and the heading then goes without a component name.
    if (const auto* circuit = dynamic_cast<const COUT_VW_CrcCtl*>(
            graph.doc ? graph.doc->controls.FindById(v.fields.circuitId) : nullptr)) {
        if (const CCompCell* cell = circuit->network->circuit.FindById(v.fields.componentId)) {
            component = Utf8(cell->Name()) + " ";
        }
    }
    const std::string name(v.fields.name, strnlen(v.fields.name, sizeof v.fields.name));
    const std::string unit = QuantityBaseUnit(v.fields.quantityId);
    return component + Utf8(name) + (unit.empty() ? "" : " (" + unit + ")");
}

std::string GraphCsv(const COUT_VW_GrphCtl& graph, char separator) {
    const std::string sep(1, separator);
    std::string out = Field(GraphHeading(graph, 0), separator);
    for (int c = 0; c < 3; ++c) {
        // Unused curves must be skipped here and in the rows alike, or the columns would shift
        // against their headings. Two used curves give 1 + 2 * 3 = 7 fields in each row.
        if (graph.y[c].fields.circuitId == -1) {
            continue;
        }
        const std::string y = "Y" + std::to_string(c + 1);
        out += sep + Field(GraphHeading(graph, c + 1), separator) + sep + y + " plot x" + sep + y +
               " plot y";
    }
    out += "\n";
    for (size_t k = 0; k < graph.samples.size(); ++k) {
        const auto& s = graph.samples[k];
        out += Number(s.x);
        for (int c = 0; c < 3; ++c) {
            const auto& v = graph.y[c];
            if (v.fields.circuitId == -1) {
                continue;
            }
            // A curve may have fewer plot points than there are samples; the missing ones become
            // empty fields, with their separators still written.
            const bool has = k < v.points.size();
            out += sep + Number(s.y[c]) + sep + (has ? std::to_string(v.points[k].x) : "") + sep +
                   (has ? std::to_string(v.points[k].y) : "");
        }
        out += "\n";
    }
    return out;
}

} // namespace voltaria::lesson
