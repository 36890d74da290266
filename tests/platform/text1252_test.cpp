/*
 * Checks the conversion between Windows-1252 bytes and QString in both directions, a variant for
 * the component font, and the search for control bytes. Decoding gives one character for each byte
 * and loses nothing, so any byte string can be encoded back. Encoding is not reversible in the
 * same way, since characters without a byte become question marks.
 */
#include "voltaria/platform/text1252.h"

#include <gtest/gtest.h>

#include <string>

namespace vp = voltaria::platform;

namespace {

// Bytes 0 to 255 in order, including zero, which push_back stores like any other.
std::string AllBytes() {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    return bytes;
}

TEST(Cp1252, EveryByteSurvivesDecodeAndEncode) {
    const std::string bytes = AllBytes();
    const QString text = vp::DecodeCp1252(bytes);
    // The five bytes that the code page leaves undefined must also yield a character each, or the
    // way back could not restore them.
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(vp::EncodeCp1252(text), bytes);
}

TEST(Cp1252, DecodesTheTable) {
    struct Case {
        unsigned char byte;
        char16_t expected;
    };
    const Case cases[] = {
        {0x00, u'\u0000'},
        {0x41, u'A'},
        {0x7F, u'\u007F'},
        {0x80, u'\u20AC'},
        {0x82, u'\u201A'},
        {0x85, u'\u2026'},
        {0x8A, u'\u0160'},
        {0x8C, u'\u0152'},
        {0x8E, u'\u017D'},
        {0x91, u'\u2018'},
        {0x93, u'\u201C'},
        {0x96, u'\u2013'},
        {0x97, u'\u2014'},
        {0x99, u'\u2122'},
        {0x9C, u'\u0153'},
        {0x9F, u'\u0178'},
        {0xA0, u'\u00A0'},
        {0xB0, u'\u00B0'},
        {0xBF, u'\u00BF'},
        {0xE0, u'\u00E0'},
        {0xE8, u'\u00E8'},
        {0xF9, u'\u00F9'},
        {0xFF, u'\u00FF'},
        // Undefined in the code page: the control character of that number.
        {0x81, u'\u0081'},
        {0x8D, u'\u008D'},
        {0x8F, u'\u008F'},
        {0x90, u'\u0090'},
        {0x9D, u'\u009D'},
    };
    for (const Case& c : cases) {
        // Built with a count of one, so that byte 0x00 gives a string of length 1 and not an empty
        // one.
        const QString text = vp::DecodeCp1252(std::string(1, static_cast<char>(c.byte)));
        // Stops the test here if nothing was decoded, because at(0) needs a character to read.
        ASSERT_EQ(text.size(), 1);
        EXPECT_EQ(text.at(0).unicode(), c.expected) << std::hex << int(c.byte);
    }
}

TEST(Cp1252, EncodesUnmappableCharactersAsQuestionMarks) {
    struct Case {
        QString text;
        std::string expected;
    };
    // U+0080 must not be written as byte 0x80, which would read back as the euro sign. A surrogate
    // pair is two QChars but gives one mark, so the result can be shorter than the text.
    const Case cases[] = {
        {QStringLiteral(u"Tensione \u00E8 alta: 5 \u20AC"), "Tensione \xE8 alta: 5 \x80"},
        {QStringLiteral(u"R = 10 \u03A9"), "R = 10 ?"},
        {QStringLiteral(u"\u0080\u009F"), "??"},  // controls that 1252 replaced
        {QStringLiteral(u"a\U0001F600b"), "a?b"}, // one mark for a surrogate pair
        {QStringLiteral(u"\u221E\u2502"), "??"},
        {QString(QChar(0xD800)) + QStringLiteral("x"), "?x"}, // lone surrogate
        {QString(QChar(0)) + QStringLiteral("z"), std::string("\0z", 2)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vp::EncodeCp1252(c.text), c.expected) << c.text.toStdString();
    }
}

TEST(Cp1252, ComponentFontShowsInfinityAndSeparator) {
    // Only 0x9C and 0xBF change meaning in this font, to infinity and a vertical bar. Byte 0x80 is
    // still the euro sign, and the undefined 0x9D still becomes U+009D.
    const std::string bytes = "R=\x9C \xBF I=1\xE8\x80\x9D";
    const QString text = vp::DecodeForComponentFont(bytes);
    ASSERT_EQ(text.size(), qsizetype(bytes.size()));
    EXPECT_EQ(text, QStringLiteral(u"R=\u221E \u2502 I=1\u00E8\u20AC\u009D"));
    // Everywhere else those bytes keep their ordinary meaning.
    EXPECT_EQ(vp::DecodeCp1252("\x9C\xBF"), QStringLiteral(u"\u0153\u00BF"));
}

TEST(Cp1252, ControlBytesAreFoundWhereverTheyAre) {
    struct Case {
        std::string bytes;
        std::size_t at;
        const char* problem;
    };
    // The offset counts from 0 and the message from 1, so the escape byte at offset 0 is reported
    // at character 1. Bytes 0x81 and 0x9D count as controls because they decode to control
    // characters, while 0x80 and 0x9C stand for printable ones.
    const Case cases[] = {
        {"R1", std::string::npos, ""},
        {"caff\xE8 \x80\x9C\xBF", std::string::npos, ""}, // letters, euro, infinity, separator
        {std::string("A\0x", 3), 1, "it holds the control byte 0x00 (at character 2)"},
        {"\x1b[2J", 0, "it holds the control byte 0x1B (at character 1)"},
        {"R\x7F", 1, "it holds the control byte 0x7F (at character 2)"},
        {"R\x9D", 1, "it holds the control byte 0x9D (at character 2)"}, // undefined: C1
        {"R\x81", 1, "it holds the control byte 0x81 (at character 2)"},
        {"a\tb", 1, "it holds the control byte 0x09 (at character 2)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vp::FindControlByte(c.bytes), c.at) << c.bytes;
        // Where no control byte is found, the problem text is empty.
        EXPECT_EQ(vp::ControlByteProblem(c.bytes), c.problem) << c.bytes;
    }
}

} // namespace
