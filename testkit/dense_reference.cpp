#include "testkit/dense_reference.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace testkit {

namespace {

using LongVector = std::vector<long double>;

// Column-major dense matrix.
struct Dense {
  std::size_t m = 0, n = 0;
  LongVector a;
  long double& at(std::size_t i, std::size_t j) { return a[j * m + i]; }
  long double at(std::size_t i, std::size_t j) const { return a[j * m + i]; }
};

Dense dense(const Csc& s) {
  Dense d{s.m, s.n, LongVector(s.m * s.n, 0.0L)};
  for (std::size_t j = 0; j < s.n; ++j)
    for (std::uint64_t p = s.jc[j]; p < s.jc[j + 1]; ++p) d.at(s.ir[p], j) = s.re[p];
  return d;
}

Dense symmetric_dense(const Csc& lower) {
  Dense d = dense(lower);
  for (std::size_t j = 0; j < d.n; ++j)
    for (std::size_t i = j + 1; i < d.n; ++i) d.at(j, i) = d.at(i, j);
  return d;
}

LongVector times(const Dense& a, const LongVector& x) {
  LongVector y(a.m, 0.0L);
  for (std::size_t j = 0; j < a.n; ++j)
    for (std::size_t i = 0; i < a.m; ++i) y[i] += a.at(i, j) * x[j];
  return y;
}

LongVector transpose_times(const Dense& a, const LongVector& x) {
  LongVector y(a.n, 0.0L);
  for (std::size_t j = 0; j < a.n; ++j)
    for (std::size_t i = 0; i < a.m; ++i) y[j] += a.at(i, j) * x[i];
  return y;
}

// P*v = v - B*(R'R)^-1*B'*v, with R'R formed densely and solved by Gaussian
// elimination with partial pivoting: nothing shared with the module's
// triangular solves.
struct DenseProjection {
  Dense b;
  Dense lu;  // LU factors of R'R
  std::vector<std::size_t> pivot;

  DenseProjection(const Csc& constraints, const Csc& factor) : b(dense(constraints)) {
    const Dense r = dense(factor);
    const std::size_t k = r.n;
    lu = Dense{k, k, LongVector(k * k, 0.0L)};
    for (std::size_t j = 0; j < k; ++j)
      for (std::size_t i = 0; i < k; ++i)
        for (std::size_t l = 0; l <= std::min(i, j); ++l) lu.at(i, j) += r.at(l, i) * r.at(l, j);
    pivot.resize(k);
    for (std::size_t c = 0; c < k; ++c) {
      std::size_t best = c;
      for (std::size_t i = c + 1; i < k; ++i)
        if (std::fabs(lu.at(i, c)) > std::fabs(lu.at(best, c))) best = i;
      pivot[c] = best;
      for (std::size_t j = 0; j < k; ++j) std::swap(lu.at(c, j), lu.at(best, j));
      for (std::size_t i = c + 1; i < k; ++i) {
        lu.at(i, c) /= lu.at(c, c);
        for (std::size_t j = c + 1; j < k; ++j) lu.at(i, j) -= lu.at(i, c) * lu.at(c, j);
      }
    }
  }

  LongVector solve(LongVector z) const {
    const std::size_t k = lu.n;
    // Row swaps reached the stored multipliers too, so all come first.
    for (std::size_t c = 0; c < k; ++c) std::swap(z[c], z[pivot[c]]);
    for (std::size_t c = 0; c < k; ++c)
      for (std::size_t i = c + 1; i < k; ++i) z[i] -= lu.at(i, c) * z[c];
    for (std::size_t c = k; c-- > 0;) {
      z[c] /= lu.at(c, c);
      for (std::size_t i = 0; i < c; ++i) z[i] -= lu.at(i, c) * z[c];
    }
    return z;
  }

  LongVector project(const LongVector& v) const {
    const LongVector bz = times(b, solve(transpose_times(b, v)));
    LongVector out(v.size());
    for (std::size_t i = 0; i < v.size(); ++i) out[i] = v[i] - bz[i];
    return out;
  }
};

}  // namespace

std::vector<double> dense_projected_product(const Csc& w, const Csc& b, const Csc& r, const std::vector<double>& x) {
  const DenseProjection projection(b, r);
  const LongVector px = projection.project(LongVector(x.begin(), x.begin() + static_cast<std::ptrdiff_t>(w.n)));
  const LongVector y = projection.project(times(symmetric_dense(w), px));
  return std::vector<double>(y.begin(), y.end());
}

}  // namespace testkit
