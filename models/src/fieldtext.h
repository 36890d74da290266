// The texts of a value dialog's fields, without any widget: how a number
// field is read and written, the limits of each field, the marks that stand
// for limit values, and the check of a component's label.
//
// Texts are Windows-1252 bytes, as everywhere in the library; the infinity
// mark is the byte 0x9C. Numbers are read and written in the C locale
// whatever the desktop's language: "1,5" is refused, "1.5" is one and a half.
#pragma once

#include "units.h"

#include "voltaria/platform/text1252.h"

#include <QString>

#include <cmath>

#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace voltmdls {

// The messages of the value dialogs, all shown with this title.
inline constexpr const char* kDataErrorTitle = "Errore nei dati!";
inline constexpr const char* kBadLabelText = "Caratteri non validi nel nome del componente!";
inline constexpr const char* kBlankLabelText = "Definire il nome del componente!";
inline constexpr const char* kBadValueText = "Valore non accettabile!";
inline constexpr const char* kOutOfLimitsText = "Valore fuori dei limiti!";
inline constexpr const char* kBadIntervalText = "Definizione non ammessa dell'intervallo!";

// A label is stored cut to this many bytes.
inline constexpr size_t kLabelMax = 21;

// The smallest value the dialogs accept where a value must be above zero,
// and the largest of a resistance and of a source, fuse or meter range (in
// ohms, volts or amperes).
inline constexpr double kSmallestAccepted = 2.220446e-16;
inline constexpr double kLargestResistance = 1e9;
inline constexpr double kLargestSourceValue = 10000.0;
// The smallest value above the "> 0" bound of the data checks.
inline const double kAboveZero = std::nextafter(kSmallestNormal, 1.0);

// How a field's unit text scales its value to base units.
enum class UnitKind {
    Fixed,      // no prefix: the diode's ohms and volts
    Resistance, // "K", "M" ("Ohm" holds an "m" that is not a prefix)
    Prefixed,   // "m", "K", "M": volts, amperes, watts
    Capacity,   // "mAh"
};

double UnitFactor(UnitKind kind, std::string_view unit);

// The limits of one number field, in base units.
struct FieldRule {
    UnitKind unitKind = UnitKind::Fixed;
    double min = kAboveZero; // inclusive
    double max = std::numeric_limits<double>::max();
    // When above 0: a value at or below it is stored as this limit and
    // shown as "0".
    double lowLimit = 0.0;
    // When above 0: a value at or above it is stored as this limit and shown
    // as the infinity mark, which the field then accepts as well.
    double highLimit = 0.0;
    // The unit text stored with a limit value.
    const char* limitUnit = "Ohm";
};

enum class FieldStatus { Ok, NotANumber, OutOfLimits };

struct FieldReading {
    FieldStatus status = FieldStatus::Ok;
    double value = 0.0; // what the block stores, in `unit`
    std::string unit;
    double base = 0.0; // the same in base units
};

// A plain decimal number: leading and trailing blanks and tabs, decimal
// digits with an optional fraction (after a point or a comma) and exponent,
// nothing else (no sign, no
// hexadecimal, no "nan" or "inf"). Zero only when the text begins with "0";
// the result is always finite.
std::optional<double> ParseNumber(std::string_view text);

// True when the text is the infinity mark alone, blanks and tabs aside.
bool IsInfinityMark(std::string_view text);

// A number in a unit against a rule: brought to a limit where the rule has
// one, then range-checked.
FieldReading EvaluateField(const FieldRule& rule, double value, std::string_view unit);

// Reads a field's text in its unit against its rule.
FieldReading ReadField(const FieldRule& rule, std::string_view text, std::string_view unit);

// The text a field shows for a stored value: the limit marks where the rule
// has them, otherwise the number with up to 15 significant digits.
std::string WriteField(const FieldRule& rule, double stored, std::string_view unit);

// Up to 15 significant digits, shortest form ("%.15g").
std::string FormatNumber(double value);
// Four significant digits ("%.4G"), for values the dialog works out itself.
std::string FormatShort(double value);

// A number field's text between the widget and the bytes above: the
// infinity sign is the mark, characters beyond ASCII cannot be part of a
// number and become '?'.
std::string EncodeNumberField(const QString& text);
// Inline: the value dialogs, in the widgets module, call it too.
inline QString DecodeNumberField(std::string_view bytes) {
    return voltaria::platform::DecodeForComponentFont(bytes);
}

enum class LabelStatus { Ok, BadCharacters, Blank };

// Checks a typed label. Refused: the characters < , \ / ' " > ( ) { } [ ]
// + - |, control characters (a pasted NUL or escape), characters that
// Windows-1252 cannot hold, and a label of nothing but spaces. When accepted, `bytes` receives it
// cut to kLabelMax bytes.
LabelStatus CheckLabel(const QString& typed, std::string* bytes);

// The message of a refused field, naming the field.
std::string FieldMessage(const char* text, std::string_view caption);

} // namespace voltmdls
