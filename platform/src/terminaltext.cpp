/*
 * Makes text fit to show on a terminal, where control characters could act as commands and
 * invisible ones could disguise a line. Printable and FindNonUtf8 step through the text one
 * sequence at a time with DecodeUtf8, whose length of 0 marks a byte that cannot be decoded.
 * JsonForTerminal works on bare bytes instead and writes JSON escapes, so that its output can
 * still be parsed. The functions share no state.
 */
#include "voltaria/platform/terminaltext.h"

#include <QChar>

#include <cstdio>

namespace voltaria::platform {
namespace {

// The length of the UTF-8 sequence at `at` and its code point, or 0 for a
// byte that does not start a well-formed sequence (overlong forms and
// surrogates included).
size_t DecodeUtf8(std::string_view text, size_t at, char32_t& code) {
    // Reads relative to `at`, which must lie inside the text: byte(0) is fetched before any length
    // check.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1F, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0F, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // Comes before the loop below, which would otherwise read past the end of a truncated
    // sequence.
    if (at + length > text.size()) {
        return 0;
    }
    for (size_t k = 1; k < length; ++k) {
        if ((byte(k) & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: C3 A9 starts with 0x03 and becomes 0xE9.
        code = (code << 6) | (byte(k) & 0x3F);
    }
    // The lead byte alone does not rule these out: E0 80 80 gives 0, below min; ED A0 80 gives the
    // surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        return 0;
    }
    return length;
}

bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// Invisible characters that change how the rest of a line shows: format
// characters (bidirectional overrides, zero-width joiners, the byte-order
// mark), the line and paragraph separators, and unassigned code points.
bool IsInvisible(char32_t c) {
    // The soft hyphen (0xAD) has the format category too, but is let through as ordinary text.
    if (c < 0xA0 || c == 0xAD) {
        return false;
    }
    switch (QChar::category(c)) {
    case QChar::Other_Format:
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

// Backslashes already in the text are copied unchanged, so the result is for reading and cannot be
// turned back into the input without doubt.
std::string Printable(std::string_view utf8, bool keepLayout) {
    std::string out;
    out.reserve(utf8.size());
    char escape[16];
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const size_t length = DecodeUtf8(utf8, i, c);
        if (length == 0) {
            std::snprintf(escape, sizeof escape, "\\x%02X",
                          static_cast<unsigned>(static_cast<unsigned char>(utf8[i])));
            out += escape;
            // Only one byte is given up, so decoding picks up again at the next: E2 82 41 becomes
            // \xE2\x82A.
            ++i;
            continue;
        }
        // Tested before IsControl, which would escape both characters; without keepLayout they
        // become \x0A and \x09.
        if ((c == '\n' || c == '\t') && keepLayout) {
            out += static_cast<char>(c);
        } else if (IsControl(c)) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
            out += escape;
        } else if (IsInvisible(c)) {
            std::snprintf(escape, sizeof escape, "\\u{%04X}", static_cast<unsigned>(c));
            out += escape;
        } else {
            out.append(utf8.substr(i, length));
        }
        i += length;
    }
    return out;
}

std::size_t FindNonUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const size_t length = DecodeUtf8(text, i, c);
        // For a sequence cut off at the end this is the offset of its lead byte, not of the end.
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return std::string_view::npos;
}

std::string JsonForTerminal(std::string_view json) {
    std::string out;
    out.reserve(json.size());
    char escape[16];
    for (size_t i = 0; i < json.size(); ++i) {
        const auto byte = static_cast<unsigned char>(json[i]);
        if (byte == 0x7F) {
            out += "\\u007f";
        } else if (byte == 0xC2 && i + 1 < json.size() &&
                   static_cast<unsigned char>(json[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(json[i + 1]) <= 0x9F) {
            std::snprintf(escape, sizeof escape, "\\u%04x",
                          static_cast<unsigned>(static_cast<unsigned char>(json[i + 1])));
            out += escape;
            ++i;
        } else {
            out += json[i];
        }
    }
    return out;
}

} // namespace voltaria::platform
