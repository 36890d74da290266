// Lets failing checks show complex values, to the last bit, instead of bytes.
#pragma once

#include "voltaria/ccmplx.h"

#include <iomanip>
#include <ostream>
#include <sstream>

inline void PrintTo(const CCmplx& value, std::ostream* os) {
    std::ostringstream text;
    text << std::setprecision(17) << '(' << value.re << ", " << value.im << "i)";
    *os << text.str();
}
