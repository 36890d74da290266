/*
 * Pins down how CCmplx behaves: its memory layout, exact arithmetic, inversion and the text that
 * Format writes. Parameterised suites feed named cases through one test body each, so an
 * operator's two-operand and compound forms are held to the same expected value. Fixtures built on
 * testsupport::RecordingTest also read the messages reported during a test from sink, which lets
 * the tests tell a reported error from a silent result. Comparisons are exact, without a
 * tolerance, so a change in rounding can fail them.
 */
#include "voltaria/ccmplx.h"

#include "ccmplx_print.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using voltaria::platform::InternalError;

// The model library reads the two doubles straight out of the object.
static_assert(offsetof(CCmplx, re) == 0);
static_assert(offsetof(CCmplx, im) == sizeof(double));

class CCmplxTest : public testsupport::RecordingTest {};

// Copying raw doubles into the object goes past the constructors, so this checks at run time the
// order that the offsets above fix at compile time.
TEST(CCmplxLayout, IsTwoDoublesRealPartFirst) {
    const double parts[2] = {1.5, -2.25};
    CCmplx value;
    std::memcpy(&value, parts, sizeof parts);
    EXPECT_EQ(value.re, 1.5);
    EXPECT_EQ(value.im, -2.25);
}

TEST(CCmplxBasics, ConstructionAndSetters) {
    const CCmplx zero;
    EXPECT_EQ(zero.re, 0.0);
    EXPECT_EQ(zero.im, 0.0);

    CCmplx value(3.0, 4.0);
    EXPECT_EQ(value.Abs(), 5.0);
    // SetRe must leave the imaginary part at 4, while Set below replaces both parts.
    value.SetRe(7.0);
    EXPECT_EQ(value, CCmplx(7.0, 4.0));
    value.Set(-1.0, 2.0);
    EXPECT_EQ(value, CCmplx(-1.0, 2.0));
}

// One row of the product and quotient tables. The name becomes part of the test's name, so
// GoogleTest needs it unique within its table and free of spaces and punctuation.
struct BinaryCase {
    const char* name;
    CCmplx left;
    CCmplx right;
    CCmplx expected;
};

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stay in the same namespace
// as the case type.
void PrintTo(const BinaryCase& c, std::ostream* os) {
    *os << c.name;
}

class CCmplxProduct : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(CCmplxProduct, MatchesTwoOperandAndCompoundForms) {
    const BinaryCase& c = GetParam();
    EXPECT_EQ(c.left * c.right, c.expected);
    // The case is const and shared, so the compound operator works on a copy.
    CCmplx compound = c.left;
    compound *= c.right;
    EXPECT_EQ(compound, c.expected);
}

// The general case works out as (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i.
INSTANTIATE_TEST_SUITE_P(Cases, CCmplxProduct,
                         ::testing::Values(BinaryCase{"general", {1, 2}, {3, 4}, {-5, 10}},
                                           BinaryCase{
                                               "imaginaryUnitSquared", {0, 1}, {0, 1}, {-1, 0}},
                                           BinaryCase{"realScale", {2, -3}, {0.5, 0}, {1, -1.5}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST(CCmplxArithmetic, CompoundOperatorsUseTheOldValueWhenAliased) {
    // Here the right operand is the object being written. If the new real part -3 were stored
    // before the imaginary part was computed, the latter would come out as -3 * 2 + 2 * -3 = -12
    // instead of 4.
    CCmplx square(1.0, 2.0);
    square *= square; // (1 + 2i)^2 = -3 + 4i
    EXPECT_EQ(square, CCmplx(-3.0, 4.0));

    CCmplx self(3.0, -4.0);
    self /= self;
    EXPECT_EQ(self, CCmplx(1.0, 0.0));
}

TEST(CCmplxArithmetic, AdditionSubtractionAndScalarProduct) {
    const CCmplx a(1.5, -2.0), b(0.25, 4.0);
    EXPECT_EQ(a + b, CCmplx(1.75, 2.0));
    EXPECT_EQ(a - b, CCmplx(1.25, -6.0));
    CCmplx c = a;
    c += b;
    c -= CCmplx(1.0, 1.0);
    EXPECT_EQ(c, CCmplx(0.75, 1.0));
    EXPECT_EQ(a * 2.0, CCmplx(3.0, -4.0));
    // The scalar may stand on either side, and both orders must give the same result.
    EXPECT_EQ(2.0 * a, CCmplx(3.0, -4.0));
    c = a;
    c *= -4.0;
    EXPECT_EQ(c, CCmplx(-6.0, 8.0));
}

class CCmplxQuotient : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(CCmplxQuotient, MatchesTwoOperandAndCompoundForms) {
    const BinaryCase& c = GetParam();
    EXPECT_EQ(c.left / c.right, c.expected);
    CCmplx compound = c.left;
    compound /= c.right;
    EXPECT_EQ(compound, c.expected);
}

// For (3 + 4i) / (1 + 2i) the squared modulus of the divisor is 5 and the parts are 3 + 8 = 11 and
// 4 - 6 = -2. They are written as quotients because 2.2 and -0.4 have no exact binary form, so the
// expected values round as one division does.
INSTANTIATE_TEST_SUITE_P(Cases, CCmplxQuotient,
                         ::testing::Values(BinaryCase{"oneByTwoI", {1, 0}, {0, 2}, {0, -0.5}},
                                           BinaryCase{
                                               "general", {3, 4}, {1, 2}, {11.0 / 5.0, -2.0 / 5.0}},
                                           BinaryCase{"byReal", {-6, 3}, {4, 0}, {-1.5, 0.75}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CCmplxTest, DivisionByZeroIsAnInternalError) {
    CCmplx value(1.0, 1.0);
    EXPECT_THROW(value /= CCmplx(), InternalError);
    // A divisor with a negative zero still counts as zero. The two-operand form reports the text
    // of operator/=, which is why the same message is expected twice.
    EXPECT_THROW((void)(CCmplx(2.0, 0.0) / CCmplx(0.0, -0.0)), InternalError);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"CCmplx::operator/=:Division by 0!",
                                                      "CCmplx::operator/=:Division by 0!"}));
}

struct InvertCase {
    const char* name;
    CCmplx value;
    CCmplx expected;
};

void PrintTo(const InvertCase& c, std::ostream* os) {
    *os << c.name;
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from RecordingTest.
class CCmplxInvert : public testsupport::RecordingTest,
                     public ::testing::WithParamInterface<InvertCase> {};

TEST_P(CCmplxInvert, GivesTheReciprocalAndKeepsZeroSilently) {
    const InvertCase& c = GetParam();
    CCmplx value = c.value;
    value.Invert();
    EXPECT_EQ(value.re, c.expected.re);
    EXPECT_EQ(value.im, c.expected.im);
    // Negative and positive zero compare equal, so the sign of the real part needs its own check.
    // The sign of a zero imaginary part is left open.
    EXPECT_EQ(std::signbit(value.re), std::signbit(c.expected.re));
    EXPECT_TRUE(sink.Messages().empty());
}

// Zero comes back unchanged, sign included, where division would throw. The last case is 1 / (1 -
// i) = (1 + i) / 2.
INSTANTIATE_TEST_SUITE_P(Cases, CCmplxInvert,
                         ::testing::Values(InvertCase{"zero", {0, 0}, {0, 0}},
                                           InvertCase{"negativeZero", {-0.0, 0}, {-0.0, 0}},
                                           InvertCase{"four", {4, 0}, {0.25, 0}},
                                           InvertCase{"twoI", {0, 2}, {0, -0.5}},
                                           InvertCase{"oneMinusI", {1, -1}, {0.5, 0.5}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// widthText is a "W.P" text: field width, dot, number of decimals. The width applies to each part
// separately.
struct FormatCase {
    const char* name;
    CCmplx value;
    bool withImaginary;
    const char* widthText;
    std::string expected;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class CCmplxFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(CCmplxFormat, WritesFieldsAndHashesOverlongOnes) {
    const FormatCase& c = GetParam();
    // Guard bytes after the largest text Format may write show any overflow.
    constexpr std::size_t kLimit = 2 * CCmplx::kFormatMaxWidth + 1;
    // The limit covers two fields of the greatest width and the terminating null.
    std::vector<char> out(kLimit + 16, 'Z');
    char* result = c.value.Format(c.withImaginary, out.data(), c.widthText);
    EXPECT_EQ(result, out.data());
    EXPECT_EQ(std::string(out.data()), c.expected);
    // The scan starts just after the terminating null, so Format may not use the rest of the
    // buffer as scratch space either, even below the limit.
    for (std::size_t i = c.expected.size() + 1; i < out.size(); ++i) {
        ASSERT_EQ(out[i], 'Z') << "written past the text at " << i;
    }
}

const double kInf = std::numeric_limits<double>::infinity();

// A number longer than its field turns into as many hashes as the field is wide: -13.14 needs six
// characters, so "5.2" gives five hashes. Text that is not a plain W.P, or is under three
// characters, falls back to width 3 without decimals, where 2.6 rounds to 3. So "5." falls back,
// but "10." is long enough and means no decimals. With ".12" the width is zero, which leaves no
// room even for hashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, CCmplxFormat,
    ::testing::Values(FormatCase{"fits", {3.14159, 0}, false, "5.1", "  3.1"},
                      FormatCase{"tooLong", {123456.5, 0}, false, "5.1", "#####"},
                      FormatCase{"exactlyWidth", {-3.14159, 0}, false, "5.2", "-3.14"},
                      FormatCase{"oneOverWidth", {-13.14159, 0}, false, "5.2", "#####"},
                      FormatCase{"noDot", {2.6, 0}, false, "3", "  3"},
                      FormatCase{"threeCharsNoDot", {2.6, 0}, false, "100", "  3"},
                      FormatCase{"shorterThanThree", {2.6, 0}, false, "5.", "  3"},
                      FormatCase{"empty", {2.6, 0}, false, "", "  3"},
                      FormatCase{"fallbackTooLong", {1234.0, 0}, false, "3", "###"},
                      FormatCase{"withImaginary", {3.14159, 2.5}, true, "5.1", "  3.1  2.5"},
                      FormatCase{"imaginaryTooLong", {1.0, 123456.0}, true, "5.1", "  1.0#####"},
                      FormatCase{"imaginaryIgnored", {1.0, 123456.0}, false, "5.1", "  1.0"},
                      FormatCase{"negativeImaginary", {1.0, -0.5}, true, "6.2", "  1.00 -0.50"},
                      FormatCase{"fallbackWithImaginary", {1.0, -2.0}, true, "x", "  1 -2"},
                      FormatCase{"leadingZeroPads", {3.14159, 0}, false, "05.1", "003.1"},
                      FormatCase{"emptyPrecision", {3.14159, 0}, false, "10.", "         3"},
                      FormatCase{"emptyWidth", {3.14159, 0}, false, ".12", ""},
                      FormatCase{"hugePrecision", {3.0, 0}, false, "5.500", "#####"},
                      FormatCase{
                          "hugePrecisionInfinity", {kInf, 0}, false, "8.99999999999", "     inf"},
                      // Not a plain W.P: never handed to printf as it stands.
                      FormatCase{"trailingLetter", {3.14159, 0}, false, "5.1x", "  3"},
                      FormatCase{"flag", {3.14159, 0}, false, "-5.1", "  3"},
                      FormatCase{"twoDots", {3.14159, 0}, false, "5.1.2", "  3"},
                      FormatCase{"conversion", {3.14159, 0}, false, "%n.1", "  3"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The first width does not fit in an int and must still end up as kMax. Each field is then filled
// with spaces up to kMax, less the three characters of "3.1" or the four of "-1.0".
TEST(CCmplxFormatLimits, AbsurdWidthIsNarrowedToTheLimit) {
    constexpr int kMax = CCmplx::kFormatMaxWidth;
    std::vector<char> out(2 * kMax + 1 + 16, 'Z');

    CCmplx(3.14159, -1.0).Format(true, out.data(), "99999999999999999999.1");
    const std::string part = std::string(kMax - 3, ' ') + "3.1";
    const std::string imaginary = std::string(kMax - 4, ' ') + "-1.0";
    EXPECT_EQ(std::string(out.data()), part + imaginary);
    EXPECT_EQ(out[2 * kMax + 1], 'Z');

    // With two decimals 1e300 takes 304 characters. It would fit a width of 500, so the hashes
    // show that the width was narrowed before the length was compared.
    CCmplx(1e300, 0).Format(false, out.data(), "500.2");
    EXPECT_EQ(std::string(out.data()), std::string(kMax, '#'));
}

TEST(CCmplxFormatLimits, NullWidthTextUsesTheFallback) {
    char out[8];
    EXPECT_EQ(std::string(CCmplx(2.6, 0).Format(false, out, nullptr)), "  3");
}

} // namespace
