/*
 * Pins down how a screen size is reduced to one of three classes, 640x480, 800x600 and 1024x768.
 * Tables of cases check snapping a real size, the exact test for a class, the largest class that
 * fits a given area, and reading a class from text. The last test changes a logical size that the
 * library itself holds, not an object of the test, so it puts the smallest class back before it
 * ends.
 */
#include "voltaria/platform/screen.h"

#include <gtest/gtest.h>

namespace vp = voltaria::platform;
using vp::ScreenSize;

namespace {

TEST(ScreenSnap, FollowsTheClassRules) {
    struct Case {
        ScreenSize real;
        ScreenSize snapped;
    };
    // The width picks the class in these cases, with the borders at 750 and 950: 749x900 gives
    // 640x480 although it is tall, and 750x100 gives 800x600 although it is low. The height is
    // replaced by that of the class unless the width is exactly a class width.
    const Case cases[] = {
        {{640, 480}, {640, 480}},
        {{640, 400}, {640, 400}}, // an exact class width keeps its height
        {{641, 480}, {640, 480}},
        {{700, 500}, {640, 480}},
        {{749, 900}, {640, 480}},
        {{750, 100}, {800, 600}},
        {{800, 600}, {800, 600}},
        {{800, 480}, {800, 480}},
        {{949, 700}, {800, 600}},
        {{950, 700}, {1024, 768}},
        {{1023, 768}, {1024, 768}},
        {{1024, 768}, {1024, 768}},
        {{1024, 600}, {1024, 600}},
        {{1280, 1024}, {1024, 768}},
        {{3840, 2160}, {1024, 768}},
        // Below the smallest class: the smallest class.
        {{639, 480}, {640, 480}},
        {{320, 200}, {640, 480}},
        {{0, 0}, {640, 480}},
        {{-800, -600}, {640, 480}},
    };
    for (const Case& c : cases) {
        const ScreenSize got = vp::SnapScreenSize(c.real);
        EXPECT_EQ(got, c.snapped) << c.real.width << "x" << c.real.height << " gave " << got.width
                                  << "x" << got.height;
    }
}

TEST(ScreenSnap, SupportedResolutionsAreExactlyTheThreeClasses) {
    EXPECT_TRUE(vp::IsSupportedResolution({640, 480}));
    EXPECT_TRUE(vp::IsSupportedResolution({800, 600}));
    EXPECT_TRUE(vp::IsSupportedResolution({1024, 768}));
    // SnapScreenSize returns 800x480 unchanged, so a snapped size is not necessarily a supported
    // one.
    EXPECT_FALSE(vp::IsSupportedResolution({800, 480}));
    EXPECT_FALSE(vp::IsSupportedResolution({1280, 1024}));
    EXPECT_FALSE(vp::IsSupportedResolution({480, 640}));
}

TEST(ScreenFit, TakesTheLargestClassThatFitsBothWays) {
    struct Case {
        int width;
        int height;
        ScreenSize expected;
    };
    // Both sides must fit: 1024x767 is one row short of the largest class and gets 800x600. An
    // area too small for any class still gets 640x480, so the result may be larger than the area.
    const Case cases[] = {
        {1920, 1080, {1024, 768}}, {1024, 768, {1024, 768}}, {1024, 767, {800, 600}},
        {1366, 700, {800, 600}},   {800, 600, {800, 600}},   {799, 600, {640, 480}},
        {640, 480, {640, 480}},    {320, 200, {640, 480}},   {0, 0, {640, 480}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vp::LargestClassFitting(c.width, c.height), c.expected)
            << c.width << "x" << c.height;
    }
}

TEST(ScreenParse, AcceptsTheThreeClasses) {
    struct Case {
        const char* text;
        ScreenSize expected;
    };
    const Case cases[] = {
        {"640x480", {640, 480}},
        {"800X600", {800, 600}},
        {" 1024x768 ", {1024, 768}},
        {"800 x 600", {800, 600}},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto size = vp::ParseScreenSize(c.text, &error);
        ASSERT_TRUE(size.has_value()) << c.text << ": " << error;
        EXPECT_EQ(*size, c.expected) << c.text;
    }
}

TEST(ScreenParse, RefusesEverythingElseWithAReason) {
    struct Case {
        const char* text;
        const char* reason;
    };
    // "invalid" is for text that does not read as two sizes, "unsupported" for a well-formed size
    // that is not a class. The overlong number counts as invalid, and 8OOx600 is written with
    // letters O.
    const Case cases[] = {
        {"", "invalid"},
        {"800", "invalid"},
        {"800x", "invalid"},
        {"x600", "invalid"},
        {"800x600x1", "invalid"},
        {"-800x600", "invalid"},
        {"800*600", "invalid"},
        {"8OOx600", "invalid"},
        {"1280x1024", "unsupported"},
        {"600x800", "unsupported"},
        {"99999999x1", "invalid"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(vp::ParseScreenSize(c.text, &error).has_value()) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << ": " << error;
        EXPECT_NE(error.find("640x480, 800x600 or 1024x768"), std::string::npos) << error;
    }
    EXPECT_FALSE(vp::ParseScreenSize("junk").has_value()); // no error text wanted
}

TEST(LogicalScreen, StartsSmallestAndTakesOnlyClasses) {
    // Holds only while nothing else in the same process has set the size before.
    EXPECT_EQ(vp::LogicalScreenSize(), vp::kScreen640);
    EXPECT_TRUE(vp::SetLogicalScreenSize(vp::kScreen1024));
    EXPECT_EQ(vp::LogicalScreenSize(), vp::kScreen1024);
    EXPECT_FALSE(vp::SetLogicalScreenSize({1280, 1024}));
    // SnapScreenSize would keep this size, but the logical screen takes exact classes only.
    EXPECT_FALSE(vp::SetLogicalScreenSize({800, 480}));
    // A refused size leaves the last accepted one in force.
    EXPECT_EQ(vp::LogicalScreenSize(), vp::kScreen1024);
    EXPECT_TRUE(vp::SetLogicalScreenSize(vp::kScreen640));
    EXPECT_EQ(vp::FormatScreenSize(vp::kScreen800), "800x600");
}

} // namespace
