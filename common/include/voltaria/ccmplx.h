// Complex value of every electrical quantity.
//
// The model library receives and returns CCmplx by value through its exported
// functions, so the object is exactly two doubles, real part first, and
// nothing else: no virtual functions, no further members.
#pragma once

#include "voltaria/export.h"

#include <type_traits>

class VOLTCOMMON_API CCmplx {
public:
    double re;
    double im;

    // Widest field Format prints for one part. A wider field in the
    // width text is narrowed to this, so a buffer of
    // 2 * kFormatMaxWidth + 1 characters always holds the text.
    static constexpr int kFormatMaxWidth = 127;

    CCmplx() : re(0.0), im(0.0) {}
    CCmplx(double re_, double im_) : re(re_), im(im_) {}
    CCmplx(const CCmplx&) = default;
    CCmplx& operator=(const CCmplx&) = default;

    void Set(double re_, double im_) {
        re = re_;
        im = im_;
    }
    // Leaves the imaginary part as it is.
    void SetRe(double re_) { re = re_; }

    // sqrt(re^2 + im^2), written out rather than hypot: it is zero exactly when
    // the divisor check of operator/= fires, which rev relies on.
    double Abs() const;

    CCmplx& operator+=(const CCmplx& other) {
        re += other.re;
        im += other.im;
        return *this;
    }
    CCmplx& operator-=(const CCmplx& other) {
        re -= other.re;
        im -= other.im;
        return *this;
    }
    CCmplx operator+(const CCmplx& other) const { return CCmplx(*this) += other; }
    CCmplx operator-(const CCmplx& other) const { return CCmplx(*this) -= other; }

    CCmplx& operator*=(const CCmplx& other) {
        // Both parts from the old value, and safe for x *= x.
        const double a = re, b = im, p = other.re, q = other.im;
        re = a * p - b * q;
        im = a * q + b * p;
        return *this;
    }
    CCmplx operator*(const CCmplx& other) const { return CCmplx(*this) *= other; }

    CCmplx& operator*=(double factor) {
        re *= factor;
        im *= factor;
        return *this;
    }
    CCmplx operator*(double factor) const { return CCmplx(*this) *= factor; }
    friend CCmplx operator*(double factor, const CCmplx& value) { return value * factor; }

    // A divisor whose re^2 + im^2 is exactly 0 is an internal error
    // ("CCmplx::operator/=:Division by 0!"), which ends the program.
    CCmplx& operator/=(const CCmplx& divisor);
    CCmplx operator/(const CCmplx& divisor) const;

    // Reciprocal in place; zero stays zero, so an impedance of 0 turns into an
    // admittance of 0 without tripping the division check.
    void Invert();

    // Writes the value as text into out and returns out. widthText is "W.P"
    // (field width and precision in decimal); a shorter or dotless
    // width text, or one that is not plain digits around one dot, prints
    // with "%3.0Lf" and width 3. A part whose text is longer than W becomes W
    // '#' characters. With withImaginary the imaginary part follows directly,
    // without separator. out must hold W characters (2 * W with the imaginary
    // part) plus the terminator, W being at most kFormatMaxWidth.
    char* Format(bool withImaginary, char* out, const char* widthText) const;

    // Exact comparison of both parts.
    friend bool operator==(const CCmplx&, const CCmplx&) = default;
};

static_assert(sizeof(CCmplx) == 16, "CCmplx crosses the model library boundary as two doubles");
static_assert(std::is_standard_layout_v<CCmplx>);
static_assert(std::is_trivially_copyable_v<CCmplx>);
