/*
 * Checks CDeterm, a square array of CCmplx addressed from one, whose value is the cofactor
 * expansion along the first row. Most numeric tests build their input with MakeDeterm and compare
 * Value or Cofactor with numbers worked out by hand. Misuse has to throw InternalError and leave
 * its text in the fixture's sink. The rounding test also fixes the order of operations, so a
 * faster algorithm with the same mathematical result could still fail here.
 */
#include "voltaria/cdeterm.h"
#include "voltaria/cmatrix.h"

#include "ccmplx_print.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using voltaria::platform::InternalError;

// Turns a table that reads like the matrix on paper into a CDeterm, shifting from zero-based array
// indexes to one-based ones. Callers that pass a braced list name N themselves.
template <int N> CDeterm MakeDeterm(const CCmplx (&elements)[N][N]) {
    CDeterm d(N);
    for (int r = 1; r <= N; ++r) {
        for (int c = 1; c <= N; ++c) {
            d(r, c) = elements[r - 1][c - 1];
        }
    }
    return d;
}

class CDetermTest : public testsupport::RecordingTest {};

TEST_F(CDetermTest, BuiltFromASquareMatrixCopiesItsElements) {
    CMatrix m(2, 2);
    m(1, 2) = CCmplx(5, -1);
    m(2, 1) = CCmplx(7, 0);
    const CDeterm d(m);
    m(1, 2) = CCmplx(); // the determinant keeps its own copy
    EXPECT_EQ(d.Order(), 2);
    EXPECT_EQ(d(1, 2), CCmplx(5, -1));
    EXPECT_EQ(d(2, 1), CCmplx(7, 0));
    // Elements not set in the matrix are zero and arrive as zero.
    EXPECT_EQ(d(1, 1), CCmplx());
}

TEST_F(CDetermTest, NonSquareMatrixIsAnInternalError) {
    EXPECT_THROW(CDeterm{CMatrix(2, 3)}, InternalError);
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{"CDeterm::The argument is not a square matrix! "});
}

TEST_F(CDetermTest, IndexOutOfRangeIsAnInternalError) {
    CDeterm d(3);
    EXPECT_THROW(d(0, 1), InternalError);
    EXPECT_THROW(d(1, 4), InternalError);
    // Cofactor checks its position as element access does. For order zero even row 1 is out of
    // range, so the row message comes first.
    EXPECT_THROW((void)d.Cofactor(4, 1), InternalError);
    EXPECT_THROW((void)CDeterm(0).Cofactor(1, 1), InternalError);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{"CDeterm::row index out of the range!",
                                                      "CDeterm::column index out of the range!",
                                                      "CDeterm::row index out of the range!",
                                                      "CDeterm::row index out of the range!"}));
}

TEST_F(CDetermTest, SmallOrders) {
    EXPECT_EQ(MakeDeterm<1>({{{3, -2}}}).Value(), CCmplx(3, -2));
    // a11 a22 - a21 a12
    EXPECT_EQ(MakeDeterm<2>({{{1, 0}, {2, 0}}, {{3, 0}, {4, 0}}}).Value(), CCmplx(-2, 0));
    // i * i - 2(1 + i) = -1 - 2 - 2i = -3 - 2i.
    EXPECT_EQ(MakeDeterm<2>({{{0, 1}, {1, 1}}, {{2, 0}, {0, 1}}}).Value(), CCmplx(-3, -2));
    // The expansion over no elements is an empty sum.
    EXPECT_EQ(CDeterm(0).Value(), CCmplx());
    // A negative order is kept as given and acts like an order without elements.
    EXPECT_EQ(CDeterm(-1).Order(), -1);
    EXPECT_EQ(CDeterm(-1).Value(), CCmplx());
}

TEST_F(CDetermTest, ThreeByThreeIsTheFirstRowExpansionWithANegativeK12) {
    const CDeterm d = MakeDeterm<3>(
        {{{2, 0}, {3, 0}, {5, 0}}, {{7, 0}, {11, 0}, {13, 0}}, {{17, 0}, {19, 0}, {23, 0}}});
    const CCmplx k11(11 * 23 - 19 * 13, 0);   // 6
    const CCmplx k12(-(7 * 23 - 17 * 13), 0); // 60: minor -60, odd position
    const CCmplx k13(7 * 19 - 17 * 11, 0);    // -54
    // Checking the cofactors before the sum shows whether a failure lies in a minor or its sign,
    // or in the adding up.
    EXPECT_EQ(d.Cofactor(1, 1), k11);
    EXPECT_EQ(d.Cofactor(1, 2), k12);
    EXPECT_EQ(d.Cofactor(1, 3), k13);
    EXPECT_EQ(d.Value(), CCmplx(2 * 6 + 3 * 60 + 5 * -54, 0)); // -78
}

TEST_F(CDetermTest, CofactorSignFollowsThePosition) {
    // Every minor of this matrix is positive, so each sign shows directly.
    const CDeterm d = MakeDeterm<3>(
        {{{1, 0}, {1, 0}, {1, 0}}, {{2, 0}, {3, 0}, {5, 0}}, {{4, 0}, {9, 0}, {25, 0}}});
    // Entry [r - 1][c - 1] is the determinant left after striking row r and column c. Striking row
    // 2 and column 1 leaves 1 * 25 - 9 * 1 = 16, and since 2 + 1 is odd the cofactor is -16.
    const double minors[3][3] = {{30, 30, 6}, {16, 21, 5}, {2, 3, 1}};
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c) {
            const double sign = (r + c) % 2 == 0 ? 1.0 : -1.0;
            EXPECT_EQ(d.Cofactor(r, c), CCmplx(sign * minors[r - 1][c - 1], 0))
                << "(" << r << ", " << c << ")";
        }
    }
}

TEST_F(CDetermTest, FourByFourComplex) {
    const CDeterm d = MakeDeterm<4>({{{1, 1}, {2, 0}, {0, 0}, {0, -1}},
                                     {{0, 3}, {1, -2}, {4, 0}, {1, 0}},
                                     {{2, 0}, {0, 0}, {1, 1}, {3, 0}},
                                     {{-1, 0}, {0, 2}, {5, 0}, {1, -1}}});
    // The first-row terms are (1 + i)(-11 + 48i) = -59 + 37i, then 18 + 60i, zero, and -43 - 7i,
    // which add up to -84 + 90i.
    EXPECT_EQ(d.Value(), CCmplx(-84, 90));
}

TEST_F(CDetermTest, RoundingFollowsTheExpansionOrder) {
    // Inexact values for which summing the terms in another order (or
    // elimination) gives other low bits.
    const CCmplx a[3][3] = {{{2.7, -80.0 / 7}, {2.4, -93.0 / 7}, {3.7, -5.0 / 7}},
                            {{3.9, -87.0 / 7}, {2.4, -4.0}, {1.8, -48.0 / 7}},
                            {{4.0, -79.0 / 7}, {8.4, -72.0 / 7}, {7.8, -15.0 / 7}}};
    const CDeterm d = MakeDeterm<3>(a);

    // Keeps the order of factors and of the subtraction used for a two by two determinant;
    // rearranging it may change the low bits this test compares.
    auto det2 = [](CCmplx p11, CCmplx p12, CCmplx p21, CCmplx p22) {
        return p11 * p22 - p21 * p12;
    };
    const CCmplx k11 = det2(a[1][1], a[1][2], a[2][1], a[2][2]);
    // The odd position gets its sign from a complex multiplication by -1, as a step of its own.
    const CCmplx k12 = det2(a[1][0], a[1][2], a[2][0], a[2][2]) * CCmplx(-1, 0);
    const CCmplx k13 = det2(a[1][0], a[1][1], a[2][0], a[2][1]);
    // The sum starts at zero and takes the terms from left to right, because floating-point
    // addition is not associative.
    CCmplx expected;
    expected += k11 * a[0][0];
    expected += k12 * a[0][1];
    expected += k13 * a[0][2];

    const CCmplx value = d.Value();
    EXPECT_EQ(value.re, expected.re);
    EXPECT_EQ(value.im, expected.im);
}

} // namespace
