#include "testkit/references.h"

#include <cmath>

namespace testkit {

void plain_lower_symmetric_multiply(std::int64_t n, const SparseView& W, const double* x, double* y) {
  const std::uint64_t* jc = W.col_pointers;
  const std::uint64_t* ir = W.row_indices;
  const double* v = W.values;
  for (std::int64_t i = 0; i < n; ++i) y[i] = 0.0;
  for (std::int64_t i = 0; i < n; ++i) {
    std::uint64_t p = jc[i];
    double acc = y[i];
    if (p < jc[i + 1] && ir[p] == static_cast<std::uint64_t>(i)) {
      acc = acc + x[i] * v[p];
      ++p;
    }
    for (; p < jc[i + 1]; ++p) {
      y[ir[p]] = y[ir[p]] + x[i] * v[p];
      acc = acc + x[ir[p]] * v[p];
    }
    y[i] = acc;
  }
}

void plain_solve_upper_transposed(std::int64_t k, const SparseView& R, const double* b, double* z) {
  for (std::int64_t i = 0; i < k; ++i) {
    double sum = 0.0, diagonal = 0.0;
    for (std::uint64_t p = R.col_pointers[i]; p < R.col_pointers[i + 1]; ++p) {
      const std::uint64_t r = R.row_indices[p];
      if (r == static_cast<std::uint64_t>(i)) {
        diagonal = R.values[p];
      } else {
        sum = sum + z[r] * R.values[p];
      }
    }
    z[i] = (b[i] - sum) / diagonal;
  }
}

void plain_solve_upper(std::int64_t k, const SparseView& R, const double* z, double* w) {
  for (std::int64_t i = 0; i < k; ++i) w[i] = z[i];
  for (std::int64_t c = k - 1; c >= 0; --c) {
    const std::uint64_t last = R.col_pointers[c + 1] - 1;
    const double x = w[c] / R.values[last];
    w[c] = x;
    for (std::uint64_t p = R.col_pointers[c]; p < last; ++p) {
      w[R.row_indices[p]] = w[R.row_indices[p]] - x * R.values[p];
    }
  }
}

std::vector<double> plain_constraint_projection(const SparseView& B, const SparseView& R, const double* v) {
  const std::size_t k = static_cast<std::size_t>(B.cols);
  std::vector<double> c(k), s(k), t(k), out(v, v + B.rows);
  for (std::size_t j = 0; j < k; ++j) {
    double sum = 0.0;
    for (std::uint64_t p = B.col_pointers[j]; p < B.col_pointers[j + 1]; ++p) {
      sum = sum + v[B.row_indices[p]] * B.values[p];
    }
    c[j] = sum;
  }
  plain_solve_upper_transposed(R.rows, R, c.data(), s.data());
  plain_solve_upper(R.rows, R, s.data(), t.data());
  for (std::size_t j = 0; j < k; ++j) {
    for (std::uint64_t p = B.col_pointers[j]; p < B.col_pointers[j + 1]; ++p) {
      out[B.row_indices[p]] = out[B.row_indices[p]] - t[j] * B.values[p];
    }
  }
  return out;
}

Csc cholesky_factor_of_gram(const Csc& b) {
  const std::size_t m = b.m, k = b.n;
  const std::vector<double> bd = dense_real(b);
  std::vector<long double> g(k * k, 0.0L), r(k * k, 0.0L);  // B'B and R, column-major
  for (std::size_t j = 0; j < k; ++j)
    for (std::size_t i = 0; i <= j; ++i)
      for (std::size_t l = 0; l < m; ++l) g[j * k + i] += static_cast<long double>(bd[i * m + l]) * bd[j * m + l];
  Csc factor = start_csc(k, k);
  for (std::size_t j = 0; j < k; ++j) {
    for (std::size_t i = 0; i <= j; ++i) {
      long double s = g[j * k + i];
      for (std::size_t l = 0; l < i; ++l) s -= r[i * k + l] * r[j * k + l];
      r[j * k + i] = i == j ? std::sqrt(s) : s / r[i * k + i];
      const double v = static_cast<double>(r[j * k + i]);
      if (v != 0.0 || i == j) push_entry(factor, i, v);
    }
    end_column(factor);
  }
  return factor;
}

}  // namespace testkit
