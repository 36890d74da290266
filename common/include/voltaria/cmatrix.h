// Dense complex matrix, row-major and addressed from 1, as the nodal analysis
// writes its incidence and admittance matrices.
#pragma once

#include "voltaria/ccmplx.h"
#include "voltaria/export.h"

#include <cstddef>
#include <vector>

class VOLTCOMMON_API CMatrix {
public:
    // Zero-filled. A dimension of 0 or less gives a matrix without elements.
    CMatrix(int rows = 0, int cols = 0);
    CMatrix(const CMatrix& other);
    CMatrix& operator=(const CMatrix& other);
    ~CMatrix();

    // Takes new dimensions; every element becomes 0 + 0i, nothing is kept.
    void SetSize(int rows, int cols);

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }

    // 1-based. An index out of range is an internal error; the row is
    // checked before the column.
    CCmplx& operator()(int row, int col);
    const CCmplx& operator()(int row, int col) const;

    // Element by element; different dimensions are an internal error.
    CMatrix& operator+=(const CMatrix& other);
    CMatrix operator+(const CMatrix& other) const;
    // Every element divided by the value (a zero value is an internal error).
    CMatrix& operator/=(const CCmplx& divisor);
    // Matrix product; left columns must equal right rows (internal error).
    CMatrix operator*(const CMatrix& other) const;

    CMatrix Transpose() const;
    // Determinant by first-row cofactor expansion; a matrix that is not square
    // is an internal error.
    CCmplx Det() const;
    bool IsRegular() const;
    // Inverse as adjugate over determinant. A singular matrix is reported as a
    // warning and gives the zero matrix of Cols() x Rows().
    CMatrix rev() const;

private:
    std::size_t Index(int row, int col) const;

    std::vector<CCmplx> data_;
    int rows_ = 0;
    int cols_ = 0;
};
