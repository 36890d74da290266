/*
 * Turns numbers into fixed-width text, or a row of "#" where the digits do not fit. The unit and
 * limit variants build on FormatValue; CopyText puts a finished text into a caller's buffer.
 */
#include "valuetext.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace voltmdls {
namespace {

constexpr int kMaxField = kValueTextMax - 1;

// A negative width gives an empty text; cast unclamped, it would become a huge size.
std::string Hashes(int width) { return std::string(static_cast<size_t>(std::max(width, 0)), '#'); }

} // namespace

std::string FormatValue(double value, int width, int precision) {
    if (width - 2 < precision) {
        return Hashes(std::min(width, kMaxField));
    }
    int w = width;
    int p = precision;
    // Width 2 with precision 0 passes the first test and prints three wide: 5 gives "  5".
    if (w <= 2) {
        w = 3;
        p = 0;
    }
    // Fields wider than any buffer could hold are printed as the row of "#"
    // they could never fit into.
    if (w > kMaxField || p > kMaxField) {
        return Hashes(std::min(w, kMaxField));
    }
    char text[kValueTextMax * 2];
    int n = std::snprintf(text, sizeof text, "%*.*Lf", w, p, static_cast<long double>(value));
    // snprintf returns the full length needed: 12345.678 at width 8, precision 3 needs 9, so eight
    // "#" result.
    if (n < 0 || n > w) {
        return Hashes(w);
    }
    std::string shown(text, static_cast<size_t>(n));
    // A value that rounds to zero reads 0, never -0.
    const size_t minus = shown.find('-');
    if (minus != std::string::npos &&
        shown.find_first_of("123456789") == std::string::npos) {
        // A blank keeps the width: "-0.00" becomes " 0.00".
        shown[minus] = ' ';
    }
    return shown;
}

std::string ValueUnitText(double value, int width, int precision, std::string_view unit) {
    std::string text = FormatValue(value, width, precision);
    text += ' ';
    text += unit;
    return text;
}

std::string LimitValueText(double value, int width, int precision, double high, double low) {
    if (value >= high) {
        return InfinityText();
    }
    if (value <= low) {
        return "0";
    }
    return FormatValue(value, width, precision);
}

void CopyText(char* buffer, const std::string& text) {
    if (!buffer) {
        return;
    }
    // At most 255 bytes are copied, leaving room for the terminator.
    size_t n = std::min(text.size(), static_cast<size_t>(kValueTextMax - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

} // namespace voltmdls
