// The picture list reader: what a line means and which lines are refused.
#include "manifest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using voltaria::artlib::Manifest;
using voltaria::artlib::Transform;

namespace {

// The text mixes CRLF and LF ends, tabs, runs of spaces, a trailing note and a last line without a
// newline, none of which may change the result. A line with no transform serves four numbers in a
// row, with transforms 0 to 3, so 1051 also answers for 1052 to 1054. Four transforms spell out
// such a block word by word, and a single transform serves its one number.
TEST(ManifestTest, BlocksSinglesAndTheirTransforms) {
    const Manifest manifest = Manifest::Parse("# heading\r\n"
                                              "\n"
                                              "1068\ticons/resistor.svg   # trailing note\r\n"
                                              "   1384 controls/arrow.svg 0 \"Step up\"\n"
                                              "1387 controls/arrow.svg m3\n"
                                              "1072 icons/meter.svg 0 m1 0 3   \"Meter, icon\"  \n"
                                              "1051 icons/ground.svg");
    // Comparing with an empty vector, rather than testing for emptiness, makes a failure print the
    // messages themselves.
    EXPECT_EQ(manifest.Errors(), std::vector<std::string>{});
    // The heading and the blank line add no entry. This has to be an ASSERT because the entries
    // are indexed up to 4 below.
    ASSERT_EQ(manifest.Entries().size(), 5u);

    struct Case {
        unsigned number;
        const char* file; // null: not served
        Transform transform;
        const char* title;
    };
    // The numbers just outside a block are probed as well as those in it: 1050 and 1055 stand on
    // either side of 1051 to 1054. 1071 and 1072 belong to different blocks that touch, and 0 and
    // 4294967295 are the ends of a 32-bit unsigned.
    const Case cases[] = {
        {1050, nullptr, {}, ""},
        {1051, "icons/ground.svg", {false, 0}, ""},
        {1054, "icons/ground.svg", {false, 3}, ""},
        {1055, nullptr, {}, ""},
        {1067, nullptr, {}, ""},
        {1068, "icons/resistor.svg", {false, 0}, ""},
        {1069, "icons/resistor.svg", {false, 1}, ""},
        {1070, "icons/resistor.svg", {false, 2}, ""},
        {1071, "icons/resistor.svg", {false, 3}, ""},
        {1072, "icons/meter.svg", {false, 0}, "Meter, icon"},
        {1073, "icons/meter.svg", {true, 1}, "Meter, icon"},
        {1074, "icons/meter.svg", {false, 0}, "Meter, icon"},
        {1075, "icons/meter.svg", {false, 3}, "Meter, icon"},
        {1076, nullptr, {}, ""},
        {1384, "controls/arrow.svg", {false, 0}, "Step up"},
        {1385, nullptr, {}, ""},
        {1387, "controls/arrow.svg", {true, 3}, ""},
        {0, nullptr, {}, ""},
        {4294967295u, nullptr, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const auto ref = manifest.Find(c.number);
        if (!c.file) {
            EXPECT_FALSE(ref.has_value());
            continue;
        }
        // Reading an empty optional is undefined, so a missing number must end the test here.
        ASSERT_TRUE(ref.has_value());
        EXPECT_EQ(ref->file, c.file);
        EXPECT_EQ(ref->transform, c.transform) << ref->transform.Text();
        EXPECT_EQ(ref->title, c.title);
    }
    // Numbers() spells out the blocks and is in ascending order, although 1051 comes last in the
    // text.
    EXPECT_EQ(manifest.Numbers(),
              (std::vector<unsigned>{1051, 1052, 1053, 1054, 1068, 1069, 1070, 1071, 1072, 1073,
                                     1074, 1075, 1384, 1387}));
    // The entries keep the order of the text.
    EXPECT_EQ(manifest.Entries()[0].first, 1068u);
    EXPECT_EQ(manifest.Entries()[4].first, 1051u);
}

TEST(ManifestTest, TransformsReadAndWriteTheirWords) {
    // These are all the accepted words, and each must come back from Text() unchanged.
    for (const char* word : {"0", "1", "2", "3", "m0", "m1", "m2", "m3"}) {
        const auto transform = Transform::Parse(word);
        ASSERT_TRUE(transform.has_value()) << word;
        EXPECT_EQ(transform->Text(), word);
    }
    // Matching is exact: a capital M, a sign, a leading zero or a leading space is enough to
    // refuse a word.
    for (const char* word : {"", "4", "m", "mm1", "M1", "1m", "-1", "01", " 1"}) {
        EXPECT_FALSE(Transform::Parse(word).has_value()) << '"' << word << '"';
    }
}

TEST(ManifestTest, NumbersAtTheTopOfTheRange) {
    // The last block that fits: 4294967292 + 3 is 4294967295. Starting one higher is among the
    // refused lines below.
    const Manifest block = Manifest::Parse("4294967292 a.svg\n");
    EXPECT_TRUE(block.Errors().empty());
    EXPECT_EQ(block.Find(4294967295u)->transform, (Transform{false, 3}));
    // One transform makes a single, which needs no room after it and can sit on the very last
    // number.
    const Manifest single = Manifest::Parse("4294967295 b.svg m2\n");
    EXPECT_TRUE(single.Errors().empty());
    EXPECT_EQ(single.Find(4294967295u)->transform, (Transform{true, 2}));
    EXPECT_FALSE(single.Find(4294967294u).has_value());
}

// Each bad line is reported with its line number and left out; the good
// lines around it still count.
TEST(ManifestTest, BadLinesAreReportedAndLeftOut) {
    // The reason is only a fragment to be found somewhere in the message, not its full text.
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"2000", "expected \"number file\""},
        {"2000 a.svg 1 extra", "found 4 field(s)"},
        {"2000 a.svg 0 1 2", "found 5 field(s)"},
        {"2000 a.svg 0 1 2 3 0", "found 7 field(s)"},
        {"\"A title alone\"", "a title without a picture"},
        {"2000 a.svg \"Unclosed", "no closing quote"},
        {"2000 a.svg \"Title\" 2", "nothing may follow the title"},
        {"x2000 a.svg", "\"x2000\" is not a picture number"},
        {"-5 a.svg", "is not a picture number"},
        {"+5 a.svg", "is not a picture number"},
        {"0x10 a.svg", "is not a picture number"},
        {"99999999999 a.svg", "is not a picture number"},
        {"4294967293 a.svg", "runs past the last number"},
        {"2000 /etc/passwd", "is not a file inside the art folder"},
        {"2000 ../secret.svg", "is not a file inside the art folder"},
        {"2000 icons/../../x.svg", "is not a file inside the art folder"},
        {"2000 icons//x.svg", "is not a file inside the art folder"},
        {"2000 icons\\x.svg", "is not a file inside the art folder"},
        {"2000 a.svg 4", "a transform is 0, 1, 2, 3, m0, m1, m2 or m3, not \"4\""},
        {"2000 a.svg -1", "a transform is"},
        {"2000 a.svg one", "a transform is"},
        {"2000 a.svg 0 1 m4 3", "not \"m4\""},
        {"1000 a.svg", "overlap the entry on line 1"},   // block over a block
        {"1003 a.svg 1", "overlap the entry on line 1"}, // single inside a block
        {"998 a.svg", "overlap the entry on line 1"},    // block reaching into one
        {"1010 a.svg 0", "overlap the entry on line 2"}, // the same single twice
        {"1008 a.svg", "overlap the entry on line 2"},   // block over a single
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The line under test is always the third. The good line after it starts at 1004, right
        // behind the first block, so touching must not count as overlapping.
        const std::string text =
            std::string("1000 block.svg\n1010 single.svg 2\n") + c.line + "\n1004 next.svg\n";
        const Manifest manifest = Manifest::Parse(text);
        // One bad line gives exactly one message, even where it has two faults, such as a wrong
        // field count and an unknown word.
        ASSERT_EQ(manifest.Errors().size(), 1u);
        // With a start position of 0, rfind can match only at the beginning, so this tests for a
        // prefix.
        EXPECT_EQ(manifest.Errors()[0].rfind("line 3: ", 0), 0u) << manifest.Errors()[0];
        EXPECT_NE(manifest.Errors()[0].find(c.reason), std::string::npos) << manifest.Errors()[0];
        EXPECT_EQ(manifest.Entries().size(), 3u);
        // 1003 and 1010 are also claimed by some of the refused lines, and must still lead to the
        // entry that had them first.
        EXPECT_EQ(manifest.Find(1003)->file, "block.svg");
        EXPECT_EQ(manifest.Find(1004)->file, "next.svg");
        EXPECT_EQ(manifest.Find(1010)->file, "single.svg");
    }
}

TEST(ManifestTest, TheShippedListIsClean) {
    // Binary mode hands the parser the line ends as they are stored.
    FILE* file = std::fopen(ARTLIB_MANIFEST_FILE, "rb");
    ASSERT_NE(file, nullptr) << ARTLIB_MANIFEST_FILE;
    std::string text;
    char buffer[4096];
    // The buffer has no terminating null, so just the n bytes read are appended.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, n);
    }
    std::fclose(file);
    const Manifest manifest = Manifest::Parse(text);
    EXPECT_EQ(manifest.Errors(), std::vector<std::string>{});
    // A list without entries could also be free of errors, so that check alone would not be
    // enough.
    EXPECT_FALSE(manifest.Entries().empty());
}

} // namespace
