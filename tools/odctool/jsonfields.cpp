// The fields of the JSON lesson form.
#include "jsonfields.h"

#include "voltaria/platform/text1252.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace odctool::form {

// ---- Texts ----

std::string Utf8Of(const std::string& bytes) {
    // The decoded text passes through a QString on its way to UTF-8, so one stored byte can become
    // several: the byte 0xE9 (é) comes back as the two bytes C3 A9.
    return voltaria::platform::DecodeCp1252(bytes).toStdString();
}

// Inverse of Utf8Of for text the code page can hold. Lengths must be measured on this result and
// not on the UTF-8 input, because é is two bytes there and one byte here.
std::string BytesOf(const std::string& utf8) {
    return voltaria::platform::EncodeCp1252(QString::fromStdString(utf8));
}

// ---- Places in the document ----

std::string Key(const std::string& path, const std::string& key) {
    // At the root the path is empty and the key stands alone, so messages say "controls" and not
    // ".controls".
    return path.empty() ? key : path + "." + key;
}

// The index is zero-based: index 2 under "controls" gives "controls[2]".
std::string Item(const std::string& path, size_t index) {
    return path + "[" + std::to_string(index) + "]";
}

// Every refusal here ends in this throw. Since it never returns, callers can go on after a failed
// check as if the value were good.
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
    // Checking the type first means a caller of KnownFields needs no NeedObject of its own.
    NeedObject(object, path);
    for (const auto& item : object.items()) {
        const bool known =
            std::any_of(names.begin(), names.end(), [&](const char* n) { return item.key() == n; });
        if (!known) {
            std::string list;
            for (const char* n : names) {
                list += list.empty() ? "" : ", ";
                list += n;
            }
            // The first unknown key ends the check, so a document with several misspelt names
            // reports them one at a time.
            Fail(path, "unknown field \"" + item.key() + "\" (known here: " + list + ")");
        }
    }
}

// Null means the field is absent. A field present with the JSON value null still gives a pointer,
// and the typed readers then refuse it. The pointer refers into `object` and lasts only as long as
// that object is alive and unchanged.
const Json* FieldOf(const Json& object, const char* name) {
    const auto at = object.find(name);
    return at == object.end() ? nullptr : &*at;
}

// Both ends of the range are allowed. A number written with a fraction, even 1.0, is held as
// floating point and refused.
int64_t Integer(const Json& value, const std::string& path, int64_t low, int64_t high) {
    if (!value.is_number_integer()) {
        Fail(path, "a whole number is expected here");
    }
    int64_t v = 0;
    // Values above the int64_t maximum exist only in unsigned form, so they are compared with
    // `high` before the cast. Cast first, 18446744073709551615 would turn into -1 and could pass a
    // range that admits negatives.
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
    // Negative numbers meet their first range check here; unsigned ones still need the comparison
    // with `low`.
    if (v < low || v > high) {
        Fail(path, "the number " + std::to_string(v) + " is out of range (" + std::to_string(low) +
                       " to " + std::to_string(high) + ")");
    }
    return v;
}

// The limits passed to Integer are those of the type, so the narrowing cast cannot change the
// value.
int32_t Int32(const Json& value, const std::string& path) {
    return static_cast<int32_t>(Integer(value, path, std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
}

// A 32-bit field that may be given signed or unsigned (colours, flags).
uint32_t Bits32(const Json& value, const std::string& path) {
    // The range joins the signed and unsigned ones, and the cast folds them together: -1 and
    // 4294967295 both give 0xFFFFFFFF.
    return static_cast<uint32_t>(
        Integer(value, path, std::numeric_limits<int32_t>::min(), 0xFFFFFFFFll));
}

// Whole numbers are accepted too and converted to double.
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
    // A boolean gives 1 or 0 without being compared with `low` and `high`; only numbers are held
    // to the range.
    if (value.is_boolean()) {
        return value.get<bool>() ? 1 : 0;
    }
    return Integer(value, path, low, high);
}

// Only 0 and 1 become false and true. Another value, such as 5, stays a number, so Flag reads back
// exactly what was stored.
Json FlagJson(int64_t v) {
    if (v == 0 || v == 1) {
        return Json(v == 1);
    }
    return Json(v);
}

// Ints demands exactly four elements, and a bad one is reported under its own index, such as "[2]"
// for the right edge.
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
    // One byte is kept for the closing NUL, so a field of 32 bytes takes at most 31; the equal
    // case must fail as well.
    if (bytes.size() >= size) {
        Fail(path, "the text is longer than " + std::to_string(size - 1) + " characters");
    }
    if (bytes.find('\0') != std::string::npos) {
        Fail(path, "the text holds a NUL character");
    }
    return bytes;
}

// Like FieldText but with no length limit, for text that does not go into a fixed field.
std::string FreeText(const Json& value, const std::string& path) {
    std::string bytes = BytesOf(String(value, path));
    if (bytes.find('\0') != std::string::npos) {
        Fail(path, "the text holds a NUL character");
    }
    return bytes;
}

// `problem` must point to a string and is written only on failure. An empty name is accepted and
// returns an empty string, which differs from the nullopt of a refusal.
std::optional<std::string> NameBytes(const std::string& utf8, std::string* problem) {
    const QString text = QString::fromStdString(utf8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The bound on i + 1 keeps a high surrogate at the very end from reading past the text.
        const char32_t c = text.at(i).isHighSurrogate() && i + 1 < text.size()
                               ? QChar::surrogateToUcs4(text.at(i), text.at(i + 1))
                               : text.at(i).unicode();
        // Covers NUL as well, so NameText needs no separate search for it. The range 0x7F to 0x9F
        // is tested on Unicode values: the euro sign, byte 0x80 in Windows-1252, is U+20AC here
        // and passes.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            char code[48];
            std::snprintf(code, sizeof code, "the control character U+%04X", unsigned(c));
            *problem = std::string("a name may not hold ") + code;
            return std::nullopt;
        }
    }
    std::string bytes = BytesOf(utf8);
    // Encoding and decoding again must give the same text. A character replaced by '?' comes back
    // different, which reveals the loss.
    if (voltaria::platform::DecodeCp1252(bytes) != text) {
        *problem = "a name holds only characters a lesson can store (Windows-1252): \"" + utf8 +
                   "\" has others";
        return std::nullopt;
    }
    return bytes;
}

// The length is checked on the encoded bytes, with one byte left for the NUL.
std::string NameText(const Json& value, const std::string& path, size_t size) {
    std::string problem;
    const std::optional<std::string> bytes = NameBytes(String(value, path), &problem);
    if (!bytes) {
        Fail(path, problem);
    }
    if (bytes->size() >= size) {
        Fail(path, "the name is longer than " + std::to_string(size - 1) + " characters");
    }
    return *bytes;
}

// ---- Colours: "#RRGGBB", or the stored value (0x00BBGGRR) ----

Json ColourJson(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    // "#RRGGBB" has no room for the top byte, so a value that uses it is written as a number,
    // possibly negative, which ColourOf reads through Bits32.
    if ((v & 0xFF000000u) != 0) {
        return Json(value);
    }
    char text[8];
    // Red sits in the lowest byte, so the bytes are taken from the bottom up: 0x000080FF becomes
    // "#FF8000".
    std::snprintf(text, sizeof text, "#%02X%02X%02X", v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
    return Json(text);
}

int32_t ColourOf(const Json& value, const std::string& path) {
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        // The form is checked in full before std::stoul, which by itself would also take a sign,
        // leading spaces or a "0x" prefix, and stop quietly at the first bad character.
        const bool ok =
            s.size() == 7 && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char c) {
                return std::isxdigit(static_cast<unsigned char>(c));
            });
        if (!ok) {
            Fail(path, "a colour is \"#RRGGBB\" (hexadecimal) or a number");
        }
        const auto rgb = static_cast<uint32_t>(std::stoul(s.substr(1), nullptr, 16));
        const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        // Red and blue change places: "#FF8000" is read as 0xFF8000 and stored as 0x000080FF.
        return static_cast<int32_t>(r | (g << 8) | (b << 16));
    }
    return static_cast<int32_t>(Bits32(value, path));
}

// ---- Fonts ----

Json FontJson(const LogFontA& f) {
    // "bold" is not written, since "weight" already carries the exact value; FontOf accepts it
    // only as a shorthand.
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

// `font` comes in by value as the starting point: fields missing from the JSON keep what it held,
// and the caller's own copy stays untouched.
LogFontA FontOf(const Json& j, const std::string& path, LogFontA font) {
    KnownFields(j, path,
                {"face", "height", "width", "escapement", "orientation", "weight", "bold", "italic",
                 "underline", "strikeOut", "charSet", "outPrecision", "clipPrecision", "quality",
                 "pitchAndFamily"});
    if (const Json* v = FieldOf(j, "face")) {
        font.SetFaceName(FieldText(*v, Key(path, "face"), sizeof font.faceName));
    }
    // The table points into the local `font`, so writing through it changes the value returned
    // below.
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
    // Read after "weight", so it wins when both are given: weight 300 with bold true ends as 700,
    // and bold false sets 400.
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
    // These fields are one byte wide, hence the limit of 255 before the cast. Each also takes true
    // or false, read as 1 or 0.
    for (const auto& [name, field] : bytes) {
        if (const Json* v = FieldOf(j, name)) {
            *field = static_cast<uint8_t>(Flag(*v, Key(path, name), 0, 255));
        }
    }
    return font;
}

// A value outside the range the reader accepts (lessonlimits.h).
void Check(const std::string& problem, const std::string& path) {
    // An empty text means no problem, so the result of a range check can be passed straight in.
    if (!problem.empty()) {
        Fail(path, problem);
    }
}

} // namespace odctool::form
