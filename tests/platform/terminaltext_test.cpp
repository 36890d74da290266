/*
 * Checks how text is prepared for a terminal. Control characters, bytes that are not valid UTF-8
 * and characters that reorder or break lines become visible escapes, while other UTF-8 passes
 * unchanged. A separate search reports where invalid UTF-8 begins, and JSON text gets escapes that
 * a JSON parser turns back into the same characters.
 */
#include "voltaria/platform/terminaltext.h"

#include <gtest/gtest.h>

#include <string>

namespace vp = voltaria::platform;

namespace {

TEST(TerminalText, NothingPrintedCanActOnTheTerminal) {
    struct Case {
        std::string text;
        std::string printed;
        bool keepLayout = false;
    };
    // With keepLayout, line feeds and tabs pass, but a carriage return is still escaped. Some
    // literals are split in two because a hexadecimal escape takes in every hex digit that follows
    // it.
    const Case cases[] = {
        {"R1 caff\xC3\xA8 \xE2\x82\xAC \xE2\x88\x9E", "R1 caff\xC3\xA8 \xE2\x82\xAC \xE2\x88\x9E"},
        {"\x1b[2J", "\\x1B[2J"},
        {std::string("A\0x", 3), "A\\x00x"},
        {"a\tb\r\n", "a\\x09b\\x0D\\x0A"},
        {"one\ntwo\tthree\r\n", "one\ntwo\tthree\\x0D\n", true},
        {"R\x7F", "R\\x7F"},
        {"R\xC2\x9B"
         "1m",
         "R\\x9B1m"},                        // U+009B, the 8-bit CSI
        {"caf\xE9", "caf\\xE9"},             // Latin-1, not UTF-8
        {"\xC0\x80", "\\xC0\\x80"},          // an overlong NUL
        {"\xED\xA0\x80", "\\xED\\xA0\\x80"}, // a surrogate
        {"abc\xE2\x82", "abc\\xE2\\x82"},    // cut short
        {"\xE2\x80\xAE"
         "evil",
         "\\u{202E}evil"}, // right-to-left override
        {"a\xE2\x80\xA8"
         "b",
         "a\\u{2028}b"}, // line separator
        {"soft\xC2\xAD"
         "hyphen",
         "soft\xC2\xAD"
         "hyphen"}, // a soft hyphen stays
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vp::Printable(c.text, c.keepLayout), c.printed) << c.text;
    }
}

TEST(TerminalText, FindsTheFirstByteThatIsNotUtf8) {
    // The result is the offset of the byte that starts the bad sequence, or npos for valid text.
    EXPECT_EQ(vp::FindNonUtf8("plain \xC3\xA8 \xF0\x9F\x98\x80"), std::string::npos);
    EXPECT_EQ(vp::FindNonUtf8("ab\xE9"
                              "cd"),
              2u);
    EXPECT_EQ(vp::FindNonUtf8("\xFF"), 0u);
    EXPECT_EQ(vp::FindNonUtf8("x\xC0\xAF"), 1u);         // overlong '/'
    EXPECT_EQ(vp::FindNonUtf8("x\xF4\x90\x80\x80"), 1u); // beyond U+10FFFF
}

TEST(TerminalText, JsonKeepsItsMeaningWithoutRawControls) {
    EXPECT_EQ(vp::JsonForTerminal("{\"name\": \"R\x7F\xC2\x9B\xC2\xA0\xC3\xA8\"}"),
              "{\"name\": \"R\\u007f\\u009b\xC2\xA0\xC3\xA8\"}");
}

} // namespace
