// Controls of a page in the JSON lesson form: texts, circuits, tables,
// buttons and graphs, written out and built.
#include "jsoncontrols.h"

#include "jsoncells.h"
#include "jsonfields.h"
#include "jsonvalues.h"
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

#include <algorithm>
#include <cstring>
#include <memory>

namespace odctool::form {

// ---- Controls ----

const char* KindName(int32_t kind) {
    // These names serve both directions: ControlJson writes them and KindOf compares against them,
    // so renaming one changes which files can be read. A kind outside the five is written as
    // "unknown", which KindOf does not accept, so such a control cannot be built again from its
    // JSON.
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

// Finds the kind by asking KindName for the name of each known kind, so there is no second table
// of strings. A new kind has to be added to the switch above, to the list in this loop and to the
// message below. The function has no return after the loop and relies on Fail not coming back.
int32_t KindOf(const Json& value, const std::string& path) {
    const std::string name = String(value, path);
    for (int32_t kind : {kKindText, kKindCircuit, kKindTable, kKindButton, kKindGraph}) {
        if (name == KindName(kind)) {
            return kind;
        }
    }
    Fail(path, "unknown kind \"" + name + "\" (known: text, circuit, table, button, graph)");
}

namespace {

// A style without a name is written as its number, and ShapeOf takes a number as well, so an
// unusual style survives being written and read.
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

// A string has to be one of the three names, compared exactly. A number is taken as the style
// itself and is not held against the three known shapes here.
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

// The pointers choose the fields. The data column passes a minimum width and no unit; the current,
// voltage and power columns pass a unit and no minimum width. A null pointer leaves its field out
// of the object.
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

// Reads what ColumnJson writes. A field missing from the object leaves the caller's variable as it
// was, so the table keeps its own default there. The caller passes either unit or minWidth and
// null for the other; units lists the accepted unit names, and an empty list accepts every text
// that FieldText lets through.
void ColumnOf(const Json& j, const std::string& path, int32_t& shown, std::string* unit,
              std::string& format, int32_t* minWidth, std::initializer_list<const char*> units) {
    // The two lists of names must match the pointers passed in: minWidth and unit are dereferenced
    // further down as soon as their field is present, without a test for null.
    if (minWidth) {
        KnownFields(j, path, {"shown", "minWidth", "format"});
    } else {
        KnownFields(j, path, {"shown", "unit", "format"});
    }
    if (const Json* v = FieldOf(j, "shown")) {
        shown =
            static_cast<int32_t>(Flag(*v, Key(path, "shown"), std::numeric_limits<int32_t>::min(),
                                      std::numeric_limits<int32_t>::max()));
    }
    if (const Json* v = FieldOf(j, "minWidth")) {
        *minWidth = Int32(*v, Key(path, "minWidth"));
        Check(voltaria::lesson::TableWidthProblem("the data column width", *minWidth),
              Key(path, "minWidth"));
    }
    if (const Json* v = FieldOf(j, "unit")) {
        *unit = FieldText(*v, Key(path, "unit"), COUT_VW_TblCtl::kShortField);
        // The comparison is exact, so with the list A and mA a unit written "ma" is refused, with
        // the message "the unit is A or mA". The loop puts " or " before each name but the first.
        if (units.size() &&
            std::none_of(units.begin(), units.end(), [&](const char* u) { return *unit == u; })) {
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
    // The document refers to circuits and components by id, the JSON by name. An id that finds no
    // control and an id that belongs to another kind of control both end as a null pointer after
    // the cast, and both are written as null.
    const auto* circuit =
        dynamic_cast<const COUT_VW_CrcCtl*>(doc.controls.FindById(v.fields.circuitId));
    j["circuit"] = circuit ? Json(Utf8Of(circuit->Name())) : Json(nullptr);
    // A time axis has no component to name. GraphVariableOf takes the missing field, together with
    // the time quantity, as the sign that X runs over time.
    if (!time) {
        const CCompCell* cell = circuit && circuit->network
                                    ? circuit->network->circuit.FindById(v.fields.componentId)
                                    : nullptr;
        j["component"] = cell ? Json(Utf8Of(cell->Name())) : Json(nullptr);
    }
    j["quantity"] = QuantityJson(v.fields.quantityId);
    j["colour"] = ColourJson(static_cast<int32_t>(v.fields.defaults.colour));
    return j;
}

// Writes the fields that ResolveGraph reads. The X variable appears only when it is set, the
// curves keep their slot positions, and each axis range is either "auto" or a pair of numbers.
void GraphJson(const COUT_VW_GrphCtl& graph, const CVL32EDoc& doc, Json& j) {
    j["title"] = Utf8Of(graph.title);
    if (graph.xVariableSet == 1) {
        Json x = VariableJson(graph.x, doc, graph.IsTimeCurve());
        // Copied out of the packed record first: a JSON value made from the
        // field itself would bind a misaligned reference.
        const double from = graph.x.fields.defaults.start;
        const double to = graph.x.fields.defaults.end;
        const double step = graph.x.fields.defaults.step;
        x["from"] = from;
        x["to"] = to;
        x["step"] = step;
        j["x"] = x;
    }
    Json y = Json::array();
    size_t used = 0;
    // Finds one past the last occupied curve. With slots 0 and 2 in use, used becomes 3 and the
    // list is [curve, null, curve]; with slot 0 alone it is [curve]. The null in the middle
    // matters because a curve's place in the list decides its slot, and with it its default
    // colour.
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
    // The limits of an automatic axis are not written. ResolveGraph sets them to zero for such an
    // axis anyway.
    j["plot"] = {{"rect", RectJson(m.plot)},
                 {"x", graph.xAuto ? Json("auto") : Json::array({m.xMin, m.xMax})},
                 {"y", graph.yAuto ? Json("auto") : Json::array({m.yMin, m.yMax})}};
    (void)doc;
}

} // namespace

// Writes the fields shared by every control first, then picks the rest by the control's actual
// class. Ids of other controls are looked up in doc and written as names, so the result does not
// depend on how ids are numbered. rawCells may be null and is used for circuits only.
Json ControlJson(const COUT_VW_Control& control, const CVL32EDoc& doc, const Json* rawCells) {
    Json j;
    j["kind"] = KindName(control.kind);
    j["name"] = Utf8Of(control.Name());
    j["rect"] = RectJson(control.rect);
    // A text control's style goes out below as "shape", and a button's is not written at all. For
    // the other kinds the field appears only when it differs from zero.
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
        // The two known presentations get names and other values stay numbers. BuildCircuit reads
        // both forms.
        j["presentation"] = circuit->presentation == COUT_VW_CrcCtl::kPresentationIcons
                                ? Json("icons")
                            : circuit->presentation == COUT_VW_CrcCtl::kPresentationSymbols
                                ? Json("symbols")
                                : Json(circuit->presentation);
        j["presentationChangeable"] = FlagJson(circuit->presentationChangeable);
        j["stopwatch"] = FlagJson(circuit->stopwatchShown);
        j["locked"] = FlagJson(circuit->locked);
        // Three cases: the marker value becomes true, zero becomes false, and another value is
        // kept as a number so that it is not flattened to true.
        j["colourCode"] = circuit->colourCode == kColourCodeMarker ? Json(true)
                          : circuit->colourCode == 0               ? Json(false)
                                                                   : Json(circuit->colourCode);
        // The two figure bits are written only when set. On reading, a missing field leaves its
        // bit as the circuit already has it, which is not the same as writing false.
        if (circuit->figures & COUT_VW_CrcCtl::kFigureValues) {
            j["values"] = true;
        }
        if (circuit->figures & COUT_VW_CrcCtl::kFigureReadings) {
            j["readings"] = true;
        }
        j["runningTime"] = circuit->network->anlz.accumulatedTime;
        j["clock"] = circuit->network->anlz.timeStep;
        // With rawCells the given JSON is used as it stands. Without it the cells come from the
        // live network, where an index may yield no cell and is then skipped.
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
        j["current"] =
            ColumnJson(table->currentShown, &table->currentUnit, table->currentFormat, nullptr);
        j["voltage"] =
            ColumnJson(table->voltageShown, &table->voltageUnit, table->voltageFormat, nullptr);
        j["power"] = ColumnJson(table->powerShown, &table->powerUnit, table->powerFormat, nullptr);
        Json rows = Json::array();
        // Rows are kept as component ids and written as names. An id that no longer finds a cell
        // is dropped, so the list can be shorter than table->rows. A table without a circuit gets
        // an empty list, which ResolveTable accepts next to a null circuit.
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
        // Both window styles are written only when they differ from the usual value, which keeps
        // the JSON of an ordinary button short.
        if (button->buttonStyle != kDefaultButtonStyle) {
            j["windowStyle"] = button->buttonStyle;
        }
        if (button->buttonExStyle != 0) {
            j["windowExStyle"] = button->buttonExStyle;
        }
        if (const auto* run = dynamic_cast<const CBtnCmdRunCircuits*>(button->command.get())) {
            Json circuitSlots = Json::array();
            // Each slot yields one entry, so positions are kept. An empty slot (-1), an id without
            // a control and an id of something other than a circuit all become null.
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
        // A graph without settings of its own gets none of these fields. ResolveGraph sees that
        // none of them is there and leaves such a graph alone.
        GraphJson(*graph, doc, j);
    }
    return j;
}

namespace {

// Searches the controls already in the document, so it can be used only once the circuits have
// been added. The JSON name is turned into the document's byte form before comparing, because
// Name() holds those bytes. When two circuits share a name, the first in control order is taken. A
// failed search ends in Fail, so callers use the result without a null test.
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

// Looks within one circuit only, so the same component name may occur in several circuits. As with
// CircuitNamed, the result is not null, and the circuit must already have its network and cells.
CCompCell* CellNamed(const COUT_VW_CrcCtl& circuit, const Json& name, const std::string& path) {
    const std::string bytes = BytesOf(String(name, path));
    CCompCell* cell = circuit.network->circuit.GetCell(bytes);
    if (!cell) {
        Fail(path, "circuit \"" + Utf8Of(circuit.Name()) + "\" has no component named \"" +
                       name.get<std::string>() + "\"");
    }
    return cell;
}

} // namespace

// Fields missing from the JSON leave the control's present values in place. Where a range check
// exists, the value is stored first and checked afterwards.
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
            {"left", 0},          {"center", 0x1},
            {"right", 0x2},       {"vcenter", 0x4},
            {"bottom", 0x8},      {"wordbreak", 0x10},
            {"singleline", 0x20}, {"right-to-left", kTextRightToLeft}};
        const std::string at = Key(path, "layout");
        // The names are combined with OR: ["center", "vcenter", "singleline"] gives 0x1 | 0x4 |
        // 0x20 = 0x25. ControlJson writes that back as the number 37, which the other branch
        // reads. "left" is 0 and adds nothing, and an empty list clears the flags.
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

// Sets the circuit's own fields first and its cells last. The circuit must come with its network
// already made, since the running time and the clock are written straight into it.
void BuildCircuit(COUT_VW_CrcCtl& circuit, const Json& j, const std::string& path) {
    if (const Json* v = FieldOf(j, "title")) {
        circuit.title = FreeText(*v, Key(path, "title"));
    }
    if (const Json* v = FieldOf(j, "bare")) {
        // The limits are those of int16_t because this field is narrower than the other flags,
        // which are passed the int32_t limits.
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
    // These three flags are read in the same way, so the table pairs each name with the member it
    // fills.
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
        // The counterpart of the three cases in ControlJson: true stands for the marker value,
        // false for zero, and a number is stored as it is.
        circuit.colourCode = v->is_boolean() ? (v->get<bool>() ? kColourCodeMarker : 0)
                                             : Int32(*v, Key(path, "colourCode"));
    }
    const std::pair<const char*, uint32_t> figures[] = {
        {"values", COUT_VW_CrcCtl::kFigureValues}, {"readings", COUT_VW_CrcCtl::kFigureReadings}};
    for (const auto& [name, bit] : figures) {
        if (const Json* v = FieldOf(j, name)) {
            if (!v->is_boolean()) {
                Fail(Key(path, name), "true or false");
            }
            // Only the named bit changes, and the other bits of figures stay. An explicit false
            // therefore clears a bit that was set before.
            circuit.figures = v->get<bool>() ? (circuit.figures | bit) : (circuit.figures & ~bit);
        }
    }
    if (const Json* v = FieldOf(j, "runningTime")) {
        circuit.network->anlz.accumulatedTime = Int32(*v, Key(path, "runningTime"));
    }
    if (const Json* v = FieldOf(j, "clock")) {
        circuit.network->anlz.timeStep = Number(*v, Key(path, "clock"));
        Check(voltaria::lesson::ClockProblem(circuit.network->anlz.timeStep), Key(path, "clock"));
    }
    BuildCircuitCells(circuit, j, path);
    // This has to follow BuildCircuitCells, because the cells it tests get their places there.
    if (!circuit.CellsInsideLimit()) {
        Fail(path, "a cell of the circuit lies outside any page");
    }
}

// Fills in what concerns the table alone. The "circuit" and "rows" fields name things elsewhere in
// the document and are left to ResolveTable.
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
        // The data column has a minimum width in place of a unit, hence the null pointer and the
        // empty list of units.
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

// Runs once the circuits and their cells are in the document, since both are looked up by name. It
// has three outcomes: no circuit and no rows, the listed components in the order given, or a
// default set of rows when "rows" is missing.
void ResolveTable(const PendingTable& p, const CVL32EDoc& doc) {
    const Json& j = *p.json;
    const Json* circuitField = FieldOf(j, "circuit");
    if (!circuitField || circuitField->is_null()) {
        // An empty list is let through, because ControlJson writes one for a table without a
        // circuit.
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
            // The length is counted in the document's bytes, not in the characters of the JSON
            // text, and must stay below kRowNameSize. The number in the message has to follow that
            // constant.
            if (cell->Name().size() >= static_cast<size_t>(COUT_VW_TblCtl::kRowNameSize)) {
                Fail(Item(at, i), "a table row keeps names of at most 21 characters");
            }
            p.table->rows.push_back(cell->CellId());
        }
    } else {
        // Every component of the circuit, in circuit order.
        for (int i = 0; i < circuit->network->circuit.GetSize(); ++i) {
            const CCompCell* cell = circuit->network->circuit.CellAt(i);
            // Shorts and grounds are cells of the network too but get no row by default. A list
            // written out in the JSON is not filtered in this way. An empty "rows" list differs
            // from a missing one: it gives a table with no rows.
            if (cell && !cell->IsShort() && !cell->IsGround()) {
                p.table->rows.push_back(cell->CellId());
            }
        }
    }
}

// Builds the command apart and hands it to the button at the end, so a circuit name that cannot be
// found leaves the button's earlier command in place.
void ResolveButton(const PendingButton& p, const CVL32EDoc& doc) {
    auto run = std::make_unique<CBtnCmdRunCircuits>(p.button);
    const Json& circuitSlots = *p.circuitSlots;
    // The size test also protects the writes to run->circuits below, which are indexed by position
    // in the list. The 10 in the message has to follow kSlots.
    if (!circuitSlots.is_array() || circuitSlots.size() > CBtnCmdRunCircuits::kSlots) {
        Fail(p.path, "runCircuits is a list of at most 10 circuit names (null for an empty slot)");
    }
    for (size_t i = 0; i < circuitSlots.size(); ++i) {
        // A null entry leaves its slot as the new command set it up, and later names keep their
        // positions: [null, "A"] puts circuit A in slot 1.
        if (!circuitSlots[i].is_null()) {
            run->circuits[i] = CircuitNamed(doc, circuitSlots[i], Item(p.path, i))->globalId;
        }
    }
    p.button->command = std::move(run);
}

namespace {

// Fills the X variable or one curve. A negative slot means X, which also takes the sweep fields; 0
// to 2 is the curve's place and selects its default colour. Circuit and component names become
// ids, so their controls must be in the document by then.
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
    const bool time =
        isX && quantity == kQuantityTime && (!componentField || componentField->is_null());
    // Only X over time may leave the component out. A curve needs one even when its quantity is
    // time, because the test for time includes isX.
    if (!time && !componentField) {
        Fail(path, "a graph variable needs \"circuit\", \"component\" and \"quantity\"");
    }
    const int32_t cellId =
        time ? kDefaultVariableMark
             : CellNamed(*circuit, *componentField, Key(path, "component"))->CellId();
    // Colour and sweep are set after this call, so that whatever Fill puts into the defaults
    // cannot replace them. For time the same mark goes in as the second argument and as the cell
    // id.
    GrphVarObject::Fill(variable, time ? kDefaultVariableMark : -1, circuit->globalId, cellId,
                        quantity, {}, {});
    // The default colour follows the slot, not the number of curves: in [null, curve] the curve
    // gets the colour at index 1.
    variable.fields.defaults.colour = isX ? 0u : voltaria::lesson::kCurveColours[slot];
    if (const Json* v = FieldOf(j, "colour")) {
        variable.fields.defaults.colour = static_cast<uint32_t>(ColourOf(*v, Key(path, "colour")));
    }
    if (isX) {
        // A sweep over a component's quantity needs all three numbers. Over time each may be
        // missing, and a missing one keeps the value it has after Fill.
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

} // namespace

// Replaces the graph's whole set-up as soon as one of the four fields is present, so a lone
// "title" also resets variables and ranges. The order matters: variables first, then the mapping
// defaults taken from them, then the "plot" overrides, and at the end the check and the remapping.
void ResolveGraph(const PendingGraph& p, const CVL32EDoc& doc) {
    const Json& j = *p.json;
    COUT_VW_GrphCtl& graph = *p.graph;
    const bool any =
        FieldOf(j, "title") || FieldOf(j, "x") || FieldOf(j, "y") || FieldOf(j, "plot");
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
        // Marked only after the variable has been filled. The choice of an automatic X range below
        // and GraphJson both go by this value.
        graph.xVariableSet = 1;
    }
    if (const Json* v = FieldOf(j, "y")) {
        const std::string at = Key(p.path, "y");
        // Three is the number of curve slots, and the index goes on to select the slot and its
        // colour. A null entry leaves its slot as InitSettings made it.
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
    // The default area is derived from the control's rectangle, so that must be set before this
    // function runs. The limits are copied from X here because "plot" may replace them below: a
    // sweep from 0 to 10 starts as the fixed range 0 to 10.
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
        // Both axes follow the same rules, and an axis that "plot" does not mention keeps the
        // default chosen above.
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
                // Written as a negation so that a NaN limit fails too. Equal limits are refused,
                // and so is a span that overflows: -1e308 to 1e308 are both finite, but their
                // difference is not.
                if (!(low < high) || !std::isfinite(high - low)) {
                    Fail(ap, "the minimum must lie below the maximum");
                }
                (isX ? graph.xAuto : graph.yAuto) = false;
                (isX ? m.xMin : m.yMin) = low;
                (isX ? m.xMax : m.yMax) = high;
            }
        }
    }
    // Done after the overrides, so it covers an axis that is automatic by default as well as one
    // set to "auto". It also wipes the sweep limits copied above, so an automatic axis holds zeros
    // until its range is worked out.
    if (graph.xAuto) {
        m.xMin = m.xMax = 0.0;
    }
    if (graph.yAuto) {
        m.yMin = m.yMax = 0.0;
    }
    // Checks the finished settings as a whole, since variables, ranges and plot area have come
    // from separate fields. An empty text means there is no problem.
    if (const std::string problem = voltaria::lesson::GraphSettingsProblem(graph);
        !problem.empty()) {
        Fail(p.path, "graph settings: " + problem);
    }
    // Comes last because the mapping must have its final rectangle and ranges by now.
    graph.Remap();
}

} // namespace odctool::form
