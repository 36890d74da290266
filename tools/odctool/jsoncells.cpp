// Cells of a circuit in the JSON lesson form: the exact form, as the file
// stores them, and the authoring form, laid out as the editor places them.
#include "jsoncells.h"

#include "jsonfields.h"
#include "jsonvalues.h"
#include "voltaria/circuit/compcell.h"
#include "voltaria/circuit/drawingwords.h"
#include "voltaria/circuit/elnnetwork.h"
#include "voltaria/lesson/crcctl.h"
#include "voltaria/lesson/vl32edoc.h"
#include "voltmdls/mex.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace odctool::form {

namespace {

// ---- Cells, exact form ----

std::string Hex(const unsigned char* data, size_t size) {
    // Writes two digits a byte, the high half first: 0x0A becomes "0a". ExactCell reads the pairs
    // back in the same order.
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

} // namespace

// Writes a cell that is in memory, as the document holds it now, while RawFile reads the cells as
// the file stores them. Both give the fields that ExactCell reads.
Json CellJson(const CCompCell& source) {
    auto& cell = const_cast<CCompCell&>(source); // the word list only reads here
    Json j;
    j["model"] = cell.modelId;
    j["name"] = Utf8Of(cell.Name());
    Json words = Json::array();
    // The list gives pointers to the drawing fields in a fixed order. ExactCell writes through the
    // same list, so a word has the same position in both directions.
    for (int32_t* w : voltaria::circuit::DrawingWords(cell.draw)) {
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
        entries.push_back(
            Json::array({e.contextId, e.width, e.decimals, Utf8Of(e.idText), Utf8Of(e.unit)}));
    }
    j["contexts"] = entries;
    const auto size = static_cast<size_t>(MExGetMdlDataSize(cell.modelIdx));
    // The model's size and the cell's own block may differ, and the smaller one bounds the read. A
    // cell without a block gives an empty string.
    j["data"] = cell.data ? Hex(cell.data, std::min<size_t>(size, cell.DataSize())) : "";
    return j;
}

namespace {

// Needs a cell already built for its model, since modelIdx sets the size of the data block, and an
// object that has "drawing", which is read without a test. A field that is absent leaves what the
// cell's constructor set. "model" and "name" are accepted here but handled by the caller.
void ExactCell(CCompCell& cell, const Json& j, const std::string& path) {
    KnownFields(j, path,
                {"model", "name", "sign", "drawing", "flags", "presentation", "frames", "viewer",
                 "contexts", "data"});
    if (const Json* v = FieldOf(j, "sign")) {
        cell.sign = Int32(*v, Key(path, "sign"));
    }
    const Json* drawing = FieldOf(j, "drawing");
    // Exactly 23 words are required, one for each target of the list below; a shorter list would
    // leave part of the drawing unset.
    const auto words = Ints<23>(*drawing, Key(path, "drawing"), "the 23 drawing words");
    auto targets = voltaria::circuit::DrawingWords(cell.draw);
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
        // A stored cell has room for five entries, and RawFile reads no more than that.
        if (!v->is_array() || v->size() > 5) {
            Fail(at, "expected a list of at most 5 entries [id, width, decimals, title, unit]");
        }
        // A list that is given replaces the entries and does not add to them, so an empty list
        // leaves none.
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
            // The limits of 31 and 15 are the widths of the title and unit fields in a stored
            // entry.
            entry.idText = FieldText(e[3], Item(ep, 3), 31);
            entry.unit = FieldText(e[4], Item(ep, 4), 15);
            cell.contextEntries.push_back(std::move(entry));
        }
    }
    if (const Json* v = FieldOf(j, "data")) {
        const std::string at = Key(path, "data");
        const std::string hex = String(*v, at);
        const auto size = static_cast<size_t>(MExGetMdlDataSize(cell.modelIdx));
        // The length and all the digits are checked before the conversion, because stoi would stop
        // quietly at a wrong second digit or throw at a wrong first one. The cast is needed since
        // isxdigit is undefined for negative char values.
        if (hex.size() != 2 * size || !std::all_of(hex.begin(), hex.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            })) {
            Fail(at, "the data block of a " + std::string(NameOfModel(cell.modelId)) + " is " +
                         std::to_string(size) + " bytes: " + std::to_string(2 * size) +
                         " hexadecimal digits");
        }
        // Two digits make a byte: "0aff" gives 0x0A and 0xFF. The second condition keeps the
        // writes inside the cell's own block if that is smaller than the model's size.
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
    // Keeps a reference, so the bytes must outlive the object.
    explicit RawFile(const QByteArray& bytes) : bytes_(bytes) {}

    // Follows the file's own addresses: the record count and the table at the fixed places 383 and
    // 387, from a circuit's record to its header, from there to its cell list, and from the list's
    // count and address to the cells. Any step that leads outside the file throws in Need.
    std::vector<Json> CircuitCells() const {
        std::vector<Json> circuits;
        const int64_t count = I32(383);
        // Addresses are read unsigned and widened to 64 bits, so one above 2 GB does not turn
        // negative and adding an offset cannot wrap.
        const int64_t table = U32(387);
        for (int64_t r = 0; r < count; ++r) {
            const int64_t record = table + r * CVL32EDoc::kRecordSize;
            // The first word of a record is its kind. Other kinds are skipped, so the result has
            // one list for each circuit, in table order.
            if (I32(record) != kKindCircuit) {
                continue;
            }
            const int64_t header = U32(record + 49);
            const int64_t cellsAt = U32(header + 4);
            const int64_t cellCount = I32(cellsAt);
            const int64_t first = U32(cellsAt + 4);
            Json cells = Json::array();
            // The count is not checked on its own: a negative one gives no cells, and one that is
            // too large runs into the bounds check of Cell. Cells lie 832 bytes apart, so the
            // third starts 1664 bytes after the first.
            for (int64_t i = 0; i < cellCount; ++i) {
                cells.push_back(Cell(first + i * 832));
            }
            circuits.push_back(std::move(cells));
        }
        return circuits;
    }

private:
    // All reads go through this check. Sums are made in 64 bits, and a negative size, which a
    // model's data size could be, is refused as well.
    void Need(int64_t at, int64_t size) const {
        if (at < 0 || size < 0 || at + size > bytes_.size()) {
            throw JsonLessonError({}, "the lesson file ends inside a record");
        }
    }
    // Puts the value together byte by byte, lowest first, so neither the machine's byte order nor
    // the alignment matters; 383, for one, is no multiple of 4. The bytes 2C 01 00 00 give 300.
    uint32_t U32(int64_t at) const {
        Need(at, 4);
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v |= static_cast<uint32_t>(
                     static_cast<unsigned char>(bytes_[static_cast<qsizetype>(at + i)]))
                 << (8 * i);
        }
        return v;
    }
    int32_t I32(int64_t at) const { return static_cast<int32_t>(U32(at)); }
    // A text field has a fixed width and need not end in a zero: reading stops at the first zero
    // or at the full width.
    std::string Text(int64_t at, int size) const {
        Need(at, size);
        const char* start = bytes_.constData() + at;
        return std::string(start, strnlen(start, static_cast<size_t>(size)));
    }

    // Reads one stored cell of 832 bytes, with its data block found through the address at offset
    // 4. The offsets are those of the file's record, and nothing is laid out or recomputed.
    Json Cell(int64_t at) const {
        Need(at, 832);
        const uint32_t model = U32(at);
        const CCompCell bound(model); // the model index a read binds
        Json j;
        j["model"] = model;
        j["name"] = Utf8Of(Text(at + 8, 22));
        // Written only when it is not 1, so the usual cell stays free of the field.
        if (I32(at + 30) != 1) {
            j["sign"] = I32(at + 30);
        }
        Json words = Json::array();
        // The 23 words of 4 bytes start at 34 and end at 126, where the flags begin.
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
        // The stored count is forced into 0 to 5, so a wrong one cannot read beyond the five
        // places of the record.
        const int stored = std::clamp(I32(at + 154), 0, 5);
        for (int e = 0; e < stored; ++e) {
            // An entry takes 58 bytes: three words make 12, the title 31 and the unit 15. The
            // first starts at 286, right after the caption, which fills 158 to 285.
            const int64_t entry = at + 286 + 58 * e;
            entries.push_back(
                Json::array({U32(entry), I32(entry + 4), I32(entry + 8),
                             Utf8Of(Text(entry + 12, 31)), Utf8Of(Text(entry + 43, 15))}));
        }
        j["contexts"] = entries;
        // The block's length is not taken from the record but from the model, which is why a cell
        // was built for it above.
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
    // Dereferences the control's network, which must therefore exist before a builder is made.
    CircuitBuilder(COUT_VW_CrcCtl& control, std::string path)
        : control_(control), net_(*control.network), path_(std::move(path)) {}

    // The presence of "drawing" decides the form: with it the cell is taken as stored, without it
    // the cell is laid out here by one of three ways chosen by its model.
    void Cell(const Json& j, const std::string& path) {
        NeedObject(j, path);
        const Json* modelField = FieldOf(j, "model");
        if (!modelField) {
            Fail(path, "a cell needs its \"model\"");
        }
        if (FieldOf(j, "drawing")) {
            // The exact form takes the model as a number of up to 32 bits, while the authoring
            // form goes through ModelOf.
            const uint32_t id =
                static_cast<uint32_t>(Integer(*modelField, Key(path, "model"), 0, 0xFFFFFFFFll));
            auto cell = std::make_unique<CCompCell>(id);
            if (const Json* n = FieldOf(j, "name")) {
                cell->SetName(NameText(*n, Key(path, "name"), 22));
            }
            ExactCell(*cell, j, path);
            // Added as not authored, so a stored cell is neither checked against the page nor cut
            // where other cells meet it, and its drawing stays as given. Its terminals can still
            // be named by later cells.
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

    // The steps depend on their order: orientation, name, flags and values are set before the cell
    // is laid out, a switch is closed after that, then the finished values are checked, and the
    // cell joins the circuit last.
    void Component(const Json& j, const std::string& path, uint32_t model) {
        KnownFields(j, path, {"model", "name", "at", "orientation", "values", "flags"});
        auto cell = std::make_unique<CCompCell>(model);
        if (const Json* v = FieldOf(j, "orientation")) {
            cell->draw.orientation =
                static_cast<int32_t>(Integer(*v, Key(path, "orientation"), 0, 3));
        }
        cell->draw.presentation = control_.presentation;
        Name(*cell, j, path);
        if (const Json* v = FieldOf(j, "flags")) {
            // The selected flag is masked out, so a selection saved in the flags does not come
            // back with a new cell.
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
        // "at" is the place of the first terminal, not of a corner or the centre, which is why the
        // layout calls below use CompSetFirstTerminal.
        const VPoint at = Point(*atField, Key(path, "at"));
        const QFont* font = net_.display.drawingFont;
        if (model == kModelResistor) {
            // A resistor takes the circuit's colour-code setting.
            const int state =
                control_.colourCode == kColourCodeMarker ? kColourCodeMarker : kNormalStateMarker;
            cell->MExSetResistorView(state, nullptr, VSize{0, 0}, font, at, CompSetFirstTerminal);
        } else {
            cell->MExSetDrawStruct(nullptr, VSize{0, 0}, font, at, CompSetFirstTerminal);
        }
        // Closing runs the model's own edit call, which is given cellRect and so has to wait until
        // the cell is laid out. "closed": false needs no call.
        if (const Json* values = FieldOf(j, "values")) {
            if (const Json* closed = FieldOf(*values, "closed")) {
                if (closed->get<bool>()) {
                    char label[64] = {};
                    MExRtBtnEditData(cell->modelIdx, cell->draw.cellRect, cell.get(), label,
                                     nullptr);
                }
            }
        }
        // Comes after the values and the switch have been applied, so it judges the cell in its
        // final state.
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
        // The name may be null here; WireBetween then makes one up.
        WireBetween(a, b, FieldOf(j, "name"), path);
    }

    // A wire given as a list of points: one wire between each two of them.
    void Path(const Json& j, const std::string& path) {
        if (j.is_object()) {
            // A copy is taken because the input is const and the object may lack its model. It
            // then goes through Cell, so a wire in this list obeys the same rules as one given
            // among the cells.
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
            // All points are read before the first wire is laid, so a point cannot refer to a wire
            // of its own list.
            points.push_back(Point(j[i], Item(path, i)));
        }
        // n points give n - 1 wires: [[0,0],[40,0],[40,30]] lays one across and one down. A
        // failure is reported at the point where the piece ends.
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            WireBetween(points[i], points[i + 1], nullptr, Item(path, i + 1));
        }
    }

    // A ground takes neither orientation nor values, and such fields are refused as unknown. Its
    // one point is placed like the first terminal of a component.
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
        // A plain string gives both coordinates from the same terminal.
        if (v.is_string()) {
            return Terminal(v.get<std::string>(), path);
        }
        if (!v.is_array() || v.size() != 2) {
            Fail(path, "a point is [x, y], \"NAME.1\" or \"NAME.2\" (a terminal of a cell "
                       "given before), or [x or \"NAME.N\", y or \"NAME.N\"]");
        }
        // A string side takes just its own coordinate from the terminal: ["R1.2", 40] has the x of
        // R1's second terminal and y = 40.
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
        // Two indexes of the same points: the y values found on each x for vertical wires, the x
        // values on each y for horizontal ones. The sets are sorted and drop duplicates, so a
        // place where several cells meet cuts a wire once.
        std::map<int32_t, std::set<int32_t>> ysAtX;
        std::map<int32_t, std::set<int32_t>> xsAtY;
        for (int i = 0; i < net_.circuit.GetSize(); ++i) {
            const CCompCell* cell = net_.circuit.CellAt(i);
            if (!cell) {
                continue;
            }
            // Looks at one or two points for each cell, whatever count it reports, since a cell
            // has no more than two terminals to meet a wire with.
            for (int k = 0; k < std::clamp(cell->ConnectionPointCount(), 1, 2); ++k) {
                const VPoint p = cell->draw.points[k];
                ysAtX[p.x].insert(p.y);
                xsAtY[p.y].insert(p.x);
            }
        }
        // The loop covers only the wires laid before it began. The pieces Cut adds need no second
        // look, as they are already divided at all their points.
        const size_t laid = wires_.size();
        for (size_t w = 0; w < laid; ++w) {
            CCompCell& wire = *wires_[w];
            const VPoint a = wire.draw.points[0];
            const VPoint b = wire.draw.points[1];
            // WireBetween lets through only wires that are horizontal or vertical and have a
            // length, so equal x values mean vertical and the two ends differ.
            const bool vertical = a.x == b.x;
            const std::set<int32_t>& line = vertical ? ysAtX[a.x] : xsAtY[a.y];
            const int32_t from = vertical ? a.y : a.x;
            const int32_t to = vertical ? b.y : b.x;
            std::vector<VPoint> cuts;
            // Starts after the smaller end and stops before the larger one, so the wire's own ends
            // never cut it. On a wire from (0, 0) to (100, 0) with points at x = 0, 40 and 100,
            // only 40 is taken.
            for (auto at = line.upper_bound(std::min(from, to));
                 at != line.end() && *at < std::max(from, to); ++at) {
                cuts.push_back(vertical ? VPoint{a.x, *at} : VPoint{*at, a.y});
            }
            // The set runs upwards, but the wire may run downwards. The cuts must follow the wire
            // from its first end to its second, or Cut would join the pieces in the wrong order.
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
        // Saved first, because moving the second end to the first cut below overwrites it.
        const VPoint b = wire.draw.points[1];
        const QFont* font = net_.display.drawingFont;
        wire.MExSetDrawStruct(nullptr, VSize{0, 0}, font, wire.draw.points[0], CompSetCentre1);
        wire.MExSetDrawStruct(nullptr, VSize{0, 0}, font, cuts.front(), CompSetCentre2);
        // Each cut starts a new wire that runs to the next cut, the last one to the old end. A
        // wire from 0 to 100 cut at 40 and 70 keeps 0 to 40 and gains 40 to 70 and 70 to 100.
        for (size_t i = 0; i < cuts.size(); ++i) {
            auto rest = std::make_unique<CCompCell>(kModelShort);
            rest->SetName(UniqueName(*rest));
            rest->MExSetDrawStruct(nullptr, VSize{0, 0}, font, cuts[i], CompSetCentre1);
            rest->MExSetDrawStruct(nullptr, VSize{0, 0}, font,
                                   i + 1 < cuts.size() ? cuts[i + 1] : b, CompSetCentre2);
            // Not authored, which keeps the pieces out of wires_ while JoinAtWires is still going
            // through it.
            Add(std::move(rest), {}, false);
        }
    }

    // The name the editor gives a new cell: the model's label, or the label
    // and the first number that makes it unique ("W", "W1", "W2", ...).
    // Names are only ever added here, so the search goes on from where it
    // stopped the last time.
    std::string UniqueName(const CCompCell& cell) {
        const std::string base = MExGetLabel(cell.modelIdx);
        // The plain label is used as long as no cell has it.
        if (!named_.contains(base)) {
            return base;
        }
        int& n = nextNumber_[base];
        // A new map entry starts at 0, while numbering starts at 1.
        n = std::max(n, 1);
        // Steps over names given in the lesson: with "W" and "W1" taken the result is "W2", and
        // the next search starts at 3.
        while (named_.contains(base + std::to_string(n))) {
            ++n;
        }
        return base + std::to_string(n++);
    }

    VPoint Terminal(const std::string& reference, const std::string& path) const {
        // Splits at the last dot, so a name may hold dots itself, and exactly one digit, 1 or 2,
        // may follow.
        const size_t dot = reference.rfind('.');
        if (dot == std::string::npos || dot + 2 != reference.size() ||
            (reference[dot + 1] != '1' && reference[dot + 1] != '2')) {
            Fail(path, "\"" + reference + "\" is not a terminal: write NAME.1 or NAME.2");
        }
        // named_ is keyed by the bytes cells store, so the UTF-8 reference is converted before the
        // lookup.
        const std::string name = BytesOf(reference.substr(0, dot));
        const auto found = named_.find(name);
        // Cells enter named_ in Add, so a reference can only look back: the order of the lists in
        // the lesson decides what may be named.
        if (found == named_.end()) {
            Fail(path, "\"" + reference.substr(0, dot) +
                           "\" names no cell given before this point in the circuit");
        }
        const CCompCell& cell = *found->second;
        const int index = reference[dot + 1] - '1';
        if (index >= cell.ConnectionPointCount()) {
            Fail(path, "\"" + reference.substr(0, dot) + "\" has only one terminal");
        }
        // The cell was laid out before it was added, so its points are final unless it is a wire
        // that JoinAtWires shortens later.
        return cell.draw.points[index];
    }

    void WireBetween(VPoint a, VPoint b, const Json* name, const std::string& path) {
        // Diagonals must be refused here, because JoinAtWires treats a wire as lying on a single x
        // or a single y.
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
            cell->SetName(NameText(*name, Key(path, "name"), 22));
            // Add would silently replace the index entry of an equal name, so a given name is
            // checked first. A generated one is unique by its making.
            CheckUnique(*cell, path);
        } else {
            cell->SetName(UniqueName(*cell));
        }
        const QFont* font = net_.display.drawingFont;
        // The two ends are set one after the other, the first with CompSetCentre1 and the second
        // with CompSetCentre2, and the wire is added only when both are in place.
        cell->MExSetDrawStruct(nullptr, VSize{0, 0}, font, a, CompSetCentre1);
        cell->MExSetDrawStruct(nullptr, VSize{0, 0}, font, b, CompSetCentre2);
        Add(std::move(cell), path, true);
    }

    void Name(CCompCell& cell, const Json& j, const std::string& path) {
        if (const Json* n = FieldOf(j, "name")) {
            cell.SetName(NameText(*n, Key(path, "name"), 22));
            // Tested on the name as the cell holds it after conversion, not on the JSON text.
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
            Fail(Key(path, "name"),
                 "the circuit already has a cell named \"" + Utf8Of(cell.Name()) + "\"");
        }
    }

    // `authored`: laid out here (checked against the page, and its wires
    // joined to others), not taken as stored.
    void Add(std::unique_ptr<CCompCell> cell, const std::string& path, bool authored) {
        // The check comes while the unique_ptr still owns the cell, so a failure frees it.
        if (authored) {
            const auto inside = [](int32_t v) {
                return v > -COUT_VW_CrcCtl::kCoordinateLimit &&
                       v < COUT_VW_CrcCtl::kCoordinateLimit;
            };
            const VRect& r = cell->draw.cellRect;
            if (!inside(r.left) || !inside(r.top) || !inside(r.right) || !inside(r.bottom)) {
                Fail(path, "the cell lies outside any page");
            }
        }
        // Ownership passes to the circuit here. named_ and wires_ keep plain pointers, which are
        // valid as long as the circuit keeps the cell.
        CCompCell* raw = cell.release();
        net_.circuit.Add(raw);
        // Stored cells are not checked for equal names. If two share one, the later takes over the
        // entry, and references mean that one from then on.
        named_[raw->Name()] = raw;
        // Only wires laid out here may be cut later; stored wires and the pieces made by Cut stay
        // out of the list.
        if (raw->IsShort() && authored) {
            wires_.push_back(raw);
        }
    }

    COUT_VW_CrcCtl& control_;
    CElnNetwork& net_;
    std::string path_;
    // From a name, as the cell stores it, to the cell. It serves terminal references and the
    // search for unused names alike.
    std::map<std::string, CCompCell*> named_;
    // For each label, the number to try next.
    std::map<std::string, int> nextNumber_;
    std::vector<CCompCell*> wires_; // the wires this builder laid
};

} // namespace

std::vector<Json> StoredCircuitCells(const QByteArray& bytes) {
    return RawFile(bytes).CircuitCells();
}

// Fills the circuit in the order cells, components, wires, grounds. As references look backwards
// only, wires can start at the terminals of components, and grounds can sit on both. The control's
// network must already exist.
void BuildCircuitCells(COUT_VW_CrcCtl& circuit, const Json& j, const std::string& path) {
    CircuitBuilder builder(circuit, path);
    // Both lists take the same objects and go through the same code; "cells" is read first, so its
    // names are known in "components".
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
                // The model is written into a copy and replaces whatever the object gave, so this
                // list yields nothing but grounds.
                Json object = g;
                object["model"] = "ground";
                builder.Cell(object, Item(at, i));
            } else {
                // Anything but an object is taken as the ground's point: "B1.2" becomes a ground
                // with "at" set to "B1.2". A wrong shape is refused when Point reads it.
                builder.Cell(Json{{"model", "ground"}, {"at", g}}, Item(at, i));
            }
        }
    }
    // Must come last, when all points are known: a ground or terminal set on the middle of a wire
    // cuts it only if it is already in the circuit.
    builder.JoinAtWires();
}

} // namespace odctool::form
