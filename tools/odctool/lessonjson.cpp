// The JSON text form of a lesson: dump and build.
#include "lessonjson.h"

#include "jsoncells.h"
#include "jsoncontrols.h"
#include "jsonfields.h"
#include "jsonvalues.h"
#include "voltaria/lesson/btnctl.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/grphctl.h"
#include "voltaria/lesson/lessonlimits.h"
#include "voltaria/lesson/tblctl.h"
#include "voltaria/lesson/txtctl.h"
#include "voltaria/lesson/vl32edoc.h"

#include <QByteArray>

#include <algorithm>
#include <vector>

namespace odctool {

using namespace form;

namespace {

using voltaria::platform::ScreenSize;

constexpr const char* kFormatName = "voltaria-lesson";
// The refusal in BuildLesson spells out "version 1" and has to change with this number.
constexpr int kFormatVersion = 1;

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
    // Keeps a reference to the text for working out places, so the text has to outlive the parser.
    PlacedParser(Json& root, const std::string& text)
        : nlohmann::detail::json_sax_dom_parser<Json>(root, true), text_(text) {}

    // This hides the base class's handler without being virtual: sax_parse is a template on the
    // handler's type and so calls this one. Both paths throw, so the return type is never used.
    template <class Exception>
    bool parse_error(std::size_t position, const std::string& token, const Exception& e) {
        // The library counts the bytes read: a syntax error is at the last
        // of them, a number too large at the start of its token.
        constexpr int kNumberOverflow = 406;
        if (e.id == kNumberOverflow) {
            // Steps back over the token to its start: position 12 with the token "1e999" gives
            // offset 7. The min keeps the unsigned subtraction from wrapping below zero.
            throw JsonLessonError(PlaceOf(text_, position - std::min(position, token.size())),
                                  "not valid JSON: the number is too large for a double");
        }
        std::string what = e.what();
        const size_t colon = what.rfind(": ");
        if (colon != std::string::npos) {
            what = what.substr(colon + 2);
        }
        // The position is a count, so the last byte read is one before it. Zero is kept as it is,
        // since subtracting would wrap.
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
    // The result is not tested because a syntax error leaves through the exception in
    // PlacedParser. The parser fills root through the reference it was given.
    Json::sax_parse(text, &parser);
    return root;
}

// Writes the document's settings and then its controls in their present order. The file's bytes
// are optional; with them, each circuit is also given its cells as the file stored them.
Json DumpLesson(const CVL32EDoc& doc, const QByteArray* fileBytes) {
    std::vector<Json> raw;
    if (fileBytes) {
        raw = StoredCircuitCells(*fileBytes);
    }
    // Counts circuits only, not controls, to pair the first circuit with the first entry of raw
    // and so on. The circuits therefore have to be in the order of the file.
    size_t circuitIndex = 0;
    Json j;
    j["format"] = kFormatName;
    j["version"] = kFormatVersion;
    j["design"] = Json::array({doc.design.width, doc.design.height});
    j["displayFlags"] = doc.displayFlags;
    j["readOnly"] = FlagJson(doc.restrictions.readOnlyMark);
    j["storedPosition"] =
        Json::array({doc.restrictions.storedPosition.x, doc.restrictions.storedPosition.y});
    j["valueDisplay"] = Json::array({doc.valueWidth, doc.valuePrecision});
    j["scroll"] = Json::array({doc.scroll.x, doc.scroll.y});
    j["headerValue"] = doc.restrictions.headerValue;
    Json restricted = Json::array();
    for (uint32_t id : doc.restrictions.restrictedCommands) {
        // This command is left out of the dump, so a lesson built from the dump does not get it
        // from this list.
        if (id != kCmdBackToTeacher) {
            restricted.push_back(id);
        }
    }
    j["restrictedCommands"] = restricted;
    Json bar = Json::array();
    for (uint32_t index : doc.restrictions.allowedModels) {
        // The document keeps positions in the application's model list, while the text form keeps
        // model ids. Positions past the end of that list are dropped.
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
            // Null when the file yielded fewer sets of cells than there are circuits.
            cells = circuitIndex < raw.size() ? &raw[circuitIndex] : nullptr;
            ++circuitIndex;
        }
        controls.push_back(ControlJson(*control, doc, cells));
    }
    j["controls"] = controls;
    return j;
}

// Needed before a document exists, because the screen must be set first. It is lenient for that
// reason: a missing or malformed size gives 640x480 without an error, and BuildLesson does the
// strict check later.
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

// Applies the settings, creates the controls in list order, then resolves what they refer to.
// Settings the lesson leaves out keep the document's present values. An error leaves as an
// exception with the document partly filled, so the caller should drop it, as OpenLesson does.
void BuildLesson(const Json& j, CVL32EDoc& doc) {
    KnownFields(j, "",
                {"format", "version", "design", "displayFlags", "display", "readOnly",
                 "storedPosition", "valueDisplay", "scroll", "headerValue", "restrictedCommands",
                 "modelBar", "controls"});
    // A lesson may leave out "format" and "version"; only a wrong value is refused.
    if (const Json* v = FieldOf(j, "format");
        v && (!v->is_string() || v->get<std::string>() != kFormatName)) {
        Fail("format",
             std::string("this is not a lesson: \"format\" must be \"") + kFormatName + "\"");
    }
    if (const Json* v = FieldOf(j, "version"); v && Int32(*v, "version") != kFormatVersion) {
        Fail("version", "this tool reads version 1 of the lesson text form");
    }
    if (const Json* v = FieldOf(j, "design")) {
        const auto d = Ints<2>(*v, "design", "[width, height]");
        const ScreenSize design = CVL32EDoc::NormaliseDesign(d[0], d[1]);
        // NormaliseDesign turns a pair into a supported size, so a pair it changes was not one.
        // The size is only checked here; OpenLesson has already used it for the screen.
        if (design.width != d[0] || design.height != d[1]) {
            Fail("design", "the design size is 640x480, 800x600 or 1024x768");
        }
    }
    if (const Json* v = FieldOf(j, "displayFlags")) {
        doc.displayFlags = static_cast<uint16_t>(Integer(*v, "displayFlags", 0, 0xFFFF));
    }
    // Handled after "displayFlags" so that the named switches adjust that word. With displayFlags
    // 0 and "nodes" true, only the kShowNodes bit ends up set; switches not named keep their bits.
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
                    // The complement is computed as an int, so the cast brings it back to 16 bits
                    // before the mask is applied.
                    doc.displayFlags &= static_cast<uint16_t>(~bit);
                }
            }
        }
    }
    if (const Json* v = FieldOf(j, "readOnly")) {
        // The range goes up to 255 so that a stored byte other than 0 or 1 can be kept.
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
        // The given list replaces the present one, so an empty list removes all restrictions held
        // there. Without the field the list stays as it is.
        doc.restrictions.restrictedCommands.clear();
        for (size_t i = 0; i < v->size(); ++i) {
            doc.restrictions.restrictedCommands.push_back(static_cast<uint32_t>(
                Integer((*v)[i], Item("restrictedCommands", i), 0, 0xFFFFFFFFll)));
        }
    }
    if (const Json* v = FieldOf(j, "modelBar")) {
        auto& allowed = doc.restrictions.allowedModels;
        allowed.clear();
        // Only the word "all" is taken as a string; it allows each position in the application's
        // model list. Another string ends in the error below.
        if (v->is_string() && v->get<std::string>() == "all") {
            for (size_t i = 0; i < doc.app.modelIds.size(); ++i) {
                allowed.push_back(static_cast<uint32_t>(i));
            }
        } else if (v->is_array()) {
            for (size_t i = 0; i < v->size(); ++i) {
                const uint32_t id = ModelOf((*v)[i], Item("modelBar", i));
                // ModelOf accepts what the model library knows, but the bar needs a position in
                // the application's own list, so a known model can still be refused here.
                const int index = doc.app.IndexOfModel(id);
                if (index < 0) {
                    Fail(Item("modelBar", i),
                         "the model bar cannot offer the model " + std::to_string(id));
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
        // The count is checked before the first control is created.
        Check(voltaria::lesson::ControlCountProblem(static_cast<int64_t>(controls->size())),
              "controls");
    }
    // A table, button or graph may refer to a control further down the list, so these references
    // wait until the loop has created all of them. The entries hold plain pointers to controls the
    // document owns and to parts of the JSON, and both have to stay in place until then.
    std::vector<PendingTable> tables;
    std::vector<PendingButton> buttons;
    std::vector<PendingGraph> graphs;
    // A lesson without "controls" is accepted and skips the loop.
    for (size_t i = 0; controls && i < controls->size(); ++i) {
        const Json& c = (*controls)[i];
        const std::string path = Item("controls", i);
        NeedObject(c, path);
        const Json* kindField = FieldOf(c, "kind");
        if (!kindField) {
            Fail(path, "a control needs its \"kind\" (text, circuit, table, button or graph)");
        }
        // Read before the other fields, because the kind decides which fields are known.
        const int32_t kind = KindOf(*kindField, Key(path, "kind"));
        ControlRecord record;
        record.kind = kind;
        const Json* nameField = FieldOf(c, "name");
        if (!nameField) {
            Fail(path, "a control needs its \"name\"");
        }
        record.name = NameText(*nameField, Key(path, "name"), kControlNameMax + 1);
        if (record.name.empty()) {
            Fail(Key(path, "name"), "a control's name may not be empty");
        }
        // Each case adds its control before the next turn, so this compares with all the earlier
        // ones. The comparison uses the converted name, while the message quotes the lesson's own
        // text.
        for (int k = 0; k < doc.controls.GetCount(); ++k) {
            if (doc.controls.At(k)->Name() == record.name) {
                Fail(Key(path, "name"),
                     "another control is already named \"" + nameField->get<std::string>() + "\"");
            }
        }
        // From here on, errors give the kind and name beside the position in the list, which makes
        // a control easier to find in a long lesson.
        const std::string named =
            path + " (" + KindName(kind) + " \"" + nameField->get<std::string>() + "\")";
        const Json* rectField = FieldOf(c, "rect");
        if (!rectField) {
            Fail(named, "a control needs its \"rect\" [left, top, right, bottom]");
        }
        record.rect = RectOf(*rectField, Key(named, "rect"));
        Check(voltaria::lesson::RectProblem(record.rect), Key(named, "rect"));
        // Equal edges pass this test; only reversed ones are refused.
        if (record.rect.right < record.rect.left || record.rect.bottom < record.rect.top) {
            Fail(Key(named, "rect"),
                 "the rectangle's right and bottom lie before its left and top");
        }
        // The constructors below take the record, so its defaults have to be in place before the
        // switch. A button may still replace this one.
        record.buttonStyle = kDefaultButtonStyle;
        if (const Json* v = FieldOf(c, "style")) {
            record.style = Int32(*v, Key(named, "style"));
        }
        switch (kind) {
        case kKindText: {
            KnownFields(c, named,
                        {"kind", "name", "rect", "shape", "text", "colour", "background", "frame",
                         "frameWidth", "layout", "further", "font"});
            // Texts have no "style" field. They begin as rectangles, and "shape" is left to
            // BuildText.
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
                         "values", "readings", "runningTime", "clock", "cells", "components", "wires", "grounds"});
            auto circuit = std::make_unique<COUT_VW_CrcCtl>(record, &doc);
            // Taken before the move, which leaves the unique_ptr empty. Unlike a text or a table,
            // a circuit joins the document before it is filled.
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
            // The pointer has to be noted before the move below; the control itself stays at the
            // same address when its ownership passes to the document.
            tables.push_back({table.get(), &c, named});
            doc.controls.Add(std::move(table));
            break;
        }
        case kKindButton: {
            KnownFields(c, named,
                        {"kind", "name", "rect", "caption", "font", "goto", "runCircuits",
                         "windowStyle", "windowExStyle"});
            // Both window styles have to be in the record before the button is constructed from
            // it.
            if (const Json* v = FieldOf(c, "windowStyle")) {
                record.buttonStyle = static_cast<int32_t>(Bits32(*v, Key(named, "windowStyle")));
            }
            if (const Json* v = FieldOf(c, "windowExStyle")) {
                record.buttonExStyle =
                    static_cast<int32_t>(Bits32(*v, Key(named, "windowExStyle")));
            }
            auto button = std::make_unique<COUT_VW_BtnCtl>(record, &doc);
            button->font = voltaria::lesson::DefaultControlFont();
            if (const Json* v = FieldOf(c, "caption")) {
                button->caption = FreeText(*v, Key(named, "caption"));
            }
            if (const Json* v = FieldOf(c, "font")) {
                // The default font set above is passed in as the base for the lesson's font.
                button->font = FontOf(*v, Key(named, "font"), button->font);
                Check(voltaria::lesson::FontProblem(button->font), Key(named, "font"));
            }
            const Json* go = FieldOf(c, "goto");
            const Json* run = FieldOf(c, "runCircuits");
            if (go && run) {
                Fail(named, "a button carries one command: \"goto\" or \"runCircuits\"");
            }
            if (run) {
                // The button has no command until ResolveButton runs, since the circuits it names
                // may not exist yet.
                buttons.push_back({button.get(), run, Key(named, "runCircuits")});
            } else {
                // A button with neither field still gets a goto command, with an empty target.
                std::string target;
                if (go) {
                    target = FreeText(*go, Key(named, "goto"));
                    // The message states the limit as 259, so it has to follow a change of
                    // kMaxTarget.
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
            // Only the default set-up exists at this point; the title, axes and plot wait for
            // ResolveGraph, which finds them through the stored JSON pointer.
            graphs.push_back({graph.get(), &c, named});
            doc.controls.Add(std::move(graph));
            break;
        }
        default:
            break;
        }
    }
    // All controls exist now, so a table can name a circuit listed after it.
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

// Appends one value to out and calls itself for nested ones. The indent is that of the line the
// value starts on: the caller has already written it, members go two spaces deeper, and the
// closing bracket returns to it.
void PrettyTo(const Json& j, int indent, std::string& out) {
    // Decides how a list is laid out: [1, 2] holds scalars only and stays on one line, while [[1,
    // 2], [3]] puts each inner list on its own line.
    const auto scalar = [](const Json& e) { return !e.is_structured(); };
    if (j.is_object() && !j.empty()) {
        out += "{\n";
        size_t n = 0;
        for (const auto& item : j.items()) {
            // Dumping the key as a JSON string adds the quotes and escapes it.
            out +=
                std::string(static_cast<size_t>(indent + 2), ' ') + Json(item.key()).dump() + ": ";
            PrettyTo(item.value(), indent + 2, out);
            // The counter is raised before the comparison, so the last member gets no comma, which
            // JSON forbids there.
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
            // With the replace handler, bytes that are not valid UTF-8 become a replacement
            // character; the default handler would throw. An empty list skips this loop and comes
            // out as [].
            out += (i ? ", " : "") +
                   j[i].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        out += "]";
    } else {
        // Scalars and the empty object end here, the latter as {}.
        out += j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
}

} // namespace

// Starts at indent 0 and adds a final line break, so the text can be written to a file as it is.
std::string PrettyJson(const Json& j) {
    std::string out;
    PrettyTo(j, 0, out);
    return out + "\n";
}

// The authoring form's names and values, shared with the edit command.
uint32_t AuthoringModel(const Json& value, const std::string& path) {
    // Follows the same rules as the lesson's "modelBar" entries, and errors carry the caller's
    // path.
    return ModelOf(value, path);
}

const char* AuthoringModelName(uint32_t id) {
    return NameOfModel(id);
}

void AuthoringValues(CCompCell& cell, const Json& values, const std::string& path) {
    // The cell needs its model id and library index set beforehand: the id selects the type of the
    // data block, and the index is used for lamps, bells and fans.
    ApplyValues(cell, values, path);
}

} // namespace odctool
