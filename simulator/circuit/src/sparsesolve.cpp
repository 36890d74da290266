// The nodal system of a large circuit, solved by sparse LU factorisation.
//
// The cofactor inverse costs the factorial of the order; beyond a few nodes
// the system is assembled sparse (each branch stamps its admittance as the
// dense form does) and factorised with partial pivoting. A system is taken
// as singular when part of it hangs on the reference node only through
// branches without admittance (its determinant is then exactly 0), or when
// the factorisation meets a zero pivot.
#include "voltaria/circuit/elnnetwork.h"

#include "fasttopo.h"
#include "nodalsolve.h"

#include <Eigen/Sparse>
#include <Eigen/SparseLU>

#include <algorithm>
#include <cmath>
#include <complex>
#include <vector>

namespace {

using voltaria::circuit::detail::ExtendedReal;

// Iterative refinement of a real system: each step takes the residual of the
// node equations in extended precision and solves for its correction with
// the factorisation already made. Next to ideal parts (1e11 S summed with
// 1e-3 S in double) a step may take off only a few digits of the error, so
// the steps go on while they shrink, until the correction is below the
// extended precision of the node voltages; at most this many.
constexpr int kMaxRefinements = 64;
// A correction this small against the node voltages changes no reading.
constexpr double kSettled = 1e-30;
// Only where the branch conductances span more than this (an ideal part of
// 1e-11 ohm beside ohms, an open switch of 1e11 ohm beside ohms) do the
// stamps summed in double and the factorisation lose digits that a reading
// needs; a circuit of ordinary parts (a grid of resistors) already meets the
// small systems' bound without the refinement, which would only cost time.
constexpr double kSpread = 1e3;

template <class Scalar> using SparseMatrix = Eigen::SparseMatrix<Scalar, Eigen::ColMajor, int>;
template <class Scalar>
using Factorisation = Eigen::SparseLU<SparseMatrix<Scalar>, Eigen::COLAMDOrdering<int>>;
template <class Scalar> using Vector = Eigen::Matrix<Scalar, Eigen::Dynamic, 1>;

template <class Scalar> Scalar ValueOf(const CCmplx& z) {
    if constexpr (std::is_same_v<Scalar, double>) {
        return z.re;
    } else {
        return Scalar(z.re, z.im);
    }
}

// Factorises Y_n, stamped from the branches; false at a zero pivot.
template <class Scalar>
bool Factorise(const std::vector<const CCircBranch*>& branches, int order,
               Factorisation<Scalar>& lu) {
    std::vector<Eigen::Triplet<Scalar, int>> stamps;
    stamps.reserve(branches.size() * 4);
    for (const CCircBranch* branch : branches) {
        const int p = branch->node1;
        const int q = branch->node2;
        const Scalar y = ValueOf<Scalar>(branch->Y);
        if (p != 0) {
            stamps.emplace_back(p - 1, p - 1, y);
        }
        if (p != 0 && q != 0) {
            stamps.emplace_back(p - 1, q - 1, -y);
            stamps.emplace_back(q - 1, p - 1, -y);
        }
        if (q != 0) {
            stamps.emplace_back(q - 1, q - 1, y);
        }
    }
    SparseMatrix<Scalar> Y_n(order, order);
    Y_n.setFromTriplets(stamps.begin(), stamps.end());
    Y_n.makeCompressed();
    lu.analyzePattern(Y_n);
    lu.factorize(Y_n);
    return lu.info() == Eigen::Success;
}

template <class Scalar>
bool Solve(const std::vector<const CCircBranch*>& branches, int order, const CMatrix& J_n,
           std::vector<Scalar>& x) {
    Factorisation<Scalar> lu;
    if (!Factorise(branches, order, lu)) {
        return false;
    }
    Vector<Scalar> J(order);
    for (int m = 1; m <= order; ++m) {
        J(m - 1) = ValueOf<Scalar>(J_n(m, 1));
    }
    const Vector<Scalar> solution = lu.solve(J);
    if (lu.info() != Eigen::Success) {
        return false;
    }
    x.assign(solution.data(), solution.data() + order);
    return true;
}

ExtendedReal NodeValue(const std::vector<ExtendedReal>& x, int node) {
    return node != 0 ? x[static_cast<size_t>(node - 1)] : ExtendedReal(0);
}

// The voltage of a branch from its first node to its second.
ExtendedReal BranchVoltage(const std::vector<ExtendedReal>& x, const CCircBranch& branch) {
    return NodeValue(x, branch.node1) - NodeValue(x, branch.node2);
}

// A real system solved in double and refined: the factorisation works in
// double and sums its stamps in double (next to 1e11 S a node's other
// conductances are known only to about 1e-5 S), so its node voltages are
// corrected with residuals formed in extended precision from the branches
// themselves. The node voltages stay in that precision, so that the
// branch quantities formed from them keep their digits as in the dense form.
bool SolveRefined(const std::vector<const CCircBranch*>& branches, int order, const CMatrix& J_n,
                  std::vector<ExtendedReal>& x) {
    Factorisation<double> lu;
    if (!Factorise(branches, order, lu)) {
        return false;
    }
    Vector<double> rhs(order);
    for (int m = 1; m <= order; ++m) {
        rhs(m - 1) = J_n(m, 1).re;
    }
    Vector<double> step = lu.solve(rhs);
    if (lu.info() != Eigen::Success) {
        return false;
    }
    x.assign(static_cast<size_t>(order), ExtendedReal(0));
    for (int m = 0; m < order; ++m) {
        x[static_cast<size_t>(m)] = step(m);
    }
    double strongest = 0.0;
    double weakest = HUGE_VAL;
    for (const CCircBranch* branch : branches) {
        const double y = std::abs(branch->Y.re);
        strongest = std::max(strongest, y);
        if (y > 0.0) {
            weakest = std::min(weakest, y);
        }
    }
    const int refinements = strongest > kSpread * weakest ? kMaxRefinements : 0;
    std::vector<ExtendedReal> residual(static_cast<size_t>(order));
    double previous = 0.0;
    for (int pass = 0; pass < refinements; ++pass) {
        // Each branch's current into its first node (J - Y (E + v)) and out
        // of its second: the node equations' residual, stamp by stamp.
        std::fill(residual.begin(), residual.end(), ExtendedReal(0));
        for (const CCircBranch* branch : branches) {
            const ExtendedReal y = branch->Y.re;
            const ExtendedReal flow = ExtendedReal(branch->J.re) -
                                      y * (ExtendedReal(branch->E.re) + BranchVoltage(x, *branch));
            if (branch->node1 != 0) {
                residual[static_cast<size_t>(branch->node1 - 1)] += flow;
            }
            if (branch->node2 != 0) {
                residual[static_cast<size_t>(branch->node2 - 1)] -= flow;
            }
        }
        for (int m = 0; m < order; ++m) {
            rhs(m) = static_cast<double>(residual[static_cast<size_t>(m)]);
        }
        step = lu.solve(rhs);
        if (lu.info() != Eigen::Success) {
            return false;
        }
        const double size = step.lpNorm<Eigen::Infinity>();
        // A correction that no longer shrinks is rounding (or would lead
        // away): the node voltages are as good as the factorisation makes
        // them.
        if (!(size > 0.0) || (pass > 0 && !(size < previous))) {
            break;
        }
        previous = size;
        double largest = 0.0;
        for (int m = 0; m < order; ++m) {
            x[static_cast<size_t>(m)] += step(m);
            largest = std::max(largest, std::abs(static_cast<double>(x[static_cast<size_t>(m)])));
        }
        if (size <= kSettled * largest) {
            break;
        }
    }
    return true;
}

} // namespace

int CElnNetwork::SolveFactorised(int b, int n, const CMatrix& E_src, CMatrix& V_bY, CMatrix& I_bY) {
    const int order = n - 1;
    std::vector<const CCircBranch*> list;
    list.reserve(static_cast<size_t>(b));
    bool real = true;
    for (int k = 0; k < b; ++k) {
        const auto* branch = static_cast<const CCircBranch*>(branches.GetAt(k));
        list.push_back(branch);
        real = real && branch->Y.im == 0.0 && branch->E.im == 0.0 && branch->J.im == 0.0;
    }
    for (int m = 1; m <= order && real; ++m) {
        real = J_n(m, 1).im == 0.0;
    }
    if (!voltaria::circuit::detail::Anchored(list, n)) {
        return 2;
    }
    if (real) {
        std::vector<ExtendedReal> x;
        if (!SolveRefined(list, order, J_n, x)) {
            return 2;
        }
        for (int m = 1; m <= order; ++m) {
            V_n(m, 1) = CCmplx(static_cast<double>(x[static_cast<size_t>(m - 1)]), 0.0);
        }
        // The branch quantities from the node voltages before they are
        // rounded (Y_b is diagonal: no branch is controlled).
        for (int k = 1; k <= b; ++k) {
            const CCircBranch& branch = *list[static_cast<size_t>(k - 1)];
            const ExtendedReal v = BranchVoltage(x, branch);
            const ExtendedReal vY = v + ExtendedReal(E_src(k, 1).re);
            V_b(k, 1) = CCmplx(static_cast<double>(v), 0.0);
            V_bY(k, 1) = CCmplx(static_cast<double>(vY), 0.0);
            I_bY(k, 1) = CCmplx(static_cast<double>(ExtendedReal(branch.Y.re) * vY), 0.0);
        }
        return 1;
    }
    std::vector<std::complex<double>> x;
    if (!Solve<std::complex<double>>(list, order, J_n, x)) {
        return 2;
    }
    for (int m = 1; m <= order; ++m) {
        V_n(m, 1) =
            CCmplx(x[static_cast<size_t>(m - 1)].real(), x[static_cast<size_t>(m - 1)].imag());
    }
    // V_b = A^T V_n, V_bY = V_b + E_src, I_bY = Y_b V_bY, with A and Y_b read
    // from the branches (Y_b is diagonal: no branch is controlled).
    for (int k = 1; k <= b; ++k) {
        const CCircBranch* branch = list[static_cast<size_t>(k - 1)];
        CCmplx v;
        if (branch->node1 != 0) {
            v += V_n(branch->node1, 1);
        }
        if (branch->node2 != 0) {
            v -= V_n(branch->node2, 1);
        }
        V_b(k, 1) = v;
        V_bY(k, 1) = v + E_src(k, 1);
        I_bY(k, 1) = branch->Y * V_bY(k, 1);
    }
    return 1;
}
