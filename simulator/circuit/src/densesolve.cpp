// The dense nodal system, solved by elimination with partial pivoting.
//
// Nodal matrices of circuits with ideal parts hold 1e11 S beside 1e-4 S. An
// inverse by cofactors cancels there (its determinant is a difference of
// products of 1e22 that differ in the units), and the readings came out
// quantised or far off. Elimination with pivoting is backward stable: the
// node voltages it gives are exact for conductances changed in their last
// digits, which moves no reading of a real circuit. The branch quantities are
// formed from them before any rounding to double, so that the current of an
// ideal ammeter (a difference of 1e-12 V between node voltages of 12 V, times
// 1e10 S) keeps its digits too.
#include "nodalsolve.h"

#include <cmath>
#include <utility>

namespace voltaria::circuit::detail {
namespace {

using Real = ExtendedReal;

struct Q {
    Real re = 0;
    Real im = 0;
};

Q FromC(const CCmplx& z) {
    return Q{static_cast<Real>(z.re), static_cast<Real>(z.im)};
}

CCmplx ToC(const Q& z) {
    return CCmplx(static_cast<double>(z.re), static_cast<double>(z.im));
}

Q operator+(const Q& a, const Q& b) {
    return Q{a.re + b.re, a.im + b.im};
}

Q operator-(const Q& a, const Q& b) {
    return Q{a.re - b.re, a.im - b.im};
}

Q operator*(const Q& a, const Q& b) {
    return Q{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

Q operator/(const Q& a, const Q& b) {
    const Real m = b.re * b.re + b.im * b.im;
    return Q{(a.re * b.re + a.im * b.im) / m, (a.im * b.re - a.re * b.im) / m};
}

Real Magnitude(const Q& z) {
    return (z.re < 0 ? -z.re : z.re) + (z.im < 0 ? -z.im : z.im);
}

bool IsZero(const Q& z) {
    return z.re == 0 && z.im == 0;
}

} // namespace

bool Anchored(const std::vector<const CCircBranch*>& branches, int n) {
    if (n <= 0) {
        return true;
    }
    std::vector<std::vector<int>> next(static_cast<size_t>(n));
    auto valid = [n](int node) { return node >= 0 && node < n; };
    for (const CCircBranch* branch : branches) {
        if ((branch->Y.re == 0.0 && branch->Y.im == 0.0) || !valid(branch->node1) ||
            !valid(branch->node2)) {
            continue;
        }
        next[static_cast<size_t>(branch->node1)].push_back(branch->node2);
        next[static_cast<size_t>(branch->node2)].push_back(branch->node1);
    }
    std::vector<char> seen(static_cast<size_t>(n), 0);
    std::vector<int> stack{0};
    seen[0] = 1;
    int reached = 1;
    while (!stack.empty()) {
        const int node = stack.back();
        stack.pop_back();
        for (int other : next[static_cast<size_t>(node)]) {
            if (!seen[static_cast<size_t>(other)]) {
                seen[static_cast<size_t>(other)] = 1;
                ++reached;
                stack.push_back(other);
            }
        }
    }
    return reached == n;
}

bool SolveDense(const std::vector<const CCircBranch*>& branches, const CMatrix& A,
                const CMatrix& Y_b, const CMatrix& Y_n, const CMatrix& E_src, CMatrix& V_n,
                CMatrix& V_b, CMatrix& V_bY, CMatrix& I_bY, CMatrix* inverse) {
    const int m = Y_n.Rows(); // Y_n gives the order; its elements are summed again
    const int b = Y_b.Rows();
    // The augmented rows [Y_n | J_n | identity when the inverse is wanted].
    const int width = m + 1 + (inverse ? m : 0);
    std::vector<Q> a(static_cast<size_t>(m) * static_cast<size_t>(width));
    auto at = [&](int r, int c) -> Q& {
        return a[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)];
    };
    for (int r = 0; r < m && inverse; ++r) {
        at(r, m + 1 + r) = Q{1, 0};
    }
    // The stamps of Y_n again: summed in double, 1e11 S of an ideal part
    // beside 2e-3 S of a resistor keeps the latter only to 3e-5 S, as if a
    // 30 kohm resistor had been added at the node.
    auto valid = [m](int node) { return node >= 1 && node <= m; };
    for (const CCircBranch* branch : branches) {
        const Q y = FromC(branch->Y);
        const int p = branch->node1;
        const int q = branch->node2;
        if (valid(p)) {
            at(p - 1, p - 1) = at(p - 1, p - 1) + y;
        }
        if (valid(q)) {
            at(q - 1, q - 1) = at(q - 1, q - 1) + y;
        }
        if (valid(p) && valid(q)) {
            at(p - 1, q - 1) = at(p - 1, q - 1) - y;
            at(q - 1, p - 1) = at(q - 1, p - 1) - y;
        }
    }
    for (const CCircBranch* branch : branches) {
        const Q t = FromC(branch->Y) * FromC(branch->E);
        const Q j = FromC(branch->J);
        if (branch->node1 >= 1 && branch->node1 <= m) {
            at(branch->node1 - 1, m) = at(branch->node1 - 1, m) + (j - t);
        }
        if (branch->node2 >= 1 && branch->node2 <= m) {
            at(branch->node2 - 1, m) = at(branch->node2 - 1, m) + (t - j);
        }
    }
    for (int k = 0; k < m; ++k) {
        int pivot = k;
        for (int r = k + 1; r < m; ++r) {
            if (Magnitude(at(r, k)) > Magnitude(at(pivot, k))) {
                pivot = r;
            }
        }
        if (IsZero(at(pivot, k))) {
            return false;
        }
        if (pivot != k) {
            for (int c = k; c < width; ++c) {
                std::swap(at(pivot, c), at(k, c));
            }
        }
        for (int r = k + 1; r < m; ++r) {
            if (IsZero(at(r, k))) {
                continue;
            }
            const Q l = at(r, k) / at(k, k);
            for (int c = k + 1; c < width; ++c) {
                at(r, c) = at(r, c) - l * at(k, c);
            }
            at(r, k) = Q{};
        }
    }
    // Back substitution for every right-hand side.
    for (int c = m; c < width; ++c) {
        for (int r = m - 1; r >= 0; --r) {
            Q sum = at(r, c);
            for (int k = r + 1; k < m; ++k) {
                sum = sum - at(r, k) * at(k, c);
            }
            at(r, c) = sum / at(r, r);
        }
    }
    std::vector<Q> v(static_cast<size_t>(m));
    for (int r = 0; r < m; ++r) {
        v[static_cast<size_t>(r)] = at(r, m);
        V_n(r + 1, 1) = ToC(at(r, m));
        if (inverse) {
            for (int c = 0; c < m; ++c) {
                (*inverse)(r + 1, c + 1) = ToC(at(r, m + 1 + c));
            }
        }
    }
    std::vector<Q> vbY(static_cast<size_t>(b));
    for (int k = 1; k <= b; ++k) {
        Q vb;
        for (int r = 1; r <= m; ++r) {
            const CCmplx& incidence = A(r, k);
            if (incidence.re != 0.0 || incidence.im != 0.0) {
                vb = vb + FromC(incidence) * v[static_cast<size_t>(r - 1)];
            }
        }
        V_b(k, 1) = ToC(vb);
        vbY[static_cast<size_t>(k - 1)] = vb + FromC(E_src(k, 1));
        V_bY(k, 1) = ToC(vbY[static_cast<size_t>(k - 1)]);
    }
    for (int k = 1; k <= b; ++k) {
        Q current;
        for (int j = 1; j <= b; ++j) {
            const CCmplx& y = Y_b(k, j);
            if (y.re != 0.0 || y.im != 0.0) {
                current = current + FromC(y) * vbY[static_cast<size_t>(j - 1)];
            }
        }
        I_bY(k, 1) = ToC(current);
    }
    return true;
}

} // namespace voltaria::circuit::detail
