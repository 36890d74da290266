// Square complex matrix that computes its determinant and cofactors by
// recursive expansion along the first row. No pivoting and no elimination:
// the solver's results are defined by exactly this order of operations, so
// it must not be replaced by a faster method.
#pragma once

#include "voltaria/ccmplx.h"
#include "voltaria/export.h"

#include <vector>

class CMatrix;

class VOLTCOMMON_API CDeterm {
public:
    // Copies the elements; a matrix that is not square is an internal error.
    explicit CDeterm(const CMatrix& matrix);
    // Zero-filled; an order of 0 or less gives no elements.
    explicit CDeterm(int order);

    int Order() const { return order_; }

    // 1-based; an index out of range is an internal error.
    CCmplx& operator()(int row, int col);
    const CCmplx& operator()(int row, int col) const;

    // The determinant. Order 0 (or less) is the empty sum of the expansion, 0.
    CCmplx Value() const;
    // The signed minor of (row, col), 1-based.
    CCmplx Cofactor(int row, int col) const;

private:
    void CheckIndex(int row, int col) const;

    std::vector<CCmplx> data_;
    int order_ = 0;
};
