// Solving the nodal system of an attempt: the dense form for small systems
// (and for every system of the designed algorithms) and the test that both
// forms share for a system without a solution.
#pragma once

#include "voltaria/circuit/circbranch.h"
#include "voltaria/cmatrix.h"

#include <vector>

namespace voltaria::circuit::detail {

// The precision in which nodal systems next to ideal parts keep their
// digits: 113-bit significands where the compiler has them.
#ifdef __SIZEOF_FLOAT128__
using ExtendedReal = __float128;
#else
using ExtendedReal = long double;
#endif

// Every node reaches the reference node (0) through branches whose
// admittance is not exactly 0. A system where some node does not is
// singular: its determinant is exactly 0.
bool Anchored(const std::vector<const CCircBranch*>& branches, int nodeCount);

// Solves Y_n V_n = J_n by Gaussian elimination with partial pivoting in
// extended precision (113-bit significands where the compiler has them),
// and works out from V_n, still in that precision, the branch voltages
// V_b = A^T V_n, V_bY = V_b + E_src and the currents I_bY = Y_b V_bY, each
// rounded to double once at the end. The branches' node1 and node2 give the
// rows of their stamps. Readings of ideal parts (1e-11 ohm
// next to kilo-ohms) are differences of nearly equal node voltages: they keep
// their digits only when the differences are taken before rounding.
// False (nothing written) when a pivot is exactly 0. With `inverse`, the
// inverse of Y_n is written there too (for the trace).
// The source currents of the right-hand side are stamped again from the
// branches (J - Y E at node1, the opposite at node2) in that precision: the
// stamp of an ideal battery (1e11 S times its EMF) rounded to double would
// move the battery's own current by its last digits.
bool SolveDense(const std::vector<const CCircBranch*>& branches, const CMatrix& A,
                const CMatrix& Y_b, const CMatrix& Y_n, const CMatrix& E_src, CMatrix& V_n,
                CMatrix& V_b, CMatrix& V_bY, CMatrix& I_bY, CMatrix* inverse = nullptr);

} // namespace voltaria::circuit::detail
