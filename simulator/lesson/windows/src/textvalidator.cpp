#include "voltaria/lessonwnd/textvalidator.h"

#include "voltaria/platform/text1252.h"

namespace voltaria::lessonwnd {

Cp1252Validator::Cp1252Validator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State Cp1252Validator::validate(QString& input, int&) const {
    const std::string bytes = voltaria::platform::EncodeCp1252(input);
    // A character Windows-1252 lacks would be stored as "?"; a zero byte
    // would end the text early.
    if (static_cast<int>(bytes.size()) > maxBytes_ || bytes.find('\0') != std::string::npos ||
        voltaria::platform::DecodeCp1252(bytes) != input) {
        return Invalid;
    }
    return Acceptable;
}

} // namespace voltaria::lessonwnd
