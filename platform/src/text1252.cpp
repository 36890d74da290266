/*
 * Converts between Windows code page 1252 and Qt strings, and looks for control characters in such
 * bytes. Each byte becomes exactly one UTF-16 unit, so an index into the bytes is also an index
 * into the decoded text. DecodeByte and EncodeChar share one table and undo each other for every
 * byte but NUL, which EncodeCp1252 handles itself. Characters outside the code page are lost as
 * question marks.
 */
#include "voltaria/platform/text1252.h"

#include <array>
#include <cstdio>

namespace voltaria::platform {
namespace {

// 0x80 to 0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls{
    u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
    u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
    u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
    u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178',
};

// The table starts at 0x80: byte 0x80 is entry 0, the euro sign, and 0x99 is entry 25, the trade
// mark sign. Bytes the code page leaves open, such as 0x81, keep their own value.
char16_t DecodeByte(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return char16_t(byte);
}

// The byte of one character, or 0 when it has none (NUL itself is handled by
// the caller).
unsigned char EncodeChar(char16_t c) {
    // U+0080 to U+009F are left to the table, since those byte values stand for other characters:
    // U+0081 is found there, U+0080 is not and yields 0.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        return static_cast<unsigned char>(c);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return 0;
}

} // namespace

QString DecodeCp1252(std::string_view bytes) {
    // The buffer starts without contents, so the loop has to write every position; the string has
    // exactly one per byte.
    QString text(qsizetype(bytes.size()), Qt::Uninitialized);
    QChar* out = text.data();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        out[i] = QChar(DecodeByte(static_cast<unsigned char>(bytes[i])));
    }
    return text;
}

std::string EncodeCp1252(const QString& text) {
    std::string bytes;
    bytes.reserve(std::size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i; // one mark for the whole pair
            bytes.push_back('?');
            continue;
        }
        // Caught here because a 0 from EncodeChar means "no such byte" and would turn NUL into a
        // question mark.
        if (c == 0) {
            bytes.push_back('\0');
            continue;
        }
        const unsigned char byte = EncodeChar(c);
        bytes.push_back(byte ? static_cast<char>(byte) : '?');
    }
    return bytes;
}

QString DecodeForComponentFont(std::string_view bytes) {
    QString text = DecodeCp1252(bytes);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Compares the original byte, not the decoded character; this needs text and bytes to keep
        // the same length.
        const auto byte = static_cast<unsigned char>(bytes[std::size_t(i)]);
        if (byte == kInfinityByte) {
            text[i] = QChar(kInfinitySign);
        } else if (byte == kSeparatorByte) {
            text[i] = QChar(kThinSeparator);
        }
    }
    return text;
}

std::size_t FindControlByte(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        const char16_t c = DecodeByte(byte);
        // Judges the decoded character: 0x80 passes as the euro sign, while 0x81 is reported. Tabs
        // and line breaks count as control bytes as well.
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) {
            return i;
        }
    }
    return std::string_view::npos;
}

std::string ControlByteProblem(std::string_view bytes) {
    const std::size_t at = FindControlByte(bytes);
    if (at == std::string_view::npos) {
        return {};
    }
    char text[96];
    // Counts characters from 1: a tab as the second byte reads "0x09 (at character 2)".
    std::snprintf(text, sizeof text, "it holds the control byte 0x%02X (at character %zu)",
                  static_cast<unsigned>(static_cast<unsigned char>(bytes[at])), at + 1);
    return text;
}

} // namespace voltaria::platform
