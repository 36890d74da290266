/*
 * Turns the text of edit fields into numbers in base units and back, and checks component labels.
 * Typed text passes through EncodeNumberField to bytes, then ReadField parses it and EvaluateField
 * applies the unit and the rule's limits. WriteField goes the other way, writing the limits as the
 * infinity mark or "0" so that ReadField can recover them. Nothing is kept between calls; the
 * outcome travels in the returned reading or status.
 */
#include "fieldtext.h"

#include "valuetext.h"

#include "voltaria/platform/text1252.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace voltmdls {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// digits [ "." digits ] | "." digits, then [ ("e" | "E") [sign] digits ].
bool IsPlainDecimal(std::string_view t) {
    // No sign is accepted before the mantissa, so "-5" fails here, as do "inf" and "nan". "5." and
    // ".5" pass, while "." and "1e" do not.
    size_t i = 0;
    size_t mantissaDigits = 0;
    while (i < t.size() && IsDigit(t[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && IsDigit(t[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0) {
        return false;
    }
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        size_t exponentDigits = 0;
        while (i < t.size() && IsDigit(t[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    return i == t.size();
}

std::string Formatted(double value, int precision, bool upper) {
    char text[64];
    // to_chars ignores the locale, so the decimal separator is a point on every system, as
    // ParseNumber expects.
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::general, precision);
    if (ec != std::errc()) {
        return "?";
    }
    std::string s(text, end);
    if (upper) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](char c) { return static_cast<char>(std::toupper(c)); });
    }
    return s;
}

} // namespace

double UnitFactor(UnitKind kind, std::string_view unit) {
    switch (kind) {
    case UnitKind::Resistance:
        return ResistanceFactor(unit);
    case UnitKind::Prefixed:
        return PrefixFactor(unit);
    case UnitKind::Capacity:
        return CapacityFactor(unit);
    case UnitKind::Fixed:
        break;
    }
    // Fixed fields ignore the unit text and count as already being in base units.
    return 1.0;
}

std::optional<double> ParseNumber(std::string_view text) {
    // A decimal comma ("4,7") reads as the point: one comma, and no point.
    std::string pointed(Trimmed(text));
    // "1,234" therefore reads as 1.234, not as a thousand; "1,234.5" keeps its comma and is
    // refused below.
    if (std::count(pointed.begin(), pointed.end(), ',') == 1 &&
        pointed.find('.') == std::string::npos) {
        pointed[pointed.find(',')] = '.';
    }
    const std::string_view t = pointed;
    if (!IsPlainDecimal(t)) {
        return std::nullopt;
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    // Out of range is an overflow or an underflow; neither is a number a
    // field can hold.
    if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    if (value == 0.0 && t.front() != '0') {
        return std::nullopt;
    }
    return value;
}

bool IsInfinityMark(std::string_view text) {
    const std::string_view t = Trimmed(text);
    // The mark is a single byte, the one EncodeNumberField writes for the infinity sign.
    return t.size() == 1 && t.front() == kInfinityMark;
}

// Converts to base units, pulls the value onto a limit it reaches or passes, then checks the
// permitted range. A limit of zero or less means the rule has none.
FieldReading EvaluateField(const FieldRule& rule, double value, std::string_view unit) {
    FieldReading r;
    r.value = value;
    r.unit = std::string(unit);
    r.base = ToBaseUnits(value, UnitFactor(rule.unitKind, unit));
    const bool fixed = rule.unitKind == UnitKind::Fixed;
    if (rule.lowLimit > 0.0 && r.base <= rule.lowLimit) {
        // Value and base receive the same number, so limitUnit has to name a unit whose factor is
        // 1.
        r.value = r.base = rule.lowLimit;
        r.unit = fixed ? r.unit : rule.limitUnit;
    } else if (rule.highLimit > 0.0 && r.base >= rule.highLimit) {
        r.value = r.base = rule.highLimit;
        r.unit = fixed ? r.unit : rule.limitUnit;
    }
    // This runs after the clamping, so a limit outside min..max would itself be reported. A NaN
    // passes both comparisons above and is caught here.
    if (!std::isfinite(r.base) || r.base < rule.min || r.base > rule.max) {
        r.status = FieldStatus::OutOfLimits;
    }
    return r;
}

FieldReading ReadField(const FieldRule& rule, std::string_view text, std::string_view unit) {
    if (IsInfinityMark(text)) {
        // The mark stands for the field's high limit, where it has one.
        if (rule.highLimit <= 0.0) {
            FieldReading r;
            // The typed unit is kept in a failed reading, so the caller still has it.
            r.status = FieldStatus::NotANumber;
            r.unit = std::string(unit);
            return r;
        }
        return EvaluateField(rule, rule.highLimit,
                             rule.unitKind == UnitKind::Fixed ? unit : rule.limitUnit);
    }
    const std::optional<double> number = ParseNumber(text);
    if (!number) {
        FieldReading r;
        r.status = FieldStatus::NotANumber;
        r.unit = std::string(unit);
        return r;
    }
    return EvaluateField(rule, *number, unit);
}

// The limits are compared in base units, but the number is written as stored, in the field's own
// unit.
std::string WriteField(const FieldRule& rule, double stored, std::string_view unit) {
    const double base = ToBaseUnits(stored, UnitFactor(rule.unitKind, unit));
    if (rule.highLimit > 0.0 && base >= rule.highLimit) {
        return InfinityText();
    }
    if (rule.lowLimit > 0.0 && base <= rule.lowLimit) {
        // Read back, "0" falls at or below the low limit and EvaluateField restores that limit, so
        // the round trip holds.
        return "0";
    }
    return FormatNumber(stored);
}

std::string FormatNumber(double value) {
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 comes out as 0.3.
    return Formatted(value, 15, false);
}

std::string FormatShort(double value) {
    // Four significant digits with a capital exponent: 1234567 gives "1.235E+06".
    return Formatted(value, 4, true);
}

std::string EncodeNumberField(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<size_t>(text.size()));
    for (QChar c : text) {
        if (c == QChar(voltaria::platform::kInfinitySign)) {
            bytes += kInfinityMark;
        } else if (c.unicode() < 0x80) {
            bytes += static_cast<char>(c.unicode());
        } else {
            // A placeholder is written instead of dropping the character, so that ParseNumber
            // refuses the text. Dropping it could join the digits around it into another number.
            bytes += '?';
        }
    }
    return bytes;
}

// Tests run from characters to blankness, and bytes is written only when the result is Ok; it may
// be null if just the verdict is wanted.
LabelStatus CheckLabel(const QString& typed, std::string* bytes) {
    static constexpr std::string_view kForbidden = "<,\\/'\">(){}[]+-|";
    const std::string encoded = voltaria::platform::EncodeCp1252(typed);
    // A character Windows-1252 cannot hold comes back as something else.
    if (voltaria::platform::DecodeCp1252(encoded) != typed) {
        return LabelStatus::BadCharacters;
    }
    if (encoded.find_first_of(kForbidden) != std::string::npos ||
        voltaria::platform::FindControlByte(encoded) != std::string::npos) {
        return LabelStatus::BadCharacters;
    }
    // An empty label also ends here, because the search finds no character other than a space.
    if (encoded.find_first_not_of(' ') == std::string::npos) {
        return LabelStatus::Blank;
    }
    if (bytes) {
        *bytes = encoded.substr(0, kLabelMax);
    }
    return LabelStatus::Ok;
}

std::string FieldMessage(const char* text, std::string_view caption) {
    // text must not be null, as std::string cannot be built from a null pointer.
    std::string message = text;
    // Without a caption the message stays on its own, with no empty field line after it.
    if (!caption.empty()) {
        message += "\nCampo: ";
        message += caption;
    }
    return message;
}

} // namespace voltmdls
