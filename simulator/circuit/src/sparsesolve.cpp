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

#include <complex>
#include <vector>

namespace {

template <class Scalar>
bool Solve(const std::vector<const CCircBranch*>& branches, int order, const CMatrix& J_n,
           std::vector<Scalar>& x) {
    using Matrix = Eigen::SparseMatrix<Scalar, Eigen::ColMajor, int>;
    using Vector = Eigen::Matrix<Scalar, Eigen::Dynamic, 1>;
    auto value = [](const CCmplx& z) {
        if constexpr (std::is_same_v<Scalar, double>) {
            return z.re;
        } else {
            return Scalar(z.re, z.im);
        }
    };
    std::vector<Eigen::Triplet<Scalar, int>> stamps;
    stamps.reserve(branches.size() * 4);
    for (const CCircBranch* branch : branches) {
        const int p = branch->node1;
        const int q = branch->node2;
        const Scalar y = value(branch->Y);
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
    Matrix Y_n(order, order);
    Y_n.setFromTriplets(stamps.begin(), stamps.end());
    Y_n.makeCompressed();
    Vector J(order);
    for (int m = 1; m <= order; ++m) {
        J(m - 1) = value(J_n(m, 1));
    }
    Eigen::SparseLU<Matrix, Eigen::COLAMDOrdering<int>> lu;
    lu.analyzePattern(Y_n);
    lu.factorize(Y_n);
    if (lu.info() != Eigen::Success) {
        return false;
    }
    const Vector solution = lu.solve(J);
    if (lu.info() != Eigen::Success) {
        return false;
    }
    x.assign(solution.data(), solution.data() + order);
    return true;
}

} // namespace

int CElnNetwork::SolveFactorised(int b, int n, const CMatrix& E_src, CMatrix& V_bY,
                                 CMatrix& I_bY) {
    const int order = n - 1;
    std::vector<const CCircBranch*> list;
    list.reserve(static_cast<size_t>(b));
    bool real = true;
    for (int k = 0; k < b; ++k) {
        const auto* branch = static_cast<const CCircBranch*>(branches.GetAt(k));
        list.push_back(branch);
        real = real && branch->Y.im == 0.0;
    }
    for (int m = 1; m <= order && real; ++m) {
        real = J_n(m, 1).im == 0.0;
    }
    if (!voltaria::circuit::detail::Anchored(list, n)) {
        return 2;
    }
    if (real) {
        std::vector<double> x;
        if (!Solve<double>(list, order, J_n, x)) {
            return 2;
        }
        for (int m = 1; m <= order; ++m) {
            V_n(m, 1) = CCmplx(x[static_cast<size_t>(m - 1)], 0.0);
        }
    } else {
        std::vector<std::complex<double>> x;
        if (!Solve<std::complex<double>>(list, order, J_n, x)) {
            return 2;
        }
        for (int m = 1; m <= order; ++m) {
            V_n(m, 1) = CCmplx(x[static_cast<size_t>(m - 1)].real(), x[static_cast<size_t>(m - 1)].imag());
        }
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
