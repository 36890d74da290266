/*
 * Stores a complex matrix in one row-major vector and builds the nodal arithmetic on it. Element
 * access goes through Index, which checks the 1-based position, while sums and scalar division
 * walk the vector directly. Det, IsRegular and rev copy the matrix into a CDeterm, whose
 * constructor rejects a matrix that is not square. The vector's size must match rows_ and cols_,
 * so the three change together.
 */
#include "voltaria/cmatrix.h"

#include "voltaria/cdeterm.h"
#include "voltaria/diagnostics.h"

namespace {

std::size_t ElementCount(int rows, int cols) {
    // Both signs are tested because -2 and -3 would otherwise multiply to 6 elements.
    if (rows <= 0 || cols <= 0) {
        return 0;
    }
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
}

} // namespace

CMatrix::CMatrix(int rows, int cols) : data_(ElementCount(rows, cols)), rows_(rows), cols_(cols) {}

CMatrix::CMatrix(const CMatrix& other) = default;

CMatrix& CMatrix::operator=(const CMatrix& other) = default;

CMatrix::~CMatrix() = default;

void CMatrix::SetSize(int rows, int cols) {
    // A fresh vector rather than resize: the old contents must not survive.
    data_ = std::vector<CCmplx>(ElementCount(rows, cols));
    // The dimensions change only after the new vector exists, so a failed allocation leaves the
    // matrix as it was.
    rows_ = rows;
    cols_ = cols;
}

std::size_t CMatrix::Index(int row, int col) const {
    if (row < 1 || row > rows_) {
        voltaria::ReportInternalError("CMatrix::row index out of the range!");
    }
    if (col < 1 || col > cols_) {
        voltaria::ReportInternalError("CMatrix::column index out of the range!");
    }
    // In a 2 x 3 matrix (2, 1) maps to 1 * 3 + 0 = 3, the first element of the second row.
    return static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(cols_) +
           static_cast<std::size_t>(col - 1);
}

CCmplx& CMatrix::operator()(int row, int col) {
    return data_[Index(row, col)];
}

const CCmplx& CMatrix::operator()(int row, int col) const {
    return data_[Index(row, col)];
}

CMatrix& CMatrix::operator+=(const CMatrix& other) {
    if (rows_ != other.rows_ || cols_ != other.cols_) {
        voltaria::ReportInternalError("CMatrix::A + B  matrix dimentions not same!");
    }
    // Equal dimensions mean equal layouts, so one flat index pairs the elements.
    for (std::size_t i = 0; i < data_.size(); ++i) {
        data_[i] += other.data_[i];
    }
    return *this;
}

CMatrix CMatrix::operator+(const CMatrix& other) const {
    CMatrix sum(*this);
    sum += other;
    return sum;
}

CMatrix& CMatrix::operator/=(const CCmplx& divisor) {
    // A copy, so that m /= m(1, 1) divides every element by the same value.
    const CCmplx value = divisor;
    for (CCmplx& element : data_) {
        element /= value;
    }
    return *this;
}

CMatrix CMatrix::operator*(const CMatrix& other) const {
    if (cols_ != other.rows_) {
        voltaria::ReportInternalError("CMatrix::A * B  matrix dimentions not suitable!");
    }
    // The result is a separate matrix, so m * m reads unchanged operands. An inner dimension of 0
    // leaves each sum at zero.
    CMatrix product(rows_, other.cols_);
    for (int i = 1; i <= rows_; ++i) {
        for (int j = 1; j <= other.cols_; ++j) {
            CCmplx sum;
            for (int k = 1; k <= cols_; ++k) {
                sum += (*this)(i, k) * other(k, j);
            }
            product(i, j) = sum;
        }
    }
    return product;
}

CMatrix CMatrix::Transpose() const {
    CMatrix result(cols_, rows_);
    for (int i = 1; i <= cols_; ++i) {
        for (int j = 1; j <= rows_; ++j) {
            result(i, j) = (*this)(j, i);
        }
    }
    return result;
}

CCmplx CMatrix::Det() const {
    return CDeterm(*this).Value();
}

bool CMatrix::IsRegular() const {
    // Exact comparison without a tolerance: a tiny nonzero determinant still counts as regular.
    return Det().Abs() != 0.0;
}

CMatrix CMatrix::rev() const {
    const CDeterm determ(*this);
    const CCmplx d = determ.Value();
    if (d.Abs() == 0.0) {
        // Not fatal: the caller goes on with the zero matrix.
        voltaria::ReportWarning("CMatrix::rev - degenerated matrix = det = 0!");
        return CMatrix(cols_, rows_);
    }
    // Order 1 needs its own path, since the cofactor of its single element is the empty sum 0 and
    // the adjugate would give 0 instead of 1 / d.
    if (rows_ == 1) {
        CMatrix result(1, 1);
        result(1, 1) = CCmplx(1.0, 0.0) / d;
        return result;
    }
    // The adjugate: element (i, j) is the cofactor of (j, i).
    CMatrix result(cols_, rows_);
    for (int i = 1; i <= cols_; ++i) {
        for (int j = 1; j <= rows_; ++j) {
            // For rows (1, 2) and (3, 4), d is -2; result(1, 2) takes Cofactor(2, 1) = -2 and
            // becomes 1 after the division.
            result(i, j) = determ.Cofactor(j, i);
        }
    }
    result /= d;
    return result;
}
