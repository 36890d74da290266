/*
 * Computes determinants by mutual recursion: Value sums first-row elements times their cofactors,
 * and Cofactor copies a matrix one order smaller and calls Value on it, until order 2 or 1 is
 * solved directly. Elements lie row by row in one vector, which both methods only read. An order n
 * spawns n minors of order n - 1, so the work grows factorially.
 */
#include "voltaria/cdeterm.h"

#include "voltaria/cmatrix.h"
#include "voltaria/diagnostics.h"

namespace {

std::size_t ElementCount(int order) {
    // Without the sign test an order of -2 would multiply out to 4 elements.
    return order > 0 ? static_cast<std::size_t>(order) * static_cast<std::size_t>(order) : 0;
}

} // namespace

CDeterm::CDeterm(const CMatrix& matrix) {
    if (matrix.Rows() != matrix.Cols()) {
        voltaria::ReportInternalError("CDeterm::The argument is not a square matrix! ");
    }
    order_ = matrix.Rows();
    data_.resize(ElementCount(order_));
    for (int r = 1; r <= order_; ++r) {
        for (int c = 1; c <= order_; ++c) {
            (*this)(r, c) = matrix(r, c);
        }
    }
}

CDeterm::CDeterm(int order) : data_(ElementCount(order)), order_(order) {}

void CDeterm::CheckIndex(int row, int col) const {
    if (row < 1 || row > order_) {
        voltaria::ReportInternalError("CDeterm::row index out of the range!");
    }
    if (col < 1 || col > order_) {
        voltaria::ReportInternalError("CDeterm::column index out of the range!");
    }
}

CCmplx& CDeterm::operator()(int row, int col) {
    CheckIndex(row, col);
    return data_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(order_) +
                 static_cast<std::size_t>(col - 1)];
}

const CCmplx& CDeterm::operator()(int row, int col) const {
    CheckIndex(row, col);
    return data_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(order_) +
                 static_cast<std::size_t>(col - 1)];
}

CCmplx CDeterm::Value() const {
    // Order 1 must stop here: its cofactor has order 0 and value 0, which would make the sum 0.
    if (order_ == 1) {
        return (*this)(1, 1);
    }
    if (order_ == 2) {
        return (*this)(1, 1) * (*this)(2, 2) - (*this)(2, 1) * (*this)(1, 2);
    }
    // Expansion along the first row, summed from the first column upward.
    CCmplx sum;
    for (int i = 1; i <= order_; ++i) {
        sum += Cofactor(1, i) * (*this)(1, i);
    }
    return sum;
}

CCmplx CDeterm::Cofactor(int row, int col) const {
    CheckIndex(row, col);
    CDeterm reduced(order_ - 1);
    // The kept elements arrive in row-major order, so a running index fills the minor. For order 3
    // and (1, 2), source offsets 3, 5, 6 and 8 go to 0 to 3.
    int target = 0;
    for (int r = 1; r <= order_; ++r) {
        if (r == row) {
            continue;
        }
        for (int c = 1; c <= order_; ++c) {
            if (c != col) {
                reduced.data_[static_cast<std::size_t>(target++)] =
                    data_[static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(order_) +
                          static_cast<std::size_t>(c - 1)];
            }
        }
    }
    CCmplx value = reduced.Value();
    // An odd index sum flips the sign: (1, 2) gives 3, so that minor is negated.
    if ((row + col) % 2 != 0) {
        value = value * CCmplx(-1.0, 0.0);
    }
    return value;
}
