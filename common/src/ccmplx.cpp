#include "voltaria/ccmplx.h"

#include "voltaria/diagnostics.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The printf format and the width limit that a width text stands for.
struct FieldFormat {
    char pattern[32];
    int width;
};

// Digits of a width text are read with saturation: anything above the
// limit behaves like the limit, so no count can overflow.
int ReadDigits(const char* first, const char* last) {
    int value = 0;
    for (const char* p = first; p != last; ++p) {
        value = value * 10 + (*p - '0');
        if (value > CCmplx::kFormatMaxWidth) {
            return CCmplx::kFormatMaxWidth + 1;
        }
    }
    return value;
}

bool AllDigits(const char* first, const char* last) {
    for (const char* p = first; p != last; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
    }
    return true;
}

FieldFormat MakeFieldFormat(const char* text) {
    FieldFormat fallback;
    std::snprintf(fallback.pattern, sizeof fallback.pattern, "%s", "%3.0Lf");
    fallback.width = 3;

    if (text == nullptr) {
        return fallback;
    }
    const std::size_t length = std::strlen(text);
    const char* dot = std::strchr(text, '.');
    if (length < 3 || dot == nullptr) {
        return fallback;
    }
    // The width text becomes part of a printf format, so only a plain
    // "W.P" is taken; anything else (flags, letters, a second dot) could make
    // printf read arguments that are not there.
    const char* end = text + length;
    if (!AllDigits(text, dot) || !AllDigits(dot + 1, end)) {
        return fallback;
    }

    int width = ReadDigits(text, dot);
    int precision = ReadDigits(dot + 1, end);
    // A wider field than the limit is narrowed to it. A precision beyond the
    // limit gives a text longer than any allowed width for a finite value (and
    // does not apply to inf or nan), so narrowing it changes no result.
    if (width > CCmplx::kFormatMaxWidth) {
        width = CCmplx::kFormatMaxWidth;
    }
    if (precision > CCmplx::kFormatMaxWidth) {
        precision = CCmplx::kFormatMaxWidth;
    }
    // A leading zero of W is printf's zero-padding flag; keep it.
    const bool zeroPad = text[0] == '0';

    FieldFormat format;
    format.width = width;
    if (width > 0) {
        std::snprintf(format.pattern, sizeof format.pattern, "%%%s%d.%dLf", zeroPad ? "0" : "",
                      width, precision);
    } else {
        std::snprintf(format.pattern, sizeof format.pattern, "%%%s.%dLf", zeroPad ? "0" : "",
                      precision);
    }
    return format;
}

// Prints one part into out (at least format.width + 1 characters): the text,
// or format.width '#' characters when the text is longer than the field.
void FormatPart(double value, const FieldFormat& format, char* out) {
    char text[CCmplx::kFormatMaxWidth + 1];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int printed =
        std::snprintf(text, sizeof text, format.pattern, static_cast<long double>(value));
#pragma GCC diagnostic pop
    if (printed < 0 || printed > format.width) {
        std::memset(out, '#', static_cast<std::size_t>(format.width));
        out[format.width] = '\0';
        return;
    }
    std::memcpy(out, text, static_cast<std::size_t>(printed) + 1);
}

} // namespace

double CCmplx::Abs() const {
    return std::sqrt(re * re + im * im);
}

CCmplx& CCmplx::operator/=(const CCmplx& divisor) {
    const double a = re, b = im, p = divisor.re, q = divisor.im;
    const double m = p * p + q * q;
    if (m == 0.0) {
        voltaria::ReportInternalError("CCmplx::operator/=:Division by 0!");
    }
    re = (a * p + b * q) / m;
    im = (b * p - a * q) / m;
    return *this;
}

CCmplx CCmplx::operator/(const CCmplx& divisor) const {
    return CCmplx(*this) /= divisor;
}

void CCmplx::Invert() {
    if (re != 0.0 || im != 0.0) {
        *this = CCmplx(1.0, 0.0) / *this;
    }
}

char* CCmplx::Format(bool withImaginary, char* out, const char* widthText) const {
    if (out == nullptr) {
        return out;
    }
    const FieldFormat format = MakeFieldFormat(widthText);
    FormatPart(re, format, out);
    if (withImaginary) {
        char scratch[kFormatMaxWidth + 1];
        FormatPart(im, format, scratch);
        std::strcat(out, scratch);
    }
    return out;
}
