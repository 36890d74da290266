/*
 * Checks CMatrix from storage and indexing up to determinant and inverse. Make turns nested lists
 * into matrices, and ExpectMatrixEq or ExpectMatrixNear compares dimensions first and then each
 * element. The fixtures record reported messages in sink, which separates two kinds of failure:
 * misuse throws InternalError, while inverting a singular matrix only warns and yields zeros. The
 * determinant and inverse tests also run through CDeterm, so a fault there can show up here.
 */
#include "voltaria/cmatrix.h"

#include "ccmplx_print.h"
#include "testsupport/testenv.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using voltaria::platform::InternalError;
using voltaria::platform::MsgIcon;

using Rows = std::initializer_list<std::initializer_list<CCmplx>>;

// The first row sets the column count, and an empty list gives a 0 by 0 matrix without looking at
// a first row. A shorter later row leaves zeros at its end; a longer one runs into the index check
// and throws.
CMatrix Make(Rows rows) {
    const int cols = rows.size() == 0 ? 0 : static_cast<int>(rows.begin()->size());
    CMatrix m(static_cast<int>(rows.size()), cols);
    int r = 1;
    for (const auto& row : rows) {
        int c = 1;
        for (const CCmplx& value : row) {
            m(r, c++) = value;
        }
        ++r;
    }
    return m;
}

// ASSERT_EQ leaves only this helper, not the calling test. It has to come before the loops, since
// different dimensions could make actual(r, c) throw.
void ExpectMatrixEq(const CMatrix& actual, const CMatrix& expected) {
    ASSERT_EQ(actual.Rows(), expected.Rows());
    ASSERT_EQ(actual.Cols(), expected.Cols());
    for (int r = 1; r <= expected.Rows(); ++r) {
        for (int c = 1; c <= expected.Cols(); ++c) {
            EXPECT_EQ(actual(r, c), expected(r, c)) << "at (" << r << ", " << c << ")";
        }
    }
}

// For results that carry rounding errors. The tolerance is absolute and applies to the real and
// imaginary parts separately.
void ExpectMatrixNear(const CMatrix& actual, const CMatrix& expected, double tolerance) {
    ASSERT_EQ(actual.Rows(), expected.Rows());
    ASSERT_EQ(actual.Cols(), expected.Cols());
    for (int r = 1; r <= expected.Rows(); ++r) {
        for (int c = 1; c <= expected.Cols(); ++c) {
            EXPECT_NEAR(actual(r, c).re, expected(r, c).re, tolerance)
                << "(" << r << ", " << c << ")";
            EXPECT_NEAR(actual(r, c).im, expected(r, c).im, tolerance)
                << "(" << r << ", " << c << ")";
        }
    }
}

class CMatrixTest : public testsupport::RecordingTest {};

TEST_F(CMatrixTest, ConstructionIsZeroFilled) {
    const CMatrix m(2, 3);
    EXPECT_EQ(m.Rows(), 2);
    EXPECT_EQ(m.Cols(), 3);
    // An empty pair of braces is a default CCmplx, which is zero.
    ExpectMatrixEq(m, Make({{{}, {}, {}}, {{}, {}, {}}}));

    const CMatrix empty;
    EXPECT_EQ(empty.Rows(), 0);
    EXPECT_EQ(empty.Cols(), 0);
}

TEST_F(CMatrixTest, ElementsAreAddressedRowMajorFromOne) {
    CMatrix m(2, 3);
    m(1, 3) = CCmplx(13, 0);
    m(2, 1) = CCmplx(21, 0);
    // Row-major storage: (1, 3) and (2, 1) are neighbours, and neither
    // spills into the other's place.
    EXPECT_EQ(&m(2, 1), &m(1, 3) + 1);
    EXPECT_EQ(m(1, 3), CCmplx(13, 0));
    EXPECT_EQ(m(2, 1), CCmplx(21, 0));
    EXPECT_EQ(m(1, 1), CCmplx());
}

// Dimensions of a matrix, a position outside it, and the message that access must report.
struct IndexCase {
    int rows, cols, row, col;
    const char* message;
};

void PrintTo(const IndexCase& c, std::ostream* os) {
    *os << c.rows << "x" << c.cols << " at (" << c.row << ", " << c.col << ")";
}

class CMatrixIndex : public testsupport::RecordingTest,
                     public ::testing::WithParamInterface<IndexCase> {};

TEST_P(CMatrixIndex, OutOfRangeIsAnInternalErrorRowFirst) {
    const IndexCase& c = GetParam();
    CMatrix m(c.rows, c.cols);
    EXPECT_THROW(m(c.row, c.col), InternalError);
    // The const and non-const access operators are separate overloads, so both are tried and the
    // message is expected twice.
    const CMatrix& constant = m;
    EXPECT_THROW(constant(c.row, c.col), InternalError);
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{c.message, c.message}));
}

const char* const kRowMsg = "CMatrix::row index out of the range!";
const char* const kColMsg = "CMatrix::column index out of the range!";

// When both indexes are wrong the row is the one reported. A dimension of zero or less leaves no
// valid index: with 2 rows and -1 columns, row 1 passes and column 1 is refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, CMatrixIndex,
    ::testing::Values(IndexCase{2, 3, 0, 1, kRowMsg}, IndexCase{2, 3, 3, 1, kRowMsg},
                      IndexCase{2, 3, 1, 0, kColMsg}, IndexCase{2, 3, 2, 4, kColMsg},
                      IndexCase{2, 3, 0, 0, kRowMsg}, IndexCase{2, 3, 3, 4, kRowMsg},
                      IndexCase{0, 0, 1, 1, kRowMsg}, IndexCase{-2, 3, 1, 1, kRowMsg},
                      IndexCase{2, -1, 1, 1, kColMsg}));

TEST_F(CMatrixTest, SetSizeDiscardsTheOldContents) {
    CMatrix m = Make({{{1, 1}, {2, 0}}, {{3, 0}, {4, -4}}});
    // Even an unchanged size must clear the elements.
    m.SetSize(2, 2);
    ExpectMatrixEq(m, CMatrix(2, 2));

    m(2, 2) = CCmplx(5, 5);
    m.SetSize(3, 1);
    ExpectMatrixEq(m, CMatrix(3, 1));

    // The column count is kept although the matrix has no elements.
    m.SetSize(0, 4);
    EXPECT_EQ(m.Rows(), 0);
    EXPECT_EQ(m.Cols(), 4);
    EXPECT_THROW(m(1, 1), InternalError);
}

TEST_F(CMatrixTest, CopyAndAssignmentAreDeep) {
    const CMatrix original = Make({{{1, 2}, {3, 4}}});
    CMatrix copy(original);
    copy(1, 1) = CCmplx(9, 9);
    EXPECT_EQ(original(1, 1), CCmplx(1, 2));

    // The target starts with other dimensions to show that assignment takes over the size as well
    // as the elements.
    CMatrix assigned(5, 5);
    assigned = original;
    ExpectMatrixEq(assigned, original);
    assigned(1, 2) = CCmplx();
    EXPECT_EQ(original(1, 2), CCmplx(3, 4));

    // An assignment that released its storage before copying would lose the elements here.
    assigned = assigned; // self-assignment keeps the contents
    EXPECT_EQ(assigned(1, 1), CCmplx(1, 2));
}

TEST_F(CMatrixTest, AdditionIsElementwise) {
    const CMatrix a = Make({{{1, 0}, {2, 1}}, {{0, -1}, {4, 0}}});
    const CMatrix b = Make({{{0.5, 0}, {-2, 1}}, {{1, 1}, {0, 3}}});
    const CMatrix expected = Make({{{1.5, 0}, {0, 2}}, {{1, 0}, {4, 3}}});
    ExpectMatrixEq(a + b, expected);
    CMatrix c = a;
    c += b;
    ExpectMatrixEq(c, expected);
}

TEST_F(CMatrixTest, AdditionOfDifferentDimensionsIsAnInternalError) {
    CMatrix a(2, 3);
    // Both shapes hold six elements, so comparing element counts would not be enough to refuse
    // this.
    EXPECT_THROW(a += CMatrix(3, 2), InternalError); // same element count, other shape
    EXPECT_THROW((void)(a + CMatrix(2, 2)), InternalError);
    const std::string message = "CMatrix::A + B  matrix dimentions not same!";
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{message, message}));
}

TEST_F(CMatrixTest, DivisionByValueUsesTheValueBeforeAnyElementChanges) {
    CMatrix m = Make({{{2, 0}, {0, 4}}, {{-6, 2}, {1, 1}}});
    // Dividing by 2i turns -6 + 2i into 1 + 3i, so both parts of an element depend on both old
    // parts.
    m /= CCmplx(0, 2);
    ExpectMatrixEq(m, Make({{{0, -1}, {2, 0}}, {{1, 3}, {0.5, -0.5}}}));

    CMatrix self = Make({{{4, 0}, {8, 0}}, {{2, 0}, {1, 0}}});
    // self(1, 1) refers to an element inside the matrix being divided. Were it read again after
    // the first division, the divisor would have become 1 and the 8 would stay 8 instead of
    // turning into 2.
    self /= self(1, 1);
    ExpectMatrixEq(self, Make({{{1, 0}, {2, 0}}, {{0.5, 0}, {0.25, 0}}}));

    EXPECT_THROW(m /= CCmplx(), InternalError);
    EXPECT_EQ(sink.Texts(), std::vector<std::string>{"CCmplx::operator/=:Division by 0!"});
}

TEST_F(CMatrixTest, ProductSumsOverTheInnerDimension) {
    const CMatrix a = Make({{{1, 1}, {2, 0}, {0, -1}}, {{0, 0}, {3, -2}, {1, 0}}});
    const CMatrix b = Make({{{2, 0}, {0, 1}}, {{1, -1}, {0, 0}}, {{4, 0}, {-2, 1}}});
    // The first element is (1 + i) * 2 + 2 * (1 - i) - i * 4 = 4 - 4i. The reversed product below
    // is 3 by 3, so swapped dimensions would show at once.
    ExpectMatrixEq(a * b, Make({{{4, -4}, {0, 3}}, {{5, -5}, {-2, 1}}}));
    ExpectMatrixEq(
        b * a,
        Make({{{2, 2}, {6, 3}, {0, -1}}, {{2, 0}, {2, -2}, {-1, -1}}, {{4, 4}, {4, 7}, {-2, -3}}}));
}

TEST_F(CMatrixTest, ProductOfUnsuitableDimensionsIsAnInternalError) {
    // The left matrix has 3 columns but the right one only 2 rows; equal shapes are not enough for
    // a product.
    EXPECT_THROW((void)(CMatrix(2, 3) * CMatrix(2, 3)), InternalError);
    EXPECT_EQ(sink.Texts(),
              std::vector<std::string>{"CMatrix::A * B  matrix dimentions not suitable!"});
}

TEST_F(CMatrixTest, TransposeSwapsRowsAndColumns) {
    const CMatrix a = Make({{{1, 0}, {2, 0}, {3, 1}}, {{4, 0}, {5, -1}, {6, 0}}});
    // The elements move without being conjugated: 3 + i at (1, 3) is still 3 + i at (3, 1).
    ExpectMatrixEq(a.Transpose(), Make({{{1, 0}, {4, 0}}, {{2, 0}, {5, -1}}, {{3, 1}, {6, 0}}}));
}

TEST_F(CMatrixTest, DeterminantAndRegularity) {
    EXPECT_EQ(Make({{{1, 0}, {2, 0}}, {{3, 0}, {4, 0}}}).Det(), CCmplx(-2, 0));
    EXPECT_TRUE(Make({{{1, 0}, {2, 0}}, {{3, 0}, {4, 0}}}).IsRegular());
    EXPECT_FALSE(Make({{{1, 0}, {2, 0}}, {{2, 0}, {4, 0}}}).IsRegular());
    EXPECT_FALSE(Make({{{0, 0}}}).IsRegular());
    // Regular means a determinant other than exactly zero; no tolerance is applied, so even 1e-100
    // counts.
    EXPECT_TRUE(Make({{{0, 1e-100}}}).IsRegular());
    // Asking about a singular matrix stays silent; the warning belongs to rev.
    EXPECT_TRUE(sink.Messages().empty());
}

TEST_F(CMatrixTest, DeterminantOfANonSquareMatrixIsAnInternalError) {
    EXPECT_THROW((void)CMatrix(2, 3).Det(), InternalError);
    // The inverse refuses a non-square matrix with the same CDeterm message as the determinant.
    EXPECT_THROW((void)CMatrix(3, 2).rev(), InternalError);
    const std::string message = "CDeterm::The argument is not a square matrix! ";
    EXPECT_EQ(sink.Texts(), (std::vector<std::string>{message, message}));
}

struct InverseCase {
    const char* name;
    CMatrix matrix;
    CMatrix expected;
};

void PrintTo(const InverseCase& c, std::ostream* os) {
    *os << c.name;
}

class CMatrixInverse : public testsupport::RecordingTest,
                       public ::testing::WithParamInterface<InverseCase> {};

// The comparison is exact, so new cases need inverses whose computed elements carry no rounding
// error.
TEST_P(CMatrixInverse, IsTheAdjugateOverTheDeterminant) {
    const InverseCase& c = GetParam();
    ExpectMatrixEq(c.matrix.rev(), c.expected);
    EXPECT_TRUE(sink.Messages().empty());
}

// In the three by three case the determinant is 2, the cofactor at (1, 2) is 1 and the one at (2,
// 1) is 0. Transposed and divided they give 0.5 at (2, 1) and 0 at (1, 2); without the transpose
// the two would trade places.
INSTANTIATE_TEST_SUITE_P(
    Cases, CMatrixInverse,
    ::testing::Values(InverseCase{"diagonal", Make({{{2, 0}, {0, 0}}, {{0, 0}, {4, 0}}}),
                                  Make({{{0.5, 0}, {0, 0}}, {{0, 0}, {0.25, 0}}})},
                      InverseCase{"oneByOne", Make({{{4, 0}}}), Make({{{0.25, 0}}})},
                      InverseCase{"oneByOneImaginary", Make({{{0, 2}}}), Make({{{0, -0.5}}})},
                      // det = -2; the adjugate swaps the diagonal and negates the rest.
                      InverseCase{"general", Make({{{1, 0}, {2, 0}}, {{3, 0}, {4, 0}}}),
                                  Make({{{-2, 0}, {1, 0}}, {{1.5, 0}, {-0.5, 0}}})},
                      // Not symmetric, so a missing transpose of the cofactors shows.
                      InverseCase{"threeByThree",
                                  Make({{{2, 0}, {0, 0}, {0, 0}},
                                        {{0, 0}, {1, 0}, {1, 0}},
                                        {{1, 0}, {0, 0}, {1, 0}}}),
                                  Make({{{0.5, 0}, {0, 0}, {0, 0}},
                                        {{0.5, 0}, {1, 0}, {-1, 0}},
                                        {{-0.5, 0}, {0, 0}, {1, 0}}})}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Dividing by the determinant -84 + 90i rounds, hence the tolerance. Both orders are tried because
// matrix products do not commute in general.
TEST_F(CMatrixTest, InverseTimesMatrixIsTheIdentity) {
    const CMatrix a = Make({{{1, 1}, {2, 0}, {0, -1}, {0, 0}},
                            {{0, 3}, {1, -2}, {4, 0}, {1, 0}},
                            {{2, 0}, {0, 0}, {1, 1}, {3, 0}},
                            {{-1, 0}, {0, 2}, {5, 0}, {1, -1}}});
    CMatrix identity(4, 4);
    for (int i = 1; i <= 4; ++i) {
        identity(i, i) = CCmplx(1, 0);
    }
    ExpectMatrixNear(a * a.rev(), identity, 1e-12);
    ExpectMatrixNear(a.rev() * a, identity, 1e-12);
}

// A matrix whose determinant is exactly zero, so there is no expected inverse to store.
struct SingularCase {
    const char* name;
    CMatrix matrix;
};

void PrintTo(const SingularCase& c, std::ostream* os) {
    *os << c.name;
}

class CMatrixSingular : public testsupport::RecordingTest,
                        public ::testing::WithParamInterface<SingularCase> {};

// The caller gets a usable matrix of zeros and no exception, so the recorded warning is what tells
// this result apart from a real inverse.
TEST_P(CMatrixSingular, WarnsAndGivesTheZeroMatrix) {
    const CMatrix& m = GetParam().matrix;
    CMatrix inverse;
    EXPECT_NO_THROW(inverse = m.rev());
    ExpectMatrixEq(inverse, CMatrix(m.Cols(), m.Rows()));
    // This must be an ASSERT, because the lines below read the first message and need it to exist.
    ASSERT_EQ(sink.Messages().size(), 1u);
    EXPECT_EQ(sink.Messages()[0].text, "CMatrix::rev - degenerated matrix = det = 0!");
    EXPECT_EQ(sink.Messages()[0].icon, MsgIcon::Warning);
}

// The dependent rows give 1 * 4 - 2 * 2 = 0. The empty matrix belongs here too: its determinant is
// an empty sum, which is zero, so rev warns and returns another empty matrix.
INSTANTIATE_TEST_SUITE_P(
    Cases, CMatrixSingular,
    ::testing::Values(SingularCase{"dependentRows", Make({{{1, 0}, {2, 0}}, {{2, 0}, {4, 0}}})},
                      SingularCase{"oneByOneZero", Make({{{0, 0}}})},
                      SingularCase{"threeByThreeZeroRow", Make({{{1, 0}, {2, 0}, {3, 0}},
                                                                {{0, 0}, {0, 0}, {0, 0}},
                                                                {{4, 0}, {5, 1}, {6, 0}}})},
                      SingularCase{"empty", CMatrix()}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
